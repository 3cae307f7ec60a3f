/*
 * Sends mail through one process-wide libcurl handle that is kept between calls. ConnectSmtp
 * builds the handle, logs in and proves the connection with a NOOP; SendMail then checks the
 * addresses, builds the whole MIME message in memory and uploads it over the cached connection. A
 * trace callback notes what the server said about the login, and both the connect step and the
 * upload callback rely on those notes. Attachments gather in the same shared client and are not
 * cleared by sending. One mutex, not recursive, is held through each operation, network time
 * included.
 */
#include "platform/smtp.h"

#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/text.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QUrl>
#include <QVector>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {
namespace {

struct Attachment {
    QString fileName;
    QByteArray bytes;
};

// What the server said during one transfer, seen through libcurl's protocol trace.
struct Dialogue {
    bool greeted = false; // a 220 came: this transfer opened a connection
    // Gives meaning to a later 235, which is counted as an accepted login only after an AUTH went
    // out.
    bool authSent = false;
    bool authAccepted = false;
};

// What ReadMessage works from during one transfer. It lives on SendMail's stack, and dialogue
// points at the client's live notes, so the callback sees what the trace has recorded up to that
// moment.
struct Upload {
    QByteArray data;
    qsizetype pos = 0;
    const Dialogue *dialogue = nullptr;
    bool loginRequired = false;
};

// The mutex guards every field but portOverride, which is atomic because it is set without the
// lock.
struct Client {
    std::mutex mutex;
    CURL *handle = nullptr;
    // Set only once the connection, and the login if one is wanted, have been proven. A failed
    // send leaves it set, so the next send tries again on the same handle.
    bool connected = false;
    bool loginRequired = false;
    Dialogue dialogue;
    QVector<Attachment> attachments;
    QString lastError;
    std::atomic<int> portOverride{0};
};

// Never destroyed: libcurl and its TLS library may be gone before static destructors run.
Client &TheClient()
{
    static Client *client = new Client;
    return *client;
}

std::once_flag curlGlobalInit;

// Lets a failing step store its reason and return in one statement. The caller must already hold
// the mutex.
bool Fail(Client &c, const QString &why)
{
    c.lastError = why;
    return false;
}

// Works on a client without a handle too, so ConnectSmtp can call it unconditionally. The caller
// holds the mutex.
void EndConnection(Client &c)
{
    if (c.handle)
        curl_easy_cleanup(c.handle); // says QUIT on a live connection
    c.handle = nullptr;
    c.connected = false;
}

int OnTrace(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *d = static_cast<Dialogue *>(user);
    if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
        return 0;
    // Wraps libcurl's buffer without copying it. The data is not zero-terminated, so its size must
    // go along.
    const QByteArray chunk = QByteArray::fromRawData(data, qsizetype(size));
    for (const QByteArray &line : chunk.split('\n')) {
        if (type == CURLINFO_HEADER_OUT) {
            if (line.startsWith("AUTH "))
                d->authSent = true;
        } else if (line.startsWith("220")) {
            // The 220 that answers STARTTLS lands here as well, which changes nothing, since the
            // greeting on that connection has already set the flag.
            d->greeted = true;
        } else if (d->authSent && line.startsWith("235")) {
            d->authAccepted = true;
        }
    }
    return 0;
}

// Claims every byte as taken. A smaller count would make libcurl fail the transfer, and without a
// write callback it would print server output to stdout.
size_t Discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

size_t ReadMessage(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    // libcurl reconnected without logging in (the server offered no login): say nothing.
    if (u->loginRequired && u->dialogue->greeted && !u->dialogue->authAccepted)
        return CURL_READFUNC_ABORT;
    // Once all bytes are handed over this is 0, which libcurl takes as the end of the message.
    const qsizetype n = std::min<qsizetype>(qsizetype(size * count), u->data.size() - u->pos);
    memcpy(buffer, u->data.constData() + u->pos, size_t(n));
    u->pos += n;
    return size_t(n);
}

// ---- hosts ----

bool IsLoopbackHost(const QString &host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0 || host == u"::1")
        return true;
    const QStringList parts = host.split(u'.');
    if (parts.size() != 4 || parts.first() != u"127")
        return false;
    for (const QString &p : parts) {
        bool ok = false;
        const int v = p.toInt(&ok);
        if (!ok || v < 0 || v > 255)
            return false;
    }
    return true;
}

