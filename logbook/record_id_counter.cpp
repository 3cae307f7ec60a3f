#include "logbook/record_id_counter.h"

#include "platform/inifile.h"
#include "platform/recorddb.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "settings/settings_file.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>

namespace {
const QString Section = QStringLiteral("rz");
const QString Key = QStringLiteral("自增值");

// One past the largest number a stored record carries, as its own id or as a parent, so a
// settings file lost beside its database never hands out a number twice. A parent past the
// last number names no record and is passed over.
qint64 FirstFreeNumber()
{
    qint64 next = 0;
    if (const auto id = platform::LargestNumberInField(QStringLiteral("id")))
        next = std::max(next, *id + 1);
    if (const auto parent = platform::LargestNumberInField(QStringLiteral("父级别")); parent && *parent <= INT_MAX)
        next = std::max(next, *parent + 1);
    return next;
}

// The key read as ToInteger reads it, except that a number past the last one stays past it
// (ToInteger stops at 2147483647, which would hand that number out again).
qint64 StoredNumber(const QString &text)
{
    const int v = platform::ToInteger(text);
    if (v != INT_MAX)
        return v;
    static const QRegularExpression digits(QStringLiteral("^\\s*\\+?0*(\\d+)"));
    const QRegularExpressionMatch m = digits.match(text);
    return m.hasMatch() && m.captured(1) != QStringLiteral("2147483647") ? qint64(INT_MAX) + 1 : v;
}
} // namespace

RecordIdCounter::RecordIdCounter()
{
    lock = platform::CreateLock();
}

void RecordIdCounter::DestroyRecordIdCounter()
{
    platform::DeleteLock(lock);
}

RecordIdCounter *RecordIdCounter::CopyRecordIdCounter() const
{
    return new RecordIdCounter(*this);
}

int RecordIdCounter::NextRecordId()
{
    platform::EnterLock(lock);
    const QString text = platform::ReadIniText(SettingsFilePath(), Section, Key, QStringLiteral("0"));
    const qint64 v = std::max({StoredNumber(text), FirstFreeNumber(), qint64(0)});
    int result = NoRecordNumberLeft;
    if (v <= INT_MAX) {
        platform::WriteIniText(SettingsFilePath(), Section, Key, platform::ToText(double(v) + 1));
        result = int(v);
    }
    platform::LeaveLock(lock);
    return result;
}

void RecordIdCounter::ResetRecordId()
{
    platform::EnterLock(lock);
    platform::WriteIniText(SettingsFilePath(), Section, Key, QStringLiteral("0"));
    platform::LeaveLock(lock);
}
