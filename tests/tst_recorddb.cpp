// The record database: cursor, changes in file order, the GBK cut of text fields,
// encryption, refusals that leave the file alone, threads and a process killed mid-run.
#include "platform/gbk.h"
#include "platform/recorddb.h"
#include "platform/threads.h"
#include "support/log_fields.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using testenv::LogFields;

// Exercises the record database through its free functions, which act on one current database and
// one cursor shared by the whole process. The rows build a file with MakeDatabase, open it under
// an alias, move the cursor or change records, then look at three things: the call's result, the
// last error, and the bytes and folder listing left on disk. Because the error state and the
// cursor are shared, the order of checks matters: a read made between a call and the check of its
// error reports its own outcome instead. Many rows close and reopen the file to tell what was
// stored from what was only held in memory. The same executable also serves as the child process
// that dies right after its changes.
Q_DECLARE_METATYPE(platform::DatabaseError)

namespace {

const QString kAlias = QStringLiteral("数据库");
const QString kPassword = QStringLiteral("Kv7-密码 7318");
const char *const kChildKeyVariable = "RECORDDB_TEST_KEY";

// Builds the eleven values in field order. ReadField counts from 1 and this list from 0, so the
// title is field 1, the work text field 3, the name field 5, the date field 6 and the id field 7.
// Moving a value here breaks the position numbers used throughout the tests.
QVariantList Record(const QString &title, int id, const QString &work = {})
{
    return {title, QStringLiteral("-1"), work, QString(), QStringLiteral("张三"),
            QStringLiteral("2021年3月15日"), id, QStringLiteral("晴"), QStringLiteral("24°C"),
            QString(), QStringLiteral("0")};
}

// The fixture's titles, in file order; ids are 10, 11, ...
const QStringList kTitles = {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"),
                             QStringLiteral("乙"), QStringLiteral("戊")};

// Leaves a closed file holding one record per title, with ids counting up from 10, so the record
// at position p has id 9 + p. The work text is memoChars copies of one Chinese character, which
// lets a caller make the file span many pages. A failure returns at once with the database still
// open; the cleanup slot closes it.
bool MakeDatabase(const QString &file, const QStringList &titles, const std::optional<QString> &password = {},
                  int memoChars = 0)
{
    if (!CreateDatabase(file, LogFields()) || !OpenDatabase(file, kAlias))
        return false;
    for (int i = 0; i < titles.size(); ++i)
        if (!AddRecord(Record(titles[i], 10 + i, QString(memoChars, QChar(0x5de5)))))
            return false;
    // The password is set after the records are in, so an encrypted fixture has been converted
    // from a filled plain file rather than encrypted from its first record.
    if (password && !SetDatabasePassword(*password))
        return false;
    return CloseDatabase();
}

// Gives the whole file for before-and-after comparisons; a file that cannot be opened gives an
// empty array, the same as an empty file.
QByteArray Bytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Patches bytes in place to damage a closed file. The QVERIFY checks return only from this helper:
// a failure is recorded, but the calling test goes on.
void Overwrite(const QString &file, qint64 offset, const QByteArray &bytes)
{
    QFile f(file);
    // ReadWrite keeps the existing content, where WriteOnly alone would truncate the file and lose
    // everything around the patch.
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(offset));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Includes hidden and system entries, so a journal or temporary file left beside the database
// shows up in the comparison.
QStringList Listing(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The id of the current record, or -1 with no current record.
int CurrentId()
{
    const QVariant v = ReadField(7);
    return v.isValid() ? v.toInt() : -1;
}

// Walks the shared cursor from the first record until SkipRecords fails, so it ends with no
// current record. A caller that needs a position must call GoToRecord afterwards.
QStringList Titles()
{
    QStringList out;
    for (bool ok = GoToFirstRecord(); ok; ok = SkipRecords(1))
        out.append(ReadField(1).toString());
    return out;
}

// Runs in a child process: commits a record and a field, then dies without any clean-up.
int AddThenDie(const char *file)
{
    const QString password = QString::fromUtf8(qgetenv(kChildKeyVariable));
    if (!OpenDatabase(QFile::decodeName(file), kAlias, password))
        return 2;
    if (!AddRecord(Record(QStringLiteral("子进程"), 99)))
        return 3;
    if (!WriteField(QStringLiteral("上报人"), QStringLiteral("写后即止")))
        return 3;
    // Printed only after both changes have returned true, so the parent can take this line as
    // proof that they were reported done. A pipe is buffered and SIGKILL flushes nothing, hence
    // the explicit flush.
    std::fputs("committed\n", stdout);
    std::fflush(stdout);
    ::kill(::getpid(), SIGKILL);
    // Reached only if the signal did not end the process; the parent then sees a normal exit and
    // fails its check.
    return 4;
}

} // namespace

// QTest runs the private slots by name: a slot ending in _data fills the table for the slot it is
// named after, and init and cleanup run around each row. One object serves the whole run, so the
// members below outlive a row, as does the process-wide set of open databases.
class TestRecordDb : public QObject
{
    Q_OBJECT

private:
    // Removed with all its content when the test object is destroyed at the end of main.
    QTemporaryDir m_dir;
    QString m_file;
    // Numbers the rows across all tests: the first gets folder 1, the next folder 2, so the folder
    // listings cannot pick up files from an earlier row.
    int m_rows = 0;

private Q_SLOTS:
    // Starts a row with nothing open. Only the folder is made here; the database file does not
    // exist until the test creates it.
    void init()
    {
        CloseAllDatabases();
        QVERIFY(m_dir.isValid());
        // A folder of its own for every test row.
        m_file = m_dir.filePath(QStringLiteral("%1/rz.edb").arg(++m_rows));
        QVERIFY(QDir().mkpath(QFileInfo(m_file).absolutePath()));
    }
    // Also runs after a failed check has left the test early, so a database still open then does
    // not make the next row fail with AlreadyOpen.
    void cleanup() { CloseAllDatabases(); }

    void emptyDatabase()
    {
        QVERIFY(CreateDatabase(m_file, LogFields()));
        QVERIFY(OpenDatabase(m_file, kAlias));
        QCOMPARE(RecordCount(), 0);
        QVERIFY(!GoToFirstRecord());
        QVERIFY(!SkipRecords(-1));
        QVERIFY(!GoToRecord(1));
        QVERIFY(!ReadField(1).isValid());
        QCOMPARE(LastDatabaseErrorCode(), DatabaseError::NoCurrentRecord);
        // The predicate accepts anything, so a false result means that no record was offered to
        // it.
        QVERIFY(!FindRecord([] { return true; }));
        QVERIFY(!DeleteRecord());
        QVERIFY(PurgeDeletedRecords());
        // Several calls above have failed by now; the empty text shows that the successful purge
        // clears the earlier error.
        QVERIFY(LastDatabaseError().isEmpty());
    }