// The host as it goes into the URL (IPv6 in brackets, IDN as ACE); nullopt when the text
// is not a host name, so nothing else can be slipped into the URL.
std::optional<QByteArray> UrlHost(const QString &host)
{
    if (host.isEmpty() || host.size() > 253)
        return std::nullopt;
    // A colon marks an IPv6 address. A host name with a port attached, such as "smtp:25", is
    // refused here at its "s"; the port has its own parameter.
    if (host.contains(u':')) {
        for (QChar ch : host)
            if (!(ch.isDigit() || ch == u':' || ch == u'.' || (ch.toLower() >= u'a' && ch.toLower() <= u'f')))
                return std::nullopt;
        return "[" + host.toLatin1() + "]";
    }
    for (QChar ch : host) {
        const char16_t u = ch.unicode();
        const bool ascii = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                           u == u'.' || u == u'-' || u == u'_';
        // Printable non-ASCII characters pass, to be converted to ACE below, while ASCII such as
        // "/", "@" or "%", which would change how the URL is read, is refused.
        if (!ascii && (u < 0x80 || ch.isSpace() || !ch.isPrint()))
            return std::nullopt;
    }
    const QByteArray ace = QUrl::toAce(host);
    if (ace.isEmpty())
        return std::nullopt;
    return ace;
}

// ---- addresses ----

struct Mailbox {
    QString name;
    QString address;
};

bool IsControl(QChar ch)
{
    return ch.unicode() < 0x20 || ch.unicode() == 0x7F || ch.category() == QChar::Other_Control ||
           ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator;
}

bool IsValidAddress(const QString &a)
{
    // The position of the "@" is also the length of the part before it, hence the comparison with
    // 64.
    const qsizetype at = a.indexOf(u'@');
    if (at <= 0 || at != a.lastIndexOf(u'@') || at == a.size() - 1 || a.size() > 254 || at > 64)
        return false;
    for (QChar ch : a)
        if (IsControl(ch) || ch.isSpace() || QStringView(u"<>()[]\\,;:\"").contains(ch))
            return false;
    const QString local = a.left(at);
    if (local.startsWith(u'.') || local.endsWith(u'.') || local.contains(u".."))
        return false;
    // The domain is checked label by label. A single label such as "localhost" is enough, "a..b"
    // fails on its empty label, and non-ASCII letters pass.
    for (const QString &label : a.mid(at + 1).split(u'.')) {
        if (label.isEmpty() || label.startsWith(u'-') || label.endsWith(u'-'))
            return false;
        for (QChar ch : label)
            if (ch.unicode() < 0x80 && !ch.isLetterOrNumber() && ch != u'-')
                return false;
    }
    return true;
}

