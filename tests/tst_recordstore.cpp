// The log book's data at start-up: the database and settings made on a first start, opened
// with the password afterwards, failures told to the user, and the record-number counter.
#include "app/entry.h"
#include "app/globals.h"
#include "logbook/record_database.h"
#include "logbook/record_id_counter.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/window.h"
#include "settings/database_password.h"
#include "settings/settings_file.h"
#include "support/testenv.h"
#include "windows/main_window.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTest>

#include <thread>

using namespace platform;

namespace {
QString LogText()
{
    return Unit(MainWindowName, u"编辑框_日志"_qs).content();
}

// A file that can't be opened gives an empty array, the same as an empty file, so comparing two
// results doesn't show that either file exists.
QByteArray FileBytes(const QString &path)
{
    QFile f(NativePath(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Ini(const QString &section, const QString &key)
{
    return ReadIniText(SettingsFilePath(), section, key);
}

// The parent goes second and the id seventh, the field order checked in the first test. A failed
// QVERIFY in a helper returns from the helper alone, so the calling test is marked failed but runs
// on.
void AddPlainRecord(int id, const QString &parent)
{
    QVERIFY(AddRecord({u"New"_qs, parent, QString(), QString(), QString(), QString(), id, u"晴"_qs, QString(),
                       QString(), u"0"_qs}));
}
} // namespace

// Each test works on the book that init() lays out afresh. messages_ is handed to testenv there,
// and the tests read from it what the user was told.
class RecordStoreTest : public QObject {
    Q_OBJECT

    QStringList messages_;

    void start()
    {
        QVERIFY(LoadWindow(MainWindowName));
    }

    // Ends a run of the program: the window goes first, and the databases are closed once no
    // window is loaded. What a test reads from the files after this includes what was written on
    // closing.
    void stop()
    {
        DestroyWindowOrUnit(MainWindowName);
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 0; }));
        CloseAllDatabases();
    }

private Q_SLOTS:
    void initTestCase() { testenv::PrepareBook(messages_); }
    void cleanupTestCase() { testenv::EndBook(); }
    void init() { testenv::FreshBook(messages_); }

    // Runs after a failed check too, when the test has returned before reaching stop().
    void cleanup() { CloseAllDatabases(); }

    void firstStartCreatesSecondStartOnlyOpens()
    {
        start();
        const QString log = LogText();
        // indexOf gives -1 for a missing text, so this position must be shown to be 0 or more
        // before the next check can use it to prove the order of the two lines.
        const int announced = log.indexOf(u"\r\n数据库不存在，即将自动创建"_qs);
        QVERIFY(announced >= 0);
        QVERIFY(log.indexOf(u"\r\n数据库创建完成！"_qs) > announced);
        QVERIFY(messages_.isEmpty());
        QVERIFY(FileExists(RecordDatabasePath()));

        // The fields, in order, with their types; the database is open and empty.
        const QVector<FieldDesc> fields = DatabaseFields();
        // The order matters beyond the names: records are added as lists of values by position.
        const QStringList names = {u"时间"_qs, u"父级别"_qs, u"工作情况"_qs, u"遇到的问题"_qs, u"上报人"_qs, u"记录时"_qs,
                                   u"id"_qs, u"天气"_qs, u"气温"_qs, u"收件人"_qs, u"已电邮"_qs};
        const QVector<int> types = {10, 10, 12, 12, 10, 10, 3, 10, 10, 10, 10};
        QCOMPARE(fields.size(), 11);
        for (int i = 0; i < 11; ++i) {
            QCOMPARE(fields[i].name, names[i]);
            QCOMPARE(fields[i].type, types[i]);
        }
        QCOMPARE(RecordCount(), 0);

        // Encrypted: not a plain SQLite file.
        QVERIFY(!FileBytes(RecordDatabasePath()).startsWith("SQLite format 3"));

        // The settings file is GBK and holds the eleven defaults and the counter at "0".
        const QByteArray ini = FileBytes(SettingsFilePath());
        QVERIFY(ini.contains(QByteArray(QStringEncoder("GB18030").encode(u"[界面]"_qs))));
        QStringDecoder strictGbk("GB18030");
        // decode() does its work when its result is turned into a QString, so the conversion has
        // to stand before hasError() for an error to be noticed. GB18030 covers GBK, so GBK bytes
        // decode under it.
        QVERIFY(!QString(strictGbk.decode(ini)).isEmpty() && !strictGbk.hasError());
        for (const DefaultSetting &s : DefaultSettings())
            QCOMPARE(Ini(s.section, s.key), s.value);
        QCOMPARE(Ini(u"rz"_qs, u"自增值"_qs), u"0"_qs);
        QCOMPARE(Ini(u"1.0"_qs, u"服务器地址"_qs), SmtpServerList().first());
        QVERIFY(Ini(u"1.0"_qs, u"发件人地址"_qs).startsWith(u"填发件人如"_qs));
        QVERIFY(Ini(u"1.0"_qs, u"发件人地址"_qs).contains(u'@'));
        stop();

        // Second start: no log line, the settings file untouched, the database open.
        const QByteArray iniBefore = FileBytes(SettingsFilePath());
        // Taken while the database is closed, to compare with the file after the next stop().
        const QByteArray dbBefore = FileBytes(RecordDatabasePath());
        start();
        // Both lines of the first start contain this word, so one search rules out both.
        QVERIFY(!LogText().contains(u"数据库"_qs));
        QVERIFY(messages_.isEmpty());
        QCOMPARE(FileBytes(SettingsFilePath()), iniBefore);
        QCOMPARE(DatabaseFields().size(), 11);
        // Two values are enough for a record here. The add also has to change the file's bytes,
        // which is checked after stop().
        QVERIFY(AddRecord({u"New"_qs, u"-1"_qs}));
        stop();
        QVERIFY(FileBytes(RecordDatabasePath()) != dbBefore);
    }

