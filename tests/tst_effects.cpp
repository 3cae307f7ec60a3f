// The reveal and hide effects as region data: every region a window accepts is recorded
// and compared with the step formulas, written out again here.
#include "app/globals.h"
#include "platform/handles.h"
#include "platform/region.h"
#include "platform/runtime.h"
#include "support/testenv.h"
#include "windows/effects.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegion>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

using Opt = std::optional<int>;
using Regions = QList<QRegion>;

// Lets the optional integers serve as test data columns, where an unset one stands for an argument
// the call leaves out.
Q_DECLARE_METATYPE(Opt)

namespace {

// The effects work on an area two larger than the client size each way, so 951 x 700 gives 953 x
// 702. Every literal region in the data tables below depends on these sizes.
constexpr int kClientWidth = 951;
constexpr int kClientHeight = 700;
constexpr int kW = kClientWidth + 2;
constexpr int kH = kClientHeight + 2;

int T(double v)
{
    return static_cast<int>(std::trunc(v));
}

// The rectangle CreateRectRgn makes from two corner points given in any order.
QRegion R(int x1, int y1, int x2, int y2)
{
    // Some formulas give the lower corner first, such as patterns 5 and 6, so the corners are put
    // in order here. Equal coordinates give an empty region.
    return QRegion(QRect(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)));
}

// One step of patterns 0 to 11: the four corner arguments for step i.
using Corners = std::array<int, 4>;
using Formula = Corners (*)(double i, double W, double H, double dx, double dy);

// x and y are the rectangle's width and height, already cut to whole numbers. Each corner is cut
// again after halving: for x = 28 and W = 953 the sides are 462.5 and 490.5, so 462 and 490.
Corners Centre(double W, double H, int x, int y)
{
    return {T((W - x) / 2), T((H - y) / 2), T((W + x) / 2), T((H + y) / 2)};
}

// Hide rows 0 to 3 give the rectangle that is taken out of Full.
const std::array<std::array<Formula, 2>, 12> kFormulas = {{
    {[](double i, double, double H, double dx, double) -> Corners { return {0, 0, T(i * dx), int(H)}; },
     [](double i, double W, double H, double dx, double) -> Corners { return {T(W - i * dx), 0, int(W), int(H)}; }},
    {[](double i, double W, double H, double dx, double) -> Corners { return {T(W - i * dx), 0, int(W), int(H)}; },
     [](double i, double, double H, double dx, double) -> Corners { return {0, 0, T(i * dx), int(H)}; }},
    {[](double i, double W, double, double, double dy) -> Corners { return {0, 0, int(W), T(i * dy)}; },
     [](double i, double W, double H, double, double dy) -> Corners { return {0, T(H - i * dy), int(W), int(H)}; }},
    {[](double i, double W, double H, double, double dy) -> Corners { return {0, T(H - i * dy), int(W), int(H)}; },
     [](double i, double W, double, double, double dy) -> Corners { return {0, 0, int(W), T(i * dy)}; }},
    {[](double i, double, double, double dx, double dy) -> Corners { return {0, 0, T(i * dx), T(i * dy)}; },
     [](double i, double W, double H, double dx, double dy) -> Corners { return {0, 0, T(W - i * dx), T(H - i * dy)}; }},
    {[](double i, double, double H, double dx, double dy) -> Corners { return {0, int(H), T(i * dx), T(H - i * dy)}; },
     [](double i, double W, double H, double dx, double dy) -> Corners { return {0, int(H), T(W - i * dx), T(i * dy)}; }},
    {[](double i, double W, double, double dx, double dy) -> Corners { return {T(W - i * dx), T(i * dy), int(W), 0}; },
     [](double i, double W, double H, double dx, double dy) -> Corners { return {T(i * dx), T(H - i * dy), int(W), 0}; }},
    {[](double i, double W, double H, double dx, double dy) -> Corners { return {T(W - i * dx), T(H - i * dy), int(W), int(H)}; },
     [](double i, double W, double H, double dx, double dy) -> Corners { return {T(i * dx), T(i * dy), int(W), int(H)}; }},
    {[](double i, double W, double H, double dx, double) -> Corners {
         // x is the total width still hidden, cut before it is halved. At step 1 of 34 it is T(953
         // - 28.03) = 924, so columns 462 to 490 show, 29 of them.
         const int x = T(W - i * dx);
         return {T(x / 2.0), 0, T(W - x / 2.0), int(H)};
     },
     [](double i, double W, double H, double dx, double) -> Corners {
         // Here x is the width already hidden, so the visible band narrows evenly from both sides.
         const int x = T(i * dx);
         return {T(x / 2.0), 0, T(W - x / 2.0), int(H)};
     }},
    {[](double i, double W, double H, double, double dy) -> Corners {
         // y is the height of the band around the middle row. At step 1 of 34 it is T(20.65) = 20,
         // which gives rows 341 to 360.
         const int y = T(i * dy);
         return {0, T(H / 2 - y / 2.0), int(W), T(H / 2 + y / 2.0)};
     },
     [](double i, double W, double H, double, double dy) -> Corners {
         // The same band shrinking: y reaches 0 at the last step, both edges meet at H / 2 and the
         // region is empty.
         const int y = T(H - i * dy);
         return {0, T(H / 2 - y / 2.0), int(W), T(H / 2 + y / 2.0)};
     }},
    {[](double i, double W, double H, double dx, double dy) { return Centre(W, H, T(i * dx), T(i * dy)); },
     [](double i, double W, double H, double dx, double dy) { return Centre(W, H, T(W - i * dx), T(H - i * dy)); }},
    {[](double i, double W, double H, double dx, double dy) { return Centre(W, H, T(i * dx), T(i * dy)); },
     [](double i, double W, double H, double dx, double dy) { return Centre(W, H, T(W - i * dx), T(H - i * dy)); }},
}};

