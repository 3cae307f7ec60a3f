#include "windows/cover_window.h"

#include "platform/inifile.h"
#include "platform/runtime.h"
#include "windows/effects.h"
#include "windows/main_window.h"
#include "windows/pictures.h"
#include "windows/template_rows.h"

using namespace platform;

namespace {

void SetVisible(std::initializer_list<const char16_t *> names, bool visible)
{
    for (const char16_t *name : names)
        Main(QString::fromUtf16(name)).setVisible(visible);
}

void SetDisabled(std::initializer_list<const char16_t *> names, bool disabled)
{
    for (const char16_t *name : names)
        Main(QString::fromUtf16(name)).setDisabled(disabled);
}

void SetPictures(const Unit &button, const ButtonPictures &pictures)
{
    button.setPictures(pictures.normal, pictures.hover, pictures.pressed);
}

int PageHandle()
{
    return GetWindowHandle(MainWindowName, u"图片框1"_qs);
}

} // namespace

WindowTemplate CoverWindowTemplate()
{
    WindowTemplate t;
    t.window = {.name = CoverWindowName, .title = u"CoverWindow"_qs, .width = 483, .height = 697,
                .borderless = true, .backColor = 0x585858, .shownInTaskbar = false};
    t.units = {
        rows::Shape(u"外形框2"_qs, QString(), 0, 0, 453, 657, 0x585858, 0x585858),
        rows::Shape(u"外形框1"_qs, u"外形框2"_qs, 32, 30, 400, 186, 0x585858, 0x585858),
        {.name = u"标签2"_qs, .type = UnitType::Label, .parent = u"外形框1"_qs, .left = 38, .top = 75,
         .width = 258, .height = 77, .text = u"工作日志"_qs, .font = {u"微软雅黑"_qs, 21, false, false},
         .textColor = 0xC0C0C0, .backColor = 0x585858, .picture = u"cover_leather.png"_qs,
         .align = Align::Center},
    };
    t.bindings = {{QString(), Event::Created, Bind(OnCoverWindowCreated)}};
    return t;
}

void ToggleCoverPage()
{
    const Unit openButton = Main(u"图形按钮3_open"_qs);
    openButton.setDisabled(true);
    if (IsCreated(CoverWindowName)) {
        Main(u"外形框7"_qs).setVisible(false);
        SetVisible({u"编辑框2_收件人", u"图形按钮3_发送邮件", u"图形按钮5_创建", u"图形按钮4_截图"}, true);
        Main(u"图片框1_册子"_qs).setPicture(BookPagesPicture());
        SetVisible({u"图形按钮4_设置", u"树型框1"}, true);
        Main(u"图形按钮3_锁本"_qs).setVisible(false);
        SetVisible({u"透明标签6", u"图形按钮4_字体缩小", u"图形按钮4_字体加大", u"图形按钮4_截图1", u"图形按钮4_备份",
                    u"编辑框_日志", u"图形按钮4_word文档", u"图片框1_天气"},
                   true);
        WindowWipeIn(PageHandle(), 1, 10);
        SetPictures(openButton, CloseBookPictures());
        DestroyWindowOrUnit(CoverWindowName);
    } else {
        const Unit frame = Main(u"外形框7"_qs);
        frame.setVisible(true);
        SetZOrder(frame, 1);
        LoadWindow(CoverWindowName, QString(), false);
        frame.setVisible(true);
        SetVisible({u"编辑框2_收件人", u"图形按钮3_发送邮件", u"图形按钮5_创建", u"图形按钮4_截图", u"图形按钮4_设置",
                    u"树型框1"},
                   false);
        const Unit clasp = Main(u"图形按钮3_锁本"_qs);
        clasp.setVisible(true);
        SetZOrder(clasp, 1);
        SetVisible({u"透明标签6", u"图形按钮4_字体缩小", u"图形按钮4_字体加大", u"图形按钮4_截图1", u"图形按钮4_备份",
                    u"编辑框_日志", u"图片框1_天气", u"图形按钮4_word文档"},
                   false);
        SetPictures(openButton, OpenBookPictures());
        WindowWipeIn(PageHandle(), 1, 10);
    }
    openButton.setDisabled(false);
}

void OnLockBookClicked()
{
    ToggleCoverPage();
}

void OnCoverWindowCreated()
{
    Main(u"图片框1_册子"_qs).setPicture(BookCoverPicture());
    SetParentWindow(CoverWindowName, MainWindowName, u"外形框7"_qs);
    const Unit frame = Main(u"外形框7"_qs);
    MoveUnit(WindowUnit(CoverWindowName), 0, 0, frame.width(), frame.height());
    Unit(CoverWindowName, u"标签2"_qs)
        .setCaption(ReadIniText(GetRunDirectory() + u"\\data\\data.ini"_qs, u"界面"_qs, u"表头"_qs));
    WindowWipeIn(GetWindowHandle(CoverWindowName), 0, 10);
}

void ToggleLockMode()
{
    const Unit padlock = Main(u"图形按钮3_锁屏"_qs);
    const Unit log = Main(u"编辑框_日志"_qs);
    const Unit balloon = Main(u"气球提示框1"_qs);
    const QByteArray normal = padlock.normalPicture();
    if (BytesEqual(normal, UnlockedPadlockPictures().normal)) {
        Main(u"编辑框1_工作情况"_qs).setReadOnly(true);
        Main(u"编辑框1_问题"_qs).setReadOnly(true);
        SetDisabled({u"编辑框1_天气", u"编辑框2_气温", u"日期框1", u"编辑框1_上报人", u"编辑框4", u"图形按钮4_备份",
                     u"图形按钮4_word文档", u"图形按钮4_设置", u"图形按钮5_创建", u"图形按钮4_截图",
                     u"图形按钮3_发送邮件", u"图形按钮4_截图1"},
                    true);
        SetPictures(padlock, LockedPadlockPictures());
        log.setTextColor(0x29DEF4);
        log.setContent(QString());
        AppendEditText(log, u"锁定模式！\r\n"_qs);
        AddBalloonTip(balloon, padlock, u"查阅模式"_qs, -1);
        Main(u"标签2"_qs).setCaption(u"锁定模式"_qs);
    } else if (BytesEqual(normal, LockedPadlockPictures().normal)) {
        Main(u"编辑框1_工作情况"_qs).setReadOnly(false);
        Main(u"编辑框1_问题"_qs).setReadOnly(false);
        SetDisabled({u"编辑框1_天气", u"编辑框2_气温", u"日期框1", u"编辑框1_上报人", u"编辑框4", u"图形按钮4_设置",
                     u"图形按钮5_创建", u"图形按钮4_备份", u"图形按钮4_word文档", u"图形按钮4_截图",
                     u"图形按钮3_发送邮件", u"图形按钮4_截图1"},
                    false);
        AddBalloonTip(balloon, padlock, u"编辑模式"_qs, -1);
        log.setContent(QString());
        AppendEditText(log, u"解除锁定！"_qs);
        Main(u"标签2"_qs).setCaption(u"正常模式"_qs);
        SetPictures(padlock, UnlockedPadlockPictures());
        log.setTextColor(0xAAAA00);
    }
}
