#include "settings/mail_password.h"

#include "platform/protect.h"

QString StoredMailPasswordToPlain(const QString &stored)
{
    if (!platform::IsProtectedSecret(stored))
        return stored;
    return platform::UnprotectSecret(stored).value_or(QString());
}

QString PlainMailPasswordToStored(const QString &plain)
{
    if (plain.isEmpty())
        return {};
    return platform::ProtectSecret(plain);
}
