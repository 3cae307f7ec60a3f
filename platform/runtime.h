#pragma once
// The runtime the program starts on: application object, exit callbacks, message loop,
// waiting, the run directory, and the seams tests use to drive it.
#include <QString>
#include <functional>

namespace platform {

using EntryRoutine = int (*)();
using TemplateRegistrar = void (*)();

// Builds the runtime around the program's entry: calls entry(), then every exit callback
// exactly once (last registered first), then tears the runtime down. Returns entry's result.
// RuntimeStartup registers the program's window templates with `templates`.
int RunProgram(int &argc, char **argv, EntryRoutine entry, TemplateRegistrar templates = nullptr);

// Makes the application object (unless a test already made one), installs the face
// mapping of the templates' fonts and the balloon style, and registers the templates.
void RuntimeStartup();
// The registrar RuntimeStartup calls (tests set it without RunProgram).
void SetTemplateRegistrar(TemplateRegistrar templates);
void RegisterExitCallback(void (*callback)());
// Runs the exit callbacks now, once; later calls do nothing until new ones are registered.
void RunExitCallbacks();
// Dispatches events until no window loaded from a template is left.
void RunMessageLoop();

// Dispatches the calling thread's pending events (user-interface thread only; elsewhere a no-op).
void ProcessEvents();
// Blocks the calling thread (the effects' pause).
void Sleep(int milliseconds);
// Waits (WaitUntil): on the user-interface thread its events are handled meanwhile, so a
// handler may run inside the delay; the caller says what that does.
void Delay(int milliseconds);

// The folder of the executable, without a trailing separator.
QString GetRunDirectory();
// Turns a path built from the run directory and a "\"-separated literal into a native one.
QString NativePath(const QString &path);

// ---- seams for tests ----
void SetRunDirectoryForTest(const QString &dir);
// Scales every fixed wait (Sleep, Delay, timer intervals); 0 makes them immediate.
void SetTimeScale(double scale);
double TimeScale();
// Shortest real period of a running timer, in ms (a 1 ms timer ticks at this rate).
int MinimumTimerPeriod();

} // namespace platform