// Builds the whole list of regions a wipe of n steps should set, in order. Patterns from 12 up are
// blinds made of strips; the others take one rectangle per step from kFormulas.
Regions Expected(bool hide, int pattern, int n, int W, int H)
{
    const QRegion full = R(0, 0, W, H);
    Regions steps;
    if (pattern >= 12) {
        // Both the distance between strips and their final thickness. For n = 34 it is 17, giving
        // 18 steps; n = -1 is cut to 0 and still gives one step, while n = -2 gives -1 and no
        // step.
        const int s = T(n / 2.0);
        for (int j = 0; j <= s; ++j) {
            QRegion a;
            // The end is included, so there are n + 1 strips. A negative n adds none and leaves
            // the region empty.
            for (int k = 0; k <= n; ++k)
                a += pattern == 12 ? R(0, k * s, W, k * s + j) : R(k * s, 0, k * s + j, H);
            // The strips lie inside full for the sizes used here, so the exclusive-or leaves
            // exactly what they do not cover.
            steps << (hide ? a.xored(full) : a);
        }
        return steps;
    }
    // With n = 0 these are infinite, but the loop below then runs no step and never uses them.
    double dx = double(W) / n;
    double dy = double(H) / n;
    // Pattern 11 grows a square: both directions take the step of the longer side, so the shorter
    // one runs past the window's edges.
    if (pattern == 11) {
        const double side = W >= H ? dx : dy;
        dx = side;
        dy = side;
    }
    // Starts at 1 because the first region set already shows one step of progress; step n is the
    // finished state.
    for (int i = 1; i <= n; ++i) {
        const Corners c = kFormulas[size_t(pattern)][hide ? 1 : 0](i, W, H, dx, dy);
        const QRegion r = R(c[0], c[1], c[2], c[3]);
        // The first four hide rows describe the hidden part, so the visible part is full without
        // it. Hide 0 at step 1 of 34 removes columns 924 to 952 and leaves 924 columns.
        steps << (hide && pattern <= 3 ? r.xored(full) : r);
    }
    return steps;
}

// The offscreen platform keeps masks on the widget only, and says so on every one.
QtMessageHandler previousHandler = nullptr;

