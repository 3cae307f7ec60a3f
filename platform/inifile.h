#pragma once
// The settings file: a GBK INI file read and written key by key, the way the Windows
// profile functions treat it (sections and keys matched without regard to ASCII case,
// whitespace around keys and values ignored, ";" lines are comments).
#include <QString>
#include <QVector>

#include <optional>

namespace platform {

// The key's value; defaultValue (the empty text when omitted) when the file, the section
// or the key is missing. file is formed as the program forms it ("\" separators allowed).
QString ReadIniText(const QString &file, const QString &section, const QString &key,
                    const std::optional<QString> &defaultValue = {});

// Sets the key, creating the file and the section when missing (not the folder). Anything at
// the path that is no regular file (a folder, a FIFO, a dangling link) is neither read nor written. Every
// line the call does not touch is kept byte for byte; the file is replaced whole or not at
// all. Line breaks in value are dropped so that a value stays on its one line. Returns
// false when the file cannot be written or the section or key name is not a valid name.
bool WriteIniText(const QString &file, const QString &section, const QString &key,
                  const QString &value);

struct IniEntry {
    QString section;
    QString key;
    QString value;
};
// Sets each key the file does not hold yet, all in one replacement of the file; keys already
// there, empty ones included, keep their values. False when the file cannot be read or
// written or a name is not valid.
bool WriteMissingIniTexts(const QString &file, const QVector<IniEntry> &entries);

} // namespace platform
