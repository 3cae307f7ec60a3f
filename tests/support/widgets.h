#pragma once
// The widgets behind windows and units, for tests that click or look at them.
#include "windows/main_window.h"

#include <QApplication>
#include <QString>
#include <QTreeWidget>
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

// Expands every item the way a user does, one at a time: a collapsed item hands the view its
// children only when it is expanded, and QTreeView::expandAll expands only the rows it has.
inline void ExpandEveryItem(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        items << tree->topLevelItem(i);
    while (!items.isEmpty()) {
        QTreeWidgetItem *item = items.takeFirst();
        item->setExpanded(true);
        for (int c = 0; c < item->childCount(); ++c)
            items << item->child(c);
    }
}

} // namespace testenv
