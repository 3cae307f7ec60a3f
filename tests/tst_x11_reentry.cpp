// Clicks that arrive while an earlier handler still waits, as a user makes them: xdotool sends
// the pointer and key events to the X server, and the program reads them from its connection
// whenever it handles events, inside a handler's wait too.
#include "app/entry.h"
#include "logbook/record_tree.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/smtp.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "settings/database_password.h"
#include "support/smtp_test_server.h"
#include "support/testenv.h"
#include "support/widgets.h"
#include "windows/cover_window.h"
#include "windows/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace platform;
using testenv::UnitWidget;
using testenv::WindowWidget;

namespace {

const Unit Tree(MainWindowName, u"树型框1"_qs);

QString Log()
{
    return Main(u"编辑框_日志"_qs).content();
}

QTreeWidget *TreeWidget()
{
    return qobject_cast<QTreeWidget *>(UnitWidget(MainWindowName, u"树型框1"_qs));
}

// Runs xdotool to its end; the events it made are read when the program next handles events.
bool XdoTool(const QStringList &arguments)
{
    return QProcess::execute(u"xdotool"_qs, arguments) == 0;
}

QStringList PointerAt(const QPoint &at)
{
    return {u"mousemove"_qs, u"--sync"_qs, QString::number(at.x()), QString::number(at.y())};
}

// Clicks (then, for each of `then`, waits and clicks again) on the middle of the widget.
bool XClick(const QWidget *w, const QStringList &then = {})
{
    QStringList args = PointerAt(w->mapToGlobal(w->rect().center())) + QStringList{u"click"_qs, u"1"_qs};
    for (const QString &pause : then)
        args << u"sleep"_qs << pause << u"click"_qs << u"1"_qs;
    return XdoTool(args);
}

bool XClickTreeItem(int topLevel, int child)
{
    QTreeWidget *tree = TreeWidget();
    QTreeWidgetItem *item = tree->topLevelItem(topLevel)->child(child);
    tree->scrollToItem(item);
    const QRect rect = tree->visualItemRect(item);
    const QPoint at = tree->viewport()->mapToGlobal(QPoint(rect.left() + 8, rect.center().y()));
    return XdoTool(PointerAt(at) + QStringList{u"click"_qs, u"1"_qs});
}

bool XType(const QWidget *box, const QString &text)
{
    return XClick(box) && XdoTool({u"key"_qs, u"ctrl+a"_qs, u"BackSpace"_qs}) &&
           XdoTool({u"type"_qs, u"--delay"_qs, u"20"_qs, text});
}

QMessageBox *OpenBox(const QString &text)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible() && box->text() == text)
            return box;
    return nullptr;
}

QAbstractButton *BoxButton(QMessageBox *box, const QString &label)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == label)
            return b;
    return nullptr;
}

QString Confirmation(const QString &address)
{
    return u"确认向"_qs + address + u"发送注册邮件吗？"_qs;
}

// Steps taken from a timer, so that they run inside whatever handler waits at that moment
// (a box's own loop included), each once, in order, when its condition holds.
class Script : public QObject {
public:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    explicit Script(QVector<Step> steps) : steps_(std::move(steps))
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (next_ < steps_.size() && steps_[next_].ready()) {
                const int taken = next_++;
                steps_[taken].act();
            }
        });
        timer_.start(10);
    }
    bool done() const { return next_ == steps_.size(); }

private:
    QVector<Step> steps_;
    int next_ = 0;
    QTimer timer_;
};

int Count(const QString &text, const QString &part)
{
    return int(text.count(part));
}

} // namespace

class X11ReentryTest : public QObject {
    Q_OBJECT

    QString script_;
    bool haveServer_ = false;
    QStringList boxes_;

    void answerBoxesOk()
    {
        SetMessageBoxResponder([this](const QString &text, int, const QString &) {
            boxes_ << text;
            return MsgOk;
        });
    }

