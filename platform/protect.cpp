/*
 * Seals texts with libsodium's secretbox under one random key per user and opens them again. Both
 * directions get the key through LoadKey, which reads secret.key afresh on each call. Only sealing
 * may create the key: a temporary file is linked into place and the result read back, so that
 * processes racing to create it end up with the same one. KeyLock serialises this work within the
 * process and is also held while the test folder is set.
 */
#include "platform/protect.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr QLatin1StringView kPrefix("enc1:");
constexpr size_t kKeyBytes = crypto_secretbox_KEYBYTES;
// The nonce takes 24 bytes and the authentication tag 16, so the sealed bytes are 40 longer than
// the UTF-8 text.
constexpr qsizetype kOverhead = qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);

QString &KeyDirectoryOverride()
{
    static QString dir;
    return dir;
}

// Two threads must not both create a key: the second would seal with a key the file
// no longer holds.
std::mutex &KeyLock()
{
    static std::mutex lock;
    return lock;
}

bool SodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString KeyDirectory()
{
    const QString dir = KeyDirectoryOverride();
    return dir.isEmpty() ? UserConfigDirectory() : dir;
}

unsigned char *Bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

const unsigned char *Bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// The folder is made 0700 and must be ours; looser modes are tightened.
bool EnsurePrivateFolder(const QString &dir)
{
    // Only the last folder gets mode 0700; missing parents are made with the usual modes. The
    // result needs no look, as mkdir fails when a parent is absent.
    QDir().mkpath(QFileInfo(dir).absolutePath());
    const QByteArray path = QFile::encodeName(dir);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // After EEXIST the path may be a file or another user's folder, so type and owner are checked
    // before the mode is touched.
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return (st.st_mode & 077) == 0 || ::chmod(path.constData(), 0700) == 0;
}

// Missing is kept apart from Unusable because only an absent file lets LoadKey create a key; a
// file with the wrong size, owner or type is left in place.
enum class KeyState { Read, Missing, Unusable };

// A key file that others could read is tightened to 0600 rather than refused: refusing
// would leave the user no way to open the passwords sealed with it.
KeyState ReadKeyFile(const QByteArray &path, unsigned char *key)
{
    // O_NOFOLLOW makes a symbolic link at this name come back as Unusable. The checks below use
    // the descriptor, so they hold for the very file that is read.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? KeyState::Missing : KeyState::Unusable;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
        && st.st_size == off_t(kKeyBytes);
    if (ok && (st.st_mode & 077) != 0)
        ok = ::fchmod(fd, 0600) == 0;
    size_t got = 0;
    while (ok && got < kKeyBytes) {
        const ssize_t n = ::read(fd, key + got, kKeyBytes - got);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            got += size_t(n);
    }
    ::close(fd);
    return ok ? KeyState::Read : KeyState::Unusable;
}

bool WriteAll(int fd, const unsigned char *data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Written whole under a temporary name, then linked in place: link() never replaces an
// existing key, so another process that got there first keeps its key.
bool CreateKeyFile(const QString &dir, const QByteArray &finalPath)
{
    QByteArray temp = QFile::encodeName(dir + QStringLiteral("/secret.key.XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);   // mode 0600
    if (fd < 0)
        return false;
    unsigned char key[kKeyBytes];
    randombytes_buf(key, sizeof key);
    // Synced before it is linked, so the final name cannot come to stand for a key whose bytes
    // never reached the disk.
    const bool written = WriteAll(fd, key, sizeof key) && ::fsync(fd) == 0;
    sodium_memzero(key, sizeof key);
    ::close(fd);
    // EEXIST is a success here: another process's key is in place, and LoadKey reads that one.
    const bool linked = written && (::link(temp.constData(), finalPath.constData()) == 0 || errno == EEXIST);
    ::unlink(temp.constData());
    if (linked) {
        const int dirFd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
    }
    return linked;
}

bool LoadKey(unsigned char *key, bool createWhenMissing)
{
    if (!SodiumReady())
        return false;
    std::lock_guard guard(KeyLock());
    const QString dir = KeyDirectory();
    const QByteArray path = QFile::encodeName(dir + QStringLiteral("/secret.key"));
    KeyState state = ReadKeyFile(path, key);
    // Read again instead of taking over the generated bytes, since the file may hold the key of a
    // process that linked first.
    if (state == KeyState::Missing && createWhenMissing && EnsurePrivateFolder(dir)
        && CreateKeyFile(dir, path))
        state = ReadKeyFile(path, key);
    return state == KeyState::Read;
}

std::optional<QByteArray> SealedBytes(const QString &stored)
{
    if (!stored.startsWith(kPrefix))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        QStringView(stored).sliced(kPrefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Exactly 40 bytes is valid: it is the sealed empty text.
    if (!decoded || decoded.decoded.size() < kOverhead)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

QString UserConfigDirectory()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/tavrolin");
}

void SetSecretKeyDirectoryForTest(const QString &dir)
{
    std::lock_guard guard(KeyLock());
    KeyDirectoryOverride() = dir;
}

QString ProtectSecret(const QString &plain)
{
    unsigned char key[kKeyBytes];
    if (!LoadKey(key, true)) {
        qWarning("The secret key in %s cannot be used; nothing was protected.",
                 qUtf8Printable(KeyDirectory()));
        return {};
    }
    QByteArray message = plain.toUtf8();
    // The layout is nonce, tag, then ciphertext. For "abc" that is 40 + 3 = 43 bytes, which base64
    // turns into 60 characters, 65 with the prefix.
    QByteArray sealed(kOverhead + message.size(), '\0');
    unsigned char *nonce = Bytes(sealed);
    // A fresh nonce for each call: secretbox loses its secrecy when a nonce repeats under one key.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, Bytes(message),
                          static_cast<unsigned long long>(message.size()), nonce, key);
    sodium_memzero(key, sizeof key);
    sodium_memzero(message.data(), size_t(message.size()));
    return kPrefix + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> UnprotectSecret(const QString &stored)
{
    const std::optional<QByteArray> sealed = SealedBytes(stored);
    unsigned char key[kKeyBytes];
    // No key is created here, since a new one could not open anything sealed earlier.
    if (!sealed || !LoadKey(key, false))
        return std::nullopt;
    const unsigned char *nonce = Bytes(*sealed);
    QByteArray message(sealed->size() - kOverhead, '\0');
    // The length passed leaves out the nonce but includes the tag. A tag mismatch, from altered
    // bytes or a different key, gives a nonzero result.
    const int opened = crypto_secretbox_open_easy(
        Bytes(message), nonce + crypto_secretbox_NONCEBYTES,
        static_cast<unsigned long long>(sealed->size()) - crypto_secretbox_NONCEBYTES, nonce, key);
    sodium_memzero(key, sizeof key);
    if (opened != 0)
        return std::nullopt;
    QString plain = QString::fromUtf8(message);
    sodium_memzero(message.data(), size_t(message.size()));
    return plain;
}

bool IsProtectedSecret(const QString &stored)
{
    return SealedBytes(stored).has_value();
}

} // namespace platform