    void sqlcipherCommandNeedsThePassword()
    {
        const QString sqlcipher = QStandardPaths::findExecutable(u"sqlcipher"_qs);
        if (sqlcipher.isEmpty())
            QSKIP("the sqlcipher command is not installed");
        start();
        stop();
        // Feeds the script to the command's standard input. Closing the write channel ends that
        // input, so the command exits instead of waiting for more. Both output streams are joined,
        // so an error is seen on whichever it is printed.
        auto query = [&](const QString &script) {
            QProcess p;
            p.start(sqlcipher, {NativePath(RecordDatabasePath())});
            p.write(script.toUtf8());
            p.closeWriteChannel();
            p.waitForFinished(20000);
            return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        };
        // SQLCipher needs the key before the first statement that reads the file.
        const QString withKey = query(u"PRAGMA key = '"_qs + DatabasePassword() +
                                      u"';\nSELECT name FROM sqlite_master WHERE type='table';\n"_qs);
        QVERIFY2(!withKey.contains(u"Error"_qs, Qt::CaseInsensitive), qPrintable(withKey));
        // The query lists tables, so a silent run with no table name fails as well.
        QVERIFY2(!withKey.trimmed().isEmpty(), qPrintable(withKey));
        const QString withoutKey = query(u"SELECT name FROM sqlite_master;\n"_qs);
        QVERIFY2(withoutKey.contains(u"not a database"_qs) || withoutKey.contains(u"Error"_qs, Qt::CaseInsensitive),
                 qPrintable(withoutKey));
    }

