#pragma once
// The weather picker: ten picture buttons beside the book that write a weather name into the
// page's weather box (and the open panel's), shown while a weather box has the focus.
#include "platform/window.h"

QVector<platform::Binding> WeatherPickerBindings();

void OnWeatherButton(const QString &name);
// The page's 编辑框1_天气 on MainWindow.
void OnWeatherEditFocus();
void OnWeatherEditBlur();
// The panel's 编辑框10 on SettingsWindow (bound by that window's template).
void OnWeatherValueFocus();
void OnWeatherValueBlur();