    // The two ends behave differently. Skipping beyond the last record leaves no current record,
    // while skipping before the first fails but stops on the first: from 2 by -5 ends on 1. A
    // failed GoToRecord does not move at all.
    void cursor_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("start"); // 1-based; 0 is past the end
        QTest::addColumn<int>("arg");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("after");
        QTest::newRow("first from the middle") << "first" << 3 << 0 << true << 1;
        QTest::newRow("first from past the end") << "first" << 0 << 0 << true << 1;
        QTest::newRow("go to the last") << "goto" << 1 << 5 << true << 5;
        QTest::newRow("go to 0 stays") << "goto" << 2 << 0 << false << 2;
        QTest::newRow("go past the count stays") << "goto" << 2 << 6 << false << 2;
        QTest::newRow("go from past the end") << "goto" << 0 << 1 << true << 1;
        QTest::newRow("skip forward") << "skip" << 1 << 2 << true << 3;
        QTest::newRow("skip back") << "skip" << 3 << -1 << true << 2;
        QTest::newRow("skip 0") << "skip" << 4 << 0 << true << 4;
        QTest::newRow("skip past the last") << "skip" << 4 << 2 << false << 0;
        QTest::newRow("skip from the last") << "skip" << 5 << 1 << false << 0;
        QTest::newRow("skip before the first") << "skip" << 2 << -5 << false << 1;
        // Past the end counts as the place just after the last record, so one step back from there
        // lands on record 5.
        QTest::newRow("skip back from past the end") << "skip" << 0 << -1 << true << 5;
        QTest::newRow("skip 0 past the end") << "skip" << 0 << 0 << false << 0;
    }

    void cursor()
    {
        QFETCH(QString, op);
        QFETCH(int, start);
        QFETCH(int, arg);
        QFETCH(bool, ok);
        QFETCH(int, after);
        QVERIFY(MakeDatabase(m_file, kTitles));
        QVERIFY(OpenDatabase(m_file, kAlias));
        QCOMPARE(CurrentId(), 10); // opened on the first record
        QCOMPARE(RecordCount(), 5);
        // The database opens on record 1, so a skip of 5 overshoots the fifth record; its false
        // result is the expected way to get past the end.
        if (start == 0)
            QVERIFY(!SkipRecords(5));
        else
            QVERIFY(GoToRecord(start));

        const bool result = op == QLatin1String("first") ? GoToFirstRecord()
                            : op == QLatin1String("goto") ? GoToRecord(arg)
                                                          : SkipRecords(arg);
        QCOMPARE(result, ok);
        // Checked before CurrentId, which reads a field and so replaces the error state. On the
        // rows that start past the end, the setup has already failed once, so an empty text here
        // also shows that success clears it.
        QCOMPARE(LastDatabaseError().isEmpty(), ok);
        // Turns the position into the fixture's id: after = 3 expects 12, and after = 0 expects
        // the -1 that CurrentId gives without a record.
        QCOMPARE(CurrentId(), after == 0 ? -1 : 9 + after);
    }

    // The search begins with the current record, goes forward only and does not wrap: from 5 the
    // two earlier matches are missed, and from past the end even the first title is not found.
    void findRecord_data()
    {
        QTest::addColumn<int>("start"); // 0 is past the end
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("found"); // 0: none
        QTest::newRow("from the first") << 1 << "乙" << 2;
        QTest::newRow("the current one matches") << 2 << "乙" << 2;
        QTest::newRow("started after a match") << 3 << "乙" << 4;
        QTest::newRow("started after every match") << 5 << "乙" << 0;
        QTest::newRow("no match") << 1 << "无" << 0;
        QTest::newRow("from past the end") << 0 << "甲" << 0;
    }

    void findRecord()
    {
        QFETCH(int, start);
        QFETCH(QString, title);
        QFETCH(int, found);
        QVERIFY(MakeDatabase(m_file, kTitles));
        QVERIFY(OpenDatabase(m_file, kAlias));
        if (start == 0)
            QVERIFY(!SkipRecords(5));
        else
            QVERIFY(GoToRecord(start));

        // Collects the ids the predicate sees, which checks both that the cursor stands on the
        // candidate during the call and that no record is skipped or offered twice.
        QList<int> visited;
        const bool ok = FindRecord([&] {
            visited.append(CurrentId());
            return ReadField(1).toString() == title;
        });
        QCOMPARE(ok, found != 0);
        // A match stays current; a search without one leaves the cursor past the end, not where it
        // started.
        QCOMPARE(CurrentId(), found == 0 ? -1 : 9 + found);
        QList<int> expected;
        // The expected visits run from the start to the match, or to record 5 when there is none.
        // With start 3 and found 4 that is ids 12 and 13; with start 0 the loop does not run and
        // the list stays empty.
        for (int p = start; start != 0 && p <= (found ? found : 5); ++p)
            expected.append(9 + p);
        QCOMPARE(visited, expected);
    }

