#pragma once
// Hands out record numbers. The next number lives in the settings file ("rz" 自增值); every
// operation reads and writes it under the counter's lock.
// What NextRecordId gives once every number a record can carry has been handed out.
constexpr int NoRecordNumberLeft = -1;

class RecordIdCounter {
public:
    RecordIdCounter();
    virtual ~RecordIdCounter() = default;
    RecordIdCounter(const RecordIdCounter &other) = default;
    RecordIdCounter &operator=(const RecordIdCounter &) = delete;

    // Deletes the lock; the owner frees the object afterwards.
    virtual void DestroyRecordIdCounter();
    // A new counter sharing this one's lock.
    virtual RecordIdCounter *CopyRecordIdCounter() const;
    // NoRecordNumberLeft, writing nothing, when no unused number is left.
    virtual int NextRecordId();
    virtual void ResetRecordId();

    int lock = 0;
};
