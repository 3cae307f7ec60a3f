#pragma once
// The weather picker: ten picture buttons beside the weather box.
#include "platform/window.h"

QVector<platform::Binding> WeatherPickerBindings();
