// A handler entered again while an earlier one waits: the turns' rule, and a menu choice made
// after a rebuild replaced the items.
#include "app/entry.h"
#include "logbook/record_commands.h"
#include "logbook/record_tree.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/threads.h"
#include "platform/waits.h"
#include "platform/window.h"
#include "support/testenv.h"
#include "windows/cover_window.h"
#include "windows/main_window.h"

#include <QTest>
#include <QTimer>

#include <atomic>
#include <mutex>

using namespace platform;

namespace {
const Unit Tree(MainWindowName, u"树型框1"_qs);
} // namespace

class ReentryTest : public QObject {
    Q_OBJECT

    QStringList boxes_;

private Q_SLOTS:
    void initTestCase()
    {
        testenv::Prepare(0.0);
        RegisterWindowTemplates();
        SetMessageBoxResponder([this](const QString &text, int, const QString &) {
            boxes_ << text;
            return MsgOk;
        });
    }

    // Entries on the holder's own thread, made while it waits, run after it in the order they
    // came (a nested one included), and never wait on the turn their thread holds; an entry
    // from a worker waits until the holder and its queue are done.
    void secondEntryOnTheHoldersThreadRunsAfterIt()
    {
        Turn turn;
        std::mutex m;
        QStringList order;
        const auto note = [&](const QString &what) {
            const std::lock_guard guard(m);
            order << what;
        };
        std::atomic<bool> workerStarted{false};
        QVector<Turn::Outcome> inner;
        const Turn::Outcome outer = turn.Run([&] {
            note(u"first begins"_qs);
            QTimer::singleShot(0, [&] {
                inner << turn.Run([&] {
                    note(u"second"_qs);
                    inner << turn.Run([&] { note(u"third, asked by the second"_qs); });
                });
                StartThread([&] {
                    workerStarted = true;
                    turn.Run([&] { note(u"worker"_qs); });
                });
            });
            WaitUntil([&] { return workerStarted.load(); });
            Delay(20); // the worker is waiting meanwhile
            note(u"first ends"_qs);
        });
        WaitForWorkers();
        QCOMPARE(outer, Turn::Outcome::Ran);
        QCOMPARE(inner, (QVector<Turn::Outcome>{Turn::Outcome::Queued, Turn::Outcome::Queued}));
        QCOMPARE(order, (QStringList{u"first begins"_qs, u"first ends"_qs, u"second"_qs,
                                     u"third, asked by the second"_qs, u"worker"_qs}));
        QVERIFY(!turn.IsHeldByThisThread());
    }

    void droppedOnceTheProgramCloses()
    {
        Turn turn;
        int ran = 0;
        Turn::Outcome late = Turn::Outcome::Ran;
        turn.Run([&] {
            QTimer::singleShot(0, [&] { turn.Run([&] { ++ran; }); });
            Delay(5);
            turn.DropQueued(true);
            late = turn.Run([&] { ++ran; });
        });
        QCOMPARE(ran, 0);
        QCOMPARE(late, Turn::Outcome::Dropped);
        turn.DropQueued(false);
        QCOMPARE(turn.Run([&] { ++ran; }), Turn::Outcome::Ran);
        QCOMPARE(ran, 1);
    }

    // 添加日 files the day under the item the menu was opened on even when a rebuild replaced
    // the items (and cleared the current one) before the choice; a record gone meanwhile is
    // said to be gone, and nothing is stored.
    void addDayUnderTheItemTheMenuWasOpenedOn_data()
    {
        QTest::addColumn<bool>("deletedMeanwhile");
        QTest::newRow("rebuilt meanwhile") << false;
        QTest::newRow("deleted and rebuilt meanwhile") << true;
    }

    void addDayUnderTheItemTheMenuWasOpenedOn()
    {
        QFETCH(bool, deletedMeanwhile);
        testenv::FreshRunDirectory();
        InitGlobals();
        boxes_.clear();
        QVERIFY(LoadWindow(MainWindowName));
        WaitForWorkers();
        ToggleCoverPage();
        QVERIFY(QTest::qWaitFor([] { return !IsCreated(CoverWindowName); }));
        {
            RecordDatabaseLock lock;
            for (int id : {1, 2})
                QVERIFY(AddRecord({u"月"_qs + QString::number(id), u"-1"_qs, QString(), QString(), QString(),
                                   u"2024年3月1日"_qs, id, QString(), QString(), QString(), u"0"_qs}));
        }
        LoadRecordTree();
        Tree.setCurrentIndex(1);
        const QStringList before = testenv::StoredRecords();

        SetPopupMenuResponder([deletedMeanwhile](const QString &, const QString &) {
            if (deletedMeanwhile) {
                RecordCommand command;
                GoToRecord(2);
                DeleteRecord();
                PurgeDeletedRecords();
                command.Commit();
            }
            LoadRecordTree();
            return u"AddDayMenuItem"_qs;
        });
        OnTreeItemRightClicked();
        SetPopupMenuResponder({});
        WaitForWorkers();

        if (deletedMeanwhile) {
            QCOMPARE(boxes_, QStringList{u"所选记录已不存在，请重新选择！"_qs});
            QCOMPARE(testenv::StoredRecords(), before.mid(0, 1));
        } else {
            QCOMPARE(boxes_, QStringList());
            const QStringList after = testenv::StoredRecords();
            QCOMPARE(after.size(), 3);
            QVERIFY2(after.last().section(u'|', 1, 1) == u"2"_qs, qPrintable(after.last()));
        }

        DestroyWindowOrUnit(MainWindowName);
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 0; }));
        WaitForWorkers();
        CloseAllDatabases();
        FreeGlobalsAtExit();
    }
};

QTEST_MAIN(ReentryTest)
#include "tst_reentry.moc"
