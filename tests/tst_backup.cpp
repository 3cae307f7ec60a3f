// Time-stamped copies of the record database, driven through the main window's button.
#include "app/entry.h"
#include "app/globals.h"
#include "export/backup.h"
#include "logbook/record_tree.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "settings/database_password.h"
#include "support/testenv.h"
#include "windows/cover_window.h"
#include "windows/main_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>

using namespace platform;

namespace {

// Built before main runs and used by all tests, although each test loads the main window anew.
const Unit Tree(MainWindowName, u"树型框1"_qs);

QString DataFolder()
{
    return NativePath(GetRunDirectory() + u"\\data"_qs);
}

QByteArray Bytes(const QString &nativePath)
{
    QFile f(nativePath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lists folders and hidden files too, so a leftover temporary file makes a comparison fail.
QStringList DataFiles()
{
    return QDir(DataFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Lets expected names be written in any order. A dot sorts before a digit, so rz.edb comes ahead
// of rz2024年3月5日.edb.
QStringList Sorted(QStringList names)
{
    names.sort();
    return names;
}

// Stores ids first to first + count - 1: Store(0, 2) adds 月0 and 月1, both with parent -1. The id
// is field 7 and the mailed flag, here 0, is field 11. A failed QVERIFY leaves only this helper,
// and the calling test goes on.
void Store(int first, int count)
{
    for (int id = first; id < first + count; ++id)
        QVERIFY(AddRecord({u"月"_qs + ToText(id), u"-1"_qs, u"工作"_qs, u"问题"_qs, u"张三"_qs, u"2024年3月5日"_qs, id,
                           u"晴"_qs, u"20°C"_qs, QString(), u"0"_qs}));
}

void SetClock(const QDateTime &at)
{
    SetClockForTest([at] { return at; });
}

void ClickBackup()
{
    const Unit button = Main(u"图形按钮4_备份"_qs);
    QVERIFY(button.visible() && !button.disabled());
    QWidget *w = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == MainWindowName)
            w = top->findChild<QWidget *>(button.name());
    QVERIFY(w);
    // The click is delivered directly, so the handler, message box included, has finished when
    // this returns.
    QTest::mouseClick(w, Qt::LeftButton);
}

QString Log()
{
    return Main(u"编辑框_日志"_qs).content();
}

} // namespace

// Each test works on a fresh run directory with a newly loaded main window. The message box
// responder is installed once and works through the fields below: it records what the box said and
// whether the database was closed, then runs the test's hook and pause, all inside the backup
// handler.
class BackupTest : public QObject {
    Q_OBJECT

    QStringList boxes_;
    // Overwritten by each box, so it tells about the latest one.
    bool databaseClosedDuringBox_ = false;
    int boxPauseMs_ = 0;
    // Runs on the main thread while the box is up; empty means nothing to run.
    std::function<void()> whileBoxUp_;

private Q_SLOTS:
    void initTestCase()
    {
        testenv::Prepare(0.0);
        RegisterWindowTemplates();
        SetMessageBoxResponder([this](const QString &text, int flags, const QString &caption) {
            // Text, flags and caption are joined into one string, as in "数据库已备份！|0|信息：", so that
            // one comparison checks all three.
            boxes_ << text + u'|' + ToText(flags) + u'|' + caption;
            // A count of 0 would also fit an open database without records; the error code tells
            // the two apart.
            databaseClosedDuringBox_ = RecordCount() == 0 && LastDatabaseErrorCode() == DatabaseError::NoDatabase;
            if (whileBoxUp_)
                whileBoxUp_();
            QThread::msleep(boxPauseMs_);
            return MsgOk;
        });
    }

    void cleanupTestCase()
    {
        SetMessageBoxResponder({});
    }

    void init()
    {
        // The directory must be in place before the globals and the window are made, as the data
        // folder lies under it.
        testenv::FreshRunDirectory();
        InitGlobals();
        QVERIFY(LoadWindow(MainWindowName));
        WaitForWorkers();
        ToggleCoverPage();
        // The cover window goes away through the event loop, so the test waits for it before the
        // button under test is clicked.
        QVERIFY(QTest::qWaitFor([] { return !IsCreated(CoverWindowName); }));
        // Cleared last, so that nothing the start-up showed counts for the test.
        boxes_.clear();
        databaseClosedDuringBox_ = false;
        boxPauseMs_ = 0;
        whileBoxUp_ = {};
    }

    void cleanup()
    {
        // Workers end first, because they may still use the window and the database that are taken
        // down next.
        WaitForWorkers();
        DestroyWindowOrUnit(MainWindowName);
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 0; }));
        CloseAllDatabases();
        FreeGlobalsAtExit();
        SetClockForTest({});
        // The hook may hold a reference to a local variable of the finished test, so it must not
        // survive it.
        whileBoxUp_ = {};
    }