    // Follows one file through a write, an append, two deletions, a reopening and a purge. Each
    // stage relies on the one before, so an inserted step shifts the positions and counts that
    // come after it.
    void changesKeepFileOrder()
    {
        QVERIFY(MakeDatabase(m_file, kTitles));
        QVERIFY(OpenDatabase(m_file, kAlias));
        QVERIFY(GoToRecord(2));
        QVERIFY(WriteField(QStringLiteral("上报人"), QStringLiteral("王工")));
        QCOMPARE(ReadField(5), QVariant(QStringLiteral("王工")));

        // Missing trailing values are empty or 0, and the new record is current.
        QVERIFY(AddRecord({QStringLiteral("己"), QStringLiteral("-1")}));
        QCOMPARE(RecordCount(), 6);
        QCOMPARE(ReadField(1), QVariant(QStringLiteral("己")));
        // Compared with a valid empty string on purpose: the invalid QVariant of a failed read
        // would not be equal to it.
        QCOMPARE(ReadField(3), QVariant(QString()));
        QCOMPARE(ReadField(7), QVariant(0));

        // Flagged records are still counted and visited.
        QVERIFY(GoToRecord(2));
        QVERIFY(DeleteRecord());
        // DeleteRecord only flags the record, so it stays current and can still be read.
        QCOMPARE(CurrentId(), 11);
        QVERIFY(GoToRecord(4));
        QVERIFY(DeleteRecord());
        QCOMPARE(RecordCount(), 6);
        const QStringList all = {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"),
                                 QStringLiteral("乙"), QStringLiteral("戊"), QStringLiteral("己")};
        QCOMPARE(Titles(), all);

        // Descriptions, flags and typed values survive reopening.
        QVERIFY(CloseDatabase());
        QVERIFY(OpenDatabase(m_file, kAlias));
        const QVector<FieldDesc> fields = DatabaseFields();
        QCOMPARE(fields.size(), 11);
        for (int i = 0; i < fields.size(); ++i) {
            QCOMPARE(fields[i].name, LogFields()[i].name);
            QCOMPARE(fields[i].type, LogFields()[i].type);
            // The limit of 20 is reported for all eleven fields, though the third is not cut to
            // it, as gbkCut shows.
            QCOMPARE(fields[i].maxTextLength, 20);
        }
        QCOMPARE(ReadField(7).typeId(), int(QMetaType::Int));
        QCOMPARE(ReadField(3).typeId(), int(QMetaType::QString));
        QCOMPARE(Titles(), all);
        QVERIFY(GoToRecord(2));
        QCOMPARE(ReadField(5), QVariant(QStringLiteral("王工")));

        QVERIFY(GoToRecord(5));
        // Works on the flags set before the file was closed, so it also proves that they were
        // stored. Both deleted records carry the same title, which is why that title is gone from
        // the kept list.
        QVERIFY(PurgeDeletedRecords());
        QCOMPARE(RecordCount(), 4);
        // The cursor stood on record 5 before the purge; afterwards the first record is current.
        QCOMPARE(CurrentId(), 10);
        const QStringList kept = {QStringLiteral("甲"), QStringLiteral("丙"), QStringLiteral("戊"),
                                  QStringLiteral("己")};
        QCOMPARE(Titles(), kept);
        // Appending after a purge must still place the record last, also once the file is
        // reopened.
        QVERIFY(AddRecord(Record(QStringLiteral("庚"), 20)));
        QVERIFY(CloseDatabase());
        QVERIFY(OpenDatabase(m_file, kAlias));
        QCOMPARE(Titles(), kept + QStringList{QStringLiteral("庚")});
        QCOMPARE(Listing(QFileInfo(m_file).absolutePath()), QStringList{QStringLiteral("rz.edb")});
    }

