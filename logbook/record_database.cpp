#include "logbook/record_database.h"

#include "app/globals.h"
#include "logbook/record_id_counter.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/recorddb.h"
#include "platform/window.h"
#include "settings/database_password.h"
#include "settings/settings_file.h"
#include "app/window_units.h"

using namespace platform;

namespace {

void Log(const QString &line)
{
    AppendEditText(Unit(MainWindowName, u"编辑框_日志"_qs), line);
}

void Report(const QString &reason)
{
    Log(u"\r\n"_qs + reason);
    ShowMessageBox(reason, 0x30, u"数据库"_qs, MainWindowName);
}

void ReportFailure()
{
    Report(LastDatabaseError());
}

// Something other than a regular file where the database belongs, or a data folder that
// cannot be searched, is told as it is; nothing is then created, written or opened.
bool DatabasePathUsable()
{
    switch (KindOfPath(RecordDatabasePath())) {
    case PathKind::Missing:
    case PathKind::File:
        return true;
    case PathKind::NotAFile:
        Report(u"数据库文件 data\\rz.edb 不是普通文件，数据库未打开"_qs);
        return false;
    case PathKind::Unreachable:
        Report(u"无法读取数据文件夹 data，数据库未打开"_qs);
        return false;
    }
    return false;
}

// The same for the settings file. The book still opens without it (every setting reads as
// empty), but no new book is made that could not keep its settings.
bool SettingsPathUsable(bool creating)
{
    if (KindOfPath(SettingsFilePath()) != PathKind::NotAFile)
        return true;
    const QString reason = u"设置文件 data\\data.ini 不是普通文件，设置无法读取和保存"_qs;
    if (creating)
        Report(reason + u"，数据库未创建"_qs);
    else
        Log(u"\r\n"_qs + reason);
    return false;
}

// The counter starts again at 0; then each default is written only where its key is missing,
// so a user's own settings survive. In this order a start killed in between leaves a settings
// file that the next start completes.
void WriteDefaultSettings()
{
    if (TheRecordIdCounter)
        TheRecordIdCounter->ResetRecordId();
    WriteMissingIniTexts(SettingsFilePath(), DefaultSettings());
}

// The settings file is missing, or one of the defaults' keys is (a value read from a file
// never holds a line break).
bool SettingsLackAKey()
{
    const QString absent = u"\n"_qs;
    for (const auto &s : DefaultSettings())
        if (ReadIniText(SettingsFilePath(), s.section, s.key, absent) == absent)
            return true;
    return false;
}

QVector<FieldDesc> FieldDescriptions()
{
    struct Field {
        const char16_t *name;
        int type;
    };
    static const Field fields[] = {
        {u"时间", FieldText},   {u"父级别", FieldText}, {u"工作情况", FieldMemo}, {u"遇到的问题", FieldMemo},
        {u"上报人", FieldText}, {u"记录时", FieldText}, {u"id", FieldInteger},    {u"天气", FieldText},
        {u"气温", FieldText},   {u"收件人", FieldText}, {u"已电邮", FieldText},
    };
    QVector<FieldDesc> descriptions(11);
    for (int i = 0; i < 11; ++i) {
        descriptions[i].name = QString::fromUtf16(fields[i].name);
        descriptions[i].type = fields[i].type;
    }
    return descriptions;
}

} // namespace

void OpenRecordDatabase()
{
    const QString password = DatabasePassword();
    if (!DatabasePathUsable())
        return;
    const bool creating = !FileExists(RecordDatabasePath());
    const bool settingsUsable = SettingsPathUsable(creating);
    if (creating && !settingsUsable)
        return;
    if (creating) {
        Log(u"\r\n数据库不存在，即将自动创建"_qs);
        MakePrivateDirectory(DataFolderPath());
        // Built encrypted under another name and moved into place whole, so a start killed on
        // the way leaves no book or a complete one, never an unprotected file.
        if (!CreateDatabase(RecordDatabasePath(), FieldDescriptions(), password)) {
            // Saying "done" here would hide a log book that stores nothing.
            ReportFailure();
            CloseAllDatabases();
            return;
        }
        CloseAllDatabases();
        Log(u"\r\n数据库创建完成！"_qs);
        WriteDefaultSettings();
    }
    // Reading a large book through for damage is left to another thread: the start does not
    // wait for it, and the book is neither read nor changed before it has passed.
    if (!OpenDatabaseCheckingLater(RecordDatabasePath(), RecordDatabaseAlias, password,
                                   [](const QString &reason) { Report(reason); })) {
        ReportFailure();
        return;
    }
    // A first start killed between the database and its settings leaves an empty book: what
    // its settings file lacks is made now (the counter too when the file is missing).
    // Only a settings file that lacks something needs the record count, which waits for that
    // check; a complete one would gain nothing.
    if (settingsUsable && SettingsLackAKey() && RecordCount() == 0 && LastDatabaseErrorCode() == DatabaseError::None) {
        if (!FileExists(SettingsFilePath()))
            WriteDefaultSettings();
        else
            WriteMissingIniTexts(SettingsFilePath(), DefaultSettings());
    }
}
