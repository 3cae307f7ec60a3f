#pragma once
// Worker threads and locks. Qt widgets live on the user-interface thread: a unit operation
// made on a worker is carried to that thread and completes before the worker goes on.
#include <functional>

namespace platform {

// Starts the routine on a new worker thread; nobody needs to wait for it.
bool StartThread(std::function<void()> routine);
// Waits (WaitUntil) until every worker has ended.
void WaitForWorkers();
int RunningWorkerCount();

bool IsUiThread();
// Runs fn on the user-interface thread and returns when it has run. Called on that thread,
// it runs at once. Returns false (fn not run) when the runtime is gone.
bool RunOnUiThread(const std::function<void()> &fn);

// Recursive locks, as critical sections are.
int CreateLock();
void EnterLock(int lock);
void LeaveLock(int lock);
bool DeleteLock(int lock);

} // namespace platform
