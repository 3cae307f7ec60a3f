// Mailing the selected record through a real SMTP server (tests/support/smtp_server.py).
#include "app/entry.h"
#include "app/globals.h"
#include "export/mail.h"
#include "export/snapshot.h"
#include "logbook/record_commands.h"
#include "logbook/record_tree.h"
#include "logbook/tree_text.h"
#include "platform/files.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/smtp.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "support/smtp_test_server.h"
#include "support/testenv.h"
#include "support/widgets.h"
#include "windows/cover_window.h"
#include "windows/main_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QAbstractButton>
#include <QJsonObject>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace platform;

namespace {
using testenv::MailFields;
using testenv::SmtpTestServer;
const QString Sender = testenv::SmtpUser;
const QString Password = testenv::SmtpPassword;
const QString Project = u"滨江大桥工程"_qs;
const QString OldRecipient = u"old@example.com"_qs;
const QString TemporaryPicture = u"\\截图备份\\临时图片.png"_qs;
const QString FailedLine = u"\r\n网络邮件开启失败，请手动发送！"_qs;
const QString OpenedLine = u"\r\n邮件服务开启成功！"_qs;

const Unit Tree(MainWindowName, u"树型框1"_qs);

QString Log()
{
    return Main(u"编辑框_日志"_qs).content();
}

QString TemporaryPicturePath()
{
    return GetRunDirectory() + TemporaryPicture;
}

QStringList Strings(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &e : v.toArray())
        out << e.toString();
    return out;
}

struct Box {
    QString text;
    int flags;
    QString caption;
};
} // namespace

class MailTest : public QObject {
    Q_OBJECT

    QString script_;
    bool haveServer_ = false;
    QVector<Box> boxes_;
    int answer_ = MsgOk;
    // Runs on the user-interface thread while the confirmation is shown.
    std::function<void()> onConfirm_;
    // The temporary picture as it was when the confirmation came (empty: not written).
    QByteArray pictureAtConfirm_;

    void needServer()
    {
        if (!haveServer_)
            QSKIP("python3-aiosmtpd is not installed for /usr/bin/python3");
    }

    // Sets the mail settings, stores a month with two days and selects day 7.
    void prepareBook(const QString &server = u"127.0.0.1"_qs, const QString &password = Password)
    {
        QVERIFY(testenv::WriteMailSettings(Project, server, password));
        {
            RecordDatabaseLock lock;
            QVERIFY(AddRecord({u"2024年3月"_qs, u"-1"_qs, QString(), QString(), QString(), u"2024年3月1日"_qs, 0,
                               u"晴"_qs, u"20°C"_qs, QString(), u"0"_qs}));
            for (int id : {7, 8})
                QVERIFY(AddRecord({u"2024.3."_qs + QString::number(id - 2), u"0"_qs, u"work "_qs + QString::number(id),
                                   u"problem"_qs, u"张三"_qs, u"2024年3月5日"_qs, id, u"晴"_qs, u"21°C"_qs, OldRecipient,
                                   u"0"_qs}));
        }
        LoadRecordTree();
        QCOMPARE(GetTreeItemCount(Tree), 3);
        Tree.setCurrentIndex(1);
    }

    void send(const QString &recipient)
    {
        Main(u"编辑框2_收件人"_qs).setContent(recipient);
        QCOMPARE(Main(u"编辑框2_收件人"_qs).content(), recipient);
        OnSendMailClicked();
        WaitForWorkers();
    }

    QVector<Box> confirmations() const
    {
        QVector<Box> out;
        for (const Box &b : boxes_)
            if (b.flags == 1)
                out << b;
        return out;
    }