// The addresses of a list separated by "," or ";"; empty pieces are skipped. nullopt, with
// the reason, when any piece is not an address or the text holds a control character.
std::optional<QVector<Mailbox>> ParseMailboxes(const QString &text, QString *why)
{
    // Checked before anything else because names and addresses end up in header lines, where a
    // line break would begin a new header.
    for (QChar ch : text)
        if (IsControl(ch)) {
            *why = u"邮件地址含有控制字符"_qs;
            return std::nullopt;
        }
    QVector<Mailbox> out;
    for (const QString &rawPiece : QString(text).replace(u';', u',').split(u',')) {
        const QString piece = rawPiece.trimmed();
        if (piece.isEmpty())
            continue;
        Mailbox box;
        const qsizetype open = piece.lastIndexOf(u'<');
        if (piece.endsWith(u'>') && open >= 0) {
            box.address = piece.mid(open + 1, piece.size() - open - 2).trimmed();
            box.name = piece.left(open).trimmed();
            if (box.name.size() >= 2 && box.name.startsWith(u'"') && box.name.endsWith(u'"'))
                box.name = box.name.mid(1, box.name.size() - 2);
        } else {
            box.address = piece;
        }
        if (!IsValidAddress(box.address)) {
            *why = u"邮件地址无效："_qs + piece;
            return std::nullopt;
        }
        out.push_back(box);
    }
    // Blank text gives an empty list, not nullopt, so an unused Cc or Bcc is no error. SendMail
    // checks separately that there is exactly one sender and at least one recipient.
    return out;
}

// ---- message ----

QByteArray Base64Lines(const QByteArray &bytes)
{
    // Each full line of 76 characters carries 57 bytes. 100 bytes become 136 characters, sent as
    // lines of 76 and 60.
    const QByteArray b64 = bytes.toBase64();
    QByteArray out;
    // Two extra bytes for the line end of each full line, and two more for a last, shorter one.
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

// Tells whether text may stand in a header as it is. The length cap keeps an unfolded header below
// the 998 characters a mail line may have, and "=?" is refused because a reader could take it for
// the start of an encoded word.
bool IsPlainHeaderText(const QString &text)
{
    if (text.size() > 900 || text.contains(u"=?"))
        return false;
    for (QChar ch : text)
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7E)
            return false;
    return true;
}

// RFC 2047 encoded-words of at most 75 characters, never splitting a character.
QList<QByteArray> EncodedWords(const QString &text)
{
    // With the 10 characters before and 2 after, a full word is 72 long. Fifteen Chinese
    // characters of three bytes each fill it exactly; a sixteenth opens the next word.
    constexpr qsizetype maxBytes = 45; // 60 base64 characters
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is converted as one unit, since neither half has a UTF-8 form of its
        // own.
        const qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray ch = text.mid(i, len).toUtf8();
        if (chunk.size() + ch.size() > maxBytes) {
            words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += ch;
        i += len;
    }
    // Empty text still gives one word, so callers always have something to join.
    if (!chunk.isEmpty() || words.isEmpty())
        words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
    return words;
}

QByteArray HeaderText(const QString &text)
{
    if (IsPlainHeaderText(text))
        return text.toLatin1();
    // The space after each line break marks a folded header. Readers drop white space between
    // neighbouring encoded words, so the text comes back unbroken.
    return EncodedWords(text).join("\r\n ");
}

QByteArray MailboxHeader(const Mailbox &box)
{
    const QByteArray address = box.address.toUtf8();
    if (box.name.isEmpty())
        return address;
    QByteArray name;
    if (IsPlainHeaderText(box.name)) {
        QString quoted = box.name;
        // Backslashes are doubled first; the other way round, those added before the quotes would
        // be doubled too.
        quoted.replace(u'\\', u"\\\\"_qs).replace(u'"', u"\\\""_qs);
        name = "\"" + quoted.toLatin1() + "\"";
    } else {
        name = EncodedWords(box.name).join(" ");
    }
    return name + " <" + address + ">";
}

QByteArray MailboxListHeader(const QVector<Mailbox> &boxes)
{
    QList<QByteArray> parts;
    for (const Mailbox &b : boxes)
        parts << MailboxHeader(b);
    // Folding after each address keeps a long recipient list from becoming one overlong line.
    return parts.join(",\r\n ");
}

