/*
 * Converts each given path with NativePath() and then works on the file system through Qt or
 * direct system calls. Failures come back as false, an empty optional or a PathKind. Writes and
 * copies go to a temporary file that replaces the target only at commit(), so every earlier exit
 * leaves the old target in place.
 */
#include "platform/files.h"

#include "platform/runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

#include <cerrno>

namespace platform {

bool FileExists(const QString &path)
{
    const QFileInfo info(NativePath(path));
    return info.exists() && info.isFile();
}

PathKind KindOfPath(const QString &path)
{
    const QByteArray native = QFile::encodeName(NativePath(path));
    struct stat st {};
    if (::stat(native.constData(), &st) == 0)
        return S_ISREG(st.st_mode) ? PathKind::File : PathKind::NotAFile;
    // Missing is kept for ENOENT, so other failures are not mistaken for a free path; a loop of
    // links, for example, counts as NotAFile.
    if (errno != ENOENT)
        return errno == EACCES || errno == ENOTDIR ? PathKind::Unreachable : PathKind::NotAFile;
    // Nothing at the end of a link is still something in the way.
    if (::lstat(native.constData(), &st) == 0)
        return PathKind::NotAFile;
    return PathKind::Missing;
}

bool MakePrivateDirectory(const QString &path)
{
    const QByteArray native = QFile::encodeName(NativePath(path));
    if (::mkdir(native.constData(), 0700) == 0)
        return ::chmod(native.constData(), 0700) == 0; // the umask may have taken the owner's bits
    // An existing folder is accepted with the mode it has; a file of that name is a failure.
    return errno == EEXIST && QFileInfo(NativePath(path)).isDir();
}

bool MakeDirectory(const QString &path)
{
    const QString native = NativePath(path);
    if (QFileInfo(native).isDir())
        return true;
    return QDir().mkdir(native);
}

bool RemoveFile(const QString &path)
{
    return QFile::remove(NativePath(path));
}

bool CopyFileTo(const QString &source, const QString &target)
{
    QFile in(NativePath(source));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(NativePath(target));
    // The permissions are set before the first byte is written, so the data is never in a file
    // that others may read.
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return false;
    char buffer[1 << 16];
    for (;;) {
        // Reads up to 65536 bytes a round, so memory use does not grow with the file; 0 marks the
        // end and a negative count an error.
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

std::optional<QByteArray> ReadBytesOfFile(const QString &path)
{
    QFile in(NativePath(path));
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = in.readAll();
    // readAll() returns what it got before an error, so only this check tells a truncated read
    // from a short or empty file.
    if (in.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool WriteBytesToFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile out(NativePath(path));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace platform
