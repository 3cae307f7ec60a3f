#pragma once
// File commands on paths formed as run directory + a "\"-separated literal.
#include <QByteArray>
#include <QString>

namespace platform {

bool FileExists(const QString &path);
// Creates one folder level (the parent must exist); true when the folder exists afterwards.
bool MakeDirectory(const QString &path);
bool RemoveFile(const QString &path);
// Copies the file, replacing the target whole or not at all.
bool CopyFileTo(const QString &source, const QString &target);
// Writes the bytes as the whole file, replacing it whole or not at all.
bool WriteBytesToFile(const QString &path, const QByteArray &bytes);

} // namespace platform