// RFC 2231 form of a parameter, in continuations when long, never splitting a %XX.
QByteArray ExtendedParameter(const QByteArray &name, const QString &value)
{
    // Besides letters and digits, only the characters of the first list stay as they are. The "*",
    // "'" and "%" must be escaped, because the parameter form uses them itself.
    const QByteArray encoded = value.toUtf8().toPercentEncoding("!#$&+-.^_`|~", "*'%()");
    constexpr qsizetype piece = 60;
    if (encoded.size() <= piece)
        return name + "*=UTF-8''" + encoded;
    QList<QByteArray> parts;
    qsizetype pos = 0;
    for (int n = 0; pos < encoded.size(); ++n) {
        qsizetype len = std::min(piece, encoded.size() - pos);
        // Moves the cut back when it would fall inside an escape. For "a" followed by many
        // escapes, the last "%" before the cut is at 58, so the piece is 58 long and the escape
        // opens the next one.
        if (pos + len < encoded.size()) {
            if (encoded[pos + len - 1] == '%')
                len -= 1;
            else if (len >= 2 && encoded[pos + len - 2] == '%')
                len -= 2;
        }
        // Pieces are numbered from 0, as in "filename*0*=" and "filename*1*=", and only the first
        // names the character set.
        parts << name + "*" + QByteArray::number(n) + "*=" + (n == 0 ? "UTF-8''" : "") + encoded.mid(pos, len);
        pos += len;
    }
    return parts.join(";\r\n ");
}

QByteArray MediaType(const QString &fileName)
{
    // Goes by the extension alone, in any letter case; the content is not looked at.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"png")
        return "image/png";
    if (suffix == u"jpg" || suffix == u"jpeg")
        return "image/jpeg";
    if (suffix == u"gif")
        return "image/gif";
    if (suffix == u"bmp")
        return "image/bmp";
    return "application/octet-stream";
}

QByteArray RandomHex(int bytes)
{
    // Each byte becomes two hex digits, so 16 bytes give 32 characters. Every byte is written
    // below, so the buffer needs no initial value.
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char &b : raw)
        b = char(QRandomGenerator::system()->bounded(256));
    return raw.toHex();
}

QByteArray MessageIdDomain(const QString &address)
{
    // The ACE form keeps the Message-ID in ASCII. A domain that cannot be converted gives an empty
    // result, and "localhost" stands in.
    const QByteArray ace = QUrl::toAce(address.mid(address.lastIndexOf(u'@') + 1));
    return ace.isEmpty() ? QByteArray("localhost") : ace;
}

// "Wed, 06 Mar 2024 09:30:15 +0800", with English names whatever the locale.
QByteArray MailDate(const QDateTime &t)
{
    // In minutes. The sign is set aside before dividing: three and a half hours behind UTC is
    // -210, which gives 3 and 30 and is written "-0330".
    const int offset = t.offsetFromUtc() / 60;
    const int hours = std::abs(offset) / 60;
    const int minutes = std::abs(offset) % 60;
    return QLocale::c().toString(t, u"ddd, dd MMM yyyy hh:mm:ss "_qs).toLatin1() + (offset < 0 ? "-" : "+") +
           QByteArray::number(hours).rightJustified(2, '0') + QByteArray::number(minutes).rightJustified(2, '0');
}

