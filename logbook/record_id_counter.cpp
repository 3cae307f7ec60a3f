#include "logbook/record_id_counter.h"

#include "platform/inifile.h"
#include "platform/recorddb.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "settings/settings_file.h"

#include <algorithm>

namespace {
const QString Section = QStringLiteral("rz");
const QString Key = QStringLiteral("自增值");

// One past the largest number a stored record carries, as its own id or as a parent, so a
// settings file lost beside its database never hands out a number twice.
qint64 FirstFreeNumber()
{
    qint64 next = 0;
    if (const auto id = platform::LargestNumberInField(QStringLiteral("id")))
        next = std::max(next, *id + 1);
    if (const auto parent = platform::LargestNumberInField(QStringLiteral("父级别")))
        next = std::max(next, *parent + 1);
    return next;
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
    qint64 v = platform::ToInteger(text);
    v = std::clamp<qint64>(std::max(v, FirstFreeNumber()), 0, INT_MAX - 1);
    platform::WriteIniText(SettingsFilePath(), Section, Key, platform::ToText(double(v) + 1));
    platform::LeaveLock(lock);
    return int(v);
}

void RecordIdCounter::ResetRecordId()
{
    platform::EnterLock(lock);
    platform::WriteIniText(SettingsFilePath(), Section, Key, QStringLiteral("0"));
    platform::LeaveLock(lock);
}
