/*
 * Carries the program from start to teardown: the entry routine runs first, workers are waited
 * for, exit callbacks run, and the application object goes last. RuntimeStartup is not called by
 * RunProgram, so the entry has to reach it before it needs windows or events. The pointers and
 * registrar that RunProgram stores are what RuntimeStartup later works from. Fixed waits pass
 * through one time scale, which may be read from several threads and is therefore atomic.
 */
#include "platform/runtime.h"

#include "platform/fonts.h"
#include "platform/threads.h"
#include "platform/waits.h"
#include "platform/window.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace platform {
namespace {
// Null until RunProgram stores it. It points at the caller's own argc because QApplication keeps a
// reference to it for its whole life.
int *gArgc = nullptr;
char **gArgv = nullptr;
std::unique_ptr<QApplication> ownedApp;
std::vector<void (*)()> exitCallbacks;
QString runDirectoryOverride;
std::atomic<double> timeScale{1.0};
TemplateRegistrar templateRegistrar = nullptr;

// Rounds to the nearest millisecond: 15 at scale 0.5 gives 8, and 15 at scale 0.01 gives 0, which
// callers treat as no wait.
int Scaled(int milliseconds)
{
    if (milliseconds <= 0)
        return 0;
    return int(std::lround(milliseconds * timeScale.load()));
}

bool OnUiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace

int RunProgram(int &argc, char **argv, EntryRoutine entry, TemplateRegistrar templates)
{
    templateRegistrar = templates;
    gArgc = &argc;
    gArgv = argv;
    const int result = entry();
    // Workers may still be carrying unit operations over; let them finish before the globals go.
    WaitForWorkers();
    RunExitCallbacks();
    // Destroyed after the callbacks, so they can still use the application object. It is null here
    // when the object was made elsewhere.
    ownedApp.reset();
    return result;
}

void RuntimeStartup()
{
    if (!QCoreApplication::instance()) {
        // Static because QApplication refers to argc and argv as long as it lives, which is longer
        // than this call.
        static int fallbackArgc = 1;
        static char name[] = "tavrolin";
        static char *fallbackArgv[] = {name, nullptr};
        ownedApp = std::make_unique<QApplication>(gArgc ? *gArgc : fallbackArgc, gArgc ? gArgv : fallbackArgv);
    }
    // The end of the program is decided by RunMessageLoop returning; Qt must not quit by itself
    // when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallTemplateFonts();
    InstallBalloonStyle();
    if (templateRegistrar)
        templateRegistrar();
}

void SetTemplateRegistrar(TemplateRegistrar templates)
{
    templateRegistrar = templates;
}

void RegisterExitCallback(void (*callback)())
{
    exitCallbacks.push_back(callback);
}

void RunExitCallbacks()
{
    // Taken out of the global first, so a callback may register another without disturbing this
    // walk; the new one waits for the next run.
    auto callbacks = std::move(exitCallbacks);
    exitCallbacks.clear();
    for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it)
        (*it)();
}

void RunMessageLoop()
{
    // With no window loaded, lastWindowGone would not come and the loop would never end.
    if (LoadedWindowCount() == 0)
        return;
    QEventLoop loop;
    const auto connection = QObject::connect(&WindowEvents(), &WindowEventHub::lastWindowGone, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
}

void ProcessEvents()
{
    if (OnUiThread())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Sleep(int milliseconds)
{
    const int ms = Scaled(milliseconds);
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

void Delay(int milliseconds)
{
    const int ms = Scaled(milliseconds);
    if (!OnUiThread()) {
        if (ms > 0)
            QThread::msleep(ulong(ms));
        return;
    }
    // A steady clock, so a change of the system time neither shortens nor stretches the delay.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Even a delay scaled to nothing lets what is pending run, as a zero timer would.
    ProcessEvents();
    WaitUntil([end] { return std::chrono::steady_clock::now() >= end; });
}

QString GetRunDirectory()
{
    if (!runDirectoryOverride.isEmpty())
        return runDirectoryOverride;
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    // Stops at one character, so the root "/" survives.
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    return dir;
}

QString NativePath(const QString &path)
{
    QString out = path;
    out.replace(u'\\', u'/');
    return out;
}

void SetRunDirectoryForTest(const QString &dir)
{
    runDirectoryOverride = dir;
    while (runDirectoryOverride.size() > 1 && runDirectoryOverride.endsWith(u'/'))
        runDirectoryOverride.chop(1);
}

void SetTimeScale(double scale)
{
    timeScale = scale < 0 ? 0 : scale;
}

double TimeScale()
{
    return timeScale.load();
}

// Follows the time scale, so at scale 0 the period is 0 as well.
int MinimumTimerPeriod()
{
    // Windows delivers a 1 ms timer about every 15.6 ms; the book's slide was paced by that.
    return Scaled(15);
}

} // namespace platform