    // A month of `days` days with ids from 1, and the mail settings of the test server.
    void storeBook(int days, bool expand = true)
    {
        QVERIFY(testenv::WriteMailSettings(u"滨江大桥工程"_qs, u"127.0.0.1"_qs));
        {
            RecordCommand command;
            QVERIFY(command.begun());
            QVERIFY(AddRecord({u"2024年3月"_qs, u"-1"_qs, QString(), QString(), QString(), u"2024年3月1日"_qs, 0,
                               u"晴"_qs, u"20°C"_qs, QString(), u"0"_qs}));
            for (int id = 1; id <= days; ++id)
                QVERIFY(AddRecord({u"2024.3."_qs + QString::number(id), u"0"_qs, u"work "_qs + QString::number(id),
                                   u"problem"_qs, u"张三"_qs, u"2024年3月5日"_qs, id, u"晴"_qs, u"21°C"_qs,
                                   QString(), u"0"_qs}));
            QVERIFY(command.Commit());
        }
        LoadRecordTree();
        QCOMPARE(GetTreeItemCount(Tree), days + 1);
        if (expand)
            testenv::ExpandEveryItem(TreeWidget());
    }

    // The test server, a month of two days and day 1 chosen; skips without the server.
    void startServerWithBook(testenv::SmtpTestServer &server)
    {
        if (!haveServer_)
            QSKIP("python3-aiosmtpd is not installed for /usr/bin/python3");
        QVERIFY(server.start(script_, u"auth"_qs));
        SetSmtpPortForTest(server.port);
        storeBook(2);
        Tree.setCurrentIndex(1);
    }

    static bool WorkersEnded() { return RunningWorkerCount() == 0; }

private Q_SLOTS:
    void initTestCase()
    {
        testenv::Prepare(0.0);
        RegisterWindowTemplates();
        script_ = QFINDTESTDATA("support/smtp_server.py");
        haveServer_ = testenv::HaveSmtpServer(script_);
        if (QStandardPaths::findExecutable(u"xdotool"_qs).isEmpty())
            QSKIP("xdotool is not installed");
    }

    void init()
    {
        testenv::FreshRunDirectory();
        InitGlobals();
        boxes_.clear();
        answerBoxesOk();
        QVERIFY(LoadWindow(MainWindowName));
        WaitForWorkers();
        ToggleCoverPage();
        QVERIFY(QTest::qWaitFor([] { return !IsCreated(CoverWindowName); }));
        QVERIFY(QTest::qWaitForWindowExposed(WindowWidget(MainWindowName)));
    }

