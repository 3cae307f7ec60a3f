#pragma once
// The windows by name and the main window's units, for every handler that reaches them.
#include "platform/window.h"

inline const QString MainWindowName = QStringLiteral("MainWindow");
inline const QString CoverWindowName = QStringLiteral("CoverWindow");
inline const QString SettingsWindowName = QStringLiteral("SettingsWindow");
inline const QString SnapshotWindowName = QStringLiteral("SnapshotWindow");

// A unit of the main window.
inline platform::Unit Main(const QString &name)
{
    return platform::Unit(MainWindowName, name);
}