// Drops only this exact text; every other message goes on to the handler that was in place before,
// so real warnings still reach the test log.
void DropMaskWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message != u"This plugin does not support setting window masks")
        previousHandler(type, context, message);
}

// A region is kept with the handle it was set on, so a test can tell whether another window was
// touched.
struct Seen {
    int handle;
    QRegion region;
};
// Filled by the observer that initTestCase installs. It is emptied before each test and data row,
// and again inside tests that need a reveal as preparation.
QList<Seen> seen;

// Keeps the order in which the regions were set. Tests also compare the result's size with seen to
// show that no other window got a region.
Regions RegionsOf(int handle)
{
    Regions list;
    for (const Seen &s : seen) {
        if (s.handle == handle)
            list << s.region;
    }
    return list;
}

// The four values a reveal leaves for a later hide, in the order window, pattern, delay, steps.
QList<int> Saved()
{
    return {LastWipeWindow, LastWipePattern, LastWipeDelay, LastWipeSteps};
}

QString Text(const QRegion &region)
{
    // An empty region has no rectangles and would otherwise print as nothing in a failure message.
    if (region.isEmpty())
        return QStringLiteral("empty");
    QStringList rects;
    for (const QRect &r : region)
        rects << QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return rects.join(u' ');
}

// Empty when both lists agree; else the first difference. first is the number of the first step.
QString Difference(const Regions &got, const Regions &expected, int first)
{
    // Must come before the loop, which indexes both lists with the same i.
    if (got.size() != expected.size())
        return QStringLiteral("%1 steps, expected %2").arg(got.size()).arg(expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        if (got[i] != expected[i])
            return QStringLiteral("step %1: %2, expected %3").arg(i + first).arg(Text(got[i]), Text(expected[i]));
    }
    return {};
}

} // namespace

// One top-level widget serves all tests, and the saved wipe values carry over from one test to the
// next. A test that relies on them therefore makes its own reveal first, except
// hideBeforeAnyReveal, which needs them untouched.
class EffectsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    int handle = 0;
    // Taken before each test or data row and compared after it, so a region handle that is not
    // released fails the row that left it.
    int liveAtStart = 0;

    // Passes every argument explicitly, so a hide started here does not depend on the saved
    // values. The delay is 0.
    void Run(bool hide, int pattern, int n)
    {
        if (hide)
            WindowWipeOut(handle, pattern, 0, n);
        else
            WindowWipeIn(handle, pattern, 0, n);
    }

