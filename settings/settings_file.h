#pragma once
// Where the data lives and what a first start writes into the settings file.
#include "platform/inifile.h"

#include <QString>
#include <QStringList>
#include <QVector>

QString DataFolderPath();
QString RecordDatabasePath();
QString SettingsFilePath();
// A key of the settings file; a missing file or key reads as the empty text.
QString ReadSetting(const QString &section, const QString &key);

inline const QString RecordDatabaseAlias = QStringLiteral("数据库");

// Public SMTP submission hosts offered in the settings panel; the first is the default.
const QStringList &SmtpServerList();

using DefaultSetting = platform::IniEntry;
// The eleven defaults of a first start, in the order they are written.
const QVector<DefaultSetting> &DefaultSettings();
