#pragma once
// Time-stamped copies of the record database.
#include "platform/window.h"

QVector<platform::Binding> BackupBindings();