// Puts together headers and body with CRLF line ends throughout. Bcc addresses are not among the
// parameters, so they cannot show in the message; SendMail passes them to the server only as
// recipients. The lists must have been through ParseMailboxes, as they are written into headers
// without another check for control characters.
QByteArray BuildMessage(const QString &subject, const QString &body, const Mailbox &from,
                        const QVector<Mailbox> &to, const QVector<Mailbox> &cc,
                        const QVector<Mailbox> &replyTo, const QVector<Attachment> &attachments)
{
    QByteArray m;
    m += "Date: " + MailDate(Now()) + "\r\n";
    m += "From: " + MailboxHeader(from) + "\r\n";
    if (!to.isEmpty())
        m += "To: " + MailboxListHeader(to) + "\r\n";
    if (!cc.isEmpty())
        m += "Cc: " + MailboxListHeader(cc) + "\r\n";
    if (!replyTo.isEmpty())
        m += "Reply-To: " + MailboxListHeader(replyTo) + "\r\n";
    m += "Subject: " + HeaderText(subject) + "\r\n";
    m += "Message-ID: <" + RandomHex(16) + "@" + MessageIdDomain(from.address) + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    // Ends its own headers with a blank line, so it serves both as the rest of a message without
    // attachments and as the first part of a multipart one.
    const QByteArray textPart = "Content-Type: text/plain; charset=UTF-8\r\n"
                                "Content-Transfer-Encoding: base64\r\n\r\n" +
                                Base64Lines(body.toUtf8());
    if (attachments.isEmpty())
        return m + textPart;
    // The underscore is not a base64 character, so the boundary cannot turn up inside a part's
    // content. Its "=" is why the header must quote it.
    const QByteArray boundary = "=_part_" + RandomHex(12);
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "--" + boundary + "\r\n" + textPart;
    for (const Attachment &a : attachments) {
        m += "--" + boundary + "\r\n";
        // The file name is given twice, here as encoded words and below in RFC 2231 form, since
        // mail programs differ in which one they read.
        m += "Content-Type: " + MediaType(a.fileName) + ";\r\n name=\"" + EncodedWords(a.fileName).join(" ") +
             "\"\r\n";
        m += "Content-Transfer-Encoding: base64\r\n";
        m += "Content-Disposition: attachment;\r\n " + ExtendedParameter("filename", a.fileName) + "\r\n\r\n";
        m += Base64Lines(a.bytes);
    }
    // The two trailing dashes mark the end of the last part.
    m += "--" + boundary + "--\r\n";
    return m;
}

// Frees the recipient list on every way out of SendMail, the early failures included.
struct SlistDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// What failed, in words the user can act on, with the server's refusal code when it gave one.
QString CurlFailure(const QString &what, CURLcode rc, CURL *handle, const char *detail)
{
    // Stays 0 when the server never answered, and then no code is added to the text. The handle
    // must still be alive, so callers clean it up only afterwards.
    long reply = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply);
    const QByteArray said(detail);
    QString text;
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST: text = u"找不到邮件服务器"_qs; break;
    case CURLE_COULDNT_CONNECT: text = u"无法连接邮件服务器"_qs; break;
    case CURLE_OPERATION_TIMEDOUT: text = u"邮件服务器没有回应"_qs; break;
    case CURLE_LOGIN_DENIED: text = u"邮件服务器拒绝登录"_qs; break;
    case CURLE_PEER_FAILED_VERIFICATION: text = u"邮件服务器的证书无法验证"_qs; break;
    case CURLE_SSL_CONNECT_ERROR: text = u"无法建立加密连接"_qs; break;
    default:
        // The result code does not tell these two refusals apart, but libcurl's message begins
        // with the command that failed, as in "RCPT failed: 550".
        if (said.startsWith("RCPT"))
            text = u"邮件服务器拒绝收件人地址"_qs;
        else if (said.startsWith("MAIL"))
            text = u"邮件服务器拒绝发件人地址"_qs;
        else
            text = what + u"："_qs + QString::fromUtf8(said.isEmpty() ? curl_easy_strerror(rc) : detail);
    }
    // Only a refusal says something; a greeting's 220 does not.
    if (reply >= 400)
        text += u"（服务器回复 "_qs + QString::number(reply) + u"）"_qs;
    return text;
}

} // namespace

void ClearMailAttachments()
{
    Client &c = TheClient();
    const std::lock_guard guard(c.mutex);
    c.attachments.clear();
}

bool AddMailAttachment(const QString &path)
{
    // Read in full now, before the mutex is taken, so later changes to the file do not reach the
    // mail and a slow disk does not block other callers. On failure the attachment list stays as
    // it was.
    const std::optional<QByteArray> bytes = ReadBytesOfFile(path);
    if (!bytes)
        return false;
    // Backslashes are turned first so that "pics\a.png" is attached as "a.png". The mutex must not
    // be held here, because the called function locks it itself.
    AddMailAttachmentBytes(QFileInfo(NativePath(path)).fileName(), *bytes);
    return true;
}

