#include "windows/clock.h"

#include "app/globals.h"
#include "platform/text.h"
#include "windows/main_window.h"
#include "windows/pictures.h"
#include "windows/settings_window.h"

using namespace platform;

namespace {

constexpr int RecipientFocusColor = 0xFFFF00;
constexpr int RecipientIdleColor = 0x606060;

QString TwoDigits(int value)
{
    QString text = ToText(value);
    if (TextLength(text) < 2)
        text = u"0"_qs + text;
    return text;
}

QString WeekdayWord(int weekday)
{
    static const QString words[] = {u"日"_qs, u"一"_qs, u"二"_qs, u"三"_qs, u"四"_qs, u"五"_qs, u"六"_qs};
    return weekday >= 1 && weekday <= 7 ? words[weekday - 1] : QString();
}

void StepSignalBars()
{
    const Unit bars = Main(u"图片框4"_qs);
    const auto &frames = SignalBarPictures();
    const QByteArray shown = bars.picture();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (BytesEqual(shown, frames[i])) {
            bars.setPicture(frames[(i + 1) % frames.size()]);
            return;
        }
    }
}

// The panel's boxes step from the page's box of the same role, so repeated clicks there
// settle one point off the page's size instead of growing.
void StepFocusedFont(int step)
{
    const Unit pageWork = Main(u"编辑框1_工作情况"_qs);
    const Unit pageProblem = Main(u"编辑框1_问题"_qs);
    if (HasFocus(pageWork))
        pageWork.setFontSize(pageWork.fontSize() + step);
    if (HasFocus(pageProblem))
        pageProblem.setFontSize(pageProblem.fontSize() + step);
    if (IsCreated(SettingsWindowName)) {
        const Unit panelWork(SettingsWindowName, u"编辑框1_工作情况"_qs);
        const Unit panelProblem(SettingsWindowName, u"编辑框1_问题"_qs);
        if (HasFocus(panelWork))
            panelWork.setFontSize(pageWork.fontSize() + step);
        if (HasFocus(panelProblem))
            panelProblem.setFontSize(pageProblem.fontSize() + step);
    }
}

void ColorRecipient(int color, bool bold)
{
    const Unit box = Main(u"编辑框2_收件人"_qs);
    Main(u"透明标签10"_qs).setTextColor(color);
    box.setTextColor(color);
    box.setBold(bold);
}

// "2024-3-5 09:07:02 星期二"
QString ClockText(const QDateTime &now)
{
    return ToText(GetYear(now)) + u"-"_qs + ToText(GetMonth(now)) + u"-"_qs + ToText(GetDay(now)) + u" "_qs +
           TwoDigits(GetHour(now)) + u":"_qs + TwoDigits(GetMinute(now)) + u":"_qs + TwoDigits(GetSecond(now)) +
           u" 星期"_qs + WeekdayWord(GetWeekday(now));
}

} // namespace

void OnClockTick()
{
    Main(u"时间标签1"_qs).setCaption(ClockText(Now()));
    StepSignalBars();
}

void OnFontSmaller()
{
    StepFocusedFont(-1);
}

void OnFontLarger()
{
    StepFocusedFont(+1);
}

void OnRecipientFocus()
{
    ColorRecipient(RecipientFocusColor, true);
}

void OnRecipientBlur()
{
    ColorRecipient(RecipientIdleColor, false);
}

void OnRecipientChanged()
{
    CurrentRecipient = Main(u"编辑框2_收件人"_qs).content();
}

QVector<Binding> ClockFontRecipientBindings()
{
    return {
        {u"时钟1"_qs, Event::Tick, Bind(OnClockTick)},
        {u"图形按钮4_字体加大"_qs, Event::Clicked, Bind(OnFontLarger)},
        {u"图形按钮4_字体缩小"_qs, Event::Clicked, Bind(OnFontSmaller)},
        {u"编辑框2_收件人"_qs, Event::ContentChanged, Bind(OnRecipientChanged)},
        {u"编辑框2_收件人"_qs, Event::GotFocus, Bind(OnRecipientFocus)},
        {u"编辑框2_收件人"_qs, Event::LostFocus, Bind(OnRecipientBlur)},
    };
}
