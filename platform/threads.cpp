#include "platform/threads.h"

#include "platform/runtime.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {
namespace {
std::mutex workersMutex;
std::condition_variable workersDone;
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
            std::lock_guard guard(workersMutex);
            --workers;
            workersDone.notify_all();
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
    for (;;) {
        {
            std::unique_lock guard(workersMutex);
            if (workers == 0)
                return;
            if (!IsUiThread()) {
                workersDone.wait(guard, [] { return workers == 0; });
                return;
            }
        }
        // A worker may be waiting for this thread to run one of its unit operations.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::unique_lock guard(workersMutex);
        workersDone.wait_for(guard, std::chrono::milliseconds(2), [] { return workers == 0; });
    }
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
    return QMetaObject::invokeMethod(app, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

std::unique_lock<std::mutex> TakeTurn(std::mutex &mutex)
{
    std::unique_lock<std::mutex> turn(mutex, std::defer_lock);
    if (!IsUiThread()) {
        turn.lock();
        return turn;
    }
    while (!turn.try_lock()) {
        ProcessEvents();
        Sleep(1);
    }
    return turn;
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
