#pragma once
// What the timing programs share: waiting with the event loop going, the longest stall of the
// user-interface thread, ending the main window, and the offscreen set-up.
#include "app/entry.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "windows/main_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace bench {

// Waits, keeping the user-interface thread's events flowing, until done() or the timeout.
inline bool WaitFor(const std::function<bool()> &done, int timeoutMs = 10000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        platform::ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The longest gap between ticks of a 1 ms timer on the user-interface thread while fn runs,
// until done() and for settleMs more (paints and timers the step left behind), the event loop
// going meanwhile: the longest time the window could not answer.
inline double LongestStall(const std::function<void()> &fn, const std::function<bool()> &done = [] { return true; },
                           int settleMs = 0)
{
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    double longest = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    });
    beat.start();
    platform::ProcessEvents();
    last = Clock::now();
    fn();
    const auto until = Clock::now() + std::chrono::seconds(600);
    do
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    while (!done() && Clock::now() < until);
    const auto settled = Clock::now() + std::chrono::milliseconds(settleMs);
    while (Clock::now() < settled)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // One more tick measures the gap that the last step left.
    const auto lastTick = last;
    while (last == lastTick)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return longest;
}

// The runtime up, every fixed wait made immediate, and every message box answered 确定 with
// its text on stderr.
inline void StartRuntime()
{
    platform::RuntimeStartup();
    platform::SetTimeScale(0);
    platform::SetMessageBoxResponder([](const QString &text, int, const QString &caption) {
        std::fprintf(stderr, "message box %s: %s\n", qPrintable(caption), qPrintable(text));
        return platform::MsgOk;
    });
}

inline void StopMainWindow()
{
    platform::WaitForWorkers();
    platform::DestroyWindowOrUnit(MainWindowName);
    WaitFor([] { return platform::LoadedWindowCount() == 0; });
    platform::CloseAllDatabases();
    FreeGlobalsAtExit();
}

// Offscreen, with a private runtime folder, and without the offscreen platform's note on
// window masks at every window.
inline void PrepareOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + QStringLiteral("/worklog-xdg");
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    }
    static const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (type == QtWarningMsg && message.contains(QLatin1String("does not support setting window masks")))
                return;
            previous(type, context, message);
        });
}

} // namespace bench