private Q_SLOTS:
    void initTestCase()
    {
        testenv::Prepare();
        // Stays at 0 except around the one call in hideTakesEachOmittedValue whose duration is
        // measured.
        platform::SetTimeScale(0);
        previousHandler = qInstallMessageHandler(DropMaskWarning);
        // The region is stored by value, so the record stays as it was at the moment of the call.
        platform::SetWindowRgnObserver([](int h, const QRegion &r) { seen.append({h, r}); });
        window = std::make_unique<QWidget>();
        window->resize(kClientWidth, kClientHeight);
        handle = platform::HandleOfWidget(window.get());
    }

    void cleanupTestCase()
    {
        platform::SetWindowRgnObserver({});
        qInstallMessageHandler(previousHandler);
    }

    void init()
    {
        seen.clear();
        liveAtStart = platform::LiveRegionCount();
    }

    void cleanup()
    {
        // Runs after every data row too, so the count must also balance for zero steps, unknown
        // patterns and handles without a window.
        QCOMPARE(platform::LiveRegionCount(), liveAtStart);
    }

    // Must run first: the saved values are still those of program start.
    void hideBeforeAnyReveal()
    {
        QCOMPARE(Saved(), (QList<int>{0, 0, 0, 0}));
        // With no arguments the hide takes the saved values, which are all 0 here: no window and
        // no steps.
        WindowWipeOut();
        QCoreApplication::processEvents();
        QVERIFY(seen.isEmpty());
        QVERIFY(!window->isVisible());
        QCOMPARE(Saved(), (QList<int>{0, 0, 0, 0}));
    }

    void effectArea()
    {
        int w = 0;
        int h = 0;
        QVERIFY(GetClientSize(handle, w, h));
        QCOMPARE(w, kW);
        QCOMPARE(h, kH);
    }

    void everyStep_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::addColumn<int>("pattern");
        QTest::addColumn<int>("n");
        // 34 is the default count. 7 is odd and divides neither side evenly: the blinds' n / 2 is
        // cut to 3, giving 4 regions.
        for (const int n : {34, 7}) {
            for (int p = 0; p <= 13; ++p) {
                QTest::addRow("reveal %d n=%d", p, n) << false << p << n;
                QTest::addRow("hide %d n=%d", p, n) << true << p << n;
            }
        }
    }

    void everyStep()
    {
        QFETCH(bool, hide);
        QFETCH(int, pattern);
        QFETCH(int, n);
        Run(hide, pattern, n);

        const Regions got = RegionsOf(handle);
        // Blinds count j from 0 up to n / 2, hence the extra region: 18 for n = 34.
        QCOMPARE(got.size(), pattern >= 12 ? n / 2 + 1 : n);
        QCOMPARE(got.size(), seen.size());
        const QString diff = Difference(got, Expected(hide, pattern, n, kW, kH), pattern >= 12 ? 0 : 1);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // The last step stays in force; an empty one must still hide everything.
        QCoreApplication::processEvents();
        QVERIFY(window->isVisible());
        // Compared inside the widget only, because the regions are two larger than it and pattern
        // 11 reaches far outside.
        QCOMPARE(window->mask() & window->rect(), got.last() & window->rect());
        // Qt treats an empty mask as no mask at all, which would show the whole window after a
        // finished hide.
        QVERIFY(!window->mask().isEmpty());
    }

    // index counts the regions as they came, from 1.
    void listedSteps_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::addColumn<int>("pattern");
        QTest::addColumn<int>("index");
        QTest::addColumn<QRegion>("region");
        const QRegion full(0, 0, kW, kH);
        QTest::newRow("reveal 0 step 1") << false << 0 << 1 << QRegion(0, 0, 28, 702);
        // 17 * 953 / 34 is 476.5, cut to 476.
        QTest::newRow("reveal 0 step 17") << false << 0 << 17 << QRegion(0, 0, 476, 702);
        QTest::newRow("reveal 0 step 34") << false << 0 << 34 << full;
        QTest::newRow("reveal 8 step 1") << false << 8 << 1 << QRegion(462, 0, 29, 702);
        QTest::newRow("reveal 10 step 1") << false << 10 << 1 << QRegion(462, 341, 28, 20);
        QTest::newRow("reveal 11 step 34 unclamped") << false << 11 << 34 << QRegion(0, -125, 953, 952);
        // The square's side is 953, so the top is (702 - 953) / 2 = -125.5, cut to -125, and the
        // bottom 827.5, cut to 827. That makes 952 rows, not 953.
        QTest::newRow("hide 0 step 1") << true << 0 << 1 << QRegion(0, 0, 924, 702);
        QTest::newRow("hide 0 step 34") << true << 0 << 34 << QRegion();
        // The side has shrunk by 728.76: the width is 224 but the height is -26, so top and bottom
        // swap to 364 and 338. Ordering the corners turns that into 26 visible rows.
        QTest::newRow("hide 11 step 26 rows 338-363") << true << 11 << 26 << QRegion(364, 338, 224, 26);
        // Past the crossing the height grows again: -222 gives rows 240 to 461, while the width is
        // down to 28.
        QTest::newRow("hide 11 step 33") << true << 11 << 33 << QRegion(462, 240, 28, 222);
        // The width is 0 here, so the region is empty even though the crossed height is at its
        // largest.
        QTest::newRow("hide 11 step 34") << true << 11 << 34 << QRegion();
        QTest::newRow("reveal 12 j=0") << false << 12 << 1 << QRegion();
        QTest::newRow("hide 12 j=0") << true << 12 << 1 << full;
        QTest::newRow("reveal 13 j=0") << false << 13 << 1 << QRegion();
        QTest::newRow("hide 13 j=0") << true << 13 << 1 << full;
        // The index is j + 1. At j = 17 the strips are as thick as their distance and join into
        // one block of 34 * 17 + 17 = 595 rows; the 107 rows below are not reached.
        QTest::newRow("reveal 12 j=17 rows 0-594") << false << 12 << 18 << QRegion(0, 0, 953, 595);
        QTest::newRow("hide 12 j=17") << true << 12 << 18 << QRegion(0, 595, 953, 107);
        QTest::newRow("reveal 13 j=17 columns 0-594") << false << 13 << 18 << QRegion(0, 0, 595, 702);
        QTest::newRow("hide 13 j=17") << true << 13 << 18 << QRegion(595, 0, 358, 702);
    }

    void listedSteps()
    {
        QFETCH(bool, hide);
        QFETCH(int, pattern);
        QFETCH(int, index);
        QFETCH(QRegion, region);
        Run(hide, pattern, 34);
        const Regions got = RegionsOf(handle);
        QCOMPARE(got.size(), pattern >= 12 ? 18 : 34);
        QVERIFY2(got[index - 1] == region, qPrintable(Text(got[index - 1])));
    }

    void blindsHave35Strips()
    {
        WindowWipeIn(handle, 12, 0, 34);
        const Regions got = RegionsOf(handle);
        QCOMPARE(got.size(), 18);
        QCOMPARE(got[1].rectCount(), 35); // j = 1: one row at the top of each cell
        for (const QRect &r : got[1])
            QCOMPARE(r.height(), 1);
        // The last strip starts at row 34 * 17 = 578 and is one row high.
        QCOMPARE(got[1].boundingRect(), QRect(0, 0, 953, 34 * 17 + 1));
    }

    void fewSteps_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::addColumn<int>("pattern");
        QTest::addColumn<int>("n");
        QTest::addColumn<Regions>("regions");
        const QRegion full(0, 0, kW, kH);
        // Patterns 0 to 11 set no region at all for a count of 0 or less.
        QTest::newRow("reveal 0 n=0") << false << 0 << 0 << Regions{};
        QTest::newRow("hide 3 n=0") << true << 3 << 0 << Regions{};
        QTest::newRow("reveal 11 n=-1") << false << 11 << -1 << Regions{};
        QTest::newRow("hide 7 n=-5") << true << 7 << -5 << Regions{};
        // Blinds differ: n / 2 is cut to 0 for n from -1 to 1, so the step j = 0 still runs once,
        // with nothing shown for a reveal and everything for a hide.
        QTest::newRow("reveal 12 n=-1") << false << 12 << -1 << Regions{QRegion()};
        QTest::newRow("reveal 12 n=0") << false << 12 << 0 << Regions{QRegion()};
        QTest::newRow("reveal 13 n=1") << false << 13 << 1 << Regions{QRegion()};
        QTest::newRow("hide 12 n=1") << true << 12 << 1 << Regions{full};
        QTest::newRow("hide 13 n=0") << true << 13 << 0 << Regions{full};
        QTest::newRow("hide 13 n=-1") << true << 13 << -1 << Regions{full};
        // From -2 down the half is negative, and blinds set no region either.
        QTest::newRow("reveal 12 n=-2") << false << 12 << -2 << Regions{};
        QTest::newRow("hide 13 n=-2") << true << 13 << -2 << Regions{};
        QTest::newRow("reveal 13 n=-9") << false << 13 << -9 << Regions{};
    }

    void fewSteps()
    {
        QFETCH(bool, hide);
        QFETCH(int, pattern);
        QFETCH(int, n);
        QFETCH(Regions, regions);
        Run(hide, pattern, n);
        // The expected lists are written by hand in the table, so this check does not lean on
        // Expected.
        const QString diff = Difference(RegionsOf(handle), regions, 0);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void revealDefaults()
    {
        // Hidden first, so that the visibility check further down proves the reveal shows the
        // window.
        window->hide();
        WindowWipeIn(handle);
        QCOMPARE(Saved(), (QList<int>{handle, 6, 8, 34}));
        const QString diff = Difference(RegionsOf(handle), Expected(false, 6, 34, kW, kH), 1);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QVERIFY(window->isVisible());

        seen.clear();
        // A count of 0 is saved as given, although no region is set.
        WindowWipeIn(handle, 3, 5, 0);
        QCOMPARE(Saved(), (QList<int>{handle, 3, 5, 0}));
        QVERIFY(seen.isEmpty());
        // An omitted count is the default 34 again, not the 0 just saved: only the hide falls back
        // on saved values.
        WindowWipeIn(handle, 3, 5);
        QCOMPARE(Saved(), (QList<int>{handle, 3, 5, 34}));
        QCOMPARE(RegionsOf(handle).size(), 34);
    }

    // Saved by the reveal: pattern 2, 15 ms, 6 steps. The delay shows in the time taken.
    void hideTakesEachOmittedValue_data()
    {
        QTest::addColumn<Opt>("h");
        QTest::addColumn<Opt>("pattern");
        QTest::addColumn<Opt>("delay");
        QTest::addColumn<Opt>("steps");
        QTest::addColumn<int>("usedPattern");
        QTest::addColumn<int>("usedSteps");
        QTest::addColumn<int>("atLeastMs");
        const Opt none;
        // The handle is already valid here, since initTestCase runs before any data function.
        const Opt given(handle);
        // The least time is delay times steps: 15 ms * 6 = 90 ms.
        QTest::newRow("all saved") << none << none << none << none << 2 << 6 << 90;
        QTest::newRow("pattern given") << none << Opt(9) << none << none << 9 << 6 << 90;
        QTest::newRow("steps given") << none << none << none << Opt(3) << 2 << 3 << 45;
        // An explicit 0 must count as given; taking it for an omitted value would run the 6 saved
        // steps.
        QTest::newRow("explicit 0 steps") << none << none << none << Opt(0) << 2 << 0 << 0;
        QTest::newRow("delay given") << none << none << Opt(40) << none << 2 << 6 << 240;
        QTest::newRow("handle and blinds") << given << Opt(13) << Opt(0) << Opt(10) << 13 << 10 << 0;
    }

    void hideTakesEachOmittedValue()
    {
        QFETCH(Opt, h);
        QFETCH(Opt, pattern);
        QFETCH(Opt, delay);
        QFETCH(Opt, steps);
        QFETCH(int, usedPattern);
        QFETCH(int, usedSteps);
        QFETCH(int, atLeastMs);
        // Sets the saved values for this row. The time scale is still 0, and the regions it
        // records are cleared before the hide.
        WindowWipeIn(handle, 2, 15, 6);
        seen.clear();
        const auto saved = Saved();

        platform::SetTimeScale(1);
        QElapsedTimer clock;
        clock.start();
        WindowWipeOut(h, pattern, delay, steps);
        const qint64 took = clock.elapsed();
        platform::SetTimeScale(0);

        const QString diff = Difference(RegionsOf(handle), Expected(true, usedPattern, usedSteps, kW, kH), 1);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(seen.size(), RegionsOf(handle).size());
        // Only a lower bound is checked, as a busy machine can take longer.
        QVERIFY2(took >= atLeastMs, qPrintable(QString::number(took)));
        // A hide reads the saved values but does not store its own arguments.
        QCOMPARE(Saved(), saved);
    }

    void negativeHandle()
    {
        // Gives the saved values a known, nonzero state, so a change by any of the four calls
        // below would show.
        WindowWipeIn(handle, 4, 1, 3);
        const auto saved = Saved();
        seen.clear();
        WindowWipeIn(-1, 0, 0, 5);
        WindowWipeIn(-7);
        WindowWipeOut(-1, 0, 0, 5);
        WindowWipeOut(-1);
        QCoreApplication::processEvents();
        QVERIFY(seen.isEmpty());
        QCOMPARE(Saved(), saved);
    }

    // The values just outside the valid range 0 to 13, at both ends.
    void unknownPattern_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::addColumn<int>("pattern");
        QTest::newRow("reveal 14") << false << 14;
        QTest::newRow("reveal -1") << false << -1;
        QTest::newRow("hide 14") << true << 14;
        QTest::newRow("hide -1") << true << -1;
    }

    void unknownPattern()
    {
        QFETCH(bool, hide);
        QFETCH(int, pattern);
        WindowWipeIn(handle, 13, 0, 10); // leaves columns 0 to 54
        const QRegion before = window->mask();
        const auto saved = Saved();
        // The window must be visible again afterwards in both cases, so even a hide with an
        // unknown pattern shows it and leaves the old mask in force.
        window->hide();
        seen.clear();

        Run(hide, pattern, 10);
        QCoreApplication::processEvents();
        QVERIFY(seen.isEmpty());
        QVERIFY(window->isVisible());
        QCOMPARE(window->mask(), before);
        // A reveal saves its arguments even when the pattern is unknown; a hide leaves them alone.
        QCOMPARE(Saved(), hide ? saved : (QList<int>{handle, pattern, 0, 10}));
    }

    void childWindow()
    {
        QWidget child(window.get());
        child.setGeometry(10, 20, 100, 50);
        const int h = platform::HandleOfWidget(&child);
        WindowWipeIn(h, 10, 0, 4);
        // Omits window and delay, so it must act on the child that the reveal saved and not on its
        // parent.
        WindowWipeOut(std::nullopt, 7, std::nullopt, 5);
        // The child's 100 x 50 becomes 102 x 52 by the same two extra units. The 4 reveal regions
        // and 5 hide regions form one list, so hide step 1 is reported as step 5.
        const QString diff = Difference(RegionsOf(h), Expected(false, 10, 4, 102, 52) + Expected(true, 7, 5, 102, 52), 1);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(seen.size(), 9);
        // The last region is empty: the child keeps a mask, and it covers none of it.
        QVERIFY(!child.mask().isEmpty());
        QVERIFY((child.mask() & child.rect()).isEmpty());
    }

    void notAWindow_data()
    {
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("pattern");
        QTest::newRow("0 wipe") << 0 << 0;
        QTest::newRow("0 blinds") << 0 << 12;
        QTest::newRow("never given") << 0x7fff0000 << 11;
        QTest::newRow("never given, blinds") << 0x7fff0000 << 13;
        // -1 is only a marker here: the test replaces it with the handle of a widget it creates
        // and destroys itself, so no negative handle reaches the effects.
        QTest::newRow("destroyed widget") << -1 << 5;
    }

    void notAWindow()
    {
        QFETCH(int, h);
        QFETCH(int, pattern);
        if (h == -1) {
            auto gone = std::make_unique<QWidget>();
            h = platform::HandleOfWidget(gone.get());
            gone.reset();
        }
        // Counted after the temporary widget is gone, so the final comparison shows only what the
        // wipes do.
        const auto topLevels = QApplication::topLevelWidgets().size();
        int w = 0;
        int hh = 0;
        QVERIFY(!GetClientSize(h, w, hh));
        // Without a window the size counts as 0 x 0, and the two extra units are still added
        // although the call returns false.
        QCOMPARE(w, 2);
        QCOMPARE(hh, 2);

        WindowWipeIn(h, pattern, 0, 34);
        // Unlike a negative handle, a handle with no window behind it is saved, so the hide that
        // follows runs with it too and must also have no effect.
        QCOMPARE(Saved(), (QList<int>{h, pattern, 0, 34}));
        WindowWipeOut();
        QCoreApplication::processEvents();
        QVERIFY(seen.isEmpty());
        QCOMPARE(QApplication::topLevelWidgets().size(), topLevels);
    }
};

QTEST_MAIN(EffectsTest)
#include "tst_effects.moc"
