#pragma once
// The clock and signal bars, the font-size buttons and the recipient box.
#include "platform/window.h"

QVector<platform::Binding> ClockFontRecipientBindings();

// Font sizes the buttons step within, in points.
constexpr int SmallestFontPoints = 1;
constexpr int LargestFontPoints = 72;

void OnClockTick();
void OnFontSmaller();
void OnFontLarger();
void OnRecipientFocus();
void OnRecipientBlur();
void OnRecipientChanged();
