#include "export/backup.h"

#include "app/command_turn.h"

#include "logbook/record_database.h"
#include "logbook/record_tree.h"
#include "platform/files.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/window.h"

using namespace platform;

namespace {

void BackupDatabase()
{
    if (!FileExists(GetRunDirectory() + u"\\data\\rz.edb"_qs))
        return;
    {
        // Other threads wait from the close until the database is open again, the box included,
        // so none writes into a closed database (a mailed flag would be lost) or into the file
        // being copied. The box runs the event loop, so their window calls are still served.
        RecordDatabaseLock lock;
        CloseAllDatabases();
        const QString source = GetRunDirectory() + u"\\data\\rz.edb"_qs;
        const QString target = GetRunDirectory() + u"\\data\\rz"_qs + ToText(Now()) + u".edb"_qs;
        if (CopyFileTo(source, target))
            ShowMessageBox(u"数据库已备份！"_qs, 0, u"信息："_qs);
        else
            ShowMessageBox(u"数据库备份失败！"_qs, 0x10, u"信息："_qs);
        OpenRecordDatabase();
    }
    LoadRecordTree();
}

} // namespace

void OnBackupDatabase()
{
    CommandTurn().Run(BackupDatabase);
}
