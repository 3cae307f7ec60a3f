// The book against kills, damaged bytes and odd files: a first start killed at any moment,
// files the program must refuse without changing them, the user's settings kept when the
// database is made again, and files readable by their owner only.
#include "app/entry.h"
#include "app/globals.h"
#include "export/backup.h"
#include "logbook/record_database.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "settings/database_password.h"
#include "settings/settings_file.h"
#include "support/testenv.h"
#include "windows/main_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

constexpr uid_t kNobody = 65534;

QString DataFolder(const QString &runDir)
{
    return runDir + u"/data"_qs;
}

QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every entry under the folder with its kind and bytes, so any change shows.
QStringList Snapshot(const QString &folder)
{
    QStringList out;
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString path = folder + u'/' + name;
        const QFileInfo info(path);
        QString kind = info.isSymLink() ? u"link:"_qs + info.symLinkTarget() : info.isDir() ? u"dir"_qs
                     : info.isFile()    ? QString::fromLatin1(Bytes(path).toHex())
                                        : u"special"_qs;
        out << name + u'=' + kind;
    }
    return out;
}

QStringList Listing(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

int ModeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QString Ini(const QString &runDir, const QString &section, const QString &key)
{
    return ReadIniText(DataFolder(runDir) + u"/data.ini"_qs, section, key);
}

// Child process: the data part of a start, and nothing else, so the parent can kill it at
// any moment of it. Prints "ready" just before and "done" after; a box prints its text.
int OpenOnly(const char *runDir)
{
    SetRunDirectoryForTest(QFile::decodeName(runDir));
    InitGlobals();
    SetMessageBoxResponder([](const QString &text, int, const QString &) {
        std::printf("box:%s\n", text.toUtf8().constData());
        std::fflush(stdout);
        return MsgOk;
    });
    std::puts("ready");
    std::fflush(stdout);
    OpenRecordDatabase();
    std::puts("done");
    std::fflush(stdout);
    ::_exit(0);
}

// Child process: a whole start of the main window, run as nobody when the test runs as root
// (so permissions count), and given a largest file size when asked (a disk that fills up);
// prints every box and, at the end, the status log.
int WholeStart(const char *runDir, const char *largestFile)
{
    testenv::Prepare(0.0);
    SetRunDirectoryForTest(QFile::decodeName(runDir));
    RegisterWindowTemplates();
    InitGlobals();
    SetMessageBoxResponder([](const QString &text, int, const QString &) {
        std::printf("box:%s\n", text.toUtf8().constData());
        std::fflush(stdout);
        return MsgOk;
    });
    if (largestFile) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(std::atoll(largestFile)), rlim_t(std::atoll(largestFile))};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (!LoadWindow(MainWindowName))
        return 4;
    WaitForWorkers();
    QString log = Unit(MainWindowName, u"编辑框_日志"_qs).content();
    log.replace(u"\r\n"_qs, u"|"_qs);
    std::printf("log:%s\n", log.toUtf8().constData());
    std::fflush(stdout);
    ::_exit(0);
}

struct ChildRun {
    QStringList boxes;
    QString log;
    bool finished = false;
};

ChildRun RunChild(const QString &mode, const QString &runDir, const QString &largestFile = {})
{
    QProcess child;
    QStringList args{mode, runDir};
    if (!largestFile.isEmpty())
        args << largestFile;
    child.start(QCoreApplication::applicationFilePath(), args);
    ChildRun run;
    run.finished = child.waitForFinished(120000) && child.exitStatus() == QProcess::NormalExit
                && child.exitCode() == 0;
    if (!run.finished)
        child.kill();
    child.waitForFinished();
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line.startsWith(u"box:"_qs))
            run.boxes << line.mid(4);
        else if (line.startsWith(u"log:"_qs))
            run.log = line.mid(4);
    }
    return run;
}

// A working book: the encrypted database opens with the password, empty and with its eleven
// fields; the settings file holds every default and the counter at 0; no stray file.
void VerifyWorkingBook(const QString &runDir)
{
    const QString data = DataFolder(runDir);
    QCOMPARE(Listing(data), QStringList({u"data.ini"_qs, u"rz.edb"_qs}));
    QVERIFY(!Bytes(data + u"/rz.edb"_qs).startsWith("SQLite format 3"));
    QVERIFY2(OpenDatabase(data + u"/rz.edb"_qs, RecordDatabaseAlias, DatabasePassword()),
             qPrintable(LastDatabaseError()));
    QCOMPARE(DatabaseFields().size(), 11);
    QCOMPARE(RecordCount(), 0);
    CloseAllDatabases();
    for (const DefaultSetting &s : DefaultSettings())
        QCOMPARE(Ini(runDir, s.section, s.key), s.value);
    QCOMPARE(Ini(runDir, u"rz"_qs, u"自增值"_qs), u"0"_qs);
}

