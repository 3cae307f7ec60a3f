#include "settings/database_password.h"

#include "platform/protect.h"

#include <QSettings>

namespace {
// Databases made before the password became a setting were created with it.
constexpr char16_t kDefaultDatabasePassword[] = u"plovrestan7318";
} // namespace

QString DatabasePassword()
{
    // An empty password would leave the database unencrypted: it never counts as set.
    const QString fromEnvironment = qEnvironmentVariable("TAVROLIN_DB_PASSWORD");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QSettings config(platform::UserConfigDirectory() + QStringLiteral("/tavrolin.conf"),
                           QSettings::IniFormat);
    const QString configured = config.value(QStringLiteral("database_password")).toString();
    if (!configured.isEmpty())
        return configured;
    return QString::fromUtf16(kDefaultDatabasePassword);
}
