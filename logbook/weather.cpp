/*
 * Matches a text against one constant table of weathers and shows the picture that belongs to it:
 * the text gives a stem, the stem picks cached bytes, and the bytes go to the main window's
 * picture box. The list of names is built from the same table, so a new row reaches every function
 * here.
 */
#include "logbook/weather.h"

#include "platform/window.h"
#include "app/window_units.h"

#include <QHash>

namespace {
struct Weather {
    const char16_t *name;
    const char *stem;
};
// Row order is the order of WeatherNames(). The stem plus "_normal.png" names the asset: 多云 loads
// weather_cloudy_normal.png.
constexpr Weather Weathers[] = {
    {u"晴", "weather_sunny"},          {u"多云", "weather_cloudy"},
    {u"阴", "weather_overcast"},       {u"小雨", "weather_lightrain"},
    {u"中雨", "weather_rain"},         {u"大雨", "weather_heavyrain"},
    {u"雨转晴", "weather_rain_to_sunny"}, {u"雨转阴", "weather_rain_to_overcast"},
    {u"阴转雨", "weather_overcast_to_rain"}, {u"晴转雨", "weather_sunny_to_rain"},
};
} // namespace

const QStringList &WeatherNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const Weather &w : Weathers)
            list << QString::fromUtf16(w.name);
        return list;
    }();
    return names;
}

QString WeatherPictureStem(const QString &name)
{
    for (const Weather &w : Weathers)
        if (name == QString::fromUtf16(w.name))
            return QString::fromLatin1(w.stem);
    return {};
}

bool ShowWeatherIcon(const QString &text)
{
    const QString stem = WeatherPictureStem(text);
    // Leaves before the picture box is touched, so the previous icon stays.
    if (stem.isEmpty())
        return false;
    // Loaded once; the picture box then sees the same bytes and keeps its decoded picture.
    static const QHash<QString, QByteArray> pictures = [] {
        QHash<QString, QByteArray> all;
        for (const Weather &w : Weathers)
            all.insert(QString::fromLatin1(w.stem), platform::AssetBytes(QString::fromLatin1(w.stem) + u"_normal.png"_qs));
        return all;
    }();
    platform::Unit(MainWindowName, u"图片框1_天气"_qs).setPicture(pictures.value(stem));
    return true;
}
