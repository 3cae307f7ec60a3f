#include "platform/inifile.h"

#include "platform/gbk.h"
#include "platform/runtime.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace platform {
namespace {

// Readers and writers of every thread take it, so a read-modify-write never loses another
// thread's key.
std::mutex &IniLock()
{
    static std::mutex lock;
    return lock;
}

enum class LineKind { Other, Section, Key };

struct IniLine {
    QByteArray raw;     // the line's bytes as found, without its line break
    LineKind kind = LineKind::Other;
    QString name;       // section or key name, trimmed
    QString value;      // key lines only, trimmed
};

struct IniDocument {
    std::vector<IniLine> lines;
    QByteArray lineBreak = "\r\n";
};

bool IsAsciiSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\v' || u == u'\f';
}

// Only ASCII white space: a full-width space is part of a Chinese value.
QString TrimAscii(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsAsciiSpace(text.at(begin)))
        ++begin;
    while (end > begin && IsAsciiSpace(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin).toString();
}

char16_t FoldAscii(char16_t u)
{
    return (u >= u'A' && u <= u'Z') ? char16_t(u - u'A' + u'a') : u;
}

bool SameName(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (FoldAscii(a.at(i).unicode()) != FoldAscii(b.at(i).unicode()))
            return false;
    }
    return true;
}

IniLine ParseLine(const QByteArray &raw)
{
    IniLine line;
    line.raw = raw;
    // Decoded before looking for brackets: "]" and "[" are also GBK trail bytes.
    const QString text = TrimAscii(FromGbk(raw));
    if (text.startsWith(u';'))
        return line;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.lastIndexOf(u']');
        if (close > 0) {
            line.kind = LineKind::Section;
            line.name = TrimAscii(QStringView(text).sliced(1, close - 1));
            return line;
        }
    }
    const qsizetype eq = text.indexOf(u'=');
    if (eq >= 0) {
        line.kind = LineKind::Key;
        line.name = TrimAscii(QStringView(text).first(eq));
        line.value = TrimAscii(QStringView(text).sliced(eq + 1));
    }
    return line;
}

IniDocument Parse(const QByteArray &bytes)
{
    IniDocument doc;
    if (!bytes.contains("\r\n") && bytes.contains('\n'))
        doc.lineBreak = "\n";
    // "\n" is never part of a GBK character, so the bytes split safely before decoding.
    QList<QByteArray> rows = bytes.split('\n');
    if (!rows.isEmpty() && rows.constLast().isEmpty())
        rows.removeLast();
    doc.lines.reserve(size_t(rows.size()));
    for (QByteArray &row : rows) {
        if (row.endsWith('\r'))
            row.chop(1);
        doc.lines.push_back(ParseLine(row));
    }
    return doc;
}

QByteArray Serialize(const IniDocument &doc)
{
    QByteArray out;
    for (const IniLine &line : doc.lines) {
        out += line.raw;
        out += doc.lineBreak;
    }
    return out;
}

// Index of the first section header with that name, or -1.
qsizetype FindSection(const IniDocument &doc, const QString &section)
{
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        if (doc.lines[i].kind == LineKind::Section && SameName(doc.lines[i].name, section))
            return qsizetype(i);
    }
    return -1;
}

qsizetype SectionEnd(const IniDocument &doc, qsizetype header)
{
    size_t i = size_t(header) + 1;
    while (i < doc.lines.size() && doc.lines[i].kind != LineKind::Section)
        ++i;
    return qsizetype(i);
}

// Anything but a regular file is refused: a FIFO would block the caller in open() for good.
bool ReadFileBytes(const QString &path, QByteArray *bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    QFile file;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// Something is at the path, a dangling link included.
bool PathTaken(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The rename is durable only once the folder's entry is on disk too.
void SyncFolder(const QString &filePath)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(filePath).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool WriteFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // The file holds the mail password: its owner's alone, whatever the umask.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    SyncFolder(path);
    return true;
}

// A name that would read back as something else, or split its line, is refused.
bool IsWritableName(const QString &name, QChar forbidden)
{
    const QString trimmed = TrimAscii(name);
    return !trimmed.isEmpty() && trimmed == name && !name.contains(u'\n') && !name.contains(u'\r')
        && !name.contains(forbidden);
}

} // namespace

