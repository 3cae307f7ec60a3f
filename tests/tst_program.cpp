// The whole program run: entry, message loop, close, and the clean-up at the end.
#include "app/entry.h"
#include "app/globals.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "support/testenv.h"
#include "windows/main_window.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace platform;

namespace {
int exitCallbackRuns = 0;
void CountExitRun()
{
    ++exitCallbackRuns;
}
} // namespace

class ProgramTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testenv::Prepare(0.05); }

    void runsAndEndsCleanly()
    {
        // A callback registered before the entry runs after FreeGlobalsAtExit (last registered first).
        RegisterExitCallback(CountExitRun);
        bool sawMainWindow = false;
        bool sawGlobals = false;
        int questions = 0;
        SetMessageBoxResponder([&](const QString &, int, const QString &) {
            ++questions;
            return MsgOk;
        });
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (!IsCreated(MainWindowName) || Unit(MainWindowName, u"时钟2"_qs).interval() != 0)
                return;
            closer.stop();
            sawMainWindow = true;
            sawGlobals = DayName.has_value() && WordDocumentHolder != nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == MainWindowName)
                    QTest::mouseClick(w->findChild<QWidget *>(u"图形按钮1"_qs), Qt::LeftButton);
        });
        closer.start(20);
        int argc = 1;
        char name[] = "tavrolin";
        char *argv[] = {name, nullptr};
        const int result = RunProgram(argc, argv, ProgramEntry, RegisterWindowTemplates);
        SetMessageBoxResponder({});
        QCOMPARE(result, 0);
        QVERIFY(sawMainWindow);
        QVERIFY(sawGlobals);
        QCOMPARE(questions, 1);
        QCOMPARE(LoadedWindowCount(), 0);
        QCOMPARE(RunningWorkerCount(), 0);
        QCOMPARE(exitCallbackRuns, 1);
        // FreeGlobalsAtExit ran: every text released, the holder freed.
        QVERIFY(!DayName.has_value());
        QVERIFY(!CurrentRecordKey.has_value());
        QVERIFY(WordDocumentHolder == nullptr);
        // The callbacks ran once; running them again does nothing.
        RunExitCallbacks();
        QCOMPARE(exitCallbackRuns, 1);
    }
};

QTEST_MAIN(ProgramTest)
#include "tst_program.moc"
