#pragma once
// Shared set-up of the test programs: a private run directory, the application font, and
// fixed waits made short.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace testenv {

// Call from initTestCase(): makes the application ready for driving windows offscreen.
void Prepare(double timeScale = 0.0);
// A fresh empty run directory for this test program (removed at exit).
QString FreshRunDirectory();

// Every stored record of the current database as "title|parent|id", in file order.
QStringList StoredRecords();
// MainWindow's record tree as "depth:value" in index order.
QStringList Shape();

} // namespace testenv
