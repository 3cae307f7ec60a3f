#pragma once
// Secrets kept at rest for the current user: sealed with a key that only this user can
// read, stored as "enc1:" followed by base64 of nonce and sealed bytes.
#include <QString>

#include <optional>

namespace platform {

// The protected form of plain; the empty text when no key can be had (no secret is
// ever returned in clear).
QString ProtectSecret(const QString &plain);
// The secret, or nullopt when stored is not the protected form or does not open with
// this user's key (another user's, or altered).
std::optional<QString> UnprotectSecret(const QString &stored);
// True when stored has the protected form (whether or not it opens).
bool IsProtectedSecret(const QString &stored);

// This program's folder in the user's configuration folder: $XDG_CONFIG_HOME (or
// ~/.config) followed by "/tavrolin".
QString UserConfigDirectory();

// ---- seam for tests ----
// The folder holding secret.key; the empty text goes back to UserConfigDirectory().
void SetSecretKeyDirectoryForTest(const QString &dir);

} // namespace platform
