// What the record commands tell the user when a record cannot be stored or deleted, the
// counter at the end of its numbers, and the recipient kept whole.
#include "app/entry.h"
#include "app/globals.h"
#include "logbook/record_commands.h"
#include "logbook/record_database.h"
#include "logbook/record_id_counter.h"
#include "logbook/record_tree.h"
#include "platform/inifile.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "settings/database_password.h"
#include "settings/settings_file.h"
#include "support/testenv.h"
#include "windows/cover_window.h"
#include "windows/main_window.h"

#include <QFile>
#include <QTest>

#include <climits>
#include <csignal>
#include <sys/resource.h>

using namespace platform;
using testenv::Shape;
using testenv::StoredRecords;

namespace {
// The handle is built from the names of the window and the control before a window is loaded, so
// this one object serves every main window that start() brings up.
const Unit Tree(MainWindowName, u"树型框1"_qs);

// The commands append to this box. A test notes the length of the text before a command and
// compares only what follows it, so earlier lines do not matter.
QString Log()
{
    return Main(u"编辑框_日志"_qs).content();
}

// Read as text and not as a number, so that a value past the range of int, such as 99999999999, is
// compared exactly as the file holds it.
QString Counter()
{
    return ReadIniText(SettingsFilePath(), u"rz"_qs, u"自增值"_qs);
}

// A full disk: no file of this process grows past one byte, root included (chmod would not
// stop root). The database's journal cannot be written, so no change reaches the file.
class FullDisk {
public:
    // The signal is ignored before the limit drops: a write past RLIMIT_FSIZE raises SIGXFSZ,
    // which by default ends the process. Ignored, it lets the write fail with an error that the
    // code under test can report.
    FullDisk()
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        // Only the soft limit changes. The hard limit stays as it was, so a process without
        // privileges may raise the soft one again in the destructor.
        limit.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undone in reverse order: the limit goes back up before the old handler returns, so no write
    // in between can meet the low limit with the signal active.
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // A copy would restore the limit and the handler a second time, perhaps in the middle of
    // another block's full disk.
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};
} // namespace

// Each test runs in a fresh run directory with its own globals and main window, set up by init()
// and taken down by cleanup(). boxes_ gathers the text of every message box since init() cleared
// it, so a test can check what the user was told.
class OutcomesTest : public QObject {
    Q_OBJECT

    QStringList boxes_;

    // Returns only when the workers of the start-up are done and the cover window is gone, so a
    // test begins with the main window at rest.
    void start()
    {
        QVERIFY(LoadWindow(MainWindowName));
        WaitForWorkers();
        ToggleCoverPage();
        QVERIFY(QTest::qWaitFor([] { return !IsCreated(CoverWindowName); }));
    }

