#pragma once
// Time-stamped copies of the record database beside it.
#include "platform/window.h"

QVector<platform::Binding> BackupBindings();

// Clicked handler of 图形按钮4_备份: copies data\rz.edb to data\rz<date and time>.edb, says
// so, then opens the database again and rebuilds the record tree. When a backup of another
// state already has that name (two backups in one second), the copy takes rz<...>_2.edb, _3 ...
void OnBackupDatabase();