    void answerBoxes()
    {
        SetMessageBoxResponder([this](const QString &text, int flags, const QString &caption) {
            boxes_.push_back({text, flags, caption});
            if (flags != 1)
                return MsgOk;
            QFile picture(NativePath(TemporaryPicturePath()));
            pictureAtConfirm_ = picture.open(QIODevice::ReadOnly) ? picture.readAll() : QByteArray();
            if (onConfirm_)
                onConfirm_();
            return answer_;
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        testenv::Prepare(0.0);
        RegisterWindowTemplates();
        script_ = QFINDTESTDATA("support/smtp_server.py");
        haveServer_ = testenv::HaveSmtpServer(script_);
        answerBoxes();
    }

    void cleanupTestCase() { SetMessageBoxResponder({}); }

    void init()
    {
        testenv::FreshRunDirectory();
        InitGlobals();
        boxes_.clear();
        answer_ = MsgOk;
        onConfirm_ = {};
        pictureAtConfirm_.clear();
        QVERIFY(LoadWindow(MainWindowName));
        WaitForWorkers();
        ToggleCoverPage();
        QVERIFY(QTest::qWaitFor([] { return !IsCreated(CoverWindowName); }));
    }

    void cleanup()
    {
        WaitForWorkers();
        SetTimeScale(0.0);
        SetSmtpPortForTest(0);
        SetClockForTest({});
        DestroyWindowOrUnit(MainWindowName);
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 0; }));
        CloseAllDatabases();
        FreeGlobalsAtExit();
    }

    void refusedBeforeSending_data()
    {
        QTest::addColumn<bool>("selectRecord");
        QTest::addColumn<QString>("message");
        QTest::newRow("no record selected") << false << u"请选择需要发送的记录！"_qs;
        QTest::newRow("empty recipient") << true << u"请填写收件人邮箱地址！"_qs;
    }

    void refusedBeforeSending()
    {
        QFETCH(bool, selectRecord);
        QFETCH(QString, message);
        needServer();
        SmtpTestServer server;
        QVERIFY(server.start(script_, u"auth"_qs));
        SetSmtpPortForTest(server.port);
        prepareBook();
        Tree.setCurrentIndex(selectRecord ? 1 : -1);
        const QString before = Log();

        send(selectRecord ? QString() : u"boss@example.com"_qs);

        QCOMPARE(boxes_.size(), 1);
        QCOMPARE(boxes_[0].text, message);
        QCOMPARE(boxes_[0].flags, 0);
        QCOMPARE(boxes_[0].caption, u"信息："_qs);
        QCOMPARE(Main(u"透明标签10"_qs).textColor(), selectRecord ? 0xFFFF00 : 0x808080);
        QVERIFY(!QFileInfo::exists(NativePath(GetRunDirectory() + u"\\截图备份"_qs)));
        QCOMPARE(Log(), before);
        QVERIFY(server.events().isEmpty());
        QVERIFY(!Main(u"图形按钮3_发送邮件"_qs).disabled());
    }

    void sendOutcome_data()
    {
        QTest::addColumn<QString>("mode"); // the server's; "gone": nothing listens on the port
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<QStringList>("delivered"); // envelope recipients; empty: nothing sent
        QTest::addColumn<bool>("pictureBlocked");   // the snapshot cannot write; an older picture lies there
        QTest::addColumn<QString>("reason");        // told after the failure line

        const QString boss = u"boss@example.com"_qs;
        QTest::newRow("right password")
            << u"auth"_qs << Password << boss << true << true << QStringList{boss} << false << QString();
        QTest::newRow("three addresses by , and ;")
            << u"auth"_qs << Password << u"boss@example.com; clerk@example.com,third@example.com"_qs << true << true
            << QStringList{boss, u"clerk@example.com"_qs, u"third@example.com"_qs} << false << QString();
        QTest::newRow("confirmation cancelled")
            << u"auth"_qs << Password << boss << false << false << QStringList{} << false << QString();
        QTest::newRow("wrong password") << u"auth"_qs << u"wrong"_qs << boss << true << false << QStringList{} << false
                                        << u"邮件服务器拒绝登录（服务器回复 535）"_qs;
        QTest::newRow("server offers no login") << u"noauth"_qs << Password << boss << true << false << QStringList{}
                                                << false << u"邮件服务器不提供登录"_qs;
        QTest::newRow("server unreachable") << u"gone"_qs << Password << boss << true << false << QStringList{} << false
                                            << u"无法连接邮件服务器"_qs;
        QTest::newRow("no answer within the time-out") << u"silent"_qs << Password << boss << true << false
                                                       << QStringList{} << false << u"邮件服务器没有回应"_qs;
        QTest::newRow("TLS refused: certificate does not verify")
            << u"tls"_qs << Password << boss << true << false << QStringList{} << false
            << u"邮件服务器的证书无法验证"_qs;
        QTest::newRow("recipient with CR/LF") << u"auth"_qs << Password << u"boss@example.com\r\nBcc: spy@example.com"_qs
                                              << true << true << QStringList{} << false << u"邮件地址含有控制字符"_qs;
        QTest::newRow("recipient only spaces")
            << u"auth"_qs << Password << u"   "_qs << true << true << QStringList{} << false << u"没有收件人"_qs;
        QTest::newRow("malformed recipient") << u"auth"_qs << Password << u"boss at example.com"_qs << true << true
                                             << QStringList{} << false << u"邮件地址无效：boss at example.com"_qs;
        QTest::newRow("address refused by the server")
            << u"auth"_qs << Password << u"refused@example.com"_qs << true << true << QStringList{} << false
            << u"邮件服务器拒绝收件人地址（服务器回复 550）"_qs;
        // No mail without its picture, and never an older one in its place.
        QTest::newRow("picture not written") << u"auth"_qs << Password << boss << true << true << QStringList{}
                                             << true << u"截图没有保存"_qs;
    }

    void sendOutcome()
    {
        QFETCH(QString, mode);
        QFETCH(QString, password);
        QFETCH(QString, recipient);
        QFETCH(bool, confirm);
        QFETCH(bool, connects);
        QFETCH(QStringList, delivered);
        QFETCH(bool, pictureBlocked);
        QFETCH(QString, reason);
        needServer();
        SmtpTestServer server;
        QVERIFY(server.start(script_, mode == u"gone" ? u"auth"_qs : mode));
        if (server.port == 0)
            QSKIP("no openssl command to make the server's certificate");
        SetSmtpPortForTest(server.port);
        if (mode == u"gone")
            server.stop();
        prepareBook(u"127.0.0.1"_qs, password);
        if (pictureBlocked) {
            QVERIFY(QDir(GetRunDirectory()).mkpath(u"截图备份/临时图片.bmp"_qs));
            QVERIFY(WriteBytesToFile(TemporaryPicturePath(), "an older record's picture"));
        }
        answer_ = confirm ? MsgOk : MsgCancel;
        const QString before = Log();

        send(recipient);

        const bool sent = !delivered.isEmpty();
        QString tail;
        const QString failed = FailedLine + u"\r\n失败原因："_qs + reason;
        if (confirm)
            tail = connects ? OpenedLine + (sent ? u"\r\n向"_qs + recipient + u"发送邮件成功！"_qs : failed) : failed;
        const QString added = Log().mid(before.size());
        QVERIFY2(added.endsWith(tail), qPrintable(added));
        // Before it at most the snapshot's own line.
        QVERIFY2(QRegularExpression(u"^(\\r\\n截图[^\\r\\n]*)?$"_qs).match(added.chopped(tail.size())).hasMatch(),
                 qPrintable(added));
        QVERIFY(!Log().contains(Password));

        QCOMPARE(confirmations().size(), 1);
        const QVector<QJsonObject> messages = server.messages();
        QCOMPARE(messages.size(), sent ? 1 : 0);
        if (sent)
            QCOMPARE(Strings(messages[0][u"rcpt_tos"_qs]), delivered);
        if (!confirm)
            QVERIFY(server.events().isEmpty());
        if (mode == u"noauth")
            QVERIFY(server.events().contains(u"CONNECT"_qs));

        // The recipient is stored whole, as confirmed.
        QStringList flagged{u"0"_qs, OldRecipient};
        if (sent)
            flagged = QStringList{u"1"_qs, recipient};
        QCOMPARE(MailFields(7), flagged);
        QCOMPARE(MailFields(8), (QStringList{u"0"_qs, OldRecipient}));
        QVERIFY(!Main(u"图形按钮3_发送邮件"_qs).disabled());
        // The picture goes once a connection was made, and stays when none was.
        if (!pictureAtConfirm_.isEmpty()) {
            const QString picture = TemporaryPicturePath();
            QCOMPARE(FileExists(picture), !connects);
        }
    }

    void deliveredMessage()
    {
        needServer();
        SmtpTestServer server;
        QVERIFY(server.start(script_, u"auth"_qs));
        SetSmtpPortForTest(server.port);
        const QDateTime now(QDate(2024, 3, 6), QTime(9, 30, 15));
        SetClockForTest([now] { return now; });
        prepareBook();
        const QString recipient = u"张经理 <boss@example.com>"_qs;
        Main(u"编辑框2_收件人"_qs).setContent(recipient);

        QWidget *button = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == MainWindowName)
                button = w->findChild<QWidget *>(u"图形按钮3_发送邮件"_qs);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        WaitForWorkers();

        QCOMPARE(confirmations().size(), 1);
        QCOMPARE(confirmations()[0].text, u"确认向"_qs + recipient + u"发送注册邮件吗？"_qs);
        QCOMPARE(confirmations()[0].caption, u"信息："_qs);
        const QVector<QJsonObject> messages = server.messages();
        QCOMPARE(messages.size(), 1);
        const QJsonObject m = messages[0];
        const QString item = u"2024.3.5"_qs + QString(35, u' ') + u"[7]"_qs;
        QCOMPARE(m[u"subject"_qs].toString(), Project + item + u"上报文件"_qs);
        QCOMPARE(m[u"body"_qs].toString(), Project + item + u"发送邮件！"_qs);
        QCOMPARE(Strings(m[u"from"_qs]), QStringList{Sender});
        QCOMPARE(Strings(m[u"to"_qs]), QStringList{u"boss@example.com"_qs});
        QCOMPARE(m[u"mail_from"_qs].toString(), Sender);
        QVERIFY(m[u"authenticated"_qs].toBool());
        QVERIFY(m[u"headers_ascii"_qs].toBool());
        const QStringList names = Strings(m[u"header_names"_qs]);
        for (const char *h : {"Date", "From", "To", "Subject", "Message-ID", "MIME-Version"})
            QCOMPARE(names.count(QString::fromLatin1(h)), 1);
        QCOMPARE(qint64(m[u"date_epoch"_qs].toDouble()), now.toSecsSinceEpoch());
        QVERIFY(QRegularExpression(u"^<[^<>@\\s]+@example\\.com>$"_qs).match(m[u"message_id"_qs].toString()).hasMatch());

        const QJsonArray attachments = m[u"attachments"_qs].toArray();
        QVERIFY(pictureAtConfirm_.startsWith("\x89PNG"));
        QCOMPARE(attachments.size(), 1);
        const QJsonObject a = attachments[0].toObject();
        QCOMPARE(a[u"filename"_qs].toString(), u"临时图片.png"_qs);
        QCOMPARE(a[u"content_type"_qs].toString(), u"image/png"_qs);
        QCOMPARE(QByteArray::fromBase64(a[u"data"_qs].toString().toLatin1()), pictureAtConfirm_);
        QCOMPARE(MailFields(7), (QStringList{u"1"_qs, recipient}));
    }

    // What the user selects, types or snapshots while the send goes on changes nothing of it:
    // the mail names and flags the record its picture shows and goes to the confirmed address.
    void selectionAndRecipientEditedDuringSend_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("recipient"); // the address confirmed, sent to and written
        QTest::newRow("confirmation: other record, recipient typed")
            << u"confirmation"_qs << u"boss@example.com"_qs;
        QTest::newRow("confirmation: other record snapshotted") << u"snapshot"_qs << u"boss@example.com"_qs;
        // The selection also puts the other record's recipient in the box before it is read.
        QTest::newRow("page's wait: other record selected") << u"page"_qs << OldRecipient;
    }

    void selectionAndRecipientEditedDuringSend()
    {
        QFETCH(QString, when);
        QFETCH(QString, recipient);
        needServer();
        SmtpTestServer server;
        QVERIFY(server.start(script_, u"auth"_qs));
        SetSmtpPortForTest(server.port);
        prepareBook();
        QTimer poll;
        if (when == u"confirmation") {
            onConfirm_ = [] {
                Tree.setCurrentIndex(2);
                Main(u"编辑框2_收件人"_qs).setContent(u"other@example.com"_qs);
            };
        } else if (when == u"snapshot") {
            onConfirm_ = [] {
                Tree.setCurrentIndex(2);
                OnSnapshotClicked();
            };
        } else {
            SetTimeScale(0.4); // the page stays up 200 ms
            QObject::connect(&poll, &QTimer::timeout, [&poll] {
                if (IsCreated(SnapshotWindowName)) {
                    poll.stop();
                    Tree.setCurrentIndex(2);
                }
            });
            poll.start(2);
        }

        send(u"boss@example.com"_qs);
        SetTimeScale(0.0);

        QCOMPARE(confirmations().size(), 1);
        QCOMPARE(confirmations()[0].text, u"确认向"_qs + recipient + u"发送注册邮件吗？"_qs);
        const QVector<QJsonObject> messages = server.messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0][u"subject"_qs].toString().endsWith(u"[7]上报文件"_qs));
        QVERIFY(messages[0][u"body"_qs].toString().endsWith(u"[7]发送邮件！"_qs));
        QCOMPARE(Strings(messages[0][u"rcpt_tos"_qs]), QStringList{recipient});
        const QJsonArray attachments = messages[0][u"attachments"_qs].toArray();
        QCOMPARE(attachments.size(), 1);
        QCOMPARE(QByteArray::fromBase64(attachments[0].toObject()[u"data"_qs].toString().toLatin1()),
                 pictureAtConfirm_);
        QCOMPARE(MailFields(7), (QStringList{u"1"_qs, recipient}));
        QCOMPARE(MailFields(8), (QStringList{u"0"_qs, OldRecipient}));
        QVERIFY(Log().endsWith(u"\r\n向"_qs + recipient + u"发送邮件成功！"_qs));
    }

    // A real click on the tree while a confirmation is open. The mail's box has no owner: the
    // click goes through, and the mail still names, carries and flags the record its picture
    // shows. The delete's box is owned by the main window, which waits for it.
    void clickOnTheTreeWhileAConfirmationIsOpen_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::newRow("mail confirmation, no owner") << true;
        QTest::newRow("delete confirmation, owned by the main window") << false;
    }

    void clickOnTheTreeWhileAConfirmationIsOpen()
    {
        QFETCH(bool, mail);
        SmtpTestServer server;
        if (mail) {
            needServer();
            QVERIFY(server.start(script_, u"auth"_qs));
            SetSmtpPortForTest(server.port);
        }
        prepareBook();
        QTreeWidget *tree = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == MainWindowName)
                tree = w->findChild<QTreeWidget *>(u"树型框1"_qs);
        QVERIFY(tree);
        testenv::ExpandEveryItem(tree);

        // Real boxes, answered by a click on their OK button.
        SetMessageBoxResponder({});
        const auto restore = qScopeGuard([this] { answerBoxes(); });
        int indexWhileOpen = -2;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QMessageBox *box = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
                    box = b;
            if (!box)
                return;
            poll.stop();
            // Delivered as the window system delivers a click, so that modality applies.
            QWidget *top = tree->window();
            const QRect item = tree->visualItemRect(tree->topLevelItem(0)->child(1));
            const QPoint at = tree->viewport()->mapTo(top, QPoint(item.left() + 8, item.center().y()));
            QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at);
            indexWhileOpen = Tree.currentIndex();
            for (QAbstractButton *b : box->buttons())
                if (b->text() == u"确定"_qs)
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        poll.start(5);

        if (mail) {
            send(u"boss@example.com"_qs);
        } else {
            OnDeleteRecord();
            WaitForWorkers();
        }

        QCOMPARE(indexWhileOpen, mail ? 2 : 1);
        if (mail) {
            const QVector<QJsonObject> messages = server.messages();
            QCOMPARE(messages.size(), 1);
            QVERIFY(messages[0][u"subject"_qs].toString().endsWith(u"[7]上报文件"_qs));
            QCOMPARE(Strings(messages[0][u"rcpt_tos"_qs]), QStringList{u"boss@example.com"_qs});
            QCOMPARE(MailFields(7), (QStringList{u"1"_qs, u"boss@example.com"_qs}));
            QCOMPARE(MailFields(8), (QStringList{u"0"_qs, OldRecipient}));
            QVERIFY(Log().endsWith(u"\r\n向boss@example.com发送邮件成功！"_qs));
        } else {
            // The record asked about is the one deleted.
            QVERIFY(MailFields(7).isEmpty());
            QCOMPARE(MailFields(8), (QStringList{u"0"_qs, OldRecipient}));
            QVERIFY(Log().endsWith(u"\r\n删除记录完成！"_qs));
        }
    }

    // A second click before the first send has ended waits for it.
    void twoClicksSendOneAfterTheOther()
    {
        needServer();
        SmtpTestServer server;
        QVERIFY(server.start(script_, u"auth"_qs));
        SetSmtpPortForTest(server.port);
        prepareBook();
        Main(u"编辑框2_收件人"_qs).setContent(u"boss@example.com"_qs);
        const QString before = Log();

        OnSendMailClicked();
        OnSendMailClicked();
        WaitForWorkers();

        // Each click took its record at once: the first send's rebuild cannot take it away.
        QCOMPARE(boxes_.size(), 2);
        const qsizetype sends = confirmations().size();
        QCOMPARE(sends, 2);
        QCOMPARE(server.messages().size(), sends);
        const QString success = OpenedLine + u"\r\n向boss@example.com发送邮件成功！"_qs;
        QString added = Log().mid(before.size());
        added.remove(QRegularExpression(u"\\r\\n截图[^\\r\\n]*"_qs));
        QCOMPARE(added, success.repeated(sends));
    }

    // Without TLS the password goes in clear only to this machine.
    void noClearPasswordToAnotherHost()
    {
        needServer();
        SmtpTestServer server;
        QVERIFY(server.start(script_, u"auth"_qs, u"nonlocal"_qs));
        if (server.port == 0)
            QSKIP("this machine has no address other than loopback");

        QVERIFY(!ConnectSmtp(server.host, server.port, Sender, Password, 5000));
        QVERIFY(server.events().contains(u"CONNECT"_qs));
        QVERIFY(server.events().filter(u"AUTH"_qs).isEmpty());
        QVERIFY(!LastSmtpError().isEmpty());
        // Without a login nothing secret goes over the line.
        QVERIFY(ConnectSmtp(server.host, server.port, QString(), QString(), 5000));
    }

    // STARTTLS is taken when offered; a certificate that does not verify ends it before the login.
    void startTlsWhenOffered()
    {
        needServer();
        SmtpTestServer server;
        QVERIFY(server.start(script_, u"tls"_qs));
        if (server.port == 0)
            QSKIP("no openssl command to make the server's certificate");

        QVERIFY(!ConnectSmtp(u"127.0.0.1"_qs, server.port, Sender, Password, 5000));
        QVERIFY(server.events().contains(u"STARTTLS"_qs));
        QVERIFY(server.events().filter(u"AUTH"_qs).isEmpty());
    }
};

QTEST_MAIN(MailTest)
#include "tst_mail.moc"
