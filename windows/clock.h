#pragma once
// The clock and signal bars, the font-size buttons and the recipient box.
#include "platform/window.h"

QVector<platform::Binding> ClockFontRecipientBindings();
