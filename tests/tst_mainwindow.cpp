// The main window from start-up to close: layout, the book's slide, the cover, the lock mode,
// the tips and the ways out.
#include "app/entry.h"
#include "app/globals.h"
#include "platform/region.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "support/testenv.h"
#include "windows/cover_window.h"
#include "windows/main_window.h"
#include "windows/main_window_handlers.h"
#include "windows/pictures.h"

#include <QApplication>
#include <QStringEncoder>
#include <QTimer>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace platform;

namespace {
// Looks the main window up among the open top-level widgets by object name and returns null when
// it isn't there. The result isn't cached, because every test opens a window of its own.
QWidget *MainWidget()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == MainWindowName)
            return w;
    return nullptr;
}

// Waits for a condition while events run.
bool WaitFor(const std::function<bool()> &done, int ms = 5000)
{
    // Returns as soon as the condition holds, or false once ms milliseconds have passed. The event
    // loop keeps running meanwhile, so timers such as the slide's can do their work.
    return QTest::qWaitFor(done, ms);
}

// Controls that show with the book open and hide under the cover. startUpState and
// coverOpensAndCloses walk this list to check both states, so a tool added to the pages belongs
// here too.
const QStringList PageTools = {
    u"编辑框2_收件人"_qs, u"图形按钮3_发送邮件"_qs, u"图形按钮5_创建"_qs, u"图形按钮4_截图"_qs, u"图形按钮4_设置"_qs,
    u"树型框1"_qs, u"透明标签6"_qs, u"图形按钮4_字体缩小"_qs, u"图形按钮4_字体加大"_qs, u"图形按钮4_截图1"_qs,
    u"图形按钮4_备份"_qs, u"编辑框_日志"_qs, u"图形按钮4_word文档"_qs, u"图片框1_天气"_qs};
} // namespace