// A run directory a child running as nobody can reach and change.
struct SharedRunDir {
    QTemporaryDir dir;
    SharedRunDir() { QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther | QFile::ExeGroup); }
    QString path() const { return dir.path(); }
    // Hands everything under the run directory to nobody when the test runs as root.
    void handOver() const
    {
        if (::geteuid() != 0)
            return;
        QProcess::execute(u"chown"_qs, {u"-R"_qs, u"-h"_qs, u"%1:%1"_qs.arg(kNobody), dir.path()});
    }
};

} // namespace

class DurabilityTest : public QObject {
    Q_OBJECT

    QStringList messages_;

    void start()
    {
        QVERIFY(LoadWindow(MainWindowName));
        WaitForWorkers();
    }

    void stop()
    {
        WaitForWorkers();
        DestroyWindowOrUnit(MainWindowName);
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 0; }));
        CloseAllDatabases();
    }

    QString log() const { return Unit(MainWindowName, u"编辑框_日志"_qs).content(); }

private Q_SLOTS:
    void initTestCase() { testenv::PrepareBook(messages_); }
    void cleanupTestCase() { testenv::EndBook(); }
    void init() { testenv::FreshBook(messages_); }

    void cleanup() { CloseAllDatabases(); }

    // Killed at spread moments of its first start, the next start always ends with a working
    // book; right after the kill there is no database or a whole encrypted one, never a plain one.
    void firstStartSurvivesAKillAtAnyMoment()
    {
        // How long the data part of a first start takes here, from "ready" to "done".
        qint64 whole = 0;
        {
            QTemporaryDir dir;
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {u"--open-only"_qs, dir.path()});
            QVERIFY(child.waitForReadyRead(60000));
            QElapsedTimer clock;
            clock.start();
            QVERIFY(child.waitForFinished(60000));
            whole = clock.nsecsElapsed() / 1000;
            QVERIFY(child.readAllStandardOutput().contains("done"));
            VerifyWorkingBook(dir.path());
        }

        // A kill counts only when it cut the start short ("done" not yet printed).
        constexpr int kKills = 30;
        int killedBefore = 0, killedAfter = 0, tooLate = 0;
        for (int i = 0; i < kKills; ++i) {
            QTemporaryDir dir;
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {u"--open-only"_qs, dir.path()});
            QVERIFY(child.waitForReadyRead(60000));
            std::this_thread::sleep_for(std::chrono::microseconds(whole * i / (kKills - 1)));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(60000));

            const QString db = DataFolder(dir.path()) + u"/rz.edb"_qs;
            if (child.readAllStandardOutput().contains("done")) {
                ++tooLate;
            } else if (QFileInfo::exists(db)) {
                ++killedAfter;
                QVERIFY2(!Bytes(db).startsWith("SQLite format 3"), "a plain database was left");
                QVERIFY2(OpenDatabase(db, RecordDatabaseAlias, DatabasePassword()), qPrintable(LastDatabaseError()));
                CloseAllDatabases();
            } else {
                ++killedBefore;
            }

            const ChildRun next = RunChild(u"--open-only"_qs, dir.path());
            QVERIFY(next.finished);
            QVERIFY2(next.boxes.isEmpty(), qPrintable(next.boxes.join(u'|')));
            VerifyWorkingBook(dir.path());
        }
        qInfo("%d kills over %lld us: %d before the database was in place, %d after, %d once the start had ended",
              kKills, static_cast<long long>(whole), killedBefore, killedAfter, tooLate);
        QVERIFY(killedBefore > 0);
        QVERIFY(killedAfter > 0);
    }

    // A database lost beside a settings file: the new book keeps the user's own settings,
    // gets defaults only for keys that are missing, and the counter starts again at 0.
    void missingDatabaseKeepsTheUserSettings()
    {
        start();
        stop();
        const QString run = GetRunDirectory();
        const QString ini = DataFolder(run) + u"/data.ini"_qs;
        const QVector<IniEntry> own = {
            {u"1.0"_qs, u"工程名称"_qs, u"滨江大桥工程"_qs},    {u"1.0"_qs, u"服务器地址"_qs, u"smtp.163.com"_qs},
            {u"1.0"_qs, u"发件人地址"_qs, u"wang@163.com"_qs},   {u"1.0"_qs, u"登录密码"_qs, u"SEALED:abc"_qs},
            {u"界面"_qs, u"表头"_qs, u"监理日志"_qs},           {u"界面"_qs, u"项目部"_qs, u"二标段"_qs},
            {u"界面"_qs, u"sz1"_qs, u"今日工作"_qs},            {u"界面"_qs, u"sz2"_qs, QString()},
            {u"界面"_qs, u"sz4"_qs, u"天"_qs},                  {u"界面"_qs, u"sz5"_qs, u"温度"_qs},
            {u"rz"_qs, u"自增值"_qs, u"57"_qs},
        };
        QVERIFY(QFile::remove(ini));
        QVERIFY(QFile::remove(DataFolder(run) + u"/rz.edb"_qs));
        for (const IniEntry &e : own)
            QVERIFY(WriteIniText(ini, e.section, e.key, e.value));

        messages_.clear();
        start();
        QVERIFY(log().contains(u"\r\n数据库创建完成！"_qs));
        QVERIFY(messages_.isEmpty());
        stop();
        for (const IniEntry &e : own) {
            if (e.section != u"rz"_qs)
                QCOMPARE(Ini(run, e.section, e.key), e.value);
        }
        QCOMPARE(Ini(run, u"界面"_qs, u"sz3"_qs), u"负责人签字"_qs); // the one key that was missing
        QCOMPARE(Ini(run, u"rz"_qs, u"自增值"_qs), u"0"_qs);
    }

    // A creation that fails (here the disk is full for anything past 2 KB) writes nothing into
    // the settings file.
    void failedCreationWritesNoSettings()
    {
        SharedRunDir run;
        const QString data = DataFolder(run.path());
        QVERIFY(QDir().mkdir(data));
        QVERIFY(WriteIniText(data + u"/data.ini"_qs, u"界面"_qs, u"表头"_qs, u"监理日志"_qs));
        run.handOver();
        const QStringList before = Snapshot(data);
        const ChildRun start = RunChild(u"--whole-start"_qs, run.path(), u"2048"_qs);
        QVERIFY(start.finished);
        QCOMPARE(start.boxes.size(), 1);
        QVERIFY(!start.log.contains(u"数据库创建完成"_qs));
        QCOMPARE(Snapshot(data), before);
    }

    // A first start killed between the database and its settings: an empty book gets its
    // defaults at the next start; a book that holds records does not (its settings were lost).
    void settingsOfAnEmptyBookAreMadeAgain()
    {
        start();
        stop();
        const QString run = GetRunDirectory();
        const QString ini = DataFolder(run) + u"/data.ini"_qs;
        QVERIFY(QFile::remove(ini));
        start();
        stop();
        VerifyWorkingBook(run);

        start();
        QVERIFY(AddRecord({u"New"_qs, u"-1"_qs}));
        stop();
        QVERIFY(QFile::remove(ini));
        start();
        stop();
        QVERIFY(!QFileInfo::exists(ini) || Ini(run, u"界面"_qs, u"表头"_qs).isEmpty());
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message"); // the box, or a line of the log when it starts with "log:"
        const QString notAFile = u"数据库文件 data\\rz.edb 不是普通文件，数据库未打开"_qs;
        const QString iniNotAFile = u"设置文件 data\\data.ini 不是普通文件，设置无法读取和保存"_qs;
        QTest::newRow("zeroed page inside a record") << u"zeroed page"_qs << u"数据库文件已损坏"_qs;
        QTest::newRow("empty rz.edb") << u"empty"_qs << u"数据库文件已损坏"_qs;
        QTest::newRow("rz.edb is a folder") << u"db dir"_qs << notAFile;
        QTest::newRow("rz.edb is a FIFO") << u"db fifo"_qs << notAFile;
        QTest::newRow("rz.edb is a dangling link") << u"db link"_qs << notAFile;
        QTest::newRow("data.ini is a folder, no book") << u"ini dir"_qs << iniNotAFile + u"，数据库未创建"_qs;
        QTest::newRow("data.ini is a FIFO, no book") << u"ini fifo"_qs << iniNotAFile + u"，数据库未创建"_qs;
        QTest::newRow("data.ini is a dangling link, no book") << u"ini link"_qs << iniNotAFile + u"，数据库未创建"_qs;
        QTest::newRow("data.ini is a FIFO beside a book") << u"ini fifo, book"_qs << u"log:"_qs + iniNotAFile;
        QTest::newRow("data/ cannot be read") << u"unreadable"_qs << u"无法读取数据文件夹 data，数据库未打开"_qs;
    }

    // Each is told as it is; nothing in data/ changes and the start does not hang.
    void refusedFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        SharedRunDir run;
        const QString data = DataFolder(run.path());
        const QString db = data + u"/rz.edb"_qs;
        const QString ini = data + u"/data.ini"_qs;
        auto fifo = [](const QString &path) { QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); };
        auto link = [](const QString &path) { QVERIFY(QFile::link(path + u".gone"_qs, path)); };

        if (kind == u"zeroed page"_qs || kind == u"ini fifo, book"_qs) {
            SetRunDirectoryForTest(run.path());
            start();
            // Memos that span pages. Page 4 ends the first record: zeroed, the cipher let it
            // through and the record read back with id 0 and its later fields empty.
            for (int i = 0; i < 6; ++i)
                QVERIFY(AddRecord({u"记录"_qs + QString::number(i), u"-1"_qs, QString(800, QChar(0x5de5)), QString(),
                                   u"张三"_qs, u"2021年3月15日"_qs, 10 + i, u"晴"_qs, u"24°C"_qs, QString(), u"0"_qs}));
            stop();
            if (kind == u"zeroed page"_qs) {
                QFile f(db);
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.seek(4 * 1024));
                QCOMPARE(f.write(QByteArray(1024, '\0')), 1024);
            } else {
                QVERIFY(QFile::remove(ini));
                fifo(ini);
            }
        } else {
            QVERIFY(QDir().mkdir(data));
            if (kind == u"empty"_qs) {
                QFile f(db);
                QVERIFY(f.open(QIODevice::WriteOnly));
            } else if (kind == u"db dir"_qs) {
                QVERIFY(QDir().mkdir(db));
            } else if (kind == u"db fifo"_qs) {
                fifo(db);
            } else if (kind == u"db link"_qs) {
                link(db);
            } else if (kind == u"ini dir"_qs) {
                QVERIFY(QDir().mkdir(ini));
            } else if (kind == u"ini fifo"_qs) {
                fifo(ini);
            } else if (kind == u"ini link"_qs) {
                link(ini);
            } else {
                QVERIFY(WriteIniText(ini, u"界面"_qs, u"表头"_qs, u"监理日志"_qs));
            }
        }
        run.handOver();
        const QStringList before = Snapshot(data);
        if (kind == u"unreadable"_qs)
            QVERIFY(QFile::setPermissions(data, QFileDevice::Permissions()));

        const ChildRun start = RunChild(u"--whole-start"_qs, run.path());
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(start.finished, "the start did not end");
        if (message.startsWith(u"log:"_qs)) {
            QVERIFY(start.boxes.isEmpty());
            QVERIFY2(start.log.contains(message.mid(4)), qPrintable(start.log));
        } else {
            QCOMPARE(start.boxes, QStringList{message});
            QVERIFY2(start.log.endsWith(u'|' + message), qPrintable(start.log));
        }
        QVERIFY(!start.log.contains(u"即将自动创建"_qs));
        QVERIFY(!start.log.contains(u"数据库没有设置密码"_qs));
        QCOMPARE(Snapshot(data), before);
    }

    void ownerOnlyFiles_data()
    {
        QTest::addColumn<int>("umask");
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 000") << 0;
    }

    // data/, data.ini, rz.edb and every backup are their owner's alone, whatever the umask.
    void ownerOnlyFiles()
    {
        QFETCH(int, umask);
        const mode_t previous = ::umask(mode_t(umask));
        const auto restore = qScopeGuard([previous] { ::umask(previous); });
        start();
        QVERIFY(WriteIniText(SettingsFilePath(), u"界面"_qs, u"表头"_qs, u"监理日志"_qs));
        OnBackupDatabase();
        stop();
        const QString data = NativePath(DataFolderPath());
        QCOMPARE(ModeOf(data), 0700);
        const QStringList files = Listing(data);
        QCOMPARE(files.size(), 3);
        for (const QString &name : files)
            QVERIFY2(ModeOf(data + u'/' + name) == 0600, qPrintable(name + u' ' + QString::number(ModeOf(data + u'/' + name), 8)));
    }
};

int main(int argc, char **argv)
{
    const QByteArray mode = argc >= 3 ? argv[1] : "";
    if (mode == "--whole-start" && ::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
        return 3;
    QApplication app(argc, argv);
    if (mode == "--open-only")
        return OpenOnly(argv[2]);
    if (mode == "--whole-start")
        return WholeStart(argv[2], argc >= 4 ? argv[3] : nullptr);
    DurabilityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_durability.moc"
