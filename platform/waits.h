#pragma once
// Every wait of the program goes through WaitUntil. On the user-interface thread it keeps
// handling events while it waits (workers carry their window calls to that thread, and the
// window must stay alive), so a handler can be entered again from inside the wait. Each
// caller that waits there says what a second entry does; for the turns below it is one rule:
// a second entry on the thread that holds the turn runs right after the holder ends, in the
// order the entries came. Nothing ever waits on a turn its own thread holds.
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// Returns once ready() holds. ready() is called on the waiting thread, often; it must be quick.
// Whatever makes it true from another thread calls NotifyWaiters afterwards.
void WaitUntil(const std::function<bool()> &ready);
// Wakes every thread in WaitUntil to look again.
void NotifyWaiters();

// Runs work on a helper thread and returns when it has ended; on the user-interface thread
// events are handled meanwhile. Called on a worker, it runs the work there.
void RunOffUiThread(const std::function<void()> &work);

// One thing at a time, taken by whoever runs work with it.
class Turn
{
public:
    enum class Outcome { Ran, Queued, Dropped };

    // Runs work holding the turn. Held by another thread: waits for it (handling events on
    // the user-interface thread). Held by this very thread (a handler entered again while
    // the holder waits): the work is queued and runs when the holder ends, still holding the
    // turn, after the works queued before it; the call returns Queued at once.
    Outcome Run(std::function<void()> work);
    // Works queued from now on, and those queued already, are dropped (the program closes).
    void DropQueued(bool drop);
    bool IsHeldByThisThread();

private:
    std::mutex m_mutex;
    std::thread::id m_owner; // no thread while free
    std::deque<std::function<void()>> m_queued;
    bool m_dropping = false;
};

} // namespace platform