// Qt Test calls init and cleanup around each test function and each data row, so every case gets a
// newly opened window on a fresh run directory. State left by one case, such as lock mode, a moved
// book or a settings file, must not be relied on by the next.
class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testenv::PrepareWindows(0.05); }

    void init()
    {
        // Comes before the window opens, so that the data.ini written by coverOpensAndCloses isn't
        // there for a later case.
        testenv::FreshRunDirectory();
        // The fixed date makes the day name predictable: startUpState expects 2024.3.5, with no
        // leading zeros on month and day.
        QVERIFY(testenv::OpenMainWindow(QDateTime(QDate(2024, 3, 5), QTime(9, 30))));
    }

    void cleanup()
    {
        // Runs even when a test stopped early at a failed check. Some responders capture locals of
        // their test by reference, and those are gone by now, so the responder is dropped before
        // closing the windows could call it.
        SetMessageBoxResponder({});
        // Several tests have already closed everything themselves, so this has to succeed with no
        // window loaded as well.
        QVERIFY(testenv::CloseWindows());
    }

    void startUpState()
    {
        QWidget *w = MainWidget();
        QVERIFY(w);
        QCOMPARE(w->size(), QSize(951, 700));
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w->windowTitle(), u"Tavrolin"_qs);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The window is centred on the full screen, not on the area left by a taskbar. On a 1920 x
        // 1080 screen the expected corner is (484, 190), as 969 / 2 is cut to a whole number.
        QCOMPARE(w->geometry().center(), QRect(screen.x() + (screen.width() - 951) / 2,
                                               screen.y() + (screen.height() - 700) / 2, 951, 700).center());
        QCOMPARE(*DayName, u"2024.3.5"_qs);
        // 22 is where the book comes to rest after sliding in. It is checked without waiting, so
        // the slide has to be over when init returns.
        QCOMPARE(Main(u"图片框1_册子"_qs).left(), 22);
        QVERIFY(Main(u"图片框1_册子"_qs).visible());
        QVERIFY(IsCreated(CoverWindowName));
        QVERIFY(Main(u"外形框7"_qs).visible());
        QVERIFY(Main(u"时间标签1"_qs).disabled());
        QVERIFY(Main(u"透明标签5"_qs).disabled());
        QVERIFY(BytesEqual(Main(u"图形按钮3_open"_qs).normalPicture(), OpenBookPictures().normal));
        QVERIFY(BytesEqual(Main(u"图片框1_册子"_qs).picture(), BookCoverPicture()));
        for (const QString &tool : PageTools)
            QVERIFY2(!Main(tool).visible(), qPrintable(tool));
        // The clasp is the reverse of the page tools: it shows while the cover is shut and hides
        // once the book is open.
        QVERIFY(Main(u"图形按钮3_锁本"_qs).visible());
        // The cover fills its frame.
        QCOMPARE(WindowUnit(CoverWindowName).width(), 453);
        QCOMPARE(WindowUnit(CoverWindowName).height(), 657);
        // The last reveal was the main window's own: pattern 0, 10 ms, the default 34 steps.
        QCOMPARE(LastWipeWindow, GetWindowHandle(MainWindowName));
        QCOMPARE(LastWipePattern, 0);
        QCOMPARE(LastWipeDelay, 10);
        QCOMPARE(LastWipeSteps, 34);
    }

    void tabOrderAndEnter()
    {
        // Keys go to whichever widget has the focus at that moment, so each step here depends on
        // the one before having moved it correctly.
        QWidget *w = MainWidget();
        w->activateWindow();
        const QStringList order = {u"编辑框1_天气"_qs, u"编辑框2_气温"_qs, u"编辑框1_工作情况"_qs, u"编辑框1_问题"_qs,
                                   u"编辑框1_上报人"_qs};
        ToggleCoverPage();
        QVERIFY(FocusUnit(Main(order[0])));
        // In a single-line box Enter moves on to the next field, just as Tab does.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(HasFocus(Main(order[1])));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(HasFocus(Main(order[2])));
        // Enter in the editable work box makes a line break and keeps the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(HasFocus(Main(order[2])));
        // The line break is stored as the pair CR LF, not as a lone LF.
        QVERIFY(Main(order[2]).content().contains(u"\r\n"_qs));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(IsCreated(MainWindowName));
        QVERIFY(w->isVisible());
        // A picture button never takes the focus.
        QVERIFY(FocusUnit(Main(order[3])));
        auto *button = w->findChild<QWidget *>(u"图形按钮4_字体加大"_qs);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(HasFocus(Main(order[3])));
    }

    // Picture, shape and label areas act as handles for dragging the frameless window, while edit
    // boxes and buttons keep the mouse for themselves. The clock label is disabled, as
    // startUpState checks, and must still drag.
    void dragAnywhere_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("moves");
        QTest::newRow("desk picture box") << u"图片框3"_qs << QPoint(600, 500) << true;
        QTest::newRow("tree frame shape box") << u"外形框6"_qs << QPoint(1, 1) << true;
        QTest::newRow("clock label") << u"时间标签1"_qs << QPoint(5, 5) << true;
        QTest::newRow("recipient edit box") << u"编辑框2_收件人"_qs << QPoint(5, 5) << false;
        QTest::newRow("close button") << u"图形按钮2"_qs << QPoint(5, 5) << false;
    }

    void dragAnywhere()
    {
        QFETCH(QString, unit);
        QFETCH(QPoint, at);
        QFETCH(bool, moves);
        ToggleCoverPage(); // the recipient box shows only with the book open
        QVERIFY(QTest::qWaitFor([] { return !IsCreated(CoverWindowName); }));
        QWidget *w = MainWidget();
        auto *target = w->findChild<QWidget *>(unit);
        QVERIFY(target && target->isVisible());
        const QPoint before = w->pos();
        // Builds the events by hand and delivers them synchronously, so the window position can be
        // read straight after. The global point is worked out at the time of sending: once the
        // move has shifted the window by (30, 20), the release maps to a point (60, 40) from the
        // press, and the window must not follow it.
        auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
            // By Qt's convention a move event names no button of its own; the held button is
            // passed in the buttons argument instead.
            QMouseEvent e(type, QPointF(local), QPointF(target->mapToGlobal(local)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(target, &e);
        };
        send(QEvent::MouseButtonPress, at, Qt::LeftButton);
        send(QEvent::MouseMove, at + QPoint(30, 20), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at + QPoint(30, 20), Qt::NoButton);
        QCOMPARE(w->pos(), moves ? before + QPoint(30, 20) : before);
        w->move(before);
    }

    void coverOpensAndCloses()
    {
        ToggleCoverPage();
        // The cover may still exist when ToggleCoverPage returns, so its removal is waited for.
        // Closing the book is checked at once further down, because the cover has to be back by
        // the end of that call.
        QVERIFY(WaitFor([] { return !IsCreated(CoverWindowName); }));
        QVERIFY(!Main(u"外形框7"_qs).visible());
        QVERIFY(BytesEqual(Main(u"图片框1_册子"_qs).picture(), BookPagesPicture()));
        QVERIFY(BytesEqual(Main(u"图形按钮3_open"_qs).normalPicture(), CloseBookPictures().normal));
        QVERIFY(BytesEqual(Main(u"图形按钮3_open"_qs).hoverPicture(), CloseBookPictures().hover));
        QVERIFY(BytesEqual(Main(u"图形按钮3_open"_qs).pressedPicture(), CloseBookPictures().pressed));
        for (const QString &tool : PageTools)
            QVERIFY2(Main(tool).visible(), qPrintable(tool));
        QVERIFY(!Main(u"图形按钮3_锁本"_qs).visible());
        QVERIFY(!Main(u"图形按钮3_open"_qs).disabled());
        // Opening wipes in the page's picture box with pattern 1, unlike the start-up reveal,
        // which runs on the whole main window with pattern 0.
        QCOMPARE(LastWipeWindow, GetWindowHandle(MainWindowName, u"图片框1"_qs));
        QCOMPARE(LastWipePattern, 1);

        // Closing again reads the title afresh from the settings file.
        QDir().mkpath(GetRunDirectory() + u"/data"_qs);
        QFile ini(GetRunDirectory() + u"/data/data.ini"_qs);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Section, key and value are Chinese text that the program reads as GB18030, so the file
        // is written in that encoding. It is closed before the toggle so that buffered bytes are
        // on disk when the title is read.
        ini.write(QStringEncoder("GB18030").encode(u"[界面]\r\n表头=施工日志\r\n"_qs));
        ini.close();
        ToggleCoverPage();
        QVERIFY(IsCreated(CoverWindowName));
        QCOMPARE(Unit(CoverWindowName, u"标签2"_qs).caption(), u"施工日志"_qs);
        QVERIFY(BytesEqual(Main(u"图片框1_册子"_qs).picture(), BookCoverPicture()));
        QVERIFY(BytesEqual(Main(u"图形按钮3_open"_qs).normalPicture(), OpenBookPictures().normal));
        for (const QString &tool : PageTools)
            QVERIFY2(!Main(tool).visible(), qPrintable(tool));

        // The clasp opens the book like the tab.
        OnLockBookClicked();
        QVERIFY(WaitFor([] { return !IsCreated(CoverWindowName); }));
    }

    void lockAndUnlock()
    {
        // Controls that lock mode disables. The two large text boxes are not among them: they turn
        // read-only instead, and the tree and 编辑框a stay enabled.
        const QStringList lockedOut = {u"编辑框1_天气"_qs, u"编辑框2_气温"_qs, u"日期框1"_qs, u"编辑框1_上报人"_qs,
                                       u"编辑框4"_qs, u"图形按钮4_备份"_qs, u"图形按钮4_word文档"_qs,
                                       u"图形按钮4_设置"_qs, u"图形按钮5_创建"_qs, u"图形按钮4_截图"_qs,
                                       u"图形按钮3_发送邮件"_qs, u"图形按钮4_截图1"_qs};
        const Unit log = Main(u"编辑框_日志"_qs);
        const Unit padlock = Main(u"图形按钮3_锁屏"_qs);
        const Unit balloon = Main(u"气球提示框1"_qs);
        QCOMPARE(BalloonTipText(balloon, padlock), std::optional<QString>(u"编辑模式"_qs));
        // At start-up the pressed picture comes from the locked set although the tip says edit
        // mode. After locking and unlocking once it comes from the unlocked set, as checked near
        // the end.
        QVERIFY(BytesEqual(padlock.pressedPicture(), LockedPadlockPictures().pressed));
        // The click tells the current mode from the button's picture, so the two sets must differ
        // or the modes couldn't be told apart.
        QVERIFY(!BytesEqual(UnlockedPadlockPictures().normal, LockedPadlockPictures().normal));
        // Puts older text in the log, so the exact comparison after the toggle proves that the
        // lock message replaces the content and isn't appended to it.
        AppendEditText(log, u"\r\n之前的内容"_qs);

        ToggleLockMode();
        QCOMPARE(log.content(), u"锁定模式！\r\n"_qs);
        QCOMPARE(log.textColor(), 0x29DEF4);
        QCOMPARE(Main(u"标签2"_qs).caption(), u"锁定模式"_qs);
        QVERIFY(Main(u"编辑框1_工作情况"_qs).readOnly());
        QVERIFY(Main(u"编辑框1_问题"_qs).readOnly());
        for (const QString &name : lockedOut)
            QVERIFY2(Main(name).disabled(), qPrintable(name));
        QVERIFY(!Main(u"树型框1"_qs).disabled());
        QVERIFY(!Main(u"编辑框a"_qs).disabled());
        QVERIFY(BytesEqual(padlock.normalPicture(), LockedPadlockPictures().normal));
        QCOMPARE(BalloonTipText(balloon, padlock), std::optional<QString>(u"查阅模式"_qs));

        // Lock mode survives the cover: opening the book shows the tools disabled.
        ToggleCoverPage();
        QVERIFY(WaitFor([] { return !IsCreated(CoverWindowName); }));
        QVERIFY(Main(u"图形按钮5_创建"_qs).visible());
        QVERIFY(Main(u"图形按钮5_创建"_qs).disabled());

        ToggleLockMode();
        QCOMPARE(log.content(), u"解除锁定！"_qs);
        QCOMPARE(log.textColor(), 0xAAAA00);
        QCOMPARE(Main(u"标签2"_qs).caption(), u"正常模式"_qs);
        QVERIFY(!Main(u"编辑框1_工作情况"_qs).readOnly());
        for (const QString &name : lockedOut)
            QVERIFY2(!Main(name).disabled(), qPrintable(name));
        QVERIFY(BytesEqual(padlock.normalPicture(), UnlockedPadlockPictures().normal));
        QVERIFY(BytesEqual(padlock.pressedPicture(), UnlockedPadlockPictures().pressed));
        QCOMPARE(BalloonTipText(balloon, padlock), std::optional<QString>(u"编辑模式"_qs));

        // A padlock picture of neither set makes the click do nothing.
        padlock.setPictures(BookCoverPicture(), BookCoverPicture(), BookCoverPicture());
        ToggleLockMode();
        QCOMPARE(log.content(), u"解除锁定！"_qs);
    }

    void hoverTips_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        // Target and expected tip. Two edit boxes share one text, so the rows are named after the
        // target, which is unique.
        const std::pair<const char16_t *, const char16_t *> tips[] = {
            {u"图形按钮4_设置", u"界面与邮箱设置"}, {u"图形按钮4_截图", u"截图到本地"},
            {u"图形按钮3_发送邮件", u"发送邮件备份"}, {u"图形按钮5_创建", u"创建"},
            {u"图形按钮4_字体缩小", u"缩小字体"}, {u"图形按钮4_字体加大", u"加大字体"},
            {u"图形按钮4_截图1", u"打开备份"}, {u"图形按钮4_备份", u"数据库备份到本地"},
            {u"编辑框2_收件人", u"收件人邮箱地址"}, {u"图片框2", u"已发送邮件"},
            {u"图形按钮2", u"最小化窗口"}, {u"图形按钮1", u"关闭软件"},
            {u"图形按钮4_word文档", u"导出Word功能"}, {u"编辑框a", u"此标题请在设置中修改"},
            {u"编辑框4", u"此标题请在设置中修改"}, {u"图形按钮4_晴", u"晴"},
            {u"图形按钮4_多云", u"多云"}, {u"图形按钮4_阴", u"阴"},
            {u"图形按钮4_小雨", u"小雨"}, {u"图形按钮4_中雨", u"中雨"},
            {u"图形按钮4_大雨", u"大雨"}, {u"图形按钮4_阴转雨", u"阴转雨"},
            {u"图形按钮4_雨转阴", u"雨转阴"}, {u"图形按钮4_雨转晴", u"雨转晴"},
            {u"图形按钮4_晴转雨", u"晴转雨"}};
        for (const auto &[target, text] : tips)
            QTest::newRow(QString::fromUtf16(target).toUtf8().constData())
                << QString::fromUtf16(target) << QString::fromUtf16(text);
    }

    void hoverTips()
    {
        QFETCH(QString, target);
        QFETCH(QString, text);
        // Comparing optionals keeps a control without a tip apart from one whose tip is empty. The
        // book is still shut here, so tips must be in place for hidden tools too.
        QCOMPARE(BalloonTipText(Main(u"气球提示框1"_qs), Main(target)), std::optional<QString>(text));
    }

    void closeCancelChangesNothing()
    {
        int asked = 0;
        SetMessageBoxResponder([&](const QString &text, int flags, const QString &caption) {
            ++asked;
            // A failed QCOMPARE leaves the enclosing function with a plain return, which wouldn't
            // compile in a responder that returns a value. The inner void lambda takes that
            // return, and the responder still answers Cancel.
            [&] {
                QCOMPARE(text, u"确定关闭本软件？"_qs);
                QCOMPARE(flags, 1);
                QCOMPARE(caption, u"关闭软件"_qs);
            }();
            return MsgCancel;
        });
        QTest::mouseClick(MainWidget()->findChild<QWidget *>(u"图形按钮1"_qs), Qt::LeftButton);
        QCOMPARE(asked, 1);
        // Gives a slide-out or a close started by mistake time to show before the state is
        // checked.
        QTest::qWait(50);
        QVERIFY(IsCreated(MainWindowName));
        QCOMPARE(Main(u"图片框1_册子"_qs).left(), 22);
        // An interval of 0 means the timer is stopped, so the slide-out hasn't begun.
        QCOMPARE(Main(u"时钟3"_qs).interval(), 0);
    }

    void closeRightAfterStartHidesMainWindowWithPattern0()
    {
        QVector<std::pair<int, QRegion>> regions;
        SetWindowRgnObserver([&](int handle, const QRegion &r) { regions.push_back({handle, r}); });
        QVector<int> lefts;
        SetMessageBoxResponder([](const QString &, int, const QString &) { return MsgOk; });
        // Fetched before the click, because the window no longer exists when the recorded regions
        // are compared.
        const int mainHandle = GetWindowHandle(MainWindowName);
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            // The probe goes on firing while the windows close, so the book's position is read
            // only as long as the main window exists.
            if (IsCreated(MainWindowName))
                lefts.push_back(Main(u"图片框1_册子"_qs).left());
        });
        probe.start(1);
        QTest::mouseClick(MainWidget()->findChild<QWidget *>(u"图形按钮1"_qs), Qt::LeftButton);
        QVERIFY(WaitFor([] { return LoadedWindowCount() == 0; }));
        // Observer and probe are stopped before the checks, since a failed check returns at once
        // and the observer refers to local vectors.
        SetWindowRgnObserver({});
        probe.stop();
        // The slide-out kept going during the wait, 20 px a tick, never stopping by itself.
        QVERIFY(lefts.size() > 3);
        // The last sample has to be left of -18, which takes at least three steps out: 22, 2, -18,
        // -38. The loop then checks that each sample is a whole number of steps away, for example
        // 22 - (-38) = 60.
        QVERIFY(lefts.last() < 22 - 20 * 2);
        for (int left : lefts)
            QVERIFY((22 - left) % 20 == 0);
        // The hide ran on the main window, ending with nothing drawn.
        QVERIFY(!regions.isEmpty());
        QCOMPARE(regions.last().first, mainHandle);
        QVERIFY(regions.last().second.isEmpty());
        // One region for each step of the wipe, matching the default of 34 steps seen in
        // startUpState.
        QCOMPARE(regions.size(), 34);
    }

    void closeAfterOpeningHidesThePageWithPattern1()
    {
        ToggleCoverPage();
        QVERIFY(WaitFor([] { return !IsCreated(CoverWindowName); }));
        QVector<int> handles;
        SetWindowRgnObserver([&](int handle, const QRegion &) { handles.push_back(handle); });
        SetMessageBoxResponder([](const QString &, int, const QString &) { return MsgOk; });
        OnCloseClicked();
        // Removed as soon as the handler returns, so the regions recorded must have been set
        // during the call itself.
        SetWindowRgnObserver({});
        QVERIFY(!handles.isEmpty());
        for (int h : handles)
            QCOMPARE(h, GetWindowHandle(MainWindowName, u"图片框1"_qs));
        QVERIFY(WaitFor([] { return LoadedWindowCount() == 0; }));
    }

    // The question and the hiding wipe belong to the close button. A close that reaches the window
    // another way, here through QWidget::close, must skip both and still unload every window.
    void closeFromElsewhereAsksNothing()
    {
        int asked = 0;
        // Should a question come up after all, it is counted and answered, so the test fails on
        // the count and doesn't hang on a dialog.
        SetMessageBoxResponder([&](const QString &, int, const QString &) {
            ++asked;
            return MsgOk;
        });
        int regions = 0;
        SetWindowRgnObserver([&](int, const QRegion &) { ++regions; });
        MainWidget()->close();
        QVERIFY(WaitFor([] { return LoadedWindowCount() == 0; }));
        SetWindowRgnObserver({});
        QCOMPARE(asked, 0);
        QCOMPARE(regions, 0);
    }

    void minimiseOnlyMinimises()
    {
        const int left = Main(u"图片框1_册子"_qs).left();
        QTest::mouseClick(MainWidget()->findChild<QWidget *>(u"图形按钮2"_qs), Qt::LeftButton);
        QCOMPARE(WindowUnit(MainWindowName).windowState(), WindowState::Minimized);
        QVERIFY(IsCreated(MainWindowName));
        QVERIFY(IsCreated(CoverWindowName));
        QCOMPARE(Main(u"图片框1_册子"_qs).left(), left);
    }

    // The rows fit a step of 10 px and a stop at 17 or beyond. From -538 it takes 56 steps to
    // reach 22. At 17 the book stays put. From 16 one step leads to 26, and the same call stops
    // the timer.
    void slideInFromAnyStart_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("rest");
        QTest::addColumn<int>("timerAfterFirstCall");
        QTest::newRow("template start") << -538 << 22 << 1;
        QTest::newRow("already in place") << 17 << 17 << 0;
        QTest::newRow("one step short") << 16 << 26 << 0;
    }

    void slideInFromAnyStart()
    {
        QFETCH(int, start);
        QFETCH(int, rest);
        QFETCH(int, timerAfterFirstCall);
        MoveUnit(Main(u"图片框1_册子"_qs), start);
        // Calls the tick handler directly, in place of the timer. No events run before the next
        // check, so the interval seen there is the one this single call left behind; in the first
        // row the timer then carries the book the rest of the way.
        OnBookSlideInTick();
        QCOMPARE(Main(u"时钟2"_qs).interval(), timerAfterFirstCall);
        QVERIFY(WaitFor([] { return Main(u"时钟2"_qs).interval() == 0; }));
        QCOMPARE(Main(u"图片框1_册子"_qs).left(), rest);
    }
};

// Supplies main with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
