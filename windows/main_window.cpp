// MainWindow: a ring-bound log book on a dark desk, the record page in the book, the tools,
// the record tree, the status log, the clock and the recipient box on the right.
#include "windows/main_window.h"

#include "logbook/record_commands.h"
#include "logbook/record_page.h"
#include "logbook/record_tree.h"
#include "windows/export_bindings.h"
#include "windows/clock.h"
#include "windows/cover_window.h"
#include "windows/settings_window.h"
#include "windows/weather_picker.h"
#include "windows/main_window_handlers.h"
#include "windows/template_rows.h"

using namespace platform;
using namespace rows;

namespace {

QVector<UnitSpec> DeskAndBook()
{
    return {
        {.name = u"图片框3"_qs, .type = UnitType::PicBox, .left = 0, .top = 0, .width = 950, .height = 700,
         .backColor = 0x000000, .picture = u"desk.png"_qs},
        {.name = u"图片框1_册子"_qs, .type = UnitType::PicBox, .parent = u"图片框3"_qs, .left = 21, .top = 8,
         .width = 548, .height = 687, .backColor = 0x000000, .picture = u"book_cover.png"_qs},
        {.name = u"图片框1"_qs, .type = UnitType::PicBox, .parent = u"图片框1_册子"_qs, .left = 60, .top = 12,
         .width = 453, .height = 654, .backColor = 0xFFFFFF},
        Shape(u"外形框7"_qs, u"图片框1_册子"_qs, 60, 11, 453, 657, 0x585858, 0x585858, false, false),
        Button(u"图形按钮3_锁本"_qs, u"图片框1_册子"_qs, 431, 208, 112, 50, u"clasp"_qs),
    };
}

QVector<UnitSpec> RecordPage()
{
    const QString page = u"图片框1"_qs;
    return {
        {.name = u"编辑框a"_qs, .type = UnitType::EditBox, .parent = page, .left = 76, .top = 10, .width = 297,
         .height = 32, .font = {Kai, 21, true, false}, .textColor = 0x000000, .backColor = 0xFFFFFF,
         .readOnly = true, .align = Align::Center},
        {.name = u"编辑框4"_qs, .type = UnitType::EditBox, .parent = page, .left = 38, .top = 40, .width = 310,
         .height = 33, .font = {Kai, 14, true, true}, .textColor = 0x000000, .backColor = 0xFFFFFF,
         .readOnly = true, .multiLine = true, .align = Align::Center},
        TransLabel(u"透明标签2"_qs, page, 353, 43, 85, 18, u"项目部"_qs, 0x3C3C3C),
        {.name = u"图片框2"_qs, .type = UnitType::PicBox, .parent = page, .left = 379, .top = 8, .width = 70,
         .height = 31, .backColor = 0xFFFFFF, .picture = u"stamp_mailed.png"_qs},
        {.name = u"标签1"_qs, .type = UnitType::Label, .parent = page, .left = 17, .top = 73, .width = 77,
         .height = 15, .text = u"工作情况"_qs, .font = {Li, 16, false, false}, .textColor = 0x000000,
         .backColor = 0xFFFFFF},
        TransLabel(u"透明标签8"_qs, page, 99, 74, 33, 15, u"天气"_qs, 0x606060),
        {.name = u"编辑框1_天气"_qs, .type = UnitType::EditBox, .parent = page, .left = 140, .top = 73,
         .width = 83, .height = 16, .text = u"晴"_qs, .textColor = 0x000000, .backColor = 0xFFFFFF, .tabOrder = 0},
        TransLabel(u"透明标签9"_qs, page, 231, 73, 32, 15, u"气温"_qs, 0x606060, {}, Align::Right),
        {.name = u"编辑框2_气温"_qs, .type = UnitType::EditBox, .parent = page, .left = 270, .top = 73,
         .width = 55, .height = 16, .text = u"24°C"_qs, .textColor = 0x000000, .backColor = 0xFFFFFF,
         .tabOrder = 1},
        {.name = u"日期框1"_qs, .type = UnitType::DatePicker, .parent = page, .left = 324, .top = 73,
         .width = 107, .height = 15},
        Shape(u"外形框1"_qs, page, 13, 90, 418, 555, 0xFFFFFF, 0x000000),
    };
}

QVector<UnitSpec> PageBody()
{
    const QString body = u"外形框1"_qs;
    return {
        {.name = u"编辑框1_工作情况"_qs, .type = UnitType::EditBox, .parent = body, .left = 7, .top = 6,
         .width = 409, .height = 443, .text = u"工作情况详细记录"_qs, .font = {Song, 13, false, false},
         .textColor = 0x000000, .backColor = 0xFFFFFF, .tabOrder = 2, .multiLine = true, .vScroll = true},
        Shape(u"外形框2"_qs, body, 0, 287, 352, 0, DefaultColor, 0x000000, true),
        Shape(u"外形框3"_qs, body, 0, 452, 550, 1, DefaultColor, 0x000000, true),
        TransLabel(u"透明标签3"_qs, body, 8, 453, 337, 15, u"所遇到的问题"_qs, 0x000000, {Li, 15, false, false}),
        {.name = u"编辑框1_问题"_qs, .type = UnitType::EditBox, .parent = body, .left = 7, .top = 473,
         .width = 409, .height = 50, .text = u"问题详细记录"_qs, .font = {Song, 13, false, false},
         .textColor = 0x000000, .backColor = 0xFFFFFF, .tabOrder = 3, .multiLine = true, .vScroll = true},
        Shape(u"外形框4"_qs, body, 1, 526, 586, 1, DefaultColor, 0x000000, true),
        Shape(u"外形框5"_qs, body, 104, 528, 1, 40, DefaultColor, 0x000000, true),
        TransLabel(u"透明标签4"_qs, body, 10, 535, 96, 15, u"项目负责人签字"_qs, 0x606060),
        {.name = u"编辑框1_上报人"_qs, .type = UnitType::EditBox, .parent = body, .left = 119, .top = 532,
         .width = 247, .height = 21, .text = u"李**"_qs, .font = {Kai, 16, false, false}, .textColor = 0x000000,
         .backColor = 0xFFFFFF, .tabOrder = 4, .align = Align::Center},
    };
}

QVector<UnitSpec> Tools()
{
    const QString desk = u"图片框3"_qs;
    return {
        Button(u"图形按钮3_open"_qs, desk, 577, 1, 74, 37, u"close"_qs),
        TransLabel(u"透明标签5"_qs, desk, 685, 11, 171, 19, u"OrvanneV1.0"_qs, 0xC0C0C0, {Song, 12, false, false}),
        {.name = u"图片框4"_qs, .type = UnitType::PicBox, .parent = desk, .left = 864, .top = 10, .width = 16,
         .height = 16, .picture = u"signal_1.png"_qs},
        {.name = u"图形按钮3_锁屏"_qs, .type = UnitType::PicBtn, .parent = desk, .left = 882, .top = 10,
         .width = 16, .height = 16, .picture = u"padlock_unlocked_normal.png"_qs,
         .hoverPicture = u"padlock_unlocked_hover.png"_qs, .pressedPicture = u"padlock_locked_pressed.png"_qs},
        Button(u"图形按钮2"_qs, desk, 906, 11, 16, 16, u"minimize"_qs),
        Button(u"图形按钮1"_qs, desk, 928, 10, 16, 16, u"close_x"_qs),
        Button(u"图形按钮4_字体缩小"_qs, desk, 652, 125, 16, 16, u"font_smaller"_qs),
        Button(u"图形按钮4_字体加大"_qs, desk, 652, 147, 16, 16, u"font_larger"_qs),
        Button(u"图形按钮4_截图1"_qs, desk, 646, 179, 28, 34, u"folder"_qs),
        Button(u"图形按钮4_截图"_qs, desk, 646, 217, 28, 39, u"scissors"_qs),
        Button(u"图形按钮4_备份"_qs, desk, 647, 264, 28, 28, u"backup"_qs),
        Button(u"图形按钮4_word文档"_qs, desk, 648, 298, 28, 28, u"word"_qs, false),
        {.name = u"图片框1_天气"_qs, .type = UnitType::PicBox, .parent = desk, .left = 644, .top = 89,
         .width = 32, .height = 32, .picture = u"weather_cloudy_normal.png"_qs},
        Button(u"图形按钮4_设置"_qs, desk, 669, 631, 72, 43, u"settings"_qs),
        Button(u"图形按钮3_发送邮件"_qs, desk, 741, 632, 72, 43, u"email"_qs),
        Button(u"图形按钮5_创建"_qs, desk, 811, 632, 90, 43, u"create"_qs),
    };
}

QVector<UnitSpec> WeatherButtons()
{
    struct Row {
        const char16_t *name;
        const char *stem;
        int top;
    };
    static const Row weather[] = {
        {u"图形按钮4_晴", "weather_sunny", 57},
        {u"图形按钮4_多云", "weather_cloudy", 86},
        {u"图形按钮4_阴", "weather_overcast", 112},
        {u"图形按钮4_小雨", "weather_lightrain", 135},
        {u"图形按钮4_中雨", "weather_rain", 159},
        {u"图形按钮4_大雨", "weather_heavyrain", 185},
        {u"图形按钮4_阴转雨", "weather_overcast_to_rain", 217},
        {u"图形按钮4_晴转雨", "weather_sunny_to_rain", 247},
        {u"图形按钮4_雨转阴", "weather_rain_to_overcast", 273},
        {u"图形按钮4_雨转晴", "weather_rain_to_sunny", 300},
    };
    QVector<UnitSpec> units;
    for (const Row &r : weather) {
        const QString name = QString::fromUtf16(r.name);
        // 小雨 lies on the window itself; the desk covers the window at 0, 0, so the place is the same.
        const QString parent = name == u"图形按钮4_小雨"_qs ? QString() : u"图片框3"_qs;
        units.push_back(Button(name, parent, 584, r.top, 32, 32, QString::fromLatin1(r.stem), false));
    }
    return units;
}

QVector<UnitSpec> StatusTreeRecipient()
{
    const QString desk = u"图片框3"_qs;
    return {
        {.name = u"标签2"_qs, .type = UnitType::Label, .parent = desk, .left = 680, .top = 40, .width = 80,
         .height = 24, .shown = false, .text = u"正常模式"_qs, .textColor = 0x000000},
        {.name = u"编辑框_日志"_qs, .type = UnitType::EditBox, .parent = desk, .left = 696, .top = 79,
         .width = 180, .height = 41, .textColor = 0x91A505, .backColor = 0x1D1900, .readOnly = true,
         .multiLine = true},
        {.name = u"图片框5"_qs, .type = UnitType::PicBox, .parent = desk, .left = 831, .top = 105, .width = 44,
         .height = 31, .shown = false, .picture = u"anim_small.gif"_qs, .animate = false},
        {.name = u"时间标签1"_qs, .type = UnitType::Label, .parent = desk, .left = 696, .top = 120, .width = 180,
         .height = 16, .text = u"标签"_qs, .font = {QString(), 12, false, false}, .textColor = 0xB5B500,
         .backColor = 0x1D1900},
        {.name = u"图片框6"_qs, .type = UnitType::PicBox, .parent = desk, .left = 853, .top = 140, .width = 32,
         .height = 470, .shown = false, .picture = u"anim_tall.gif"_qs, .animate = true},
        TransLabel(u"透明标签6"_qs, desk, 699, 149, 173, 16, u"记录数"_qs, 0xFFFF00),
        Shape(u"外形框6"_qs, desk, 696, 169, 176, 406, 0x2A2621, 0x2A2621),
        {.name = u"树型框1"_qs, .type = UnitType::TreeBox, .parent = u"外形框6"_qs, .left = 2, .top = 1,
         .width = 800, .height = 408, .textColor = 0xC0C0C0, .backColor = 0x2A2621, .handCursor = true,
         .images = {u"tree_0.png"_qs, u"tree_1.png"_qs, u"tree_2.png"_qs}},
        TransLabel(u"透明标签10"_qs, desk, 693, 590, 41, 18, u"收件人"_qs, 0x808080),
        {.name = u"编辑框2_收件人"_qs, .type = UnitType::EditBox, .parent = desk, .left = 733, .top = 589,
         .width = 118, .height = 18, .font = {u"Calibri"_qs, 12, false, false}, .textColor = 0xC0C0C0,
         .backColor = 0x2A2621, .border = true},
    };
}

QVector<UnitSpec> NonVisual()
{
    const QString desk = u"图片框3"_qs;
    return {
        Timer(u"时钟1"_qs, desk, 1000),
        Timer(u"时钟2"_qs, desk, 0),
        Timer(u"时钟3"_qs, desk, 0),
        {.name = u"气球提示框1"_qs, .type = UnitType::BalloonTip, .parent = desk, .left = 784, .top = 8,
         .width = 37, .height = 22, .shown = false},
        {.name = u"Word程序"_qs, .type = UnitType::WordApp, .left = 896, .top = 208, .width = 40, .height = 40},
        {.name = u"Word文档集"_qs, .type = UnitType::WordDocuments, .left = 896, .top = 160, .width = 40,
         .height = 32},
    };
}

QVector<Binding> Bindings()
{
    return {
        {QString(), Event::Created, Bind(OnMainWindowCreated)},
        {QString(), Event::AboutToBeDestroyed, Bind(OnMainWindowClose)},
        {u"树型框1"_qs, Event::CurrentItemChanged, Bind(OnTreeSelectionChanged)},
        {u"树型框1"_qs, Event::ItemExpanding, Bind(RefreshTreeImages)},
        {u"树型框1"_qs, Event::ItemRightClicked, Bind(OnTreeItemRightClicked)},
        {u"树型框1"_qs, Event::RightButtonUp, Bind(OnTreeRightButtonUp)},
        {u"AddMonthMenuItem"_qs, Event::Clicked, Bind(AddMonthRecord)},
        {u"AddDayMenuItem"_qs, Event::Clicked, Bind(OnAddDay)},
        {u"DeleteRecordMenuItem"_qs, Event::Clicked, Bind(OnDeleteRecord)},
        {u"日期框1"_qs, Event::DateChanged, Bind(OnRecordDateChanged)},
        {u"图形按钮3_open"_qs, Event::Clicked, Bind(ToggleCoverPage)},
        {u"图形按钮3_锁本"_qs, Event::Clicked, Bind(OnLockBookClicked)},
        {u"图形按钮3_锁屏"_qs, Event::Clicked, Bind(ToggleLockMode)},
        {u"图形按钮1"_qs, Event::Clicked, Bind(OnCloseClicked)},
        {u"图形按钮2"_qs, Event::Clicked, Bind(OnMinimizeClicked)},
        {u"图形按钮5_创建"_qs, Event::Clicked, Bind(OnCreateRecord)},
        {u"时钟2"_qs, Event::Tick, Bind(OnBookSlideInTick)},
        {u"时钟3"_qs, Event::Tick, Bind(OnBookSlideOutTick)},
    };
}

} // namespace