void AddMailAttachmentBytes(const QString &fileName, const QByteArray &bytes)
{
    Client &c = TheClient();
    const std::lock_guard guard(c.mutex);
    c.attachments.push_back(Attachment{fileName, bytes});
}

bool ConnectSmtp(const QString &server, int port, const QString &user, const QString &password, int timeoutMs)
{
    Client &c = TheClient();
    const std::lock_guard guard(c.mutex);
    // The old connection goes before anything is checked, so a failed call, even one with a bad
    // host, leaves the client unconnected.
    EndConnection(c);
    c.lastError.clear();

    const QString hostText = server.trimmed();
    const std::optional<QByteArray> host = UrlHost(hostText);
    if (!host)
        return Fail(c, u"邮件服务器地址无效"_qs);
    const int forced = c.portOverride.load();
    const int usePort = forced > 0 ? forced : port;
    if (usePort <= 0 || usePort > 65535)
        return Fail(c, u"邮件服务器端口无效"_qs);

    // libcurl's global setup has to come before the first handle, and once per process is enough.
    std::call_once(curlGlobalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    c.handle = curl_easy_init();
    if (!c.handle)
        return Fail(c, u"邮件客户端无法启动"_qs);
    CURL *h = c.handle;
    const QByteArray url = "smtp://" + *host + ":" + QByteArray::number(usePort);
    // These limits take whole seconds, so the timeout is rounded up: 1500 ms becomes 2, and
    // anything of 1000 ms or less becomes 1.
    const long seconds = std::max(1L, long((std::max(timeoutMs, 1) + 999) / 1000));
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp");
    // Keeps libcurl from using signals for its timeouts, which does not go well with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(timeoutMs, 1)));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    // Gives up when less than a byte per second moves for that long. No limit is set on the whole
    // transfer, so a large attachment may take longer than the timeout as long as data flows.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, seconds);
    // The trace is only read for the login's outcome; it is never printed.
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, OnTrace);
    // The handle keeps this address. The notes are later reset by assignment, in place, so it
    // stays valid.
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &c.dialogue);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Discard);

    c.loginRequired = !user.isEmpty();
    if (c.loginRequired) {
        // libcurl copies both strings, so the temporaries may go at the end of the statement.
        curl_easy_setopt(h, CURLOPT_USERNAME, user.toUtf8().constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.toUtf8().constData());
    }
    // A password goes in clear only to this machine itself.
    const bool clearAllowed = !c.loginRequired || IsLoopbackHost(hostText);
    // CURLUSESSL_ALL makes the transfer fail before the login when the server has no encryption;
    // CURLUSESSL_TRY carries on without it.
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(clearAllowed ? CURLUSESSL_TRY : CURLUSESSL_ALL));

    // NOOP after the login: the connection and the password are checked now, and the
    // connection stays cached in the handle for the send.
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
    // Notes from an earlier connection must not count as this one's login.
    c.dialogue = {};
    const CURLcode rc = curl_easy_perform(h);
    // The buffer is local while the handle lives on, so the pointer is withdrawn on success and
    // failure alike.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    if (rc != CURLE_OK) {
        // The reason is worded before EndConnection, because CurlFailure still asks the handle for
        // the server's reply.
        const QString why = rc == CURLE_USE_SSL_FAILED
                                ? u"邮件服务器不提供加密连接，密码不能明文发送"_qs
                                : CurlFailure(u"无法连接邮件服务器"_qs, rc, h, detail);
        EndConnection(c);
        return Fail(c, why);
    }
    // libcurl goes on without logging in when the server offers no login, so a successful result
    // alone does not prove the password was taken.
    if (c.loginRequired && !c.dialogue.authAccepted) {
        EndConnection(c);
        return Fail(c, c.dialogue.authSent ? u"邮件服务器拒绝登录"_qs : u"邮件服务器不提供登录"_qs);
    }
    // Undoes the NOOP settings; otherwise the next transfer on this handle would send a NOOP again
    // instead of a mail.
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
    c.connected = true;
    return true;
}

