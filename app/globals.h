#pragma once
// Program-wide state. Texts are unset (nullopt) until first written and released at exit.
#include <QString>
#include <optional>

class RecordIdCounter;
namespace platform { struct ObjectHolder; }

using HeapText = std::optional<QString>;

inline HeapText CurrentRecordKey;
inline HeapText CurrentRecipient;
inline HeapText ProjectName;
inline HeapText SmtpServer;
inline HeapText SenderAddress;
inline HeapText MailPassword;
inline HeapText DayName;

inline RecordIdCounter *TheRecordIdCounter = nullptr;
inline platform::ObjectHolder *WordDocumentHolder = nullptr;

// The values of the last accepted reveal, read by the hide effect.
inline int LastWipeWindow = 0;
inline int LastWipePattern = 0;
inline int LastWipeDelay = 0;
inline int LastWipeSteps = 0;
