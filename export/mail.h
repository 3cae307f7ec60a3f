#pragma once
// Mailing the selected record's picture.
#include "platform/window.h"

QVector<platform::Binding> MailBindings();
