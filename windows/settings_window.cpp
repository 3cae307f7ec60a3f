// SettingsWindow: the selected record, the page's captions and the mail settings side by side.
#include "windows/settings_window.h"

#include "settings/settings_file.h"
#include "windows/settings_handlers.h"
#include "windows/template_rows.h"
#include "windows/weather_picker.h"

using namespace platform;
using namespace rows;

namespace {

constexpr int Panel = 0x585858;
constexpr int Pale = 0xC0C0C0;
constexpr int White = 0xFFFFFF;
constexpr int Memo = 0xECECEC;
constexpr int Heading = 0xFFFF00;

const QString Yahei = QStringLiteral("微软雅黑");

UnitSpec Edit(const QString &name, const QString &parent, int left, int top, int width, int height,
              const QString &text, int backColor, int tabOrder, Align align = Align::Left)
{
    return UnitSpec{.name = name, .type = UnitType::EditBox, .parent = parent, .left = left, .top = top,
                    .width = width, .height = height, .text = text, .backColor = backColor,
                    .tabOrder = tabOrder, .align = align};
}

UnitSpec MemoEdit(const QString &name, const QString &parent, int left, int top, int width, int height,
                  const QString &text, int tabOrder)
{
    return UnitSpec{.name = name, .type = UnitType::EditBox, .parent = parent, .left = left, .top = top,
                    .width = width, .height = height, .text = text, .font = {Song, 13, false, false},
                    .backColor = Memo, .tabOrder = tabOrder, .multiLine = true, .vScroll = true};
}

UnitSpec Caption(const QString &name, const QString &parent, int left, int top, int width, int height,
                 const QString &text)
{
    return UnitSpec{.name = name, .type = UnitType::Label, .parent = parent, .left = left, .top = top,
                    .width = width, .height = height, .text = text, .textColor = Pale, .backColor = Panel};
}

// The providers of the server list, by their short names.
QString MailHelpText()
{
    return u"支持邮箱QQ、163、阿里云 等支持STMP的邮箱，初次使用请登录邮箱开启POP3/SMTP服务,请自行申请。"_qs;
}

QVector<UnitSpec> Frames()
{
    return {
        Shape(u"外形框2"_qs, QString(), 0, 0, 464, 560, Panel, Panel),
        Shape(u"外形框1"_qs, QString(), 0, 558, 464, 130, Panel, Panel),
        Button(u"图形按钮4"_qs, QString(), 306, 564, 118, 41, u"save"_qs),
    };
}

QVector<UnitSpec> Editor()
{
    const QString area = u"外形框2"_qs;
    return {
        TransLabel(u"透明标签3"_qs, area, 19, 15, 61, 41, u"当前编辑修改设置模式"_qs, Heading, {Yahei, 14, true, false}),
        Button(u"图形按钮4_设置3"_qs, area, 429, 8, 20, 16, u"close_x"_qs),
        Edit(u"编辑框1_表头"_qs, area, 128, 36, 195, 24, u"每日汇报"_qs, Pale, 0, Align::Center),
        {.name = u"选择框1"_qs, .type = UnitType::CheckBox, .parent = area, .left = 371, .top = 38, .width = 61,
         .height = 20, .text = u"已电邮"_qs, .textColor = Pale, .backColor = Panel, .tabOrder = 1},
        Edit(u"编辑框1"_qs, area, 3, 68, 213, 20, u"工程名称"_qs, White, 2),
        Edit(u"编辑框6"_qs, area, 224, 68, 48, 20, u"项目部"_qs, Pale, 3),
        Caption(u"标签5"_qs, area, 276, 71, 49, 16, u"显示标题"_qs),
        Edit(u"编辑框1_标题"_qs, area, 328, 68, 104, 20, QString(), White, 4),
        Edit(u"编辑框7"_qs, area, 3, 92, 38, 20, u"天气"_qs, Pale, 5),
        Edit(u"编辑框10"_qs, area, 46, 92, 72, 20, QString(), White, 6),
        Edit(u"编辑框12"_qs, area, 121, 92, 39, 20, u"气温"_qs, Pale, 7),
        Edit(u"编辑框11"_qs, area, 162, 92, 117, 20, QString(), White, 8),
        {.name = u"日期框1"_qs, .type = UnitType::DatePicker, .parent = area, .left = 298, .top = 94,
         .width = 134, .height = 18, .tabOrder = 9},
        Edit(u"编辑框5"_qs, area, 3, 115, 163, 20, QString(), Pale, 10),
        MemoEdit(u"编辑框1_工作情况"_qs, area, 3, 136, 429, 320, u"工作情况详细记录"_qs, 11),
        Edit(u"编辑框9"_qs, area, 3, 436, 240, 20, QString(), Pale, 12),
        MemoEdit(u"编辑框1_问题"_qs, area, 3, 457, 429, 79, u"问题详细记录"_qs, 13),
        Edit(u"编辑框8"_qs, area, 3, 536, 77, 20, QString(), Pale, 14),
        Edit(u"编辑框1_上报人"_qs, area, 80, 536, 352, 20, u"李**"_qs, White, 15, Align::Center),
    };
}

QVector<UnitSpec> MailSettings()
{
    const QString mail = u"外形框1"_qs;
    UnitSpec password = Edit(u"编辑框4"_qs, mail, 87, 70, 181, 20, QString(), White, 18);
    password.password = true;
    return {
        TransLabel(u"透明标签1"_qs, mail, 8, 3, 64, 17, u"邮件设置"_qs, Heading, {Yahei, 14, true, false}),
        Caption(u"标签2"_qs, mail, 11, 24, 64, 18, u"服务器地址"_qs),
        {.name = u"组合框1"_qs, .type = UnitType::ComboBox, .parent = mail, .left = 87, .top = 22, .width = 181,
         .height = 20, .tabOrder = 16, .items = SmtpServerList()},
        Caption(u"标签3"_qs, mail, 11, 50, 61, 15, u"发件人地址"_qs),
        Edit(u"编辑框3"_qs, mail, 87, 46, 181, 20, QString(), White, 17),
        Caption(u"标签4"_qs, mail, 11, 69, 72, 24, u"邮箱登录密码"_qs),
        password,
        Caption(u"标签1"_qs, mail, 278, 45, 158, 49, MailHelpText()),
    };
}

} // namespace

WindowTemplate SettingsWindowTemplate()
{
    WindowTemplate t;
    t.window = {.name = SettingsWindowName, .title = u"设置"_qs, .width = 478, .height = 689, .borderless = true,
                .shownInTaskbar = false};
    for (const auto &part : {Frames(), Editor(), MailSettings()})
        t.units += part;
    t.bindings = {
        {QString(), Event::Created, Bind(OnSettingsWindowCreated)},
        {u"图形按钮4"_qs, Event::Clicked, Bind(OnSaveSettings)},
        {u"图形按钮4_设置3"_qs, Event::Clicked, Bind(OnCloseSettings)},
        {u"编辑框10"_qs, Event::GotFocus, Bind(OnWeatherValueFocus)},
        {u"编辑框10"_qs, Event::LostFocus, Bind(OnWeatherValueBlur)},
    };
    return t;
}

QVector<Binding> SettingsPanelBindings()
{
    return {
        {u"图形按钮4_设置"_qs, Event::Clicked, Bind(ToggleSettingsMode)},
        {u"EditRecordMenuItem"_qs, Event::Clicked, Bind(OnEditRecord)},
    };
}
