/*
 * Looks at database files from outside the engine: one function reads a file raw, page by page,
 * for a page of nothing but zeros, and the other clears the file's folder of leftover temporary
 * copies. They share no state and report no errors: a file that cannot be opened counts as having
 * no zero page, and a leftover that cannot be removed stays.
 */
#include "platform/recorddb_checks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace platform {

using namespace Qt::StringLiterals;

bool HasZeroPage(const QString &path, qint64 pageSize)
{
    // O_NONBLOCK keeps the open from hanging when the path is a FIFO without a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // A whole number of pages per read, so no page straddles two reads.
    std::vector<char> buffer(size_t(pageSize) * 256);
    bool found = false;
    for (;;) {
        size_t filled = 0;
        while (filled < buffer.size()) {
            const ssize_t n = ::read(fd, buffer.data() + filled, buffer.size() - filled);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            filled += size_t(n);
        }
        for (size_t page = 0; page + size_t(pageSize) <= filled && !found; page += size_t(pageSize)) {
            const char *begin = buffer.data() + page;
            // Stops at the first non-zero byte, which for a sound page is almost always the first.
            found = std::all_of(begin, begin + pageSize, [](char c) { return c == 0; });
        }
        // A buffer left short means the end of the file or a read error. A trailing part of a page
        // is not judged: with 4096-byte pages, a 10000-byte file has two pages checked and its
        // last 1808 bytes skipped.
        if (found || filled < buffer.size())
            break;
    }
    ::close(fd);
    return found;
}

void RemoveStrayTemporaries(const QString &file)
{
    const QFileInfo info(file);
    // The name is escaped so its dots match only dots. For "data.db" this takes ".data.db.Ab12Cd"
    // and ".data.db.Ab12Cd-journal" but leaves ".data.db.bak".
    const QRegularExpression stray(u"^\\."_s + QRegularExpression::escape(info.fileName())
                                   + u"\\.[A-Za-z0-9]{6}(-journal)?$"_s);
    const QDir folder(info.absolutePath());
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!stray.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        // lstat judges a symbolic link as itself, so a link with a matching name is left alone.
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(path.constData());
    }
}

} // namespace platform