    void cleanup()
    {
        SetTimeScale(0.0);
        SetSmtpPortForTest(0);
        answerBoxesOk();
        // A box left open by a failed step would hold its worker for ever.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w))
                box->done(QDialog::Rejected);
        QVERIFY(QTest::qWaitFor(WorkersEnded, 20000));
        if (IsCreated(MainWindowName))
            DestroyWindowOrUnit(MainWindowName);
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 0; }));
        WaitForWorkers();
        CloseAllDatabases();
        FreeGlobalsAtExit();
    }

    // A double click on a collapsed month opens it with its days in the view, though a
    // rebuild hands the view the months alone; the first click's choice of the month runs
    // its handler in between.
    void doubleClickOpensACollapsedMonth()
    {
        storeBook(3, false);
        QTreeWidget *tree = TreeWidget();
        QTreeWidgetItem *month = tree->topLevelItem(0);
        QCOMPARE(month->childCount(), 0);
        QVERIFY(!month->isExpanded());
        const QRect rect = tree->visualItemRect(month);
        const QPoint at = tree->viewport()->mapToGlobal(QPoint(rect.left() + 30, rect.center().y()));
        QVERIFY(XdoTool(PointerAt(at) + QStringList{u"click"_qs, u"--repeat"_qs, u"2"_qs, u"1"_qs}));
        QVERIFY(QTest::qWaitFor([&] { return month->isExpanded(); }, 5000));
        QCOMPARE(month->childCount(), 3);
        for (int day = 0; day < 3; ++day)
            QCOMPARE(month->child(day)->text(0), GetTreeItemText(Tree, day + 1));
        QCOMPARE(Tree.currentIndex(), 0);
    }

    // Every click on 保存 ends with its own line, the second of a double click included, and
    // so does a third click after them; the second click used to wait for ever on the rebuild
    // turn its own thread held, and every later save with it.
    void doubleClickOnSave()
    {
        storeBook(3000);
        Tree.setCurrentIndex(1);
        QVERIFY(XClick(UnitWidget(MainWindowName, u"图形按钮4_设置"_qs)));
        QVERIFY(QTest::qWaitFor([] { return IsCreated(SettingsWindowName); }));
        QWidget *save = UnitWidget(SettingsWindowName, u"图形按钮4"_qs);
        QVERIFY(save && QTest::qWaitForWindowExposed(save->window()));
        const QString done = u"\r\n记录修改完成！"_qs;
        const QString before = Log();
        SetTimeScale(1.0); // the rebuild's animations last their 1.5 s

        QVERIFY(XdoTool(PointerAt(save->mapToGlobal(save->rect().center())) +
                        QStringList{u"click"_qs, u"--repeat"_qs, u"2"_qs, u"--delay"_qs, u"120"_qs, u"1"_qs}));
        QVERIFY2(QTest::qWaitFor([&] { return Count(Log().mid(before.size()), done) == 2; }, 20000),
                 qPrintable(Log().mid(before.size())));
        QVERIFY(XClick(save));
        QVERIFY2(QTest::qWaitFor([&] { return Count(Log().mid(before.size()), done) == 3; }, 20000),
                 qPrintable(Log().mid(before.size())));
        QCOMPARE(Log().mid(before.size()), done.repeated(3));
        QCOMPARE(GetTreeItemCount(Tree), 3001);
    }

    // Two clicks on 备份 half a second apart, then two adds and the close: each backup ends
    // with its box, the tree follows every add, and afterwards no worker is left waiting, so
    // the program can end.
    void twoBackupsThenAddsAndClose()
    {
        storeBook(20);
        SetTimeScale(1.0);
        QVERIFY(XClick(UnitWidget(MainWindowName, u"图形按钮4_备份"_qs), {u"0.5"_qs}));
        QVERIFY(QTest::qWaitFor([this] { return boxes_.count(u"数据库已备份！"_qs) == 2; }, 20000));
        QVERIFY(QTest::qWaitFor(WorkersEnded, 20000));
        SetTimeScale(0.0);

        const auto treeFollowsTheFile = [] {
            return WorkersEnded() && GetTreeItemCount(Tree) == testenv::StoredRecords().size();
        };
        Tree.setCurrentIndex(-1);
        for (int add = 1; add <= 2; ++add) {
            QVERIFY(XClick(UnitWidget(MainWindowName, u"图形按钮5_创建"_qs)));
            QVERIFY(QTest::qWaitFor([add] { return testenv::StoredRecords().size() == 21 + add; }, 10000));
            QVERIFY2(QTest::qWaitFor(treeFollowsTheFile, 10000), qPrintable(testenv::Shape().join(u' ')));
        }

        QVERIFY(XClick(UnitWidget(MainWindowName, u"图形按钮1"_qs)));
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 0; }, 20000));
        QVERIFY(QTest::qWaitFor(WorkersEnded, 20000));
        QCOMPARE(boxes_.last(), u"确定关闭本软件？"_qs);
    }

    // The book closes while the mail's confirmation is open: the confirmation counts as cancel,
    // nothing is mailed, the record is not flagged, and no worker is left.
    void closeWhileMailConfirmationOpen()
    {
        testenv::SmtpTestServer server;
        startServerWithBook(server);
        if (QTest::currentTestFailed() || !server.port)
            return;
        Main(u"编辑框2_收件人"_qs).setContent(u"a@example.com"_qs);
        SetMessageBoxResponder({});

        QPointer<QMessageBox> confirmation;
        Script script({
            {[&] { return (confirmation = OpenBox(Confirmation(u"a@example.com"_qs))) != nullptr; },
             [] { XClick(UnitWidget(MainWindowName, u"图形按钮1"_qs)); }},
            {[] { return OpenBox(u"确定关闭本软件？"_qs) != nullptr; },
             [] { XClick(BoxButton(OpenBox(u"确定关闭本软件？"_qs), u"确定"_qs)); }},
        });
        QVERIFY(XClick(UnitWidget(MainWindowName, u"图形按钮3_发送邮件"_qs)));
        QVERIFY(QTest::qWaitFor([&] { return script.done(); }, 20000));
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 0; }, 20000));
        QVERIFY2(QTest::qWaitFor(WorkersEnded, 20000), "a worker still waits after the close");
        QVERIFY(!confirmation || !confirmation->isVisible());
        QCOMPARE(server.messages().size(), 0);
        QVERIFY(OpenDatabase(GetRunDirectory() + u"/data/rz.edb"_qs, u"数据库"_qs, DatabasePassword()));
        QCOMPARE(testenv::MailFields(1), (QStringList{u"0"_qs, QString()}));
    }

    // A second 邮件 click while the first confirmation is open takes its own record and address
    // at the click: after the first mail, its own confirmation names them, and each record is
    // mailed to its address and flagged, whatever the user selects and types afterwards.
    void secondMailWhileFirstConfirmationOpen()
    {
        testenv::SmtpTestServer server;
        startServerWithBook(server);
        if (QTest::currentTestFailed() || !server.port)
            return;
        QWidget *recipient = UnitWidget(MainWindowName, u"编辑框2_收件人"_qs);
        QWidget *mail = UnitWidget(MainWindowName, u"图形按钮3_发送邮件"_qs);
        Main(u"编辑框2_收件人"_qs).setContent(u"a@example.com"_qs);
        SetMessageBoxResponder({});
        const QString shot = u"\r\n截图已完成！"_qs;
        QElapsedTimer secondShot;

        Script script({
            // First box open: choose day 2, type its address, click 邮件 again.
            {[] { return OpenBox(Confirmation(u"a@example.com"_qs)) != nullptr; },
             [&] {
                 XClickTreeItem(0, 1);
                 XType(recipient, u"b@example.com"_qs);
                 XClick(mail);
             }},
            // A second after its picture, the user goes back to day 1 and types another address.
            {[&] {
                 if (Count(Log(), shot) < 2)
                     return false;
                 if (!secondShot.isValid())
                     secondShot.start();
                 return secondShot.elapsed() > 1000;
             },
             [&] {
                 XClickTreeItem(0, 0);
                 XType(recipient, u"c@example.com"_qs);
             }},
            {[&] { return Tree.currentIndex() == 1 && Main(u"编辑框2_收件人"_qs).content() == u"c@example.com"_qs; },
             [] { XClick(BoxButton(OpenBox(Confirmation(u"a@example.com"_qs)), u"确定"_qs)); }},
            {[] { return OpenBox(Confirmation(u"b@example.com"_qs)) != nullptr; },
             [] { XClick(BoxButton(OpenBox(Confirmation(u"b@example.com"_qs)), u"确定"_qs)); }},
        });
        QVERIFY(XClick(mail));
        const auto boxes = [] {
            QStringList open;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                    open << box->text();
            return open.join(u" | "_qs);
        };
        QVERIFY2(QTest::qWaitFor([&] { return script.done(); }, 30000), qPrintable(Log() + u"\nopen: "_qs + boxes()));
        QVERIFY(QTest::qWaitFor(WorkersEnded, 20000));

        const QVector<QJsonObject> messages = server.messages();
        QCOMPARE(messages.size(), 2);
        QVERIFY(messages[0][u"subject"_qs].toString().endsWith(u"[1]上报文件"_qs));
        QCOMPARE(messages[0][u"rcpt_tos"_qs].toArray().first().toString(), u"a@example.com"_qs);
        QVERIFY(messages[1][u"subject"_qs].toString().endsWith(u"[2]上报文件"_qs));
        QCOMPARE(messages[1][u"rcpt_tos"_qs].toArray().first().toString(), u"b@example.com"_qs);
        QCOMPARE(testenv::MailFields(1), (QStringList{u"1"_qs, u"a@example.com"_qs}));
        QCOMPARE(testenv::MailFields(2), (QStringList{u"1"_qs, u"b@example.com"_qs}));
    }
};

QTEST_MAIN(X11ReentryTest)
#include "tst_x11_reentry.moc"