    // Trailing parts that are zero are left out of the name: 14:30:00 ends in 14时30分, 9:00:00 in
    // 9时, and midnight leaves the date alone. Numbers are not padded, so 09:07:04 becomes 9时7分4秒.
    void backupNamedAfterTheClock_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("file");
        QTest::newRow("seconds") << QDateTime(QDate(2024, 3, 5), QTime(9, 7, 4)) << u"rz2024年3月5日9时7分4秒.edb"_qs;
        QTest::newRow("minutes") << QDateTime(QDate(2024, 3, 5), QTime(14, 30)) << u"rz2024年3月5日14时30分.edb"_qs;
        QTest::newRow("hour") << QDateTime(QDate(2024, 3, 5), QTime(9, 0)) << u"rz2024年3月5日9时.edb"_qs;
        QTest::newRow("midnight") << QDateTime(QDate(2024, 3, 5), QTime(0, 0)) << u"rz2024年3月5日.edb"_qs;
        QTest::newRow("last second of a day")
            << QDateTime(QDate(2024, 12, 12), QTime(23, 59, 59)) << u"rz2024年12月12日23时59分59秒.edb"_qs;
    }

    void backupNamedAfterTheClock()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, file);
        Store(0, 2);
        // With the tree emptied first, the two items found after the click can only come from a
        // rebuild.
        ClearTree(Tree);
        const QString log = Log();
        SetClock(now);

        ClickBackup();

        QCOMPARE(boxes_, QStringList{u"数据库已备份！|0|信息："_qs});
        QVERIFY(databaseClosedDuringBox_);
        QCOMPARE(DataFiles(), Sorted({u"data.ini"_qs, file, u"rz.edb"_qs}));
        const QString copy = DataFolder() + u'/' + file;
        QCOMPARE(Bytes(copy), Bytes(DataFolder() + u"/rz.edb"_qs));
        // Open again, and the tree rebuilt from it before the handler returned.
        QCOMPARE(RecordCount(), 2);
        QCOMPARE(GetTreeItemCount(Tree), 2);
        QCOMPARE(Main(u"透明标签6"_qs).caption(), u"共2记录"_qs);
        QCOMPARE(Log(), log);

        // Opening the copy under its own name makes it the current database, so the count and the
        // field below are read from the copy. Closing it and trying a wrong password shows that
        // the copy is still protected.
        QVERIFY(OpenDatabase(copy, u"备份"_qs, DatabasePassword()));
        QCOMPARE(RecordCount(), 2);
        QCOMPARE(ReadField(1).toString(), u"月0"_qs);
        QVERIFY(CloseDatabase(u"备份"_qs));
        QVERIFY(!OpenDatabase(copy, u"备份"_qs, u"not the password"_qs));
    }

    void twoBackupsInOneSecondShareTheName()
    {
        Store(0, 1);
        SetClock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 4)));
        ClickBackup();
        // The clock stands still, so both clicks form the same file name; the added record tells
        // the second copy, with two records, from the first, with one.
        Store(1, 1);
        ClickBackup();
        const QString file = u"rz2024年3月5日9时7分4秒.edb"_qs;
        QCOMPARE(DataFiles(), Sorted({u"data.ini"_qs, file, u"rz.edb"_qs}));
        // The second copy replaced the first.
        QCOMPARE(Bytes(DataFolder() + u'/' + file), Bytes(DataFolder() + u"/rz.edb"_qs));
        QVERIFY(OpenDatabase(DataFolder() + u'/' + file, u"备份"_qs, DatabasePassword()));
        QCOMPARE(RecordCount(), 2);
        QVERIFY(CloseDatabase(u"备份"_qs));
        QCOMPARE(boxes_.size(), 2);
    }

    void missingDatabaseDoesNothing()
    {
        Store(0, 1);
        LoadRecordTree();
        // The database is closed before its file is removed. The tree keeps its one item, which
        // shows that the handler stopped before rebuilding anything.
        CloseAllDatabases();
        QVERIFY(QFile::remove(DataFolder() + u"/rz.edb"_qs));
        const QString log = Log();
        ClickBackup();
        QVERIFY(boxes_.isEmpty());
        QCOMPARE(DataFiles(), QStringList{u"data.ini"_qs});
        QCOMPARE(GetTreeItemCount(Tree), 1);
        QCOMPARE(Log(), log);
    }

    void failedCopyIsNotReportedAsDone()
    {
        Store(0, 1);
        ClearTree(Tree);
        SetClock(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        // A folder where the copy should go: the copy cannot be made.
        QVERIFY(QDir().mkdir(DataFolder() + u"/rz2024年3月5日9时.edb"_qs));
        // The failure must still reopen the database and rebuild the tree: the cleared tree is
        // back to one item afterwards.
        ClickBackup();
        QCOMPARE(boxes_, QStringList{u"数据库备份失败！|16|信息："_qs});
        QCOMPARE(RecordCount(), 1);
        QCOMPARE(GetTreeItemCount(Tree), 1);
    }

    void writerWaitsWhileTheDatabaseIsClosed()
    {
        Store(0, 1);
        // Outlive this function even when a check fails before the worker ends.
        static std::atomic<int> added;
        static std::atomic<int> failed;
        added = 0;
        failed = 0;
        constexpr int writes = 60;
        // The lambda captures nothing; it reaches the static counters and the constant directly,
        // so it does not depend on this function's stack.
        StartThread([] {
            for (int id = 100; id < 100 + writes; ++id) {
                if (AddRecord({u"日"_qs, u"0"_qs, QString(), QString(), QString(), QString(), id}))
                    ++added;
                else
                    ++failed;
            }
        });
        // Waiting for five writes guarantees that the copy holds at least 1 + 5 = 6 records, the
        // lower limit checked below.
        QVERIFY(QTest::qWaitFor([] { return added >= 5; }));
        // Keeps the database closed for 200 ms, long enough for the writer to run into the gap.
        boxPauseMs_ = 200;
        SetClock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 4)));
        ClickBackup();
        WaitForWorkers();
        // No write may be lost: a writer that meets the closed database has to wait, and all 60
        // records join the first one, 61 in total.
        QCOMPARE(failed.load(), 0);
        QCOMPARE(RecordCount(), 1 + writes);
        const QString copy = DataFolder() + u"/rz2024年3月5日9时7分4秒.edb"_qs;
        QVERIFY(OpenDatabase(copy, u"备份"_qs, DatabasePassword()));
        QVERIFY(RecordCount() >= 6 && RecordCount() <= 1 + writes);
        QVERIFY(CloseDatabase(u"备份"_qs));
    }

    // A worker like the mail sender: a line in the status log through the window while the box
    // waits for the user, then the record's mailed flag once the database is open again.
    void workerGoesOnWhileTheBoxIsUp()
    {
        Store(0, 1);
        static std::atomic<bool> boxUp;
        static std::atomic<bool> logged;
        static std::atomic<int> flagged; // -1 not yet, 0 failed, 1 written
        boxUp = false;
        logged = false;
        flagged = -1;
        bool loggedDuringBox = false;
        whileBoxUp_ = [&loggedDuringBox] {
            boxUp = true;
            // The real box runs the event loop while it waits; so does this wait.
            loggedDuringBox = QTest::qWaitFor([] { return logged.load(); }, 5000);
        };
        StartThread([] {
            // Gives up after about ten seconds, so that the worker ends even if no box appears.
            for (int ms = 0; ms < 10000 && !boxUp; ++ms)
                QThread::msleep(1);
            // The log line comes before the database lock. Taken earlier, the lock could hold the
            // worker until the box is gone, and loggedDuringBox would stay false.
            AppendEditText(Unit(MainWindowName, u"编辑框_日志"_qs), u"\r\n工作线程"_qs);
            logged = true;
            RecordDatabaseLock lock;
            GoToFirstRecord();
            // WriteField runs only when record 0 was found; the result of the && is stored as 0 or
            // 1 and so replaces the -1.
            flagged = FindRecord([] { return ReadField(7).toInt() == 0; }) && WriteField(u"已电邮"_qs, u"1"_qs);
        });
        SetClock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 4)));
        ClickBackup();
        WaitForWorkers();
        QVERIFY(loggedDuringBox);
        QVERIFY(Log().endsWith(u"\r\n工作线程"_qs));
        QCOMPARE(flagged.load(), 1);
        QVERIFY(GoToFirstRecord());
        QCOMPARE(ReadField(11).toString(), u"1"_qs);
        // The copy was made before the flag.
        QVERIFY(OpenDatabase(DataFolder() + u"/rz2024年3月5日9时7分4秒.edb"_qs, u"备份"_qs, DatabasePassword()));
        QCOMPARE(ReadField(11).toString(), u"0"_qs);
        QVERIFY(CloseDatabase(u"备份"_qs));
    }
};

QTEST_MAIN(BackupTest)
#include "tst_backup.moc"
