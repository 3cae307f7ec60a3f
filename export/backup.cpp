#include "export/backup.h"

#include "logbook/record_database.h"
#include "logbook/record_tree.h"
#include "platform/files.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/window.h"

#include <QFile>

using namespace platform;

namespace {

bool SameBytes(const QString &a, const QString &b)
{
    QFile fa(NativePath(a));
    QFile fb(NativePath(b));
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        const QByteArray chunk = fa.read(1 << 16);
        if (chunk.isEmpty() || chunk != fb.read(chunk.size()))
            return false;
    }
    return true;
}

QString BackupFilePath(const QString &source, const QString &stamp)
{
    const QString stem = GetRunDirectory() + u"\\data\\rz"_qs + stamp;
    QString target = stem + u".edb"_qs;
    // Replacing a copy of the very same bytes loses nothing; replacing another state would.
    for (int n = 2; FileExists(target) && !SameBytes(source, target); ++n)
        target = stem + u'_' + ToText(n) + u".edb"_qs;
    return target;
}

} // namespace

QVector<Binding> BackupBindings()
{
    return {{u"图形按钮4_备份"_qs, Event::Clicked, Bind(OnBackupDatabase)}};
}

void OnBackupDatabase()
{
    if (!FileExists(GetRunDirectory() + u"\\data\\rz.edb"_qs))
        return;
    {
        // No other thread reaches the records from the close until the database is open again,
        // so nothing is half-written when the file is copied and no rebuild walks a closed one.
        RecordDatabaseLock lock;
        CloseAllDatabases();
        const QString source = GetRunDirectory() + u"\\data\\rz.edb"_qs;
        const QString target = BackupFilePath(source, ToText(Now()));
        if (CopyFileTo(source, target))
            ShowMessageBox(u"数据库已备份！"_qs, 0, u"信息："_qs);
        else
            ShowMessageBox(u"数据库备份失败！"_qs, 0x10, u"信息："_qs);
        OpenRecordDatabase();
    }
    LoadRecordTree();
}
