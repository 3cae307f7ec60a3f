#pragma once
// The ten weather names and their icons.
#include <QString>
#include <QStringList>

// 晴, 多云, 阴, 小雨, 中雨, 大雨, 雨转晴, 雨转阴, 阴转雨, 晴转雨, in this order.
const QStringList &WeatherNames();
// The asset stem of a weather's pictures ("weather_cloudy" for 多云); empty for other texts.
QString WeatherPictureStem(const QString &name);
// Shows the icon of the weather that the text equals in 图片框1_天气; other texts change
// nothing. True when the text named a weather.
bool ShowWeatherIcon(const QString &text);
