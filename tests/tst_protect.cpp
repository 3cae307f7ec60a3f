/*
 * Seals secrets with a key file and checks what comes back, for the mail password in the settings
 * file and for the choice of the database password. A sealed value is a prefix followed by base64;
 * whatever lacks that form passes through as plain text, which keeps older settings files working.
 * All sealing uses one key directory under a temporary directory, set before the first test. A
 * test that points to another directory must point back, because the later ones seal and open with
 * the shared key.
 */
#include "platform/gbk.h"
#include "platform/inifile.h"
#include "platform/protect.h"
#include "settings/database_password.h"
#include "settings/mail_password.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using platform::IsProtectedSecret;
using platform::ProtectSecret;
using platform::UnprotectSecret;

namespace {

// A file that cannot be opened gives an empty array, so a comparison with expected bytes fails
// instead of the read.
QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mask drops the file type and keeps the permission bits. A path that cannot be read gives 0,
// which matches none of the expected modes.
mode_t ModeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// A settings file kept from before the password was protected.
const char16_t kOldSettings[] =
    u"[1.0]\r\n"
    u"工程名称=某某大桥工程\r\n"
    u"登录密码=Old密码123\r\n"
    u"; 备注\r\n"
    u"[界面]\r\n"
    u"表头=施工日志\r\n";

} // namespace

