#pragma once
// Checks of a database file that the cipher and SQLite do not make, kept apart from the engine.
#include <QString>

namespace platform {

// True when some page of the file is all zero bytes. Encryption leaves no such page, so in an
// encrypted file it can only be damage, which the cipher lets through unchecked. Reads the
// file once, front to back.
bool HasZeroPage(const QString &path, qint64 pageSize);

// Removes what a process killed while building a replacement for file left beside it: the
// temporary copies (".name.XXXXXX") and their journals.
void RemoveStrayTemporaries(const QString &file);

} // namespace platform