WindowTemplate MainWindowTemplate()
{
    WindowTemplate t;
    t.window = {.name = MainWindowName, .title = u"Tavrolin"_qs, .left = 50, .top = 50, .width = 951,
                .height = 700, .centred = true, .borderless = true, .backColor = 0x585858, .icon = u"app_icon.ico"_qs,
                .enterMovesFocus = true, .escCloses = false, .dragAnywhere = true, .shownInTaskbar = true,
                .popupMenu = u"TreePopupMenu"_qs,
                .menuItems = {{u"AddMonthMenuItem"_qs, u"添加月"_qs},
                              {u"AddDayMenuItem"_qs, u"添加日"_qs},
                              {u"EditRecordMenuItem"_qs, u"修改"_qs},
                              {u"DeleteRecordMenuItem"_qs, u"删除"_qs}}};
    for (const auto &part : {DeskAndBook(), RecordPage(), PageBody(), Tools(), WeatherButtons(),
                             StatusTreeRecipient(), NonVisual()})
        t.units += part;
    t.bindings = Bindings();
    for (const auto &more : {SettingsPanelBindings(), WeatherPickerBindings(), ClockFontRecipientBindings(),
                             SnapshotBindings(), MailBindings(), WordExportBindings(), BackupBindings()})
        t.bindings += more;
    return t;
}