QString ReadIniText(const QString &file, const QString &section, const QString &key,
                    const std::optional<QString> &defaultValue)
{
    const QString fallback = defaultValue.value_or(QString());
    QByteArray bytes;
    {
        std::lock_guard guard(IniLock());
        if (!ReadFileBytes(NativePath(file), &bytes))
            return fallback;
    }
    const IniDocument doc = Parse(bytes);
    const QString sectionName = TrimAscii(section);
    const QString keyName = TrimAscii(key);
    const qsizetype header = FindSection(doc, sectionName);
    if (header < 0)
        return fallback;
    const qsizetype end = SectionEnd(doc, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const IniLine &line = doc.lines[size_t(i)];
        if (line.kind == LineKind::Key && SameName(line.name, keyName))
            return line.value;
    }
    return fallback;
}

namespace {

bool ValidEntry(const QString &section, const QString &key)
{
    return IsWritableName(section, u']') && IsWritableName(key, u'=') && !key.startsWith(u';')
        && !key.startsWith(u'[');
}

// Sets the key in doc; with onlyIfMissing a key already there, even an empty one, is kept.
// True when doc changed.
bool SetKey(IniDocument &doc, const QString &section, const QString &key, const QString &value,
            bool onlyIfMissing)
{
    QString oneLine = value;
    oneLine.remove(u'\r');
    oneLine.remove(u'\n');
    const qsizetype header = FindSection(doc, section);
    if (header < 0) {
        doc.lines.push_back(ParseLine(ToGbk(u'[' + section + u']')));
        doc.lines.push_back(ParseLine(ToGbk(key + u'=' + oneLine)));
        return true;
    }
    const qsizetype end = SectionEnd(doc, header);
    qsizetype insertAt = header + 1;
    for (qsizetype i = header + 1; i < end; ++i) {
        IniLine &line = doc.lines[size_t(i)];
        if (line.kind != LineKind::Key)
            continue;
        if (SameName(line.name, key)) {
            if (onlyIfMissing)
                return false;
            // Keeps the key spelled as the file has it.
            line = ParseLine(ToGbk(line.name + u'=' + oneLine));
            return true;
        }
        insertAt = i + 1;
    }
    doc.lines.insert(doc.lines.begin() + insertAt, ParseLine(ToGbk(key + u'=' + oneLine)));
    return true;
}

// Reads the file for changing it; false when it is there but cannot be read, since a file
// we could not read is never replaced (nor a link followed to create one).
bool LoadForChange(const QString &path, IniDocument *doc)
{
    QByteArray bytes;
    if (PathTaken(path) && !ReadFileBytes(path, &bytes))
        return false;
    *doc = Parse(bytes);
    return true;
}

// The entries set in one replacement of the file (none when nothing changes).
bool ChangeFile(const QString &file, const QVector<IniEntry> &entries, bool onlyIfMissing)
{
    for (const IniEntry &e : entries)
        if (!ValidEntry(e.section, e.key))
            return false;
    const QString path = NativePath(file);
    std::lock_guard guard(IniLock());
    IniDocument doc;
    if (!LoadForChange(path, &doc))
        return false;
    bool changed = false;
    for (const IniEntry &e : entries)
        changed = SetKey(doc, e.section, e.key, e.value, onlyIfMissing) || changed;
    return !changed || WriteFileAtomically(path, Serialize(doc));
}

} // namespace

bool WriteIniText(const QString &file, const QString &section, const QString &key,
                  const QString &value)
{
    return ChangeFile(file, {{section, key, value}}, false);
}

bool WriteMissingIniTexts(const QString &file, const QVector<IniEntry> &entries)
{
    return ChangeFile(file, entries, true);
}

} // namespace platform