    void refusedChanges_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        // An enum can be a column type here thanks to the metatype declaration at the top of the
        // file.
        QTest::addColumn<DatabaseError>("error");
        QTest::newRow("no such field") << "没有" << QVariant(QStringLiteral("x")) << DatabaseError::NoSuchField;
        QTest::newRow("text into an integer") << "id" << QVariant(QStringLiteral("abc")) << DatabaseError::InvalidValue;
        // 1 shifted left by 40 is 1099511627776, which a 32-bit id cannot hold; it must be refused
        // rather than truncated to 0.
        QTest::newRow("beyond 32 bits") << "id" << QVariant(qlonglong(1) << 40) << DatabaseError::InvalidValue;
    }

    void refusedChanges()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(DatabaseError, error);
        QVERIFY(MakeDatabase(m_file, kTitles));
        QVERIFY(OpenDatabase(m_file, kAlias));
        QVERIFY(GoToRecord(3));
        QVERIFY(!WriteField(field, value));
        QCOMPARE(LastDatabaseErrorCode(), error);
        QVERIFY(!LastDatabaseError().isEmpty());
        // The refused write leaves the cursor on record 3, which has id 12.
        QCOMPARE(CurrentId(), 12);

        // Twelve values against eleven fields. Too few values are filled up, too many are refused
        // and nothing is appended.
        QVariantList tooMany = Record(QStringLiteral("多"), 1);
        tooMany.append(QStringLiteral("extra"));
        QVERIFY(!AddRecord(tooMany));
        QCOMPARE(LastDatabaseErrorCode(), DatabaseError::InvalidValue);
        QCOMPARE(RecordCount(), 5);

        // Moves past the end, so the next write names an existing field and fails only for want of
        // a record.
        QVERIFY(!SkipRecords(10));
        QVERIFY(!WriteField(QStringLiteral("上报人"), QStringLiteral("x")));
        QCOMPARE(LastDatabaseErrorCode(), DatabaseError::NoCurrentRecord);
        // There is still no current record here, yet the error is NoSuchField: for a read, a bad
        // field number is reported ahead of a missing record.
        QVERIFY(!ReadField(20).isValid() && LastDatabaseErrorCode() == DatabaseError::NoSuchField);
    }

    // The limit is 20 bytes of GBK, not 20 characters: ASCII takes one byte and a Chinese
    // character two. A character that would cross the limit is dropped whole, so the stored text
    // may be 19 bytes or fewer.
    void gbkCut_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        const QString emoji = QString::fromUcs4(U"\U0001F600"); // four bytes in GB18030
        QTest::newRow("12 Chinese keep 10") << 5 << "一二三四五六七八九十百千" << "一二三四五六七八九十";
        QTest::newRow("25 ASCII keep 20") << 10 << "abcdefghij0123456789klmno" << "abcdefghij0123456789";
        QTest::newRow("20 bytes mixed fit") << 1 << "一二三四五六七八九ab" << "一二三四五六七八九ab";
        // One ASCII byte and ten Chinese characters make 21 bytes. The last character would fill
        // bytes 20 and 21, so it goes and 19 bytes remain.
        QTest::newRow("a character straddles") << 1 << "a一二三四五六七八九十" << "a一二三四五六七八九";
        QTest::newRow("19 ASCII then Chinese") << 1 << "0123456789012345678中" << "0123456789012345678";
        QTest::newRow("four-byte character fits") << 1 << "0123456789012345" + emoji << "0123456789012345" + emoji;
        // 17 ASCII bytes and a four-byte character make 21, so 17 remain; with 16 in the row
        // above, the sum is exactly 20 and it all fits.
        QTest::newRow("four-byte character straddles") << 1 << "01234567890123456" + emoji << "01234567890123456";
        // The text takes 19 bytes up to and including the digits 30; the two-byte character after
        // them would reach 21, so the cut falls there.
        QTest::newRow("date with a time") << 6 << "2021年3月15日14时30分25秒" << "2021年3月15日14时30";
        QTest::newRow("memo is not cut") << 3 << QString(3000, QChar(0x6c34)) << QString(3000, QChar(0x6c34));
    }

    // Stores the same text by both routes, AddRecord and WriteField, and reads it back at once and
    // after reopening, so the value held in memory must already be cut the way the file's is.
    void gbkCut()
    {
        QFETCH(int, position);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QVERIFY(CreateDatabase(m_file, LogFields()));
        QVERIFY(OpenDatabase(m_file, kAlias));
        const QString name = DatabaseFields()[position - 1].name;
        QVariantList values = Record(QStringLiteral("t"), 1);
        values[position - 1] = text;
        QVERIFY(AddRecord(values));
        QCOMPARE(ReadField(position).toString(), stored);
        QVERIFY(AddRecord(Record(QStringLiteral("t"), 2)));
        QVERIFY(WriteField(name, text));
        QCOMPARE(ReadField(position).toString(), stored);
        // Measures the table's expected text, not the database, so a wrongly written row is
        // caught. Field 3 is the memo and has no limit.
        if (position != 3)
            QVERIFY(GbkLength(stored) <= 20);
        QVERIFY(CloseDatabase());
        QVERIFY(OpenDatabase(m_file, kAlias));
        QVERIFY(GoToRecord(1));
        QCOMPARE(ReadField(position).toString(), stored);
        QVERIFY(SkipRecords(1));
        QCOMPARE(ReadField(position).toString(), stored);
    }

    void openRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<DatabaseError>("error");
        QTest::newRow("missing file") << "missing" << DatabaseError::FileMissing;
        QTest::newRow("create over a file") << "create existing" << DatabaseError::FileExists;
        QTest::newRow("create in a missing folder") << "create nowhere" << DatabaseError::FileMissing;
        QTest::newRow("clashing field names") << "bad fields" << DatabaseError::InvalidValue;
        QTest::newRow("same file twice") << "same file" << DatabaseError::AlreadyOpen;
        QTest::newRow("same alias twice") << "same alias" << DatabaseError::AlreadyOpen;
        QTest::newRow("password for a plain file") << "not protected" << DatabaseError::NotProtected;
    }

    // Makes two sound files, provokes one refusal per row, then requires the error code, a
    // message, and an unchanged folder and main file.
    void openRefusals()
    {
        QFETCH(QString, kind);
        QFETCH(DatabaseError, error);
        QVERIFY(MakeDatabase(m_file, kTitles));
        const QString folder = QFileInfo(m_file).absolutePath();
        const QString other = folder + QStringLiteral("/other.edb");
        QVERIFY(MakeDatabase(other, {QStringLiteral("别")}));
        const QByteArray before = Bytes(m_file);
        const QStringList listing = Listing(folder);

        bool result = true;
        if (kind == QLatin1String("missing")) {
            result = OpenDatabase(folder + QStringLiteral("/none.edb"), kAlias);
        } else if (kind == QLatin1String("create existing")) {
            result = CreateDatabase(m_file, LogFields());
        } else if (kind == QLatin1String("create nowhere")) {
            result = CreateDatabase(folder + QStringLiteral("/no/such/rz.edb"), LogFields());
        } else if (kind == QLatin1String("bad fields")) {
            QVector<FieldDesc> fields = LogFields();
            // The field list already has an id field, so this name clashes only if names are
            // compared without regard to case.
            fields[1].name = QStringLiteral("ID");
            result = CreateDatabase(folder + QStringLiteral("/new.edb"), fields);
        } else if (kind == QLatin1String("same file")) {
            QVERIFY(OpenDatabase(m_file, kAlias));
            // The alias is new and the path is spelled differently, so the refusal has to come
            // from recognising the same file behind both paths.
            result = OpenDatabase(folder + QStringLiteral("/./rz.edb"), QStringLiteral("别名"));
        } else if (kind == QLatin1String("same alias")) {
            QVERIFY(OpenDatabase(m_file, kAlias));
            result = OpenDatabase(other, kAlias);
        } else {
            result = OpenDatabase(m_file, kAlias, kPassword);
        }
        QVERIFY(!result);
        QCOMPARE(LastDatabaseErrorCode(), error);
        QVERIFY(!LastDatabaseError().isEmpty());
        // Some rows have a database open; closing it first means that the comparison also covers
        // anything written on close.
        CloseAllDatabases();
        QCOMPARE(Bytes(m_file), before);
        // Shows as well that a refused creation leaves no new.edb and no part of the missing
        // folder path behind.
        QCOMPARE(Listing(folder), listing);
    }

    void aliases()
    {
        QVERIFY(MakeDatabase(m_file, kTitles));
        const QString other = QFileInfo(m_file).absolutePath() + QStringLiteral("/other.edb");
        QVERIFY(MakeDatabase(other, {QStringLiteral("别")}));
        QVERIFY(OpenDatabase(m_file, QStringLiteral("甲库")));
        QVERIFY(GoToRecord(3));
        QVERIFY(OpenDatabase(other, QStringLiteral("乙库")));
        // Opening a second database makes it the current one, while the first stays open and keeps
        // its cursor.
        QCOMPARE(ReadField(1), QVariant(QStringLiteral("别")));
        // Reads from the database named by its alias without switching: the CloseDatabase that
        // follows still closes the second one.
        QCOMPARE(ReadFieldOfDatabase(1, QStringLiteral("甲库")), QVariant(QStringLiteral("丙")));
        QVERIFY(CloseDatabase());
        QCOMPARE(CurrentId(), 12); // the earlier one is current again, where it was
        QVERIFY(!ReadFieldOfDatabase(1, QStringLiteral("乙库")).isValid());
        QCOMPARE(LastDatabaseErrorCode(), DatabaseError::NoDatabase);
        // Closing an alias that is no longer open fails and does not touch the remaining database,
        // which the next line closes.
        QVERIFY(!CloseDatabase(QStringLiteral("乙库")));
        QVERIFY(CloseDatabase());
        QVERIFY(!GoToFirstRecord());
        QCOMPARE(LastDatabaseErrorCode(), DatabaseError::NoDatabase);
    }

    // Takes one file from plain to encrypted and on to a second password, checking that the
    // contents, the refusals and the bytes on disk agree at each stage.
    void encryption()
    {
        QVERIFY(MakeDatabase(m_file, kTitles));
        QVERIFY(OpenDatabase(m_file, kAlias));
        QVERIFY(GoToRecord(4));
        // An empty password is refused as a value; it does not mean removing the protection.
        QVERIFY(!SetDatabasePassword(QString()));
        QCOMPARE(LastDatabaseErrorCode(), DatabaseError::InvalidValue);
        QVERIFY(SetDatabasePassword(kPassword));
        // Still open, still on the same record, and writable.
        QCOMPARE(CurrentId(), 13);
        QVERIFY(AddRecord(Record(QStringLiteral("己"), 15)));
        QVERIFY(CloseDatabase());

        const QString folder = QFileInfo(m_file).absolutePath();
        QCOMPARE(Listing(folder), QStringList{QStringLiteral("rz.edb")});
        QByteArray bytes = Bytes(m_file);
        // A plain SQLite file begins with this text. The name stored in the records is searched
        // for in both GBK and UTF-8, as either form would mean readable content.
        QVERIFY(!bytes.startsWith("SQLite format 3"));
        QVERIFY(!bytes.contains(ToGbk(QStringLiteral("张三"))) && !bytes.contains(QStringLiteral("张三").toUtf8()));

        const struct
        {
            std::optional<QString> password;
            DatabaseError error;
        } refusals[] = {{QStringLiteral("plovrestan7318"), DatabaseError::WrongPassword},
                        {std::nullopt, DatabaseError::WrongPassword},
                        {kPassword + u'x', DatabaseError::WrongPassword}};
        for (const auto &r : refusals) {
            // The alias is the same on each pass, so a refused open that left its alias registered
            // would turn the next error into AlreadyOpen.
            QVERIFY(!OpenDatabase(m_file, kAlias, r.password));
            QCOMPARE(LastDatabaseErrorCode(), r.error);
            QVERIFY(!LastDatabaseError().contains(kPassword));
            QCOMPARE(Bytes(m_file), bytes);
            QCOMPARE(Listing(folder), QStringList{QStringLiteral("rz.edb")});
        }

        QVERIFY(OpenDatabase(m_file, kAlias, kPassword));
        QCOMPARE(RecordCount(), 6);
        QCOMPARE(DatabaseFields().size(), 11);
        QVERIFY(GoToRecord(2));
        QVERIFY(DeleteRecord());
        QVERIFY(PurgeDeletedRecords());
        QCOMPARE(RecordCount(), 5);
        // A new password replaces the old one.
        QVERIFY(SetDatabasePassword(QStringLiteral("另一个")));
        QVERIFY(CloseDatabase());
        // Read again because the purge and the new password have rewritten the content; the
        // earlier copy no longer applies.
        bytes = Bytes(m_file);
        QVERIFY(!bytes.startsWith("SQLite format 3"));
        QVERIFY(!OpenDatabase(m_file, kAlias, kPassword));
        QCOMPARE(LastDatabaseErrorCode(), DatabaseError::WrongPassword);
        QCOMPARE(Bytes(m_file), bytes);
        QVERIFY(OpenDatabase(m_file, kAlias, QStringLiteral("另一个")));
        // Record 2 was purged and one was appended, so only the first of the two equal titles is
        // missing and the appended one comes last.
        const QStringList titles = {QStringLiteral("甲"), QStringLiteral("丙"), QStringLiteral("乙"),
                                    QStringLiteral("戊"), QStringLiteral("己")};
        QCOMPARE(Titles(), titles);
    }

    // A third-party reader opens the file with the pinned settings, and only with the key.
    void sqlcipherCommand()
    {
        const QString command = QStringLiteral("/usr/bin/sqlcipher");
        // The command is optional on a test machine; without it the test is skipped, not failed.
        if (!QFileInfo(command).isExecutable())
            QSKIP("no sqlcipher command");
        QVERIFY(MakeDatabase(m_file, kTitles, kPassword));
        const QByteArray before = Bytes(m_file);

        // Feeds a script to the command on standard input and returns its exit code, or -1 if it
        // did not start or crashed. With -bail the shell stops at the first error instead of going
        // on to the next statement.
        auto run = [&](const QString &script, QByteArray &out, QByteArray &err) {
            QProcess p;
            p.start(command, {QStringLiteral("-bail"), m_file});
            if (!p.waitForStarted())
                return -1;
            p.write(script.toUtf8());
            // Without the end of input the shell would wait for more statements and the test would
            // sit out the 60 seconds.
            p.closeWriteChannel();
            p.waitForFinished(60000);
            out = p.readAllStandardOutput();
            err = p.readAllStandardError();
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };
        QByteArray out, err;
        // The key and the cipher settings must come before the first read of the database, as that
        // read derives the key and decrypts the first page. If the file's cipher settings change,
        // these lines must change with them, as must the 1024-byte page size used in the damage
        // tests.
        const QString keyed = QStringLiteral("PRAGMA key = '%1';\n"
                                             "PRAGMA cipher_page_size = 1024;\n"
                                             "PRAGMA kdf_iter = 64000;\n"
                                             "PRAGMA fast_kdf_iter = 2;\n"
                                             "PRAGMA cipher_use_hmac = ON;\n"
                                             "SELECT \"时间\" || '|' || \"id\" FROM records ORDER BY \"_ord\";\n")
                                  .arg(kPassword);
        QCOMPARE(run(keyed, out, err), 0);
        // Dropping empty parts removes the piece after the last newline, which would otherwise be
        // an extra entry.
        QCOMPARE(QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts),
                 QStringList({QStringLiteral("甲|10"), QStringLiteral("乙|11"), QStringLiteral("丙|12"),
                              QStringLiteral("乙|13"), QStringLiteral("戊|14")}));

        // Run without a key. The query touches the schema, which forces a read of the file; it
        // must fail, and merely opening the file would not show that.
        QVERIFY(run(QStringLiteral("SELECT count(*) FROM sqlite_master;\n"), out, err) != 0);
        QVERIFY2(err.contains("not a database"), err.constData());
        QCOMPARE(Bytes(m_file), before);
    }

    // Whatever the damage, the answer expected is Damaged. In the text and empty rows the flag
    // only decides whether a password is given, so these must not be reported as WrongPassword.
    void damaged_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("encrypted");
        QTest::newRow("not a database") << "text" << false;
        QTest::newRow("not a database, with a password") << "text" << true;
        QTest::newRow("empty file") << "empty" << false;
        QTest::newRow("empty file, with a password") << "empty" << true;
        QTest::newRow("foreign SQLite file") << "foreign" << false;
        QTest::newRow("plain, page overwritten") << "page" << false;
        QTest::newRow("plain, cut short") << "cut" << false;
        QTest::newRow("encrypted, page altered") << "page" << true;
        QTest::newRow("encrypted, cut inside a page") << "cut" << true;
        // The cipher lets an all-zero page through unchecked; this one ends the first record, which
        // would read back with id 0 and its later fields lost.
        QTest::newRow("encrypted, a record's last page zeroed") << "zeroed" << true;
    }

    void damaged()
    {
        QFETCH(QString, kind);
        QFETCH(bool, encrypted);
        const std::optional<QString> password = encrypted ? std::optional<QString>(kPassword) : std::nullopt;
        if (kind == QLatin1String("text") || kind == QLatin1String("empty")) {
            QFile f(m_file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("text"))
                f.write("这不是数据库\n");
        } else {
            QStringList titles;
            // 800 characters at three UTF-8 bytes are 2400 bytes, so a record spans more than two
            // 1024-byte pages. Six records already exceed the eight pages required below and keep
            // the page layout known for the zeroed row.
            for (int i = 0; i < (kind == QLatin1String("zeroed") ? 6 : 40); ++i)
                titles.append(QStringLiteral("记录%1").arg(i));
            QVERIFY(MakeDatabase(m_file, titles, password, 800));
            const QByteArray bytes = Bytes(m_file);
            // A plain SQLite header stores the page size big-endian in bytes 16 and 17: 0x10 and
            // 0x00 give 4096. The casts stop a byte above 127 from turning negative. An encrypted
            // header cannot be read this way, so the cipher's page size is used.
            const int pageSize = encrypted ? 1024 : (uchar(bytes[16]) << 8 | uchar(bytes[17]));
            // Keeps the page offsets below within the file; writing past its end would lengthen it
            // instead of damaging it.
            QVERIFY(bytes.size() > 8 * pageSize);
            if (kind == QLatin1String("zeroed")) {
                // Offset 4096, the fifth page. It depends on the number of records and the memo
                // length chosen above, so changing either may hit another page.
                Overwrite(m_file, 4 * pageSize, QByteArray(pageSize, '\0'));
            } else if (kind == QLatin1String("foreign")) {
                // SQLite keeps the application id in the four bytes at offset 68. The rest stays
                // intact, so the file is a sound SQLite database that must be refused for not
                // being this program's own.
                Overwrite(m_file, 68, QByteArray(4, '\0')); // application id
            } else if (kind == QLatin1String("page")) {
                if (encrypted)
                    Overwrite(m_file, 5 * pageSize + 100, QByteArray(1, char(bytes[5 * pageSize + 100] ^ 0x01)));
                else
                    Overwrite(m_file, 3 * pageSize, QByteArray(pageSize, char(0x55)));
            } else {
                // The encrypted file loses 100 bytes and ends in the middle of a page; the plain
                // one is cut to four whole pages, so its length alone does not look odd.
                QVERIFY(QFile::resize(m_file, encrypted ? bytes.size() - 100 : 4 * pageSize));
            }
        }
        const QByteArray before = Bytes(m_file);
        const QString folder = QFileInfo(m_file).absolutePath();
        const QStringList listing = Listing(folder);

        QVERIFY(!OpenDatabase(m_file, kAlias, password));
        QCOMPARE(LastDatabaseErrorCode(), DatabaseError::Damaged);
        QCOMPARE(LastDatabaseError(), QStringLiteral("数据库文件已损坏"));
        // A damaged file still counts as existing, so creating a database must not replace it, not
        // even when it is empty.
        QVERIFY(!CreateDatabase(m_file, LogFields()));
        QCOMPARE(Bytes(m_file), before);
        QCOMPARE(Listing(folder), listing);
    }

    // Only the folder loses its write permission, the file keeps its own. The database is opened
    // beforehand because opening is itself refused once the folder is read-only.
    void unwritableFolder()
    {
        QVERIFY(MakeDatabase(m_file, kTitles));
        const QString folder = QFileInfo(m_file).absolutePath();
        QVERIFY(OpenDatabase(m_file, kAlias));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        // A failed check and QSKIP both return from the function, so the permission is restored by
        // a guard; otherwise the temporary folder could not be emptied.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        // The root user is not bound by the permission bits, so the refusals could not be
        // provoked.
        if (::access(QFile::encodeName(folder).constData(), W_OK) == 0)
            QSKIP("the folder stays writable for this user (root)");
        const QByteArray before = Bytes(m_file);

        // Without a journal beside it nothing can be committed; the file stays as it was.
        QVERIFY(!AddRecord(Record(QStringLiteral("新"), 1)));
        QCOMPARE(LastDatabaseErrorCode(), DatabaseError::CannotWrite);
        // The rejected record must not linger in memory either: the count is still that of the
        // file.
        QCOMPARE(RecordCount(), 5);
        QVERIFY(!SetDatabasePassword(kPassword));
        QCOMPARE(LastDatabaseErrorCode(), DatabaseError::CannotWrite);
        QCOMPARE(LastDatabaseError(), QStringLiteral("无法写入数据库文件夹"));
        QVERIFY(CloseDatabase());

        // A file that could be read but not changed is refused outright, not opened for reading
        // only.
        QVERIFY(!OpenDatabase(m_file, kAlias));
        QCOMPARE(LastDatabaseErrorCode(), DatabaseError::CannotWrite);
        QVERIFY(!CreateDatabase(folder + QStringLiteral("/new.edb"), LogFields()));
        QCOMPARE(LastDatabaseErrorCode(), DatabaseError::CannotWrite);
        QCOMPARE(Bytes(m_file), before);
        QCOMPARE(Listing(folder), QStringList{QStringLiteral("rz.edb")});
    }

    // Two writers append while a third walks; a writer holds the lock from AddRecord to
    // reading the record back, a walker from the first record to past the end.
    void threads()
    {
        QVERIFY(CreateDatabase(m_file, LogFields()));
        QVERIFY(OpenDatabase(m_file, kAlias, std::nullopt));
        constexpr int kPerWriter = 150;
        // The worker threads only count mismatches; the main thread checks the total once all
        // three have been joined.
        std::atomic<int> mismatches{0};
        std::atomic<int> writersLeft{2};
        std::atomic<int> walks{0};

        auto writer = [&](int base) {
            for (int i = 0; i < kPerWriter; ++i) {
                // Held for one record and released at the end of the pass, so the other threads
                // get in between. Without it another thread could move the shared cursor between
                // AddRecord and CurrentId, and the id read back would be someone else's.
                RecordDatabaseLock lock;
                if (!AddRecord(Record(QStringLiteral("线程"), base + i)) || CurrentId() != base + i)
                    ++mismatches;
            }
            --writersLeft;
        };
        auto walker = [&] {
            // The second condition guarantees one full walk even if both writers finish before
            // this thread gets going.
            while (writersLeft > 0 || walks == 0) {
                // Unlocked steps: the position may move, but never onto nothing.
                for (bool ok = GoToFirstRecord(); ok; ok = SkipRecords(1))
                    if (CurrentId() < 0)
                        ++mismatches;
                RecordDatabaseLock lock;
                // Holds the last id seen from each writer. The two series may interleave, as in 0,
                // 1000, 1, 1001, but each must rise by itself. Starting at -1 lets id 0 pass.
                int last[2] = {-1, -1};
                int seen = 0;
                for (bool ok = GoToFirstRecord(); ok; ok = SkipRecords(1), ++seen) {
                    const int id = CurrentId();
                    int &prev = last[id >= 1000 ? 1 : 0];
                    if (id <= prev)
                        ++mismatches;
                    prev = id;
                }
                // Comparable only because the lock has been held since the walk began; otherwise a
                // writer could append in between.
                if (seen != RecordCount())
                    ++mismatches;
                ++walks;
            }
        };
        // The lambdas refer to local variables, so all three threads must be joined before the
        // function ends.
        std::thread a(writer, 0), b(writer, 1000), c(walker);
        a.join();
        b.join();
        c.join();
        QCOMPARE(mismatches.load(), 0);
        QCOMPARE(RecordCount(), 2 * kPerWriter);

        QVERIFY(CloseDatabase());
        QVERIFY(OpenDatabase(m_file, kAlias));
        QList<int> ids[2];
        for (bool ok = GoToFirstRecord(); ok; ok = SkipRecords(1)) {
            const int id = CurrentId();
            // The remainder strips the second writer's base: 1007 goes into the second list as 7.
            // Both lists must then be 0 to 149 in order, with nothing lost, repeated or swapped in
            // the reopened file.
            ids[id >= 1000 ? 1 : 0].append(id % 1000);
        }
        QList<int> expected;
        for (int i = 0; i < kPerWriter; ++i)
            expected.append(i);
        QCOMPARE(ids[0], expected);
        QCOMPARE(ids[1], expected);
    }

    // The largest number of a short field comes from the rows held in memory; the memo field,
    // read by the file's own conversion, gives the reference for the same texts.
    void largestNumberAsTheFileReadsIt_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text : {"12", " 12", "12abc", "-1.9", "1e3", "abc", "", "0x10", "99999999999", "-0",
                                 "+5", ".5", "- 3", "1.5e", "007", "\u0663"})
            QTest::newRow(text) << QString::fromUtf8(text);
    }
    void largestNumberAsTheFileReadsIt()
    {
        QFETCH(QString, text);
        QVERIFY(MakeDatabase(m_file, {QStringLiteral("甲")}));
        QVERIFY(OpenDatabase(m_file, kAlias));
        QVERIFY(GoToFirstRecord() && ReadField(5).isValid());
        // The longest text has 11 characters, under the 20-byte limit, so both fields store it
        // uncut and the comparison is fair.
        QVERIFY(WriteField(QStringLiteral("上报人"), text) && WriteField(QStringLiteral("工作情况"), text));
        const auto reference = LargestNumberInField(QStringLiteral("工作情况"));
        // Without this check, two failed lookups would compare equal and the row would pass.
        QVERIFY(reference);
        QCOMPARE(LargestNumberInField(QStringLiteral("上报人")), reference);
        // The new record comes with a name in this field, so it is overwritten with the same text.
        // Both rows then hold equal values and the largest must not change.
        QVERIFY(AddRecord(Record(text, 1)) && GoToRecord(2) && WriteField(QStringLiteral("上报人"), text));
        QCOMPARE(LargestNumberInField(QStringLiteral("上报人")), reference);
        // After reopening, the rows in memory come from the file and not from the writes above.
        QVERIFY(CloseDatabase() && OpenDatabase(m_file, kAlias));
        QCOMPARE(LargestNumberInField(QStringLiteral("上报人")), reference);
    }

    // Opened with the check left to another thread, a book damaged deep inside is neither
    // read nor changed: every operation waits for the check and then fails, and the damage is
    // reported; a whole book works as ever.
    void damageFoundAfterOpen_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("damaged") << true;
        QTest::newRow("whole") << false;
    }
    void damageFoundAfterOpen()
    {
        QFETCH(bool, damaged);
        QStringList titles;
        for (int i = 0; i < 40; ++i)
            titles.append(QStringLiteral("记录%1").arg(i));
        QVERIFY(MakeDatabase(m_file, titles, kPassword, 800));
        const QByteArray whole = Bytes(m_file);
        // 100 bytes into the third page from the end. For a file of 100 pages, 102400 bytes, that
        // is offset 99428, far from the first pages.
        const qint64 at = whole.size() - 3 * 1024 + 100;
        if (damaged)
            Overwrite(m_file, at, QByteArray(1, char(whole[at] ^ 0x01)));
        const QByteArray before = Bytes(m_file);
        const QStringList listing = Listing(QFileInfo(m_file).absolutePath());

        QStringList reasons;
        // Opening succeeds in both rows, as the damage is not known yet. The callback refers to
        // the local list, so the test has to wait for the check before it returns.
        QVERIFY(OpenDatabaseCheckingLater(m_file, kAlias, kPassword,
                                          [&reasons](const QString &reason) { reasons << reason; }));
        if (!damaged) {
            QCOMPARE(RecordCount(), 40);
            QVERIFY(GoToRecord(40) && AddRecord(Record(QStringLiteral("新"), 99)));
            QCOMPARE(RecordCount(), 41);
            QVERIFY(CloseDatabase());
            // An empty list means something only once the check has finished; looked at earlier,
            // it could just be waiting for a report.
            WaitForWorkers();
            QVERIFY(reasons.isEmpty());
            return;
        }
        QCOMPARE(RecordCount(), 0);
        // A count of 0 alone could also mean an empty database; the error code tells them apart.
        QCOMPARE(LastDatabaseErrorCode(), DatabaseError::Damaged);
        QVERIFY(!GoToFirstRecord());
        QVERIFY(!ReadField(1).isValid());
        QVERIFY(!AddRecord(Record(QStringLiteral("新"), 99)));
        QVERIFY(!WriteField(QStringLiteral("时间"), QStringLiteral("改")));
        QVERIFY(!DeleteRecord());
        QVERIFY(!PurgeDeletedRecords());
        QVERIFY(!SetDatabasePassword(QStringLiteral("另一个")));
        QVERIFY(!WidenTextField(QStringLiteral("收件人"), 200));
        QCOMPARE(LastDatabaseErrorCode(), DatabaseError::Damaged);
        QVERIFY(CloseDatabase());
        // Many operations have failed by now, but the list must hold a single reason. The report
        // may arrive late, so the comparison is repeated for a while instead of made once.
        QTRY_COMPARE(reasons, QStringList{QStringLiteral("数据库文件已损坏")});
        QCOMPARE(Bytes(m_file), before);
        QCOMPARE(Listing(QFileInfo(m_file).absolutePath()), listing);
    }

    // The purge, done in place rather than by writing the whole file anew, leaves no byte of
    // the record in the file (the plain file shows it).
    void purgeLeavesNothingBehind()
    {
        QVERIFY(MakeDatabase(m_file, kTitles));
        QVERIFY(OpenDatabase(m_file, kAlias));
        // Seven characters repeated 200 times are 4200 bytes of UTF-8, more than a 4096-byte page
        // holds, so the purge has more than a short row to clear.
        const QString secret = QStringLiteral("机密的工作内容").repeated(200);
        QVERIFY(AddRecord(Record(QStringLiteral("秘密标题"), 77, secret)));
        QVERIFY(AddRecord(Record(QStringLiteral("留下"), 78, QStringLiteral("保留的内容").repeated(50))));
        QVERIFY(CloseDatabase());
        // Shows that the search works: the text does lie readable in the file before the purge, so
        // its absence later proves something.
        QVERIFY(Bytes(m_file).contains(QStringLiteral("机密的工作内容").toUtf8()));

        QVERIFY(OpenDatabase(m_file, kAlias));
        QVERIFY(GoToRecord(6) && DeleteRecord() && PurgeDeletedRecords());
        QVERIFY(CloseDatabase());
        const QByteArray bytes = Bytes(m_file);
        QVERIFY(!bytes.contains(QStringLiteral("机密的工作内容").toUtf8()));
        QVERIFY(!bytes.contains(QStringLiteral("秘密标题").toUtf8()));
        // The record added after the purged one must come through intact; five records, plus two,
        // minus one leave the six counted below.
        QVERIFY(bytes.contains(QStringLiteral("保留的内容").toUtf8()));
        QCOMPARE(Listing(QFileInfo(m_file).absolutePath()), QStringList{QStringLiteral("rz.edb")});
        QVERIFY(OpenDatabase(m_file, kAlias));
        QCOMPARE(RecordCount(), 6);
    }

    // A command's changes land in one commit or not at all, in memory as in the file.
    void commandLandsWholeOrNotAtAll()
    {
        QVERIFY(MakeDatabase(m_file, kTitles));
        QVERIFY(OpenDatabase(m_file, kAlias));
        // Index 4 is the fifth field, the one widened below; its old width is needed to check that
        // it is restored.
        const int reporterWidth = DatabaseFields()[4].maxTextLength;
        {
            // The block sets the length of the command: leaving it destroys the object, and
            // without Commit that undoes the deletion, the purge and the wider field together.
            RecordCommand command;
            QVERIFY(command.begun());
            QVERIFY(GoToRecord(2) && DeleteRecord() && PurgeDeletedRecords());
            QVERIFY(WidenTextField(QStringLiteral("上报人"), reporterWidth + 100));
            // Reads made inside the command already see its uncommitted changes.
            QCOMPARE(Titles(), (QStringList{QStringLiteral("甲"), QStringLiteral("丙"), QStringLiteral("乙"),
                                            QStringLiteral("戊")}));
        } // left without Commit
        QCOMPARE(Titles(), kTitles);
        QCOMPARE(DatabaseFields()[4].maxTextLength, reporterWidth);
        // Titles has left the cursor past the end, so the position is set again; id 11 shows that
        // the purged record is back in its old place.
        QVERIFY(GoToRecord(2) && CurrentId() == 11);
        QVERIFY(CloseDatabase());
        QVERIFY(OpenDatabase(m_file, kAlias));
        // Reopening tells apart a rollback of the memory alone from one of the file.
        QCOMPARE(Titles(), kTitles);
        {
            RecordCommand command;
            QVERIFY(GoToRecord(2) && DeleteRecord() && PurgeDeletedRecords());
            QVERIFY(command.Commit());
        }
        QCOMPARE(RecordCount(), kTitles.size() - 1);
        QVERIFY(CloseDatabase());
        QVERIFY(OpenDatabase(m_file, kAlias));
        QCOMPARE(RecordCount(), kTitles.size() - 1);
    }

    // The child is killed with the database open, so no close or destructor can finish its work.
    // What the parent finds must have been in the file, or recoverable from it, when the calls
    // returned.
    void killedAfterCommit()
    {
        QVERIFY(MakeDatabase(m_file, {QStringLiteral("甲")}, kPassword));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The password goes through the environment, so the child's argument list holds only the
        // switch and the file.
        env.insert(QString::fromLatin1(kChildKeyVariable), kPassword);
        child.setProcessEnvironment(env);
        // Starts this same executable; main sees the switch and runs AddThenDie in place of the
        // tests.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--add-then-die"), m_file});
        QVERIFY(child.waitForFinished(120000));
        // An exact match: had a step failed, the child would have left with code 2 or 3 and
        // printed nothing.
        QCOMPARE(child.readAllStandardOutput(), QByteArray("committed\n"));
        // Qt reports a process ended by a signal as a crash, which here confirms that the kill
        // took effect.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QVERIFY(OpenDatabase(m_file, kAlias, kPassword));
        QCOMPARE(RecordCount(), 2);
        QVERIFY(GoToRecord(2));
        QCOMPARE(ReadField(1), QVariant(QStringLiteral("子进程")));
        // The record was added with another name in this field, so the new text proves that the
        // second change, the field write, survived as well as the first.
        QCOMPARE(ReadField(5), QVariant(QStringLiteral("写后即止")));
        QCOMPARE(CurrentId(), 99);
    }
};

int main(int argc, char **argv)
{
    // Decided before QTest sees the arguments, since it would not know this switch. The count
    // check comes first because AddThenDie needs argv[2].
    if (argc >= 3 && qstrcmp(argv[1], "--add-then-die") == 0)
        return AddThenDie(argv[2]);
    QCoreApplication app(argc, argv);
    TestRecordDb test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recorddb.moc"