    // The order matters: workers end before the window they may still use, and the databases close
    // last, once no window is loaded. Tests also call this halfway, followed by start(), to act
    // out a restart; the globals then stay as they are.
    void stop()
    {
        WaitForWorkers();
        DestroyWindowOrUnit(MainWindowName);
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 0; }));
        CloseAllDatabases();
    }

    // A month (id 7) with one day (id 8), the day selected.
    void storeMonthAndDay()
    {
        {
            // The lock covers both records and ends with this block, before the tree is loaded
            // from them.
            RecordDatabaseLock lock;
            // The second text is the parent: -1 puts the month at the top, and the day below
            // carries 7, the month's id.
            QVERIFY(AddRecord({u"m"_qs, u"-1"_qs, QString(), QString(), QString(), QString(), 7}));
            QVERIFY(AddRecord({u"d"_qs, u"7"_qs, QString(), QString(), QString(), QString(), 8}));
        }
        // The key holds the next number to give out. With 7 and 8 taken by hand it must be 9, or
        // the next add would meet a used id.
        WriteIniText(SettingsFilePath(), u"rz"_qs, u"自增值"_qs, u"9"_qs);
        LoadRecordTree();
        // Item 0 is the month and item 1 the day under it.
        Tree.setCurrentIndex(1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        testenv::Prepare(0.0);
        RegisterWindowTemplates();
        // Every box is answered with OK at once, so no test waits for a user.
        SetMessageBoxResponder([this](const QString &text, int, const QString &) {
            boxes_ << text;
            return MsgOk;
        });
    }

    // The responder holds a pointer to this object, so it is removed while the object still
    // exists.
    void cleanupTestCase() { SetMessageBoxResponder({}); }

    // The directory and the fixed clock come before InitGlobals() and start(), which may read
    // them. boxes_ is cleared before start() so that a box shown during start-up is counted too.
    void init()
    {
        testenv::FreshRunDirectory();
        SetClockForTest([] { return QDateTime(QDate(2021, 3, 5), QTime(8, 0)); });
        InitGlobals();
        boxes_.clear();
        start();
    }

    // The window and the workers are gone before the globals they use are freed; the real clock
    // comes back last.
    void cleanup()
    {
        stop();
        FreeGlobalsAtExit();
        SetClockForTest({});
    }

    // The expected line depends on the selection. With a day selected 创建 adds a child and says so;
    // in the refused case no records are stored first, so it reports a plain record instead.
    void failedAddIsToldAndStoresNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("refusedAtStart"); // else the disk is full
        QTest::addColumn<QString>("line");
        QTest::newRow("添加月, disk full") << u"month"_qs << false << u"\r\n添加记录失败："_qs;
        QTest::newRow("添加日, disk full") << u"day"_qs << false << u"\r\n添加记录失败："_qs;
        QTest::newRow("创建 beside a day, disk full") << u"create"_qs << false << u"\r\n添加子记录失败："_qs;
        QTest::newRow("添加月, database refused") << u"month"_qs << true << u"\r\n添加记录失败："_qs;
        QTest::newRow("创建, database refused") << u"create"_qs << true << u"\r\n添加记录失败："_qs;
    }

    void failedAddIsToldAndStoresNothing()
    {
        QFETCH(QString, command);
        QFETCH(bool, refusedAtStart);
        QFETCH(QString, line);
        if (refusedAtStart) {
            // A damaged file: the start-up refuses it and no database is open.
            stop();
            QFile f(NativePath(RecordDatabasePath()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(8192, '\x5a'));
            // Closed before start(), so that all the bytes are in the file when the start-up opens
            // it.
            f.close();
            start();
            // The one box comes from the refused database: the ordinary start in init() showed
            // none.
            QCOMPARE(boxes_.size(), 1);
        } else {
            storeMonthAndDay();
        }
        const auto run = [&command] {
            if (command == u"month")
                AddMonthRecord();
            else if (command == u"day")
                OnAddDay();
            else
                OnCreateRecord();
        };
        const QStringList before = StoredRecords();
        const QStringList shapeBefore = Shape();
        const QString logBefore = Log();
        {
            // The optional lets one block serve both cases. The limit ends with the block, before
            // the waiting and the checks.
            std::optional<FullDisk> full;
            if (!refusedAtStart)
                full.emplace();
            run();
        }
        WaitForWorkers();
        // Compared whole with line and reason, so a second message or a success line would fail
        // the test as well.
        const QString added = Log().mid(logBefore.size());
        const QString reason = refusedAtStart ? u"没有打开的数据库"_qs : u"读写数据库文件出错"_qs;
        QCOMPARE(added, line + reason);
        QCOMPARE(StoredRecords(), before);
        QCOMPARE(Shape(), shapeBefore);

        // With room again the same command stores its record.
        if (!refusedAtStart) {
            // The day is selected again so that the second run starts where the first did. Two
            // records then become three, and the tree grows from two items to three.
            Tree.setCurrentIndex(1);
            run();
            WaitForWorkers();
            QCOMPARE(StoredRecords().size(), before.size() + 1);
            QCOMPARE(GetTreeItemCount(Tree), shapeBefore.size() + 1);
        }
    }

    void failedDeleteIsToldAndKeepsTheTree()
    {
        storeMonthAndDay();
        const QStringList before = StoredRecords();
        const QString logBefore = Log();
        {
            const FullDisk full;
            OnDeleteRecord();
        }
        WaitForWorkers();
        QCOMPARE(Log().mid(logBefore.size()), u"\r\n删除记录失败：读写数据库文件出错"_qs);
        QCOMPARE(StoredRecords(), before);
        // Each entry is the level and the id: month 7 on level 1 and day 8 on level 2, both still
        // there.
        QCOMPARE(Shape(), (QStringList{u"1:7"_qs, u"2:8"_qs}));
        // The database then goes away (a backup that could not reopen it): the reason again.
        Tree.setCurrentIndex(1);
        CloseAllDatabases();
        OnDeleteRecord();
        WaitForWorkers();
        QVERIFY2(Log().endsWith(u"\r\n删除记录失败：没有打开的数据库"_qs), qPrintable(Log()));
        // Looks through the whole log, so it covers both failed attempts.
        QVERIFY(!Log().contains(u"删除记录完成"_qs));
    }

    void addDayNeedsAMonth_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::newRow("empty tree, menu over it") << true;
        QTest::newRow("no item current") << false;
    }

    void addDayNeedsAMonth()
    {
        QFETCH(bool, empty);
        if (!empty) {
            storeMonthAndDay();
            // The month is still in the tree, but no item is selected; having a month is not
            // enough.
            Tree.setCurrentIndex(-1);
        }
        const QStringList before = StoredRecords();
        const QString counter = Counter();
        const QString logBefore = Log();
        OnAddDay();
        WaitForWorkers();
        QCOMPARE(boxes_, QStringList{u"请先添加月！"_qs});
        QCOMPARE(StoredRecords(), before);
        // The refusal comes before a number is taken, so the counter does not move.
        QCOMPARE(Counter(), counter);
        QCOMPARE(Log(), logBefore);
    }

    // The key is the next id to give out. From 2147483646 two adds succeed and the third is
    // refused, leaving 2147483648, one more than an int holds. A stored 2147483647 blocks every
    // add even though the key says 5, and a refused add leaves the key's text alone.
    void counterAtTheEndOfItsNumbers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVector<int>>("stored"); // ids already in the book
        QTest::addColumn<QStringList>("added");    // the ids of three adds; "-" refused
        QTest::addColumn<QString>("keyAfter");
        QTest::newRow("2147483646") << u"2147483646"_qs << QVector<int>{}
                                    << QStringList{u"2147483646"_qs, u"2147483647"_qs, u"-"_qs} << u"2147483648"_qs;
        QTest::newRow("2147483647") << u"2147483647"_qs << QVector<int>{}
                                    << QStringList{u"2147483647"_qs, u"-"_qs, u"-"_qs} << u"2147483648"_qs;
        QTest::newRow("key behind a stored 2147483647")
            << u"5"_qs << QVector<int>{2147483647} << QStringList{u"-"_qs, u"-"_qs, u"-"_qs} << u"5"_qs;
        QTest::newRow("key far past the end") << u"99999999999"_qs << QVector<int>{}
                                              << QStringList{u"-"_qs, u"-"_qs, u"-"_qs} << u"99999999999"_qs;
    }

    void counterAtTheEndOfItsNumbers()
    {
        QFETCH(QString, key);
        QFETCH(QVector<int>, stored);
        QFETCH(QStringList, added);
        QFETCH(QString, keyAfter);
        for (int id : stored) {
            RecordDatabaseLock lock;
            QVERIFY(AddRecord({u"old"_qs, u"-1"_qs, QString(), QString(), QString(), QString(), id}));
        }
        // Written while the main window is already open, so the adds below have to take the key
        // from the file.
        WriteIniText(SettingsFilePath(), u"rz"_qs, u"自增值"_qs, key);
        QStringList ids;
        for (const int id : stored)
            ids << u"old|-1|"_qs + ToText(id);
        for (const QString &a : added) {
            const QString logBefore = Log();
            AddMonthRecord();
            WaitForWorkers();
            if (a == u"-") {
                QCOMPARE(Log().mid(logBefore.size()), u"\r\n添加记录失败：记录编号已用完"_qs);
            } else {
                QCOMPARE(Log().mid(logBefore.size()), u"\r\n添加记录完成！"_qs);
                ids << u"New|-1|"_qs + a;
            }
            // Checked after every add: a refused one must leave the list exactly as the one before
            // left it.
            QCOMPARE(StoredRecords(), ids);
        }
        QCOMPARE(Counter(), keyAfter);
    }

    // A recipient longer than 20 bytes comes back whole; the reporter keeps the 20-byte cut.
    void recipientStoredWhole()
    {
        const QString address = u"site.manager@example.com"_qs + u'x'; // 25 bytes
        Main(u"编辑框2_收件人"_qs).setContent(address);
        // Twelve characters of two bytes each make 24 bytes; the cut at 20 leaves the first ten.
        Main(u"编辑框1_上报人"_qs).setContent(u"一二三四五六七八九十甲乙"_qs);
        AddMonthRecord();
        WaitForWorkers();
        // Selected again after a restart.
        stop();
        start();
        // The file keeps the wider field; the others keep their 20 bytes.
        QCOMPARE(DatabaseFields().value(9).maxTextLength, INT_MAX);
        QCOMPARE(DatabaseFields().value(4).maxTextLength, 20);
        // Emptied first, so the address can only come back through selecting the record.
        Main(u"编辑框2_收件人"_qs).setContent(QString());
        Tree.setCurrentIndex(0);
        QCOMPARE(Main(u"编辑框2_收件人"_qs).content(), address);
        QCOMPARE(*CurrentRecipient, address);
        QCOMPARE(Main(u"编辑框1_上报人"_qs).content(), u"一二三四五六七八九十"_qs);
    }
};

// The tests load real windows, so they need the full QApplication that this main creates.
QTEST_MAIN(OutcomesTest)
#include "tst_outcomes.moc"
