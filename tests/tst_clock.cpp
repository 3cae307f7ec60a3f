// The clock with its signal bars, the font-size buttons and the recipient box.
#include "app/entry.h"
#include "app/globals.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "support/testenv.h"
#include "support/widgets.h"
#include "windows/clock.h"
#include "windows/cover_window.h"
#include "windows/main_window.h"
#include "windows/pictures.h"
#include "windows/settings_window.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace platform;
using testenv::UnitWidget;
using testenv::WindowWidget;

namespace {
Unit Panel(const QString &name)
{
    return Unit(SettingsWindowName, name);
}

// These units are built before main runs and are used again for the window that each test loads.
const Unit Clock = Main(u"时间标签1"_qs);
const Unit Bars = Main(u"图片框4"_qs);
const Unit Work = Main(u"编辑框1_工作情况"_qs);
const Unit Problem = Main(u"编辑框1_问题"_qs);
const Unit Recipient = Main(u"编辑框2_收件人"_qs);
const Unit RecipientCaption = Main(u"透明标签10"_qs);

// The clock function reads this at each call, so a test moves the time by assigning to it.
QDateTime fixedNow;


// Goes through the main window's own units, passing over those of the embedded panel. The mouse
// event is delivered directly, so the handler has run when this returns.
void Click(const QString &button)
{
    QWidget *w = UnitWidget(MainWindowName, button);
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton);
}

const QString Smaller = u"图形按钮4_字体缩小"_qs;
const QString Larger = u"图形按钮4_字体加大"_qs;

// The panel's two text boxes as the real panel has them.
WindowTemplate PanelStandIn()
{
    // The size 13 given here reads back as fontSize() 10, the value panelBoxStepsFromThePageBox
    // starts from.
    const FontSpec song{u"宋体"_qs, 13, false, false};
    WindowTemplate t;
    t.window = {.name = SettingsWindowName, .width = 453, .height = 657};
    t.units = {{.name = u"编辑框1_工作情况"_qs, .type = UnitType::EditBox, .left = 3, .top = 136, .width = 429,
                .height = 320, .font = song, .multiLine = true, .vScroll = true},
               {.name = u"编辑框1_问题"_qs, .type = UnitType::EditBox, .left = 3, .top = 457, .width = 429,
                .height = 79, .font = song, .multiLine = true, .vScroll = true}};
    return t;
}

void OpenPanel()
{
    QVERIFY(LoadWindow(SettingsWindowName));
    // The panel is placed inside a frame of the main window, and both frame and panel are shown,
    // since a box in a hidden parent cannot take the keyboard focus.
    QVERIFY(SetParentWindow(SettingsWindowName, MainWindowName, u"外形框7"_qs));
    Main(u"外形框7"_qs).setVisible(true);
    WindowUnit(SettingsWindowName).setVisible(true);
}
} // namespace

