/*
 * Sets up and tears down the state the test programs share: a temporary run directory, a message
 * filter, a settable clock and scaled waits. Prepare comes first and ends by making a run
 * directory; PrepareBook and PrepareWindows build on it. Globals made by PrepareBook or
 * OpenMainWindow are freed again by EndBook or CloseWindows. StoredRecords and Shape flatten the
 * database and the tree into string lists a test can compare whole.
 */
#include "testenv.h"

#include "app/entry.h"
#include "app/window_units.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/window.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QStandardPaths>
#include <QTest>
#include <QtGlobal>

namespace testenv {
namespace {
std::unique_ptr<QTemporaryDir> &RunDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
} // namespace

void Prepare(double timeScale)
{
    // The offscreen platform warns on every window mask the effects set; nothing to learn there.
    static const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (type == QtWarningMsg && message.contains(QLatin1String("does not support setting window masks")))
                return;
            // previous is static, so the handler is installed once per program. Installing it
            // again would return this same lambda as the previous handler, and it would then call
            // itself without end.
            previous(type, context, message);
        });
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + QStringLiteral("/worklog-xdg");
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    }
    platform::RuntimeStartup();
    platform::SetTimeScale(timeScale);
    FreshRunDirectory();
}

QString FreshRunDirectory()
{
    // The assignment destroys the old QTemporaryDir, which deletes its folder, so paths kept from
    // an earlier call no longer exist.
    RunDir() = std::make_unique<QTemporaryDir>();
    platform::SetRunDirectoryForTest(RunDir()->path());
    return RunDir()->path();
}

void PrepareBook(QStringList &boxes)
{
    Prepare(0.0);
    RegisterWindowTemplates();
    InitGlobals();
    // The responder holds boxes by reference, so the list must live until EndBook replaces the
    // responder.
    platform::SetMessageBoxResponder([&boxes](const QString &text, int, const QString &) {
        boxes << text;
        return platform::MsgOk;
    });
}

void FreshBook(QStringList &boxes)
{
    FreshRunDirectory();
    boxes.clear();
}

void EndBook()
{
    platform::SetMessageBoxResponder({});
    FreeGlobalsAtExit();
}

void PrepareWindows(double timeScale)
{
    Prepare(timeScale);
    platform::SetTemplateRegistrar(RegisterWindowTemplates);
    RegisterWindowTemplates();
}

bool OpenMainWindow(const QDateTime &now)
{
    platform::SetClockForTest([now] { return now; });
    InitGlobals();
    return platform::LoadWindow(MainWindowName) &&
           QTest::qWaitFor([] { return Main(QStringLiteral("时钟2")).interval() == 0; }, 10000);
}

bool CloseWindows(const QStringList &windows)
{
    for (const QString &name : windows)
        platform::DestroyWindowOrUnit(name);
    // A timeout is kept and returned last, so the globals and the clock are put back even then.
    const bool closed = QTest::qWaitFor([] { return platform::LoadedWindowCount() == 0; }, 10000);
    platform::WaitForWorkers();
    FreeGlobalsAtExit();
    platform::SetClockForTest({});
    return closed;
}

QStringList StoredRecords()
{
    using namespace platform;
    // ReadField takes no record number and reads where GoToRecord moved to, so the lock covers the
    // whole walk. Records count from 1; title 月0, parent -1 and id 0 give "月0|-1|0".
    RecordDatabaseLock lock;
    QStringList out;
    for (int n = 1; n <= RecordCount(); ++n) {
        GoToRecord(n);
        out << ReadField(1).toString() + u'|' + ReadField(2).toString() + u'|' + ToText(ReadField(7).toInt());
    }
    return out;
}

QStringList Shape()
{
    using namespace platform;
    const Unit tree = Main(QStringLiteral("树型框1"));
    QStringList shape;
    for (int i = 0; i < GetTreeItemCount(tree); ++i)
        shape << QString::number(GetTreeItemDepth(tree, i)) + u':' + QString::number(GetTreeItemData(tree, i));
    return shape;
}

} // namespace testenv
