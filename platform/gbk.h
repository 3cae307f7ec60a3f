#pragma once
// The edge between Qt strings and the GBK bytes that files and byte-counted limits use.
// GB18030 is GBK's superset: a character outside GBK is kept rather than turned into "?".
#include <QByteArray>
#include <QString>

namespace platform {

QByteArray ToGbk(const QString &text);
QString FromGbk(const QByteArray &bytes);
// Number of bytes the text takes in GBK/GB18030.
int GbkLength(const QString &text);
// The longest prefix of the text whose GBK form fits in maxBytes; never splits a character.
QString CutToGbkBytes(const QString &text, int maxBytes);

} // namespace platform
