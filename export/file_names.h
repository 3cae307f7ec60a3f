#pragma once
// A record's title as the name of a file written for the user.
#include <QString>

// Keeps the Chinese text but can neither leave its folder nor fail on the file system: no
// path separators or reserved characters, no "..", no control characters, no leading or
// trailing dots and spaces, no device names, at most 200 bytes; "未命名" when nothing is left.
QString FileNameFromTitle(const QString &title);
