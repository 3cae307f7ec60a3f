#pragma once
// File commands on paths formed as run directory + a "\"-separated literal.
#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

bool FileExists(const QString &path);

// What is at a path, links followed.
enum class PathKind {
    Missing,
    File,        // a regular file
    NotAFile,    // a folder, a FIFO, a device, a dangling link
    Unreachable, // a folder on the way cannot be searched, or is no folder
};
PathKind KindOfPath(const QString &path);

// Creates one folder level (the parent must exist); true when the folder exists afterwards.
bool MakeDirectory(const QString &path);
// The same for a folder only its owner may enter (0700 whatever the umask); an existing
// folder is left as it is.
bool MakePrivateDirectory(const QString &path);
bool RemoveFile(const QString &path);
// Copies the file, replacing the target whole or not at all. The copy is readable by its
// owner only: it holds the user's data.
bool CopyFileTo(const QString &source, const QString &target);
// The whole file, or nothing when it cannot be read.
std::optional<QByteArray> ReadBytesOfFile(const QString &path);
// Writes the bytes as the whole file, replacing it whole or not at all.
bool WriteBytesToFile(const QString &path, const QByteArray &bytes);

} // namespace platform
