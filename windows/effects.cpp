#include "windows/effects.h"

#include "app/globals.h"
#include "platform/region.h"
#include "platform/runtime.h"

#include <QRect>

#include <algorithm>
#include <limits>

using platform::CombineRgn;
using platform::CreateRectRgn;
using platform::DeleteObject;
using platform::RGN_OR;
using platform::RGN_XOR;
using platform::SetWindowRgn;

namespace {

enum class Wipe { Reveal, Hide };

// Truncation toward zero, held inside the int range so that no step count can make the
// conversion undefined.
int t(double v)
{
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(v, lowest, highest));
}

// Two corner points as CreateRectRgn takes them, in whatever order the formula gives.
struct Corners {
    int x1, y1, x2, y2;
};

// Patterns 8 to 11 differ between reveal and hide only in the width and height they use.
Corners VerticalBand(int W, int H, int x)
{
    return {t(x / 2.0), 0, t(W - x / 2.0), H};
}

Corners HorizontalBand(int W, int H, int y)
{
    return {0, t(H / 2.0 - y / 2.0), W, t(H / 2.0 + y / 2.0)};
}

Corners CentredBox(int W, int H, int x, int y)
{
    return {t((W - x) / 2.0), t((H - y) / 2.0), t((W + x) / 2.0), t((H + y) / 2.0)};
}

Corners RevealStep(int pattern, double i, int W, int H, double dx, double dy)
{
    switch (pattern) {
    case 0: return {0, 0, t(i * dx), H};
    case 1: return {t(W - i * dx), 0, W, H};
    case 2: return {0, 0, W, t(i * dy)};
    case 3: return {0, t(H - i * dy), W, H};
    case 4: return {0, 0, t(i * dx), t(i * dy)};
    case 5: return {0, H, t(i * dx), t(H - i * dy)};
    case 6: return {t(W - i * dx), t(i * dy), W, 0};
    case 7: return {t(W - i * dx), t(H - i * dy), W, H};
    case 8: return VerticalBand(W, H, t(W - i * dx));
    case 9: return HorizontalBand(W, H, t(i * dy));
    default: return CentredBox(W, H, t(i * dx), t(i * dy)); // 10 and 11
    }
}

// For patterns 0 to 3 this is the part taken out of the effect area.
Corners HideStep(int pattern, double i, int W, int H, double dx, double dy)
{
    switch (pattern) {
    case 0: return {t(W - i * dx), 0, W, H};
    case 1: return {0, 0, t(i * dx), H};
    case 2: return {0, t(H - i * dy), W, H};
    case 3: return {0, 0, W, t(i * dy)};
    case 4: return {0, 0, t(W - i * dx), t(H - i * dy)};
    case 5: return {0, H, t(W - i * dx), t(i * dy)};
    case 6: return {t(i * dx), t(H - i * dy), W, 0};
    case 7: return {t(i * dx), t(i * dy), W, H};
    case 8: return VerticalBand(W, H, t(i * dx));
    case 9: return HorizontalBand(W, H, t(H - i * dy));
    default: return CentredBox(W, H, t(W - i * dx), t(H - i * dy)); // 10 and 11
    }
}

// region := the effect area less region. Full is only a temporary here.
void TakeFromFull(int region, int W, int H)
{
    const int full = CreateRectRgn(0, 0, W, H);
    CombineRgn(region, region, full, RGN_XOR);
    DeleteObject(full);
}

// The region now belongs to the window.
void ShowStep(int handle, int region, int d)
{
    SetWindowRgn(handle, region, true);
    platform::ProcessEvents();
    platform::Sleep(d);
}

void RunBlinds(Wipe wipe, int handle, int pattern, int d, int n, int W, int H)
{
    // The spacing is half the step count in pixels, whatever the window's size.
    const int s = t(n / 2.0);
    for (long long j = 0; j <= s; ++j) {
        const int a = CreateRectRgn(0, 0, 0, 0);
        for (long long k = 0; k <= n; ++k) {
            const double ks = static_cast<double>(k) * s;
            const int strip = pattern == 12 ? CreateRectRgn(0, t(ks), W, t(ks + j))
                                            : CreateRectRgn(t(ks), 0, t(ks + j), H);
            CombineRgn(a, a, strip, RGN_OR);
            DeleteObject(strip);
        }
        if (wipe == Wipe::Hide)
            TakeFromFull(a, W, H);
        ShowStep(handle, a, d);
    }
}

void RunSteps(Wipe wipe, int handle, int pattern, int d, int n)
{
    int W = 0;
    int H = 0;
    GetClientSize(handle, W, H);

    if (pattern == 12 || pattern == 13) {
        RunBlinds(wipe, handle, pattern, d, n, W, H);
        return;
    }
    if (n < 1)
        return;

    double dx = static_cast<double>(W) / n;
    double dy = static_cast<double>(H) / n;
    if (pattern == 11)
        dx = dy = (W >= H ? dx : dy); // a square: both sides move by the longer side's step

    for (long long step = 1; step <= n; ++step) {
        const double i = static_cast<double>(step);
        const Corners r = wipe == Wipe::Reveal ? RevealStep(pattern, i, W, H, dx, dy)
                                               : HideStep(pattern, i, W, H, dx, dy);
        const int region = CreateRectRgn(r.x1, r.y1, r.x2, r.y2);
        if (wipe == Wipe::Hide && pattern <= 3)
            TakeFromFull(region, W, H);
        ShowStep(handle, region, d);
    }
}

bool IsPattern(int pattern)
{
    return pattern >= 0 && pattern <= 13;
}

} // namespace

void WindowWipeIn(int windowHandle, std::optional<int> pattern, std::optional<int> stepDelay,
                  std::optional<int> stepCount)
{
    const int p = pattern.value_or(6);
    const int d = stepDelay.value_or(8);
    const int n = stepCount.value_or(34);
    if (windowHandle < 0)
        return;
    ShowWindowAsyncCall(windowHandle, platform::SW_SHOWNORMAL);
    LastWipeWindow = windowHandle;
    LastWipePattern = p;
    LastWipeDelay = d;
    LastWipeSteps = n;
    if (!IsPattern(p))
        return;
    RunSteps(Wipe::Reveal, windowHandle, p, d, n);
}

void WindowWipeOut(std::optional<int> windowHandle, std::optional<int> pattern, std::optional<int> stepDelay,
                   std::optional<int> stepCount)
{
    const int handle = windowHandle.value_or(LastWipeWindow);
    if (handle < 0)
        return;
    ShowWindowAsyncCall(handle, platform::SW_SHOWNORMAL);
    const int p = pattern.value_or(LastWipePattern);
    const int d = stepDelay.value_or(LastWipeDelay);
    const int n = stepCount.value_or(LastWipeSteps);
    if (!IsPattern(p))
        return;
    RunSteps(Wipe::Hide, handle, p, d, n);
}

void ShowWindowAsyncCall(int windowHandle, int showCommand)
{
    platform::ShowWindowAsync(windowHandle, showCommand);
}

bool GetClientSize(int windowHandle, int &width, int &height)
{
    QRect rect(0, 0, 0, 0);
    const bool ok = platform::GetClientRect(windowHandle, &rect);
    // With left and top at 0, Windows' right and bottom are Qt's width and height.
    width = rect.width() + 2;
    height = rect.height() + 2;
    return ok;
}
