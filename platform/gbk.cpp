/*
 * Converts between Qt strings and GB18030 bytes, and measures and cuts text by its encoded size
 * instead of its character count.
 */
#include "platform/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

QByteArray ToGbk(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

QString FromGbk(const QByteArray &bytes)
{
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

int GbkLength(const QString &text)
{
    return int(ToGbk(text).size());
}

QString CutToGbkBytes(const QString &text, int maxBytes)
{
    if (maxBytes <= 0)
        return {};
    QString out;
    int used = 0;
    for (qsizetype i = 0; i < text.size();) {
        // Keep surrogate pairs together: they are one character and four GB18030 bytes.
        const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, len);
        const int bytes = GbkLength(ch);
        // Stops at the first character that does not fit, so the result stays a prefix: "a中b" with
        // a limit of 2 gives "a", since 1 + 2 exceeds it.
        if (used + bytes > maxBytes)
            break;
        out += ch;
        used += bytes;
        i += len;
    }
    return out;
}

} // namespace platform
