#include "export/mail.h"

#include "app/globals.h"
#include "export/snapshot.h"
#include "logbook/record_commands.h"
#include "logbook/record_tree.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/smtp.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/waits.h"
#include "platform/window.h"
#include "app/window_units.h"

#include <mutex>

using namespace platform;

namespace {

constexpr int SmtpPort = 25;
constexpr int ReplyTimeoutMs = 5000;
const QString InfoCaption = u"信息："_qs;
const QString MailFailedLine = u"\r\n网络邮件开启失败，请手动发送！"_qs;

// The mail client holds one connection and one pending message: mails run one after another.
Turn &SendTurn()
{
    static Turn turn;
    return turn;
}

// Between a confirmed send and the record's flag the book must not close, or a mailed
// record would stay unflagged; once closing has begun no confirmation counts.
std::mutex closeMutex;
bool closing = false;
int confirmedSends = 0;

bool EnterConfirmedSend()
{
    const std::lock_guard guard(closeMutex);
    if (closing)
        return false;
    ++confirmedSends;
    return true;
}

void LeaveConfirmedSend()
{
    {
        const std::lock_guard guard(closeMutex);
        --confirmedSends;
    }
    NotifyWaiters();
}


// What one send works with, taken in one step on the user-interface thread, where the
// program-wide texts are written.
struct SendTexts {
    QString project;
    QString server;
    QString sender;
    QString password;
};

SendTexts TakeSendTexts()
{
    SendTexts t;
    RunOnUiThread([&] {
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

void SendTakenRecord(const SnapshotOutcome &shot, const QString &recipient);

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
    const Unit tree = Main(u"树型框1"_qs);
    const Unit recipientBox = Main(u"编辑框2_收件人"_qs);

    if (tree.currentIndex() == -1) {
        ShowMessageBox(u"请选择需要发送的记录！"_qs, 0, InfoCaption);
        return;
    }
    if (recipientBox.content().isEmpty()) {
        ShowMessageBox(u"请填写收件人邮箱地址！"_qs, 0, InfoCaption);
        Main(u"透明标签10"_qs).setTextColor(0xFFFF00);
        return;
    }

    // The click's own record, address and picture, taken now even when an earlier mail is
    // still open: body, subject and flag name the record the picture shows, and the confirmed
    // address is the one sent to, written and logged, whatever the user selects or types later.
    const SnapshotOutcome shot = TakeSnapshot();
    const QString recipient = recipientBox.content();
    RunOnUiThread([&] { CurrentRecipient = recipient; });
    // A click while another mail waits for its confirmation or its server waits here, on its
    // own worker, and then asks for its own confirmation.
    SendTurn().Run([&] { SendTakenRecord(shot, recipient); });
}

namespace {

// Confirmation, connection, send and flag of one taken record, holding the send turn.
void SendTakenRecord(const SnapshotOutcome &shot, const QString &recipient)
{
    const Unit button = Main(u"图形按钮3_发送邮件"_qs);
    const Unit log = Main(u"编辑框_日志"_qs);
    const SendTexts texts = TakeSendTexts();
    const QString body = texts.project + shot.itemText + u"发送邮件！"_qs;
    ClearMailAttachments();
    const bool attached = shot.mailPictureWritten;
    if (attached)
        AddMailAttachmentBytes(u"临时图片.png"_qs, shot.mailPicture);

    if (ShowMessageBox(u"确认向"_qs + recipient + u"发送注册邮件吗？"_qs, 1, InfoCaption) != MsgOk ||
        !EnterConfirmedSend()) {
        button.setDisabled(false);
        return;
    }
    button.setDisabled(true);

    if (!ConnectSmtp(texts.server, SmtpPort, texts.sender, texts.password, ReplyTimeoutMs)) {
        LogMailFailure(log, LastSmtpError());
        LeaveConfirmedSend();
        button.setDisabled(false);
        return;
    }
    AppendEditText(log, u"\r\n邮件服务开启成功！"_qs);

    const QString subject = texts.project + shot.itemText + u"上报文件"_qs;
    // Without its picture the mail would be flagged as sent while the record never went.
    const QString failure =
        attached ? SendMail(subject, body, recipient, {}, {}, texts.sender, {}) : u"截图没有保存"_qs;
    bool rebuild = false;
    if (failure.isEmpty()) {
        rebuild = MarkRecordMailed(shot.recordKey, recipient);
        AppendEditText(log, u"\r\n向"_qs + recipient + u"发送邮件成功！"_qs);
    } else {
        LogMailFailure(log, failure);
    }
    LeaveConfirmedSend();
    RemoveMailPicture();
    button.setDisabled(false);
    if (rebuild)
        LoadRecordTree();
}

} // namespace

void EndMailsForClose()
{
    {
        const std::lock_guard guard(closeMutex);
        closing = true;
    }
    RefuseFreeMessageBoxes(true);
    // A mail past its confirmation ends and flags its record before the database closes.
    WaitUntil([] {
        const std::lock_guard guard(closeMutex);
        return confirmedSends == 0;
    });
}

void AllowMails()
{
    const std::lock_guard guard(closeMutex);
    closing = false;
    RefuseFreeMessageBoxes(false);
}
