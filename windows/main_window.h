#pragma once
#include "platform/window.h"

inline const QString MainWindowName = QStringLiteral("MainWindow");

platform::WindowTemplate MainWindowTemplate();

// A unit of the main window.
inline platform::Unit Main(const QString &name)
{
    return platform::Unit(MainWindowName, name);
}
