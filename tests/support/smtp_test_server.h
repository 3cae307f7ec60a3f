#pragma once
// A real SMTP server for the tests (smtp_server.py beside this file, Debian's python3-aiosmtpd),
// storing each message it takes as JSON.
#include "platform/inifile.h"
#include "platform/recorddb.h"
#include "settings/settings_file.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

namespace testenv {

inline const QString SmtpPython = QStringLiteral("/usr/bin/python3");
// The login the server takes.
inline const QString SmtpUser = QStringLiteral("sender@example.com");
inline const QString SmtpPassword = QString::fromUtf8("s3cret-口令");

// True when /usr/bin/python3 can run the server.
inline bool HaveSmtpServer(const QString &script)
{
    QProcess probe;
    probe.start(SmtpPython, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")});
    return !script.isEmpty() && probe.waitForFinished() && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

class SmtpTestServer {
public:
    ~SmtpTestServer() { stop(); }

    // mode: auth, noauth, silent or tls; host "nonlocal" picks an address other than
    // loopback. Port 0 afterwards when this machine has no such address or no openssl.
    bool start(const QString &script, const QString &mode, const QString &listenOn = u"127.0.0.1"_qs)
    {
        process_.start(SmtpPython, {script, u"--mode"_qs, mode, u"--host"_qs, listenOn, u"--user"_qs, SmtpUser,
                                    u"--password"_qs, SmtpPassword, u"--out"_qs, dir_.path()});
        if (!process_.waitForStarted())
            return false;
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(10000))
                return false;
        const QStringList words = QString::fromUtf8(process_.readLine()).trimmed().split(u' ');
        if (words.value(0) == u"NOHOST" || words.value(0) == u"NOTLS")
            return true;
        if (words.size() != 3 || words[0] != u"READY")
            return false;
        host = words[1];
        port = words[2].toInt();
        return port > 0;
    }

    void stop()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    QVector<QJsonObject> messages() const
    {
        QVector<QJsonObject> out;
        for (const QString &name : QDir(dir_.path()).entryList({u"msg-*.json"_qs}, QDir::Files, QDir::Name)) {
            QFile f(dir_.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                out << QJsonDocument::fromJson(f.readAll()).object();
        }
        return out;
    }

    QStringList events() const
    {
        QFile f(dir_.filePath(u"events.log"_qs));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QString host;
    int port = 0;

private:
    QProcess process_;
    QTemporaryDir dir_;
};

// The project and the mail settings of the book in the run directory: this server's login.
inline bool WriteMailSettings(const QString &project, const QString &server, const QString &password = SmtpPassword)
{
    using platform::WriteIniText;
    const QString ini = SettingsFilePath();
    return WriteIniText(ini, u"1.0"_qs, u"工程名称"_qs, project) && WriteIniText(ini, u"1.0"_qs, u"服务器地址"_qs, server) &&
           WriteIniText(ini, u"1.0"_qs, u"发件人地址"_qs, SmtpUser) && WriteIniText(ini, u"1.0"_qs, u"登录密码"_qs, password);
}

// 已电邮 and 收件人 of the record with that id in the current database; empty when none has it.
inline QStringList MailFields(int id)
{
    platform::RecordDatabaseLock lock;
    platform::GoToFirstRecord();
    if (!platform::FindRecord([id] { return platform::ReadField(7).toInt() == id; }))
        return {};
    return {platform::ReadField(11).toString(), platform::ReadField(10).toString()};
}

} // namespace testenv
