/*
 * Starts the program and manages its global objects: ProgramEntry brings up the runtime, creates
 * the globals, loads the main window and runs the message loop, while FreeGlobalsAtExit,
 * registered as the exit callback, tears the globals down.
 */
#include "app/entry.h"

#include "app/globals.h"
#include "logbook/record_id_counter.h"
#include "platform/object.h"
#include "platform/runtime.h"
#include "platform/window.h"
#include "windows/cover_window.h"
#include "windows/settings_window.h"
#include "windows/main_window.h"
#include "windows/snapshot_window.h"

namespace {
void EmptyRoutine() {}

void Release(HeapText &text)
{
    if (text)
        text.reset();
}
} // namespace

void RegisterWindowTemplates()
{
    platform::RegisterWindowTemplate(MainWindowName, MainWindowTemplate);
    platform::RegisterWindowTemplate(CoverWindowName, CoverWindowTemplate);
    platform::RegisterWindowTemplate(SettingsWindowName, SettingsWindowTemplate);
    platform::RegisterWindowTemplate(SnapshotWindowName, SnapshotWindowTemplate);
}

int ProgramEntry()
{
    platform::RuntimeStartup();
    InitGlobals();
    platform::RegisterExitCallback(FreeGlobalsAtExit);
    StartSubroutine();
    platform::LoadWindowById(MainWindowName);
    platform::RunMessageLoop();
    return 0;
}

// Overwrites both pointers without freeing what they held, so a second call needs
// FreeGlobalsAtExit in between.
void InitGlobals()
{
    TheRecordIdCounter = new RecordIdCounter;
    WordDocumentHolder = new platform::ObjectHolder;
}

// Leaves the texts unset and both pointers null, so InitGlobals can run again in the same process.
void FreeGlobalsAtExit()
{
    Release(CurrentRecordKey);
    Release(CurrentRecipient);
    // Null when InitGlobals has not run or the counter is already freed; its own teardown needs
    // the live object, so it precedes delete.
    if (TheRecordIdCounter) {
        TheRecordIdCounter->DestroyRecordIdCounter();
        delete TheRecordIdCounter;
        TheRecordIdCounter = nullptr;
    }
    Release(ProjectName);
    Release(SmtpServer);
    Release(SenderAddress);
    Release(MailPassword);
    Release(DayName);
    platform::ClearObject(WordDocumentHolder);
    delete WordDocumentHolder;
    WordDocumentHolder = nullptr;
}

int StartSubroutine()
{
    EmptyRoutine();
    return 0;
}
