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

void ReportFailure(const QString &reason = LastDatabaseError())
{
    Log(u"\r\n"_qs + reason);
    ShowMessageBox(reason, 0x30, u"数据库"_qs, MainWindowName);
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
    if (!FileExists(RecordDatabasePath())) {
        Log(u"\r\n数据库不存在，即将自动创建"_qs);
        const QVector<FieldDesc> fields = FieldDescriptions();
        MakeDirectory(DataFolderPath());
        bool created = CreateDatabase(RecordDatabasePath(), fields);
        if (created)
            created = OpenDatabase(RecordDatabasePath(), RecordDatabaseAlias) && SetDatabasePassword(password);
        if (created) {
            CloseAllDatabases();
            Log(u"\r\n数据库创建完成！"_qs);
        } else {
            // Saying "done" here would hide a log book that stores nothing.
            ReportFailure();
            CloseAllDatabases();
        }
        for (const DefaultSetting &s : DefaultSettings())
            WriteIniText(SettingsFilePath(), s.section, s.key, s.value);
        if (TheRecordIdCounter)
            TheRecordIdCounter->ResetRecordId();
        if (!created)
            return;
    }
    // Reading a large book through for damage is left to another thread: the start does not
    // wait for it, and the book is neither read nor changed before it has passed.
    if (!OpenDatabaseCheckingLater(RecordDatabasePath(), RecordDatabaseAlias, password,
                                   [](const QString &reason) { ReportFailure(reason); }))
        ReportFailure();
}
