/*
 * Blocks a thread until a condition holds, using one mutex and one condition variable that all
 * waiters share. Running work on a helper and taking a turn both build on that wait: each ends by
 * changing its own state under its own lock and then waking all waiters to test again. Conditions
 * run with the shared mutex held, so they must not wait or notify themselves.
 */
#include "platform/waits.h"

#include "platform/threads.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <condition_variable>

namespace platform {
namespace {
std::mutex waitMutex;
std::condition_variable changed;
} // namespace

void NotifyWaiters()
{
    // Without this lock the wake-up could fall between a waiter's failed test and its going to
    // sleep, and be lost.
    const std::lock_guard guard(waitMutex);
    changed.notify_all();
}

void WaitUntil(const std::function<bool()> &ready)
{
    if (!IsUiThread()) {
        std::unique_lock guard(waitMutex);
        changed.wait(guard, ready);
        return;
    }
    for (;;) {
        {
            std::unique_lock guard(waitMutex);
            if (ready())
                return;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::unique_lock guard(waitMutex);
        // Events posted from a worker do not wake the condition: look again soon.
        if (changed.wait_for(guard, std::chrono::milliseconds(1), ready))
            return;
    }
}

void RunOffUiThread(const std::function<void()> &work)
{
    if (!IsUiThread()) {
        work();
        return;
    }
    std::mutex doneMutex;
    bool done = false;
    std::thread helper([&] {
        work();
        {
            const std::lock_guard guard(doneMutex);
            done = true;
        }
        // Called with doneMutex released: the waiter locks waitMutex first and doneMutex inside
        // its condition, so the opposite order here could deadlock.
        NotifyWaiters();
    });
    WaitUntil([&] {
        const std::lock_guard guard(doneMutex);
        return done;
    });
    helper.join();
}

Turn::Outcome Turn::Run(std::function<void()> work)
{
    const std::thread::id self = std::this_thread::get_id();
    {
        const std::lock_guard guard(m_mutex);
        if (m_owner == self) {
            if (m_dropping)
                return Outcome::Dropped;
            m_queued.push_back(std::move(work));
            return Outcome::Queued;
        }
    }
    WaitUntil([&] {
        const std::lock_guard guard(m_mutex);
        if (m_owner != std::thread::id())
            return false;
        m_owner = self;
        return true;
    });
    for (;;) {
        work();
        // Testing for an empty queue and giving up the turn share one lock, so no entry can be
        // queued in between and left unrun.
        const std::lock_guard guard(m_mutex);
        if (m_queued.empty() || m_dropping) {
            m_queued.clear();
            m_owner = std::thread::id();
            break;
        }
        work = std::move(m_queued.front());
        m_queued.pop_front();
    }
    NotifyWaiters();
    return Outcome::Ran;
}

void Turn::DropQueued(bool drop)
{
    const std::lock_guard guard(m_mutex);
    m_dropping = drop;
    if (drop)
        m_queued.clear();
}

bool Turn::IsHeldByThisThread()
{
    const std::lock_guard guard(m_mutex);
    return m_owner == std::this_thread::get_id();
}

} // namespace platform
