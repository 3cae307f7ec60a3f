#include "windows/clock.h"

QVector<platform::Binding> ClockFontRecipientBindings()
{
    return {};
}