    void openFailuresAreToldAndNothingIsReplaced_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("wrongPassword");
        QTest::newRow("wrong password") << QByteArray() << true;
        // The content replaces the whole database file; the other row leaves it empty because the
        // file is not touched there.
        QTest::newRow("damaged file") << QByteArray(8192, '\x5a') << false;
    }

    void openFailuresAreToldAndNothingIsReplaced()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, wrongPassword);
        start();
        stop();
        if (wrongPassword) {
            qputenv("TAVROLIN_DB_PASSWORD", "not-the-password");
        } else {
            QFile f(NativePath(RecordDatabasePath()));
            // WriteOnly truncates, so the file holds the 8192 bytes and nothing of the old
            // database.
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // Taken after the damage, so the later comparison is with the damaged file.
        const QByteArray before = FileBytes(RecordDatabasePath());
        const QByteArray iniBefore = FileBytes(SettingsFilePath());
        // Leaves the one message of the failed start to be counted.
        messages_.clear();
        start();
        // The variable belongs to the whole process. It is removed before the checks, since a
        // failing check returns at once and the next tests would start with the wrong password.
        qunsetenv("TAVROLIN_DB_PASSWORD");
        QCOMPARE(messages_.size(), 1);
        QVERIFY(!messages_.first().isEmpty());
        QVERIFY(!messages_.first().contains(u"plovrestan"_qs));
        QVERIFY(LogText().contains(messages_.first()));
        // A file that won't open must not be taken for a missing one.
        QVERIFY(!LogText().contains(u"即将自动创建"_qs));
        stop();
        QCOMPARE(FileBytes(RecordDatabasePath()), before);
        QCOMPARE(FileBytes(SettingsFilePath()), iniBefore);
    }

    void counterFollowsTheSettingsFile_data()
    {
        QTest::addColumn<QString>("stored"); // empty: the key is missing
        QTest::addColumn<int>("first");
        QTest::addColumn<QString>("after");
        QTest::newRow("41") << u"41"_qs << 41 << u"42"_qs;
        QTest::newRow("missing") << QString() << 0 << u"1"_qs;
        QTest::newRow("abc") << u"abc"_qs << 0 << u"1"_qs;
        QTest::newRow("0") << u"0"_qs << 0 << u"1"_qs;
    }

    void counterFollowsTheSettingsFile()
    {
        QFETCH(QString, stored);
        QFETCH(int, first);
        QFETCH(QString, after);
        // No window is loaded in this test, so the folder for the settings file is made by hand.
        MakeDirectory(DataFolderPath());
        if (!stored.isEmpty())
            WriteIniText(SettingsFilePath(), u"rz"_qs, u"自增值"_qs, stored);
        RecordIdCounter counter;
        // The stored number is the one handed out, and its successor is written back: "41" gives
        // 41 and leaves "42". A missing or non-numeric key counts as 0.
        QCOMPARE(counter.NextRecordId(), first);
        QCOMPARE(Ini(u"rz"_qs, u"自增值"_qs), after);
        counter.ResetRecordId();
        QCOMPARE(counter.NextRecordId(), 0);
        counter.DestroyRecordIdCounter();
    }

    void counterGivesEveryThreadItsOwnNumbers()
    {
        MakeDirectory(DataFolderPath());
        RecordIdCounter counter;
        constexpr int perThread = 40;
        QVector<int> a, b;
        // Each thread appends to its own vector, and both are read after join(), so the counter is
        // the one thing the threads share.
        std::thread t1([&] { for (int i = 0; i < perThread; ++i) a.push_back(counter.NextRecordId()); });
        std::thread t2([&] { for (int i = 0; i < perThread; ++i) b.push_back(counter.NextRecordId()); });
        t1.join();
        t2.join();
        QSet<int> all(a.begin(), a.end());
        all.unite(QSet<int>(b.begin(), b.end()));
        // A number given twice would make the set smaller than 80. With no key stored the count
        // starts at 0, so 80 calls leave "80".
        QCOMPARE(all.size(), 2 * perThread);
        QCOMPARE(Ini(u"rz"_qs, u"自增值"_qs), QString::number(2 * perThread));
        counter.DestroyRecordIdCounter();
    }

    void lostSettingsFileNeverRepeatsANumber()
    {
        start();
        stop();
        // stop() closed the database; it is opened again for the records added below.
        QVERIFY(OpenDatabase(RecordDatabasePath(), RecordDatabaseAlias, DatabasePassword()));
        RecordIdCounter counter;
        for (int i = 0; i < 3; ++i)
            AddPlainRecord(counter.NextRecordId(), u"-1"_qs);
        // A day whose month (number 7) was deleted still names it as parent.
        AddPlainRecord(counter.NextRecordId(), u"7"_qs);
        QVERIFY(QFile::remove(NativePath(SettingsFilePath())));
        // The stored ids are 0 to 3, but the parent 7 is larger, so the next number is 7 + 1 = 8.
        // Going by the ids alone would give 4, and later 7, which would adopt the orphaned day.
        QCOMPARE(counter.NextRecordId(), 8);
        QCOMPARE(Ini(u"rz"_qs, u"自增值"_qs), u"9"_qs);
        // A stale key behind the stored numbers is passed over too.
        WriteIniText(SettingsFilePath(), u"rz"_qs, u"自增值"_qs, u"2"_qs);
        // It is 8 again because no record was stored under the 8 given out above.
        QCOMPARE(counter.NextRecordId(), 8);
        counter.DestroyRecordIdCounter();
    }
};

QTEST_MAIN(RecordStoreTest)
#include "tst_recordstore.moc"
