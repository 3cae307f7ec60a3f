// The rows the record database holds in memory: a lookup by number answers what a walk of
// the records answers, from every starting record, however the rows changed since the index
// was built, and after the file is opened again.
#include "platform/recorddb.h"

#include <QTemporaryDir>
#include <QtTest>

#include <climits>

using namespace platform;

namespace {

const QString kAlias = QStringLiteral("rows");

QVector<FieldDesc> Fields()
{
    QVector<FieldDesc> fields(4);
    fields[0] = {QStringLiteral("名"), FieldText, 40};
    fields[1] = {QStringLiteral("号"), FieldInteger};
    fields[2] = {QStringLiteral("备注"), FieldMemo};
    fields[3] = {QStringLiteral("级"), FieldInteger};
    return fields;
}

int Named = 0;

bool Add(int number, int level)
{
    return AddRecord({QStringLiteral("r%1").arg(++Named), number, QStringLiteral("memo"), level});
}

// The record made current, as its name and both numbers, or "none".
QString Current(bool found)
{
    if (!found)
        return QStringLiteral("none");
    return ReadField(1).toString() + u'|' + ReadField(2).toString() + u'|' + ReadField(4).toString();
}

// Every start and value, the index against the walk; the walk also decides where the cursor
// is left, which the next step reads.
void LookupsMatchTheWalk()
{
    RecordDatabaseLock lock;
    const int count = RecordCount();
    for (const int field : {2, 4}) {
        QVector<int> values{INT_MIN, INT_MAX, -1, 0, 1, 12345};
        for (int n = 1; n <= count; ++n) {
            QVERIFY(GoToRecord(n));
            values << ReadField(field).toInt();
        }
        for (const int value : std::as_const(values))
            for (int start = 1; start <= count; ++start) {
                QVERIFY(GoToRecord(start));
                const QString indexed = Current(FindRecordWithNumber(field, value));
                const QString after = Current(SkipRecords(0));
                QVERIFY(GoToRecord(start));
                const QString walked =
                    Current(FindRecord([field, value] { return ReadField(field).toInt() == value; }));
                QCOMPARE(indexed, walked);
                QCOMPARE(after, Current(SkipRecords(0)));
            }
    }
}

} // namespace

class RecordRowsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString file_;

private Q_SLOTS:
    void init()
    {
        Named = 0;
        file_ = dir_.filePath(QStringLiteral("rows%1.db").arg(QDateTime::currentMSecsSinceEpoch()));
        QVERIFY(CreateDatabase(file_, Fields()));
        QVERIFY(OpenDatabase(file_, kAlias));
        // Duplicate numbers, the extremes, zero and negatives, in no order.
        for (const auto &[number, level] : {std::pair{5, 1}, {3, 1}, {5, 2}, {INT_MAX, 0}, {0, 0}, {-7, 3},
                                            {3, 3}, {INT_MIN, 1}, {9, 9}, {5, 5}})
            QVERIFY(Add(number, level));
    }

    void cleanup()
    {
        CloseAllDatabases();
        QFile::remove(file_);
    }

    // Steps, one letter each, with the lookups checked after every one of them (so the
    // indexes are built before the next change): A add a new largest number, a duplicate and a
    // number that sorts in the middle; W write a number to another one held, to a new one and
    // to itself; F flag a record, which stays visible; P purge the flagged records; X flag the
    // first, a middle and the last record and purge; B a command taken back; O open the file
    // again.
    void lookupsMatchTheWalk_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::newRow("as stored") << QString();
        QTest::newRow("added") << QStringLiteral("AA");
        QTest::newRow("written") << QStringLiteral("WW");
        QTest::newRow("flagged, not purged") << QStringLiteral("F");
        QTest::newRow("flagged and purged") << QStringLiteral("FP");
        QTest::newRow("first, middle and last purged") << QStringLiteral("X");
        QTest::newRow("purged then added") << QStringLiteral("XA");
        QTest::newRow("added, written, purged") << QStringLiteral("AWFPWX");
        QTest::newRow("taken back") << QStringLiteral("AB");
        QTest::newRow("every change, then opened again") << QStringLiteral("AWFPXAO");
        QTest::newRow("purged down to nothing") << QStringLiteral("XXXXXA");
    }

    void lookupsMatchTheWalk()
    {
        QFETCH(QString, steps);
        LookupsMatchTheWalk();
        for (const QChar step : steps) {
            RecordDatabaseLock lock;
            switch (step.unicode()) {
            case u'A':
                QVERIFY(Add(INT_MAX - 1, 4) && Add(5, 4) && Add(4, -2));
                break;
            case u'W': {
                const int count = RecordCount();
                QVERIFY(GoToRecord(count / 2 + 1) && WriteField(QStringLiteral("号"), 3));
                QVERIFY(GoToRecord(1) && WriteField(QStringLiteral("号"), 77) && WriteField(QStringLiteral("级"), 5));
                QVERIFY(GoToRecord(count) && WriteField(QStringLiteral("号"), ReadField(2)));
                QVERIFY(WriteField(QStringLiteral("名"), QStringLiteral("renamed")));
                break;
            }
            case u'F':
                QVERIFY(GoToRecord(2) && DeleteRecord());
                break;
            case u'P':
                QVERIFY(PurgeDeletedRecords());
                break;
            case u'X': {
                const int count = RecordCount();
                if (count == 0)
                    break;
                for (const int n : {1, (count + 1) / 2, count})
                    QVERIFY(GoToRecord(n) && DeleteRecord());
                QVERIFY(PurgeDeletedRecords());
                break;
            }
            case u'B': {
                RecordCommand command;
                QVERIFY(command.begun());
                QVERIFY(Add(5, 8) && GoToRecord(1) && DeleteRecord() && PurgeDeletedRecords());
                break; // left without Commit: every change is taken back
            }
            case u'O':
                QVERIFY(CloseDatabase());
                QVERIFY(OpenDatabase(file_, kAlias));
                break;
            default:
                QFAIL("no such step");
            }
            LookupsMatchTheWalk();
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_GUILESS_MAIN(RecordRowsTest)
#include "tst_record_rows.moc"
