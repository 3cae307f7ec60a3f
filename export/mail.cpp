#include "export/mail.h"

#include "app/globals.h"
#include "export/snapshot.h"
#include "logbook/record_commands.h"
#include "logbook/record_tree.h"
#include "platform/files.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/smtp.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "app/window_units.h"

#include <mutex>

using namespace platform;

namespace {

constexpr int SmtpPort = 25;
constexpr int ReplyTimeoutMs = 5000;
const QString InfoCaption = u"信息："_qs;
const QString TemporaryPicture = u"\\截图备份\\临时图片.png"_qs;
const QString MailFailedLine = u"\r\n网络邮件开启失败，请手动发送！"_qs;

// The mail client holds one connection and one pending message.
std::mutex &SendMutex()
{
    static std::mutex m;
    return m;
}


// What one send works with, taken in one step on the user-interface thread, where the
// program-wide texts are written.
struct SendTexts {
    QString project;
    QString server;
    QString sender;
    QString password;
};

SendTexts TakeSendTexts(const QString &recipient)
{
    SendTexts t;
    RunOnUiThread([&] {
        CurrentRecipient = recipient;
        t.project = ProjectName.value_or(QString());
        t.server = SmtpServer.value_or(QString());
        t.sender = SenderAddress.value_or(QString());
        t.password = MailPassword.value_or(QString());
    });
    return t;
}

// The line every failed mail logs, then the reason the program knows (never the password: the mail
// client's reasons hold none).
void LogMailFailure(const Unit &log, const QString &reason)
{
    AppendEditText(log, MailFailedLine);
    if (!reason.isEmpty())
        AppendEditText(log, u"\r\n失败原因："_qs + reason);
}

// Flags the record that was sent; true when it was found.
bool MarkRecordMailed(const QString &recordKey, const QString &recipient)
{
    RecordDatabaseLock lock;
    GoToFirstRecord();
    if (!FindRecord([&] { return ToText(ReadField(7).toInt()) == recordKey; }))
        return false;
    WriteField(u"已电邮"_qs, u"1"_qs);
    KeepRecipientWhole();
    WriteField(u"收件人"_qs, recipient);
    return true;
}

} // namespace

void OnSendMailClicked()
{
    StartThread(SendRecordMailThread);
}

void SendRecordMailThread()
{
    SendRecordMail();
}

void SendRecordMail()
{
    const auto turn = TakeTurn(SendMutex());
    const Unit tree = Main(u"树型框1"_qs);
    const Unit recipientBox = Main(u"编辑框2_收件人"_qs);
    const Unit button = Main(u"图形按钮3_发送邮件"_qs);
    const Unit log = Main(u"编辑框_日志"_qs);

    if (tree.currentIndex() == -1) {
        ShowMessageBox(u"请选择需要发送的记录！"_qs, 0, InfoCaption);
        return;
    }
    if (recipientBox.content().isEmpty()) {
        ShowMessageBox(u"请填写收件人邮箱地址！"_qs, 0, InfoCaption);
        Main(u"透明标签10"_qs).setTextColor(0xFFFF00);
        return;
    }

    // Body, subject and flag name the record the picture shows, and the confirmed address is
    // the one sent to, written and logged, whatever the user selects or types meanwhile.
    const SnapshotOutcome shot = TakeSnapshot();
    const QString recipient = recipientBox.content();
    const SendTexts texts = TakeSendTexts(recipient);
    const QString body = texts.project + shot.itemText + u"发送邮件！"_qs;
    ClearMailAttachments();
    // Read now, so that a snapshot taken while this send waits cannot swap the picture; no
    // other send touches the pending attachment before this one ends.
    const bool attached = shot.mailPictureWritten && AddMailAttachment(GetRunDirectory() + TemporaryPicture);

    if (ShowMessageBox(u"确认向"_qs + recipient + u"发送注册邮件吗？"_qs, 1, InfoCaption) != MsgOk) {
        button.setDisabled(false);
        return;
    }
    button.setDisabled(true);

    if (!ConnectSmtp(texts.server, SmtpPort, texts.sender, texts.password, ReplyTimeoutMs)) {
        LogMailFailure(log, LastSmtpError());
        button.setDisabled(false);
        return;
    }
    AppendEditText(log, u"\r\n邮件服务开启成功！"_qs);

    const QString subject = texts.project + shot.itemText + u"上报文件"_qs;
    // Without its picture the mail would be flagged as sent while the record never went.
    const QString failure =
        attached ? SendMail(subject, body, recipient, {}, {}, texts.sender, {}) : u"截图没有保存"_qs;
    if (failure.isEmpty()) {
        if (MarkRecordMailed(shot.recordKey, recipient))
            LoadRecordTree();
        AppendEditText(log, u"\r\n向"_qs + recipient + u"发送邮件成功！"_qs);
    } else {
        LogMailFailure(log, failure);
    }

    if (FileExists(GetRunDirectory() + TemporaryPicture))
        RemoveFile(GetRunDirectory() + TemporaryPicture);
    button.setDisabled(false);
}
