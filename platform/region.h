#pragma once
// Window regions with the behaviour of the Windows region calls the window effects use:
// region objects named by integer handles, combined, handed to a window (which then owns
// them) and drawn through QWidget::setMask.
#include <QRegion>

#include <functional>

class QRect;

namespace platform {

constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int SW_SHOWNORMAL = 1;

// Results of CombineRgn, as Windows gives them.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// A new rectangular region; the corners may come in any order. Once ordered it covers
// x1 <= x < x2, y1 <= y < y2, and is empty when either side is zero. Never returns 0.
int CreateRectRgn(int x1, int y1, int x2, int y2);
// dest := src1 OR/XOR src2. Returns the kind of the result, or RGN_ERROR for an unknown
// handle or mode (dest unchanged).
int CombineRgn(int dest, int src1, int src2, int mode);
// Hands the region to the window: from now on the window is drawn only inside it. The
// region object is consumed whatever the outcome (the caller never deletes it), and the
// window's previous region is discarded. False for an unknown window or region.
bool SetWindowRgn(int windowHandle, int region, bool redraw);
// Frees a region that was not handed to a window. False for an unknown handle.
bool DeleteObject(int region);
// Client area as Windows reports it: left and top 0, and QRect's width and height are the
// client width and height (Windows' exclusive right and bottom). False for an unknown
// window, leaving *rect untouched.
bool GetClientRect(int windowHandle, QRect *rect);
// Asks for the window to be shown in its normal state (a minimised or maximised top-level
// window is restored) and returns without waiting: the show happens when events are next
// processed. Only SW_SHOWNORMAL is known; false for anything else or an unknown window.
bool ShowWindowAsync(int windowHandle, int showCommand);

// ---- seams for tests ----
// Called on every region a window accepts, with the region as given (an empty one as an
// empty QRegion). An empty function removes the observer.
void SetWindowRgnObserver(std::function<void(int windowHandle, const QRegion &region)> observer);
// Region objects created and neither deleted nor handed to a window.
int LiveRegionCount();

} // namespace platform
