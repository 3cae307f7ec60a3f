#include "windows/weather_picker.h"

QVector<platform::Binding> WeatherPickerBindings()
{
    return {};
}
