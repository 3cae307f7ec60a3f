#pragma once
// The widgets behind windows and units, for tests that click or look at them.
#include "windows/main_window.h"

#include <QApplication>
#include <QString>
#include <QWidget>

namespace testenv {

inline QWidget *WindowWidget(const QString &window)
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == window)
            return w;
    return nullptr;
}

// The unit's widget; the settings panel lies inside the main window, so for the main window
// the panel's units of the same name are passed over.
inline QWidget *UnitWidget(const QString &window, const QString &unit)
{
    QWidget *w = WindowWidget(window);
    if (!w)
        return nullptr;
    const QWidget *panel = window == MainWindowName ? WindowWidget(SettingsWindowName) : nullptr;
    for (QWidget *child : w->findChildren<QWidget *>(unit))
        if (!panel || !panel->isAncestorOf(child))
            return child;
    return nullptr;
}

} // namespace testenv