// The temporary directory lives as long as this object and is deleted with it, keys and settings
// files included.
class TstProtect : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    // Nothing here creates this directory; the first seal has to, with the permissions
    // keyFileIsPrivate() expects.
    QString keyDir_;

    QString KeyFile() const { return keyDir_ + u"/secret.key"_qs; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        keyDir_ = dir_.path() + u"/config/tavrolin"_qs;
        // Must come before the first ProtectSecret(), so that the tests do not use the key of the
        // user who runs them.
        platform::SetSecretKeyDirectoryForTest(keyDir_);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("ASCII") << u"Secret-123"_qs;
        QTest::newRow("Chinese") << u"邮箱密码测试"_qs;
        // The spaces at both ends show that nothing is trimmed, and the emoji that the text is not
        // sent through GBK.
        QTest::newRow("mixed, outside GBK too") << u" pass 密码 😀 "_qs;
        QTest::newRow("empty") << QString();
    }
    void roundTrip()
    {
        QFETCH(QString, plain);
        const QString stored = ProtectSecret(plain);
        QVERIFY(stored.startsWith(u"enc1:"_qs));
        QVERIFY(IsProtectedSecret(stored));
        // Pure ASCII, so it survives the GBK settings file unchanged.
        QCOMPARE(QString::fromLatin1(stored.toLatin1()), stored);
        // Every string contains the empty one, so the empty row is left out of this check.
        QVERIFY(plain.isEmpty() || !stored.contains(plain));
        // Compared as an optional: an empty secret must come back as a value, not as nullopt,
        // which means the text could not be opened.
        QCOMPARE(UnprotectSecret(stored), std::optional(plain));
        QCOMPARE(StoredMailPasswordToPlain(stored), plain);
        QVERIFY(ProtectSecret(plain) != stored);   // fresh nonce each time
    }

    void keyFileIsPrivate()
    {
        // Sealing something first makes sure the key file exists, even when this test is run
        // alone.
        const QString stored = ProtectSecret(u"x"_qs);
        QCOMPARE(ModeOf(KeyFile()), mode_t(0600));
        QCOMPARE(ModeOf(keyDir_), mode_t(0700));
        const QByteArray key = ReadBytes(KeyFile());
        QCOMPARE(key.size(), 32);
        QVERIFY(!ProtectSecret(u"y"_qs).isEmpty());
        // The second seal used the same 32 bytes; a new key would make everything sealed earlier
        // unreadable.
        QCOMPARE(ReadBytes(KeyFile()), key);
        // The key is the only file, so writing it left no temporary file behind.
        QCOMPARE(QDir(keyDir_).entryList(QDir::Files), QStringList{u"secret.key"_qs});

        // A key others could read is tightened, and still opens what it sealed.
        QVERIFY(QFile::setPermissions(KeyFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                     | QFile::ReadOther));
        // Opening comes before the mode check because using the key is what tightens its
        // permissions.
        QCOMPARE(UnprotectSecret(stored), std::optional(u"x"_qs));
        QCOMPARE(ModeOf(KeyFile()), mode_t(0600));
    }

    // A key of five bytes instead of 32 cannot seal. The result is then empty, and the mail
    // password is stored as empty text rather than in the clear.
    void unusableKeyIsNeverReplaced()
    {
        const QString other = dir_.path() + u"/broken"_qs;
        QVERIFY(QDir().mkpath(other));
        QFile file(other + u"/secret.key"_qs);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("short");
        file.close();
        platform::SetSecretKeyDirectoryForTest(other);
        QVERIFY(ProtectSecret(u"x"_qs).isEmpty());
        QCOMPARE(PlainMailPasswordToStored(u"x"_qs), QString());
        platform::SetSecretKeyDirectoryForTest(keyDir_);
        // The bad file stays byte for byte as it was: replacing it would destroy whatever could
        // still be recovered with it.
        QCOMPARE(ReadBytes(other + u"/secret.key"_qs), QByteArray("short"));
    }

    void plainValueIsItself_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("first-start hint") << u"填发件人邮箱密码"_qs;
        QTest::newRow("plain password") << u"abc123"_qs;
        QTest::newRow("empty") << QString();
        QTest::newRow("prefix alone") << u"enc1:"_qs;
        QTest::newRow("prefix, not base64") << u"enc1:密码!!"_qs;
        // Valid base64 that decodes to 20 bytes, so the prefix and the alphabet are not enough;
        // the length counts as well.
        QTest::newRow("prefix, too short to be sealed") << u"enc1:"_qs + QString::fromLatin1(QByteArray(20, 'a').toBase64());
    }
    // A password that merely begins with the prefix must still work as typed, so all three
    // functions have to agree that it is plain.
    void plainValueIsItself()
    {
        QFETCH(QString, stored);
        QVERIFY(!IsProtectedSecret(stored));
        QCOMPARE(UnprotectSecret(stored), std::nullopt);
        QCOMPARE(StoredMailPasswordToPlain(stored), stored);
    }

    void protectedButUnopenable_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("ciphertext byte flipped") << 0;
        QTest::newRow("nonce byte flipped") << 1;
        QTest::newRow("last byte cut") << 2;
        QTest::newRow("another user's key") << 3;
    }
    void protectedButUnopenable()
    {
        QFETCH(int, damage);
        QString stored;
        if (damage == 3) {
            // Sealing in a directory without a key creates a new one there. After switching back,
            // the value is well formed but belongs to a different key.
            platform::SetSecretKeyDirectoryForTest(dir_.path() + u"/other-user"_qs);
            stored = ProtectSecret(u"密码"_qs);
            platform::SetSecretKeyDirectoryForTest(keyDir_);
        } else {
            // mid(5) drops the five characters of the prefix, leaving the base64 to decode. The
            // damage is done to the raw bytes and encoded again, so the text itself stays well
            // formed.
            QByteArray sealed = QByteArray::fromBase64(ProtectSecret(u"密码"_qs).mid(5).toLatin1());
            if (damage == 0)
                sealed[sealed.size() - 1] = char(sealed.at(sealed.size() - 1) ^ 1);
            else if (damage == 1)
                sealed[0] = char(sealed.at(0) ^ 1);
            else
                sealed.chop(1);
            stored = u"enc1:"_qs + QString::fromLatin1(sealed.toBase64());
        }
        // The form alone decides whether a value counts as protected. One that cannot be opened
        // gives an empty mail password, so the sealed text is never taken for the password itself.
        QVERIFY(IsProtectedSecret(stored));
        QCOMPARE(UnprotectSecret(stored), std::nullopt);
        QCOMPARE(StoredMailPasswordToPlain(stored), QString());
    }

    void olderSettingsFileKeepsWorking()
    {
        const QString ini = dir_.path() + u"/data.ini"_qs;
        // Kept as bytes, to compare the whole file after the write.
        const QByteArray before = platform::ToGbk(QString::fromUtf16(kOldSettings));
        {
            QFile file(ini);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        const QString plain = StoredMailPasswordToPlain(platform::ReadIniText(ini, u"1.0"_qs, u"登录密码"_qs));
        QCOMPARE(plain, u"Old密码123"_qs);

        const QString stored = PlainMailPasswordToStored(plain);
        QVERIFY(IsProtectedSecret(stored));
        QVERIFY(platform::WriteIniText(ini, u"1.0"_qs, u"登录密码"_qs, stored));
        const QByteArray after = ReadBytes(ini);
        QVERIFY(!after.contains(platform::ToGbk(plain)));
        // Only the password value may differ; the comment line, the other section and the line
        // ends stay. The replacement works on a copy because replace() changes the array it is
        // called on.
        QCOMPARE(after, QByteArray(before).replace(platform::ToGbk(plain), stored.toLatin1()));
        QCOMPARE(StoredMailPasswordToPlain(platform::ReadIniText(ini, u"1.0"_qs, u"登录密码"_qs)), plain);
        // An empty password is stored as empty text, although ProtectSecret() itself would seal
        // it.
        QCOMPARE(PlainMailPasswordToStored(QString()), QString());
    }

    void databasePassword_data()
    {
        QTest::addColumn<QString>("environment");   // null: unset
        QTest::addColumn<QString>("configured");    // null: no tavrolin.conf
        QTest::addColumn<QString>("expected");
        const QString none;
        QTest::newRow("built-in default") << none << none << u"plovrestan7318"_qs;
        QTest::newRow("environment") << u"env-pass"_qs << none << u"env-pass"_qs;
        QTest::newRow("configuration file") << none << u"conf-pass"_qs << u"conf-pass"_qs;
        QTest::newRow("environment first") << u"env-pass"_qs << u"conf-pass"_qs << u"env-pass"_qs;
        QTest::newRow("empty environment ignored") << u""_qs << u"conf-pass"_qs << u"conf-pass"_qs;
        QTest::newRow("empty everywhere: default") << u""_qs << u""_qs << u"plovrestan7318"_qs;
    }
    void databasePassword()
    {
        QFETCH(QString, environment);
        QFETCH(QString, configured);
        QFETCH(QString, expected);
        // Each row gets a directory named after its tag, so no row finds the configuration file of
        // another.
        const QString config = dir_.path() + u"/xdg-"_qs + QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(QDir().mkpath(config + u"/tavrolin"_qs));
        // Null means no file at all, while an empty text still writes the file with an empty
        // setting. The file closes at the end of the block, before it is read.
        if (!configured.isNull()) {
            QFile file(config + u"/tavrolin/tavrolin.conf"_qs);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\ndatabase_password=" + configured.toUtf8() + "\n");
        }
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        if (environment.isNull())
            qunsetenv("TAVROLIN_DB_PASSWORD");
        else
            qputenv("TAVROLIN_DB_PASSWORD", environment.toUtf8());
        // The result is kept and both variables are cleared before the comparison, since a failing
        // QCOMPARE returns at once and would leave them set for the next row.
        const QString got = DatabasePassword();
        qunsetenv("TAVROLIN_DB_PASSWORD");
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(got, expected);
    }
};

// No widgets are used, so the test runs without a display.
QTEST_GUILESS_MAIN(TstProtect)
#include "tst_protect.moc"
