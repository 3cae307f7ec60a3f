#pragma once
// Time-stamped copies of the record database beside it.

// Clicked handler of 图形按钮4_备份: copies data\rz.edb to data\rz<date and time>.edb, says
// so (or that the copy failed), then opens the database again and rebuilds the record tree. A backup
// of the same second replaces the one before it.
void OnBackupDatabase();
