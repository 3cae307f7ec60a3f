#include "platform/threads.h"

#include "platform/runtime.h"
#include "platform/waits.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#if defined(__SANITIZE_THREAD__)
extern "C" {
void AnnotateIgnoreReadsBegin(const char *file, int line);
void AnnotateIgnoreReadsEnd(const char *file, int line);
void AnnotateIgnoreWritesBegin(const char *file, int line);
void AnnotateIgnoreWritesEnd(const char *file, int line);
}
#endif

namespace platform {
namespace {

// Qt is not instrumented: ThreadSanitizer cannot see the locking inside postEvent, only the
// allocation of the call object on the worker and its release on the user-interface thread.
// The worker's side of handing the call over is kept from its records.
#if defined(__SANITIZE_THREAD__)
void UnseenBegin()
{
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
}
void UnseenEnd()
{
    AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
}
#else
void UnseenBegin() {}
void UnseenEnd() {}
#endif

// One call carried to the user-interface thread. The waiting is done here, with a mutex and a
// condition the sanitizer sees, rather than inside Qt's blocking connection, which it does not.
struct Handoff
{
    std::mutex entry; // held by the worker until the call is posted
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool ran = false;
};

// Wakes the worker once the call object goes, run or not (a runtime going away drops it unrun).
struct WakeWhenGone
{
    std::shared_ptr<Handoff> handoff;
    explicit WakeWhenGone(std::shared_ptr<Handoff> h) : handoff(std::move(h)) {}
    WakeWhenGone(WakeWhenGone &&) = default;
    WakeWhenGone(const WakeWhenGone &) = delete;
    WakeWhenGone &operator=(const WakeWhenGone &) = delete;
    WakeWhenGone &operator=(WakeWhenGone &&) = delete;
    ~WakeWhenGone()
    {
        if (!handoff)
            return;
        std::lock_guard guard(handoff->mutex);
        handoff->done = true;
        handoff->finished.notify_all();
    }
};
std::mutex workersMutex;
int workers = 0;

std::mutex locksMutex;
std::map<int, std::shared_ptr<std::recursive_mutex>> locks;
int nextLock = 1;

std::shared_ptr<std::recursive_mutex> FindLock(int lock)
{
    std::lock_guard guard(locksMutex);
    auto it = locks.find(lock);
    return it == locks.end() ? nullptr : it->second;
}
} // namespace

bool StartThread(std::function<void()> routine)
{
    {
        std::lock_guard guard(workersMutex);
        ++workers;
    }
    try {
        std::thread([routine = std::move(routine)] {
            routine();
            {
                const std::lock_guard guard(workersMutex);
                --workers;
            }
            NotifyWaiters();
        }).detach();
    } catch (const std::system_error &) {
        std::lock_guard guard(workersMutex);
        --workers;
        return false;
    }
    return true;
}

int RunningWorkerCount()
{
    std::lock_guard guard(workersMutex);
    return workers;
}

void WaitForWorkers()
{
    WaitUntil([] {
        const std::lock_guard guard(workersMutex);
        return workers == 0;
    });
}

bool IsUiThread()
{
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool RunOnUiThread(const std::function<void()> &fn)
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return false;
    if (QThread::currentThread() == app->thread()) {
        fn();
        return true;
    }
    auto handoff = std::make_shared<Handoff>();
    // The call takes it first, so it sees everything the worker did before posting it.
    std::unique_lock entry(handoff->entry);
    UnseenBegin();
    const bool posted = QMetaObject::invokeMethod(
        app,
        [wake = WakeWhenGone(handoff), &fn] {
            { std::lock_guard guard(wake.handoff->entry); }
            fn();
            std::lock_guard guard(wake.handoff->mutex);
            wake.handoff->ran = true;
        },
        Qt::QueuedConnection);
    UnseenEnd();
    entry.unlock();
    if (!posted)
        return false;
    std::unique_lock wait(handoff->mutex);
    handoff->finished.wait(wait, [&handoff] { return handoff->done; });
    return handoff->ran;
}

int CreateLock()
{
    std::lock_guard guard(locksMutex);
    const int handle = nextLock++;
    locks.emplace(handle, std::make_shared<std::recursive_mutex>());
    return handle;
}

void EnterLock(int lock)
{
    if (auto m = FindLock(lock))
        m->lock();
}

void LeaveLock(int lock)
{
    if (auto m = FindLock(lock))
        m->unlock();
}

bool DeleteLock(int lock)
{
    std::lock_guard guard(locksMutex);
    return locks.erase(lock) > 0;
}

} // namespace platform
