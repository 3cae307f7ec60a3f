#pragma once
// Worker threads and locks. Qt widgets live on the user-interface thread: a unit operation
// made on a worker is carried to that thread and completes before the worker goes on.
#include <functional>
#include <mutex>

namespace platform {

// Starts the routine on a new worker thread; nobody needs to wait for it.
bool StartThread(std::function<void()> routine);
// Waits, processing events on the user-interface thread, until every worker has ended.
void WaitForWorkers();
int RunningWorkerCount();

bool IsUiThread();
// Runs fn on the user-interface thread and returns when it has run. Called on that thread,
// it runs at once. Returns false (fn not run) when the runtime is gone.
bool RunOnUiThread(const std::function<void()> &fn);

// Takes the mutex. On the user-interface thread events keep being processed while it waits,
// since the holder may be a worker waiting for that thread to carry its unit operations.
std::unique_lock<std::mutex> TakeTurn(std::mutex &mutex);

// Recursive locks, as critical sections are.
int CreateLock();
void EnterLock(int lock);
void LeaveLock(int lock);
bool DeleteLock(int lock);

} // namespace platform
