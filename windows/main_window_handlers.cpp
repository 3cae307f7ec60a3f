#include "windows/main_window_handlers.h"

#include "app/command_turn.h"
#include "app/globals.h"
#include "export/mail.h"
#include "logbook/record_database.h"
#include "logbook/record_tree.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "windows/cover_window.h"
#include "windows/effects.h"
#include "windows/main_window.h"
#include "windows/tips.h"

using namespace platform;

namespace {

constexpr int BookStartLeft = -538;
constexpr int SlideInStop = 17;
constexpr int SlideInStep = 10;
constexpr int SlideOutLimit = 30;
constexpr int SlideOutStep = 20;
constexpr int SlideTimerMs = 1;
constexpr int SlideOutWaitMs = 700;

const Unit &Book()
{
    static const Unit book = Main(u"图片框1_册子"_qs);
    return book;
}

} // namespace

void OnMainWindowCreated()
{
    const Unit datePicker = Main(u"日期框1"_qs);
    DayName = ToText(GetYear(datePicker.dateTime())) + u"."_qs + ToText(GetMonth(datePicker.dateTime())) + u"."_qs +
              ToText(GetDay(datePicker.dateTime()));
    CommandTurn().DropQueued(false);
    AllowMails();
    OpenRecordDatabase();
    SetButtonTips();
    ToggleCoverPage();
    StartThread(LoadRecordTreeThread);
    Book().setVisible(false);
    WindowWipeIn(GetWindowHandle(MainWindowName), 0, 10);
    Book().setVisible(true);
    Book().setLeft(BookStartLeft);
    OnBookSlideInTick();
    AddBalloonTip(Main(u"气球提示框1"_qs), Main(u"图形按钮3_锁屏"_qs), u"编辑模式"_qs, -1);
    Main(u"时间标签1"_qs).setDisabled(true);
    Main(u"透明标签5"_qs).setDisabled(true);
}

void OnBookSlideInTick()
{
    const Unit timer = Main(u"时钟2"_qs);
    if (Book().left() < SlideInStop) {
        timer.setInterval(SlideTimerMs);
        MoveUnit(Book(), Book().left() + SlideInStep);
    }
    if (Book().left() >= SlideInStop)
        timer.setInterval(0);
}

void OnBookSlideOutTick()
{
    if (Book().left() <= SlideOutLimit) {
        Main(u"时钟3"_qs).setInterval(SlideTimerMs);
        MoveUnit(Book(), Book().left() - SlideOutStep);
    }
}

void OnCloseClicked()
{
    CommandTurn().Run([] {
        if (ShowMessageBox(u"确定关闭本软件？"_qs, 1, u"关闭软件"_qs, MainWindowName) != MsgOk)
            return;
        // Clicks queued during the slide are dropped by the close itself.
        OnBookSlideOutTick();
        Delay(SlideOutWaitMs);
        WindowWipeOut();
        OnMainWindowClose();
    });
}

void OnMainWindowClose()
{
    CommandTurn().DropQueued(true);
    EndMailsForClose();
    CloseDatabase();
    CloseAllDatabases();
    DestroyWindowOrUnit(MainWindowName);
}

void OnMinimizeClicked()
{
    WindowUnit(MainWindowName).setWindowState(WindowState::Minimized);
}
