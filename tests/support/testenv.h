#pragma once
// Shared set-up of the test programs: a private run directory, the application font, and
// fixed waits made short.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace testenv {

// Call from initTestCase(): makes the application ready for driving windows offscreen.
void Prepare(double timeScale = 0.0);
// A fresh empty run directory for this test program (removed at exit).
QString FreshRunDirectory();

// The start-up tests' book: the window templates and the globals made once per program, every
// message box answered 确定 with its text kept in boxes; before each test a fresh run directory
// and no box kept; after the last test the globals freed.
void PrepareBook(QStringList &boxes);
void FreshBook(QStringList &boxes);
void EndBook();

// The window tests' start: the templates registered as the program's start registers them,
// then at the clock's time the globals made and MainWindow loaded with its slide-in ended.
void PrepareWindows(double timeScale);
bool OpenMainWindow(const QDateTime &now);
// The windows destroyed (MainWindow takes those embedded in it along) until none is left, the
// workers ended, the globals freed and the clock real again.
bool CloseWindows(const QStringList &windows = {QStringLiteral("MainWindow")});

// Every stored record of the current database as "title|parent|id", in file order.
QStringList StoredRecords();
// MainWindow's record tree as "depth:value" in index order.
QStringList Shape();

} // namespace testenv
