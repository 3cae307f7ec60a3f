#pragma once
// The clock and signal bars, the font-size buttons and the recipient box.
#include "platform/window.h"

QVector<platform::Binding> ClockFontRecipientBindings();

void OnClockTick();
void OnFontSmaller();
void OnFontLarger();
void OnRecipientFocus();
void OnRecipientBlur();
void OnRecipientChanged();
