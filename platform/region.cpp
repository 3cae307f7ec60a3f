#include "platform/region.h"

#include "platform/handles.h"

#include <QHash>
#include <QMutex>
#include <QRect>
#include <QWidget>

#include <climits>
#include <utility>

namespace platform {
namespace {

QMutex mutex;
QHash<int, QRegion> regions;
int nextRegion = 1;
std::function<void(int, const QRegion &)> observer;

int Kind(const QRegion &region)
{
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Qt reads an empty mask as "no mask" and would draw the whole widget; a mask that lies
// wholly outside the widget draws nothing, as an empty window region does.
QRegion MaskFor(const QRegion &region)
{
    return region.isEmpty() ? QRegion(-1, -1, 1, 1) : region;
}

} // namespace

int CreateRectRgn(int x1, int y1, int x2, int y2)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    QRegion region;
    if (x1 < x2 && y1 < y2)
        region = QRegion(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));

    QMutexLocker lock(&mutex);
    const int handle = nextRegion;
    nextRegion = nextRegion == INT_MAX ? 1 : nextRegion + 1;
    regions.insert(handle, region);
    return handle;
}

int CombineRgn(int dest, int src1, int src2, int mode)
{
    QMutexLocker lock(&mutex);
    const auto target = regions.find(dest);
    const auto first = regions.constFind(src1);
    const auto second = regions.constFind(src2);
    if (target == regions.end() || first == regions.constEnd() || second == regions.constEnd())
        return RGN_ERROR;
    switch (mode) {
    case RGN_OR:
        *target = first->united(*second);
        break;
    case RGN_XOR:
        *target = first->xored(*second);
        break;
    default:
        return RGN_ERROR;
    }
    return Kind(*target);
}

bool SetWindowRgn(int windowHandle, int region, bool redraw)
{
    QRegion shape;
    {
        QMutexLocker lock(&mutex);
        const auto it = regions.constFind(region);
        if (it == regions.constEnd())
            return false;
        shape = *it;
        // The program never deletes a region it handed over, even when the call fails.
        regions.erase(it);
    }
    QWidget *widget = WidgetOfHandle(windowHandle);
    if (!widget)
        return false;
    widget->setMask(MaskFor(shape));
    if (redraw) {
        // A growing mask does not reliably repaint scroll-area viewports inside it.
        widget->update();
        for (QWidget *child : widget->findChildren<QWidget *>())
            child->update();
    }

    std::function<void(int, const QRegion &)> notify;
    {
        QMutexLocker lock(&mutex);
        notify = observer;
    }
    if (notify)
        notify(windowHandle, shape);
    return true;
}

bool DeleteObject(int region)
{
    QMutexLocker lock(&mutex);
    return regions.remove(region) > 0;
}

bool GetClientRect(int windowHandle, QRect *rect)
{
    QWidget *widget = WidgetOfHandle(windowHandle);
    if (!widget || !rect)
        return false;
    *rect = QRect(QPoint(0, 0), widget->size());
    return true;
}

bool ShowWindowAsync(int windowHandle, int showCommand)
{
    QWidget *widget = WidgetOfHandle(windowHandle);
    if (!widget || showCommand != SW_SHOWNORMAL)
        return false;
    // Queued on the widget itself, so the request is dropped if the widget goes first.
    QMetaObject::invokeMethod(widget, [widget] { widget->showNormal(); }, Qt::QueuedConnection);
    return true;
}

void SetWindowRgnObserver(std::function<void(int windowHandle, const QRegion &region)> callback)
{
    QMutexLocker lock(&mutex);
    observer = std::move(callback);
}

int LiveRegionCount()
{
    QMutexLocker lock(&mutex);
    return static_cast<int>(regions.size());
}

} // namespace platform
