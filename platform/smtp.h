#pragma once
// The SMTP mail client: one connection and one pending message for the whole process.
// Every call may come from any thread; calls are taken one at a time.
#include <QString>

namespace platform {

// Empties the pending attachments; no network traffic.
void ClearMailAttachments();

// Ends any earlier connection, connects and, when a user name is given, logs in. True only
// when the server took the connection and the login; a server that offers no login counts
// as a refused login. The connection stays open for SendMail. STARTTLS is used whenever
// the server offers it; a password is never sent in clear to a host other than this
// machine, so such a login fails unless the server offers STARTTLS. timeoutMs bounds the
// connect and every reply of the server.
bool ConnectSmtp(const QString &server, int port, const QString &user, const QString &password,
                 int timeoutMs);

// The file goes with the next message. The file is read now; false (nothing added) when
// it cannot be read. path may be formed with "\" separators.
bool AddMailAttachment(const QString &path);
// The same for bytes already read, sent under the file name given.
void AddMailAttachmentBytes(const QString &fileName, const QByteArray &bytes);

// Sends one message with the pending attachments over the open connection. The address
// texts hold one or more addresses separated by "," or ";", each "name@domain" or
// "Name <name@domain>"; an empty from is refused. Empty on success, else what failed.
QString SendMail(const QString &subject, const QString &body, const QString &to, const QString &cc = {},
                 const QString &bcc = {}, const QString &from = {}, const QString &replyTo = {});

// Why the last ConnectSmtp or SendMail failed, empty after a success (never holds the password).
QString LastSmtpError();

// ---- seam for tests ----
// Connections go to this port instead of the one asked for; 0 goes back to the one asked for.
void SetSmtpPortForTest(int port);

} // namespace platform