// Each test loads the main window anew with the clock fixed at 2024-3-5 09:07:02. Tests of a
// single tick stop the timer and call OnClockTick themselves; the font and recipient tests work
// through real focus, clicks and keys.
class ClockTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        testenv::Prepare(0.0);
        RegisterWindowTemplates();
        RegisterWindowTemplate(SettingsWindowName, PanelStandIn);
    }

    void init()
    {
        testenv::FreshRunDirectory();
        // Set before the window is loaded, because the clock starts running with it, and set anew
        // so that no test sees the time another one left.
        fixedNow = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2));
        SetClockForTest([] { return fixedNow; });
        InitGlobals();
        QVERIFY(LoadWindow(MainWindowName));
        WaitForWorkers();
        ToggleCoverPage();
        QVERIFY(QTest::qWaitFor([] { return !IsCreated(CoverWindowName); }));
        QWidget *w = WindowWidget(MainWindowName);
        w->activateWindow();
        // Qt gives the keyboard focus to widgets of the active window, so the tests that check
        // focus depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    void cleanup()
    {
        WaitForWorkers();
        // The panel may be embedded in the main window, so it is destroyed first, while its parent
        // still exists.
        if (IsCreated(SettingsWindowName))
            DestroyWindowOrUnit(SettingsWindowName);
        DestroyWindowOrUnit(MainWindowName);
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 0; }));
        FreeGlobalsAtExit();
        SetClockForTest({});
    }

    void clockRunsFromCreation()
    {
        // Fixed delays are scaled to nothing here, so the timer ticks as fast as it can.
        QCOMPARE(Main(u"时钟1"_qs).interval(), 1000);
        // Polls while the event loop runs, so the caption has to come from the timer; moving
        // fixedNow on by one second must then show up without any call from here.
        QTRY_COMPARE(Clock.caption(), u"2024-3-5 09:07:02 星期二"_qs);
        fixedNow = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3));
        QTRY_COMPARE(Clock.caption(), u"2024-3-5 09:07:03 星期二"_qs);
    }

    // The date is written without padding and the time with two digits: 5 January at 9:05:09 gives
    // "2024-1-5 09:05:09". Together with the fixed start, a Tuesday, the rows reach all seven
    // weekday names.
    void clockText_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("caption");
        auto at = [](int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); };
        QTest::newRow("midnight") << at(2024, 1, 1, 0, 0, 0) << u"2024-1-1 00:00:00 星期一"_qs;
        QTest::newRow("morning, no date padding") << at(2024, 1, 5, 9, 5, 9) << u"2024-1-5 09:05:09 星期五"_qs;
        QTest::newRow("last second of a year") << at(2024, 12, 31, 23, 59, 59) << u"2024-12-31 23:59:59 星期二"_qs;
        QTest::newRow("Sunday") << at(2024, 3, 3, 10, 10, 10) << u"2024-3-3 10:10:10 星期日"_qs;
        QTest::newRow("Wednesday") << at(2024, 3, 6, 12, 0, 1) << u"2024-3-6 12:00:01 星期三"_qs;
        QTest::newRow("Thursday") << at(2024, 3, 7, 13, 30, 0) << u"2024-3-7 13:30:00 星期四"_qs;
        QTest::newRow("Saturday") << at(2024, 3, 9, 21, 9, 50) << u"2024-3-9 21:09:50 星期六"_qs;
        QTest::newRow("leap day") << at(2024, 2, 29, 7, 0, 0) << u"2024-2-29 07:00:00 星期四"_qs;
    }

    void clockText()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, caption);
        // An interval of 0 stops the timer, so the caption checked below comes from the direct
        // call.
        Main(u"时钟1"_qs).setInterval(0);
        fixedNow = now;
        OnClockTick();
        QCOMPARE(Clock.caption(), caption);
    }

    // A tick recognises the frame on show by its bytes and moves to the next one. Any other
    // content is left alone, even frame 1 without its last byte, so a match needs the whole
    // picture.
    void signalBarsStep_data()
    {
        QTest::addColumn<QByteArray>("shown");
        QTest::addColumn<QByteArray>("next");
        const auto &f = SignalBarPictures();
        const QByteArray other = AssetBytes(u"weather_sunny_normal.png"_qs);
        QTest::newRow("1 -> 2") << f[0] << f[1];
        QTest::newRow("2 -> 3") << f[1] << f[2];
        QTest::newRow("3 -> 1") << f[2] << f[0];
        QTest::newRow("another picture stays") << other << other;
        QTest::newRow("no picture stays") << QByteArray() << QByteArray();
        QTest::newRow("frame 1 cut short stays") << f[0].left(f[0].size() - 1) << f[0].left(f[0].size() - 1);
    }

    void signalBarsStep()
    {
        QFETCH(QByteArray, shown);
        QFETCH(QByteArray, next);
        Main(u"时钟1"_qs).setInterval(0);
        // A caption the clock never writes; seeing the time afterwards proves that the tick also
        // updates the text in the rows where the picture stays.
        Clock.setCaption(u"标签"_qs);
        Bars.setPicture(shown);
        OnClockTick();
        QCOMPARE(Bars.picture(), next);
        QCOMPARE(Clock.caption(), u"2024-3-5 09:07:02 星期二"_qs);
    }

    void signalBarsStartAtOneAndCycle()
    {
        Main(u"时钟1"_qs).setInterval(0);
        const auto &f = SignalBarPictures();
        for (const QByteArray &frame : f)
            QVERIFY(!frame.isEmpty());
        // The frames must differ pairwise, or a tick could not tell which one is on show.
        QVERIFY(!BytesEqual(f[0], f[1]) && !BytesEqual(f[1], f[2]) && !BytesEqual(f[0], f[2]));
        Bars.setPicture(f[0]);
        // Tick 1 shows f[1], tick 2 f[2] and tick 3 f[0] again. Seven ticks make two full rounds
        // and one step more, ending at f[1].
        for (int tick = 1; tick <= 7; ++tick) {
            OnClockTick();
            QVERIFY(BytesEqual(Bars.picture(), f[std::size_t(tick % 3)]));
        }
    }

    // Both boxes start at 10 points. A click changes the focused one by a point, and with the
    // focus elsewhere or nowhere both stay at 10.
    void fontButtonsChangeTheFocusedBox_data()
    {
        QTest::addColumn<QString>("focused"); // empty: no unit
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("work");
        QTest::addColumn<int>("problem");
        QTest::newRow("work smaller") << u"编辑框1_工作情况"_qs << Smaller << 9 << 10;
        QTest::newRow("work larger") << u"编辑框1_工作情况"_qs << Larger << 11 << 10;
        QTest::newRow("problem smaller") << u"编辑框1_问题"_qs << Smaller << 10 << 9;
        QTest::newRow("problem larger") << u"编辑框1_问题"_qs << Larger << 10 << 11;
        QTest::newRow("tree") << u"树型框1"_qs << Larger << 10 << 10;
        QTest::newRow("recipient box") << u"编辑框2_收件人"_qs << Smaller << 10 << 10;
        QTest::newRow("weather box") << u"编辑框1_天气"_qs << Larger << 10 << 10;
        QTest::newRow("nothing") << QString() << Smaller << 10 << 10;
    }

    void fontButtonsChangeTheFocusedBox()
    {
        QFETCH(QString, focused);
        QFETCH(QString, button);
        QFETCH(int, work);
        QFETCH(int, problem);
        QCOMPARE(Work.fontSize(), 10);
        QCOMPARE(Problem.fontSize(), 10);
        if (focused.isEmpty()) {
            // Loading the window may have put the focus somewhere, so the row without a unit has
            // to clear it.
            if (QWidget *w = QApplication::focusWidget())
                w->clearFocus();
        } else {
            QVERIFY(FocusUnit(Main(focused)));
        }
        Click(button);
        QCOMPARE(Work.fontSize(), work);
        QCOMPARE(Problem.fontSize(), problem);
        // The click must not take the focus away from the box, otherwise a second click would find
        // no box to change.
        if (!focused.isEmpty())
            QVERIFY(HasFocus(Main(focused)));
    }

    // Pixels are points * 96 / 72, rounded: 9 points give 12, 10 give 13.33 and so 13, 11 give
    // 14.67 and so 15.
    void fontPixelsAt96Dpi_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("pixels");
        QTest::newRow("smaller") << Smaller << 12;
        QTest::newRow("larger") << Larger << 15;
    }

    void fontPixelsAt96Dpi()
    {
        QFETCH(QString, button);
        QFETCH(int, pixels);
        // The expected pixel sizes hold at 96 dots per inch; at another density the test is
        // skipped rather than failed.
        if (QGuiApplication::primaryScreen()->logicalDotsPerInchY() != 96.0)
            QSKIP("the screen is not at 96 pixels per inch");
        QWidget *work = UnitWidget(MainWindowName, u"编辑框1_工作情况"_qs);
        QCOMPARE(work->font().pixelSize(), 13);
        QVERIFY(FocusUnit(Work));
        Click(button);
        QCOMPARE(work->font().pixelSize(), pixels);
    }

    // No bound of our own: every click asks for one point off the box's size; below one
    // point the box keeps the smallest font the screen draws.
    void fontHasNoBounds_data()
    {
        // Nine clicks down from 10 reach 1, and 30 clicks stay there. One click up from 1 gives 2,
        // so the clicks past the limit are not saved up, and 70 plus five clicks passes 72 to
        // reach 75.
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("points");
        QTest::newRow("down to one point") << 10 << Smaller << 9 << 1;
        QTest::newRow("past one point") << 10 << Smaller << 30 << 1;
        QTest::newRow("up from one point") << 1 << Larger << 1 << 2;
        QTest::newRow("past 72 points") << 70 << Larger << 5 << 75;
    }

    void fontHasNoBounds()
    {
        QFETCH(int, start);
        QFETCH(QString, button);
        QFETCH(int, clicks);
        QFETCH(int, points);
        Problem.setFontSize(start);
        QCOMPARE(Problem.fontSize(), start);
        QVERIFY(FocusUnit(Problem));
        for (int i = 0; i < clicks; ++i)
            Click(button);
        QCOMPARE(Problem.fontSize(), points);
        // pixelSize() is -1 for a font set in points, so this also checks that the widget's font
        // is set in pixels.
        QVERIFY(UnitWidget(MainWindowName, u"编辑框1_问题"_qs)->font().pixelSize() >= 1);
    }

    void panelBoxStepsFromThePageBox_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("work") << u"编辑框1_工作情况"_qs;
        QTest::newRow("problem") << u"编辑框1_问题"_qs;
    }

    void panelBoxStepsFromThePageBox()
    {
        QFETCH(QString, box);
        OpenPanel();
        // The page box gets a size unlike the panel box's 10, so the result shows which of the two
        // the step starts from.
        Main(box).setFontSize(14);
        QCOMPARE(Panel(box).fontSize(), 10);
        QVERIFY(FocusUnit(Panel(box)));
        Click(Larger);
        QCOMPARE(Panel(box).fontSize(), 15);
        Click(Larger);
        // The page box stays at 14, so a second click computes 14 + 1 = 15 again instead of adding
        // to the panel's own size.
        QCOMPARE(Panel(box).fontSize(), 15);
        // Still the page's size minus one, larger than the panel box was before.
        Click(Smaller);
        Click(Smaller);
        QCOMPARE(Panel(box).fontSize(), 13);
        // The remaining box must keep its 10 points both on the page and in the panel.
        const QString other = box == u"编辑框1_问题"_qs ? u"编辑框1_工作情况"_qs : u"编辑框1_问题"_qs;
        QCOMPARE(Main(box).fontSize(), 14);
        QCOMPARE(Main(other).fontSize(), 10);
        QCOMPARE(Panel(other).fontSize(), 10);
        QVERIFY(HasFocus(Panel(box)));
    }

    // Leaving the box gives 0x606060, which is neither the colour it started with nor the one it
    // has while focused.
    void recipientBoxLightsUpWhileFocused()
    {
        QCOMPARE(Recipient.textColor(), 0xC0C0C0);
        QCOMPARE(RecipientCaption.textColor(), 0x808080);
        QVERIFY(!Recipient.bold());
        // Not a tab stop: only a click brings the focus in.
        QVERIFY(FocusUnit(Main(u"编辑框1_上报人"_qs)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(!HasFocus(Recipient));
        QTest::mouseClick(UnitWidget(MainWindowName, u"编辑框2_收件人"_qs), Qt::LeftButton);
        QVERIFY(HasFocus(Recipient));
        // The second round enters the box from its left state instead of its initial one, and the
        // colours must come out the same.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(Recipient.textColor(), 0xFFFF00);
            QCOMPARE(RecipientCaption.textColor(), 0xFFFF00);
            QVERIFY(Recipient.bold());
            QVERIFY(FocusUnit(Main(u"编辑框1_天气"_qs)));
            QCOMPARE(Recipient.textColor(), 0x606060);
            QCOMPARE(RecipientCaption.textColor(), 0x606060);
            QVERIFY(!Recipient.bold());
            QVERIFY(FocusUnit(Recipient));
        }
    }

    void recipientFollowsTheBox()
    {
        QTest::mouseClick(UnitWidget(MainWindowName, u"编辑框2_收件人"_qs), Qt::LeftButton);
        // Typed through key events, so the recipient has to follow the user's edits; the backspace
        // and the setContent calls below check deletion and changes made by the program.
        QTest::keyClicks(QApplication::focusWidget(), u"li@x.cn"_qs);
        QCOMPARE(*CurrentRecipient, u"li@x.cn"_qs);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QCOMPARE(*CurrentRecipient, u"li@x.c"_qs);
        Recipient.setContent(u"王工 <wang@site.cn>"_qs);
        QCOMPARE(*CurrentRecipient, u"王工 <wang@site.cn>"_qs);
        Recipient.setContent(QString());
        // Emptying the box leaves a recipient that is an empty string, not an optional without a
        // value; the check comes first because the next line dereferences it.
        QVERIFY(CurrentRecipient.has_value());
        QCOMPARE(*CurrentRecipient, QString());
    }
};

QTEST_MAIN(ClockTest)
#include "tst_clock.moc"
