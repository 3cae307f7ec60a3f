/*
 * Keeps two maps under one mutex, widget to number and number to widget, so handles can be looked
 * up from any thread.
 */
#include "platform/handles.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QWidget>

namespace platform {
namespace {
QMutex mutex;
QHash<int, QPointer<QWidget>> widgets;
QHash<const QWidget *, int> handles;
int nextHandle = 0x100;
} // namespace

int HandleOfWidget(QWidget *widget)
{
    if (!widget)
        return 0;
    QMutexLocker lock(&mutex);
    auto it = handles.constFind(widget);
    // A new widget may reuse a dead one's address. The dead one's QPointer is null by then, so the
    // comparison fails and a new number is given.
    if (it != handles.constEnd() && widgets.value(*it) == widget)
        return *it;
    const int handle = nextHandle++;
    handles.insert(widget, handle);
    widgets.insert(handle, widget);
    return handle;
}

QWidget *WidgetOfHandle(int handle)
{
    QMutexLocker lock(&mutex);
    return widgets.value(handle).data();
}

} // namespace platform