QString SendMail(const QString &subject, const QString &body, const QString &to, const QString &cc,
                 const QString &bcc, const QString &from, const QString &replyTo)
{
    Client &c = TheClient();
    const std::lock_guard guard(c.mutex);
    auto failed = [&c](const QString &why) {
        c.lastError = why;
        return why;
    };
    if (!c.connected || !c.handle)
        return failed(u"没有连接邮件服务器"_qs);

    QString why;
    const auto sender = ParseMailboxes(from, &why);
    if (!sender)
        return failed(why);
    if (sender->size() != 1)
        return failed(u"发件人地址无效"_qs);
    // Each list is parsed only if the one before it was good, so why keeps the first failure and
    // testing the last list covers all four.
    const auto toList = ParseMailboxes(to, &why);
    const auto ccList = toList ? ParseMailboxes(cc, &why) : std::nullopt;
    const auto bccList = ccList ? ParseMailboxes(bcc, &why) : std::nullopt;
    const auto replyList = bccList ? ParseMailboxes(replyTo, &why) : std::nullopt;
    if (!replyList)
        return failed(why);

    // To, Cc and Bcc recipients go into one list, since the server makes no difference between
    // them. An address named twice is listed twice.
    Slist recipients;
    for (const auto *list : {&*toList, &*ccList, &*bccList})
        for (const Mailbox &b : *list) {
            // Appending copies the text and usually returns the same head pointer. The old pointer
            // is therefore released before the reset, which would otherwise free the list it is
            // about to hold; on failure the old list is still owned and gets freed.
            curl_slist *grown = curl_slist_append(recipients.get(), ("<" + b.address.toUtf8() + ">").constData());
            if (!grown)
                return failed(u"内存不足"_qs);
            (void)recipients.release();
            recipients.reset(grown);
        }
    if (!recipients)
        return failed(u"没有收件人"_qs);

    Upload upload;
    upload.data = BuildMessage(subject, body, sender->first(), *toList, *ccList, *replyList, c.attachments);
    upload.dialogue = &c.dialogue;
    upload.loginRequired = c.loginRequired;

    CURL *h = c.handle;
    const QByteArray mailFrom = "<" + sender->first().address.toUtf8() + ">";
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, ReadMessage);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
    // On a reused connection no greeting comes and ReadMessage sends at once. If libcurl had to
    // reconnect, greeted is set, and with a login required the message goes out only after a 235.
    c.dialogue = {};
    const CURLcode rc = curl_easy_perform(h);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    // The list and the upload die with this call, and libcurl keeps only pointers to them, so both
    // are withdrawn before the handle is used again.
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(h, CURLOPT_READDATA, nullptr);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 0L);
    if (rc != CURLE_OK) {
        // ReadMessage is the only callback that aborts, and it does so only for a missing login.
        if (rc == CURLE_ABORTED_BY_CALLBACK)
            return failed(u"邮件服务器不提供登录"_qs);
        return failed(CurlFailure(u"邮件发送失败"_qs, rc, h, detail));
    }
    // The connection and the attachments are kept, so another mail sent now carries the same files
    // unless ClearMailAttachments is called first.
    c.lastError.clear();
    return {};
}

QString LastSmtpError()
{
    Client &c = TheClient();
    const std::lock_guard guard(c.mutex);
    // Copied while the lock is held, so the call waits for a connect or send in progress.
    return c.lastError;
}

void SetSmtpPortForTest(int port)
{
    // Read at the next ConnectSmtp; an existing connection is not touched. A value of 0 or less
    // brings the caller's own port back.
    TheClient().portOverride = port;
}

} // namespace platform
