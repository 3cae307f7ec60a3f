#pragma once
// The mail password at rest: the settings file's "1.0" 登录密码 holds it protected for the
// current user; older files, and the first-start hint, hold it in clear.
#include <QString>

// The password itself: the protected form opened, any other value taken as it is. A
// protected value that does not open here (another user's) gives the empty text.
QString StoredMailPasswordToPlain(const QString &stored);
// The protected form to store; the empty password stays empty.
QString PlainMailPasswordToStored(const QString &plain);
