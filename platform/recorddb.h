#pragma once
// The record database: one table of typed fields in a single SQLCipher file (memo fields
// included, no companion files once it is closed), walked with a current-record cursor.
// Several databases may be open under aliases; every operation acts on the current one
// (the one opened last).
//
// Every change is committed to the file before the operation returns. What the cursor reads
// is held in memory too (all but the memo fields), kept in step with this process's changes.
//
// Records keep insertion order. A record flagged with DeleteRecord stays in the file, is
// counted and is visited by the cursor like any other until PurgeDeletedRecords removes it.
//
// The current database and its position are shared by every thread. Each operation locks on
// its own; a caller that looks a record up and then reads or writes it holds a
// RecordDatabaseLock across the whole sequence so no other thread moves the position between.
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <mutex>
#include <optional>

namespace platform {

enum FieldType { FieldInteger = 3, FieldText = 10, FieldMemo = 12 };

struct FieldDesc
{
    QString name;
    int type = 0;
    // Counted in GBK bytes; text fields only.
    int maxTextLength = 20;
};

enum class DatabaseError {
    None,
    NoDatabase,       // no database is open
    NoCurrentRecord,  // the position is past the last record, or the database is empty
    FileMissing,
    FileExists,       // CreateDatabase never replaces a file
    NotAFile,         // a folder, a FIFO or a dangling link where the file should be
    AlreadyOpen,      // the file, or the alias, is in use by an open database
    WrongPassword,    // or no password given for a protected file
    NotProtected,     // a password was given but the file carries none
    Damaged,
    CannotWrite,      // the file or its folder cannot be written
    NoSuchField,
    InvalidValue,
    Failed,
};

// Holds the process-wide record-database lock (recursive) for its lifetime.
class RecordDatabaseLock
{
public:
    RecordDatabaseLock();
    ~RecordDatabaseLock();
    RecordDatabaseLock(const RecordDatabaseLock &) = delete;
    RecordDatabaseLock &operator=(const RecordDatabaseLock &) = delete;

private:
    std::unique_lock<std::recursive_mutex> m_lock;
};

// Creates an empty database file with these fields, protected with the password when one is
// given. Refuses an existing file; the folder must exist. The file appears whole, encrypted
// and synced, or not at all.
bool CreateDatabase(const QString &file, const QVector<FieldDesc> &fields,
                    const std::optional<QString> &password = {});
// Opens the file and makes it current, positioned on the first record. A wrong password,
// a damaged file or a file that is already open is refused here, never at a later read.
bool OpenDatabase(const QString &file, const QString &alias,
                  const std::optional<QString> &password = {});
// As OpenDatabase, but only what can be proven without reading the whole file is proven here;
// the rest is read through on another thread. Until that check has ended every operation on
// the database waits for it, and after it found damage every operation fails with Damaged,
// so nothing is read from or written to a damaged file. onDamaged then runs on the
// user-interface thread with the reason.
bool OpenDatabaseCheckingLater(const QString &file, const QString &alias, const std::optional<QString> &password,
                               std::function<void(const QString &reason)> onDamaged);
// Protects the current database with the password from now on (an unprotected one is
// rewritten encrypted and swapped in atomically). An empty password is refused.
bool SetDatabasePassword(const QString &password);
// Closes the database of that alias, or the current one when omitted. The database opened
// before it, if still open, becomes current.
bool CloseDatabase(const std::optional<QString> &alias = {});
void CloseAllDatabases();

// The field descriptions of the current database (empty when none is open).
QVector<FieldDesc> DatabaseFields();

// False when the database is empty (the position is then past the end).
bool GoToFirstRecord();
// 1-based; out of range returns false and leaves the position alone.
bool GoToRecord(int oneBased);
// Moves by count records. Passing the last record leaves the position past the end, going
// before the first leaves it on the first; both return false.
bool SkipRecords(int count);
int RecordCount();
// Evaluates the condition on each record from the current one on, in file order, the record
// being current while it runs (the condition reads it with ReadField). Stops at the first
// true and leaves that record current. When none matches, the position is past the end.
bool FindRecord(const std::function<bool()> &condition);
// FindRecord with the condition "the integer field at this position equals value", answered
// from an index: the same record current afterwards, or past the end when none matches.
bool FindRecordWithNumber(int position, int value);
// 1-based field position: QString for text and memo, int for integer fields; an invalid
// QVariant when there is no current record or no such field.
QVariant ReadField(int position);
// ReadField on the current record of the database opened under that alias (the current
// database when omitted), without making it current.
QVariant ReadFieldOfDatabase(int position, const std::optional<QString> &alias = {});
// Text is cut to the field's maximum length in GBK bytes, never inside a character.
bool WriteField(const QString &name, const QVariant &value);
// Appends one record (values in field order; missing trailing values are empty or 0, text
// cut as WriteField cuts it) and makes it current.
bool AddRecord(const QVariantList &values);
// Flags the current record as deleted.
bool DeleteRecord();
// Removes the flagged records from the file in one transaction, zeroing what they held, and
// goes to the first record. The pages they leave are used again by later records.
bool PurgeDeletedRecords();

// One durable commit for every change made to the current database until it ends: Commit()
// lands them all; a failure before it, or leaving without it, takes every one of them back.
// Holds the record-database lock throughout.
class RecordCommand
{
public:
    RecordCommand();
    ~RecordCommand();
    RecordCommand(const RecordCommand &) = delete;
    RecordCommand &operator=(const RecordCommand &) = delete;
    // False, with the reason, when the command could not start.
    bool begun() const { return m_begun; }
    bool Commit();

private:
    RecordDatabaseLock m_lock;
    bool m_begun = false;
    QVector<FieldDesc> m_fields; // as they stood, for a command taken back
};

// Lets the text field of the current database hold texts of up to maxTextLength bytes from
// now on, in this file for good; never narrows it.
bool WidenTextField(const QString &name, int maxTextLength);

// The largest value of the field over every stored record, each read as a number (a text by
// its leading number, 0 when it has none) and cut toward zero; {} when there is no record.
std::optional<qint64> LargestNumberInField(const QString &name);

// The reason the calling thread's last record-database operation failed, in plain words
// for the user; empty after a success.
QString LastDatabaseError();
DatabaseError LastDatabaseErrorCode();

} // namespace platform
