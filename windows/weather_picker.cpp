#include "windows/weather_picker.h"

#include "logbook/weather.h"
#include "windows/main_window.h"
#include "windows/settings_window.h"

using namespace platform;

namespace {

QString ButtonOf(const QString &weather)
{
    return u"图形按钮4_"_qs + weather;
}

void ShowWeatherButtons(bool shown)
{
    for (const QString &weather : WeatherNames())
        Main(ButtonOf(weather)).setVisible(shown);
}

void ShowPicker()
{
    ShowWeatherButtons(true);
    Main(u"图片框1_天气"_qs).setVisible(false);
}

// The box is read only now: a click may have rewritten it while it had the focus.
void HidePicker(const Unit &weatherBox)
{
    ShowWeatherButtons(false);
    Main(u"图片框1_天气"_qs).setVisible(true);
    ShowWeatherIcon(weatherBox.content());
}

} // namespace

void OnWeatherButton(const QString &name)
{
    if (IsCreated(SettingsWindowName))
        Unit(SettingsWindowName, u"编辑框10"_qs).setContent(name);
    Main(u"编辑框1_天气"_qs).setContent(name);
}

void OnWeatherEditFocus()
{
    ShowPicker();
}

void OnWeatherEditBlur()
{
    HidePicker(Main(u"编辑框1_天气"_qs));
}

void OnWeatherValueFocus()
{
    ShowPicker();
}

void OnWeatherValueBlur()
{
    HidePicker(Unit(SettingsWindowName, u"编辑框10"_qs));
}

QVector<Binding> WeatherPickerBindings()
{
    QVector<Binding> bindings{
        {u"编辑框1_天气"_qs, Event::GotFocus, Bind(OnWeatherEditFocus)},
        {u"编辑框1_天气"_qs, Event::LostFocus, Bind(OnWeatherEditBlur)},
    };
    for (const QString &weather : WeatherNames())
        bindings.push_back({ButtonOf(weather), Event::Clicked,
                            Bind(std::function<void()>([weather] { OnWeatherButton(weather); }))});
    return bindings;
}
