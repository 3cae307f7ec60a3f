#include "export/file_names.h"

#include <QStringList>

namespace {

bool IsReservedDeviceName(const QString &name)
{
    static const QStringList reserved = {u"CON"_qs, u"PRN"_qs, u"AUX"_qs, u"NUL"_qs};
    const QString base = name.section(u'.', 0, 0).trimmed().toUpper();
    if (reserved.contains(base))
        return true;
    return base.size() == 4 && (base.startsWith(u"COM"_qs) || base.startsWith(u"LPT"_qs)) && base[3] >= u'1' &&
           base[3] <= u'9';
}


QString TrimDotsAndSpaces(QString s)
{
    auto strip = [](QChar c) { return c == u'.' || c == u' ' || c == QChar(0x3000); };
    while (!s.isEmpty() && strip(s.front()))
        s.remove(0, 1);
    while (!s.isEmpty() && strip(s.back()))
        s.chop(1);
    return s;
}


} // namespace

QString FileNameFromTitle(const QString &title)
{
    static const QString reserved = u"\\/:*?\"<>|"_qs;
    QString out;
    for (qsizetype i = 0; i < title.size(); ++i) {
        const QChar c = title[i];
        if (c.isHighSurrogate() && i + 1 < title.size() && title[i + 1].isLowSurrogate()) {
            out += c;
            out += title[++i];
        } else if (c.isSurrogate() || c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)) {
            continue;
        } else if (reserved.contains(c)) {
            out += u'_';
        } else if (c == u'.' && out.endsWith(u'.')) {
            continue; // "..": never a way up
        } else {
            out += c;
        }
    }
    out = TrimDotsAndSpaces(out);
    // NAME_MAX is 255 bytes; leave room for ".doc" and the temporary name of the atomic write.
    while (out.toUtf8().size() > 200)
        out.chop(out.back().isLowSurrogate() ? 2 : 1);
    out = TrimDotsAndSpaces(out);
    if (out.isEmpty())
        return u"未命名"_qs;
    if (IsReservedDeviceName(out))
        out.prepend(u'_');
    return out;
}

