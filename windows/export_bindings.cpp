#include "windows/export_bindings.h"

#include "export/backup.h"
#include "export/mail.h"
#include "export/snapshot.h"
#include "export/word_export.h"

using namespace platform;

QVector<Binding> SnapshotBindings()
{
    return {
        {u"图形按钮4_截图"_qs, Event::Clicked, Bind(OnSnapshotClicked)},
        {u"图形按钮4_截图1"_qs, Event::Clicked, Bind(OnOpenSnapshotFolder)},
    };
}

QVector<Binding> MailBindings()
{
    return {
        {u"图形按钮3_发送邮件"_qs, Event::Clicked, Bind(OnSendMailClicked)},
    };
}

QVector<Binding> WordExportBindings()
{
    return {{u"图形按钮4_word文档"_qs, Event::Clicked, Bind(ExportRecordToWord)}};
}

QVector<Binding> BackupBindings()
{
    return {{u"图形按钮4_备份"_qs, Event::Clicked, Bind(OnBackupDatabase)}};
}
