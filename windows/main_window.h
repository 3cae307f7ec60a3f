#pragma once
#include "platform/window.h"

inline const QString MainWindowName = QStringLiteral("MainWindow");

platform::WindowTemplate MainWindowTemplate();
