#include "platform/gbk.h"
#include "platform/inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <optional>

using platform::ReadIniText;
using platform::WriteIniText;

namespace {

// Written by another program, byte for byte GBK. The section 匽区 has "]" (0x5D) as the
// trail byte of its first character, and 乚 likewise.
const char kForeignFile[] =
    "; \xca\xa9\xb9\xa4\xc8\xd5\xd6\xbe\xb5\xc4\xc9\xe8\xd6\xc3\xa3\xac\xd3\xc9\xc1\xed\xd2\xbb"
    "\xb8\xf6\xb3\xcc\xd0\xf2\xd0\xb4\xc8\xeb\r\n"                          // ; 施工日志的设置，由另一个程序写入
    "[1.0]\r\n"
    "\xb9\xa4\xb3\xcc\xc3\xfb\xb3\xc6 = \xc4\xb3\xc4\xb3\xb4\xf3\xc7\xc5\xb9\xa4\xb3\xcc \r\n"  // 工程名称 = 某某大桥工程
    "\xb7\xfe\xce\xf1\xc6\xf7\xb5\xd8\xd6\xb7=smtp.example.com\r\n"          // 服务器地址=smtp.example.com
    "  \xb5\xc7\xc2\xbc\xc3\xdc\xc2\xeb =\tabc def  \r\n"                   //   登录密码 =\tabc def
    "[\xbd\xe7\xc3\xe6]\r\n"                                                 // [界面]
    ";sz1=\xd7\xa2\xca\xcd\xc0\xef\xb5\xc4\xbc\xfc\r\n"                      // ;sz1=注释里的键
    "sz1=\xb9\xa4\xd7\xf7\xc7\xe9\xbf\xf6\r\n"                               // sz1=工作情况
    "\xcb\xb5\xc3\xf7=a=b\r\n"                                               // 说明=a=b
    "\xc3\xfb\xb3\xc6=\xa1\xa1\xc8\xab\xbd\xc7\xa1\xa1\r\n"                  // 名称=　全角　
    "[Mail]\r\n"
    "Host = smtp.one.example\r\n"
    "[mail]\r\n"
    "Port = 25\r\n"
    "[\x85]\xc7\xf8]\r\n"                                                    // [匽区]
    "\xd6\xb5=\x81]\r\n";                                                    // 值=乚

// The base of the write cases; <BAD> stands for two bytes that are not GBK.
const char16_t kWriteBase[] =
    u"; 设置\r\n"
    u"[1.0]\r\n"
    u"工程名称=旧工程\r\n"
    u"Host = a\r\n"
    u";<BAD> 坏字节\r\n"
    u"[界面]\r\n"
    u"表头=施工日志\r\n"
    u"\r\n"
    u"[rz]\r\n"
    u"自增值=3\r\n";

QByteArray Bytes(const QString &text)
{
    QByteArray out = platform::ToGbk(text);
    out.replace("<BAD>", "\xff\xfe");
    return out;
}

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The file of the killed-writer case for a given counter value.
QByteArray KillCaseFile(const QString &counter)
{
    QString text;
    text += u"; 填充内容让每次写入都要花时间\r\n[填充]\r\n"_qs;
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("键%1=一些中文填充内容%1\r\n").arg(i);
    text += u"[计数]\r\n值="_qs + counter + u"\r\n[尾]\r\nend=ok\r\n"_qs;
    return platform::ToGbk(text);
}

// Child mode: raises the counter forever until killed.
int RunWriter(const QString &file)
{
    for (bool first = true;; first = false) {
        const int next = ReadIniText(file, u"计数"_qs, u"值"_qs).toInt() + 1;
        if (!WriteIniText(file, u"计数"_qs, u"值"_qs, QString::number(next)))
            return 1;
        if (first) {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        }
    }
}

} // namespace

class TstInifile : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString Path(const QString &name) const { return dir_.path() + u'/' + name; }

private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QString>>("defaultValue");
        QTest::addColumn<QString>("expected");
        const std::optional<QString> none;
        const QString f = QStringLiteral("foreign.ini");
        QTest::newRow("Chinese key, value trimmed") << f << u"1.0"_qs << u"工程名称"_qs << none << u"某某大桥工程"_qs;
        QTest::newRow("indented key, tab trimmed") << f << u"1.0"_qs << u"登录密码"_qs << none << u"abc def"_qs;
        QTest::newRow("Chinese section") << f << u"界面"_qs << u"sz1"_qs << none << u"工作情况"_qs;
        QTest::newRow("first = splits") << f << u"界面"_qs << u"说明"_qs << none << u"a=b"_qs;
        QTest::newRow("full-width spaces kept") << f << u"界面"_qs << u"名称"_qs << none << u"\u3000全角\u3000"_qs;
        QTest::newRow("ASCII case ignored") << f << u"mail"_qs << u"HOST"_qs << none << u"smtp.one.example"_qs;
        QTest::newRow("later same-named section not read") << f << u"MAIL"_qs << u"Port"_qs << std::optional(u"x"_qs) << u"x"_qs;
        QTest::newRow("] as trail byte") << f << u"匽区"_qs << u"值"_qs << none << u"乚"_qs;
        QTest::newRow("commented key is no key") << f << u"界面"_qs << u";sz1"_qs << none << QString();
        QTest::newRow("missing key, default") << f << u"1.0"_qs << u"无"_qs << std::optional(u"默认"_qs) << u"默认"_qs;
        QTest::newRow("missing key, omitted") << f << u"1.0"_qs << u"无"_qs << none << QString();
        QTest::newRow("missing section, default") << f << u"无"_qs << u"sz1"_qs << std::optional(u"0"_qs) << u"0"_qs;
        QTest::newRow("missing file, default") << u"none.ini"_qs << u"rz"_qs << u"自增值"_qs << std::optional(u"0"_qs) << u"0"_qs;
        QTest::newRow("missing file, omitted") << u"none.ini"_qs << u"rz"_qs << u"自增值"_qs << none << QString();
    }
    void read()
    {
        QFETCH(QString, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(std::optional<QString>, defaultValue);
        QFETCH(QString, expected);
        WriteBytes(Path(u"foreign.ini"_qs), QByteArray(kForeignFile));
        // Formed as the program forms it, with "\" separators.
        const QString path = dir_.path() + u'\\' + file;
        const QString got = defaultValue ? ReadIniText(path, section, key, *defaultValue)
                                         : ReadIniText(path, section, key);
        QCOMPARE(got, expected);
    }

    void write_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        const QString base = QString::fromUtf16(kWriteBase);
        QTest::newRow("replace value")
            << u"1.0"_qs << u"工程名称"_qs << u"新工程"_qs << QString(base).replace(u"旧工程"_qs, u"新工程"_qs);
        QTest::newRow("ASCII case: key kept as spelled")
            << u"1.0"_qs << u"HOST"_qs << u"b"_qs << QString(base).replace(u"Host = a"_qs, u"Host=b"_qs);
        QTest::newRow("section case ignored")
            << u"RZ"_qs << u"自增值"_qs << u"4"_qs << QString(base).replace(u"自增值=3"_qs, u"自增值=4"_qs);
        QTest::newRow("new key after the section's last key")
            << u"1.0"_qs << u"新键"_qs << u"x"_qs << QString(base).replace(u"Host = a\r\n"_qs, u"Host = a\r\n新键=x\r\n"_qs);
        QTest::newRow("new key before the blank line")
            << u"界面"_qs << u"sz1"_qs << u"工作情况"_qs
            << QString(base).replace(u"表头=施工日志\r\n"_qs, u"表头=施工日志\r\nsz1=工作情况\r\n"_qs);
        QTest::newRow("new section at the end")
            << u"新节"_qs << u"键"_qs << u"值"_qs << base + u"[新节]\r\n键=值\r\n"_qs;
        QTest::newRow("line breaks cannot inject a section")
            << u"1.0"_qs << u"工程名称"_qs << u"a\r\n[rz]\n自增值=99\r"_qs
            << QString(base).replace(u"旧工程"_qs, u"a[rz]自增值=99"_qs);
    }
    void write()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const QString path = Path(u"write.ini"_qs);
        WriteBytes(path, Bytes(QString::fromUtf16(kWriteBase)));
        QVERIFY(WriteIniText(path, section, key, value));
        QCOMPARE(ReadBytes(path), Bytes(expected));
        QCOMPARE(ReadIniText(path, section, key), QString(value).remove(u'\r').remove(u'\n'));
        QCOMPARE(ReadIniText(path, u"rz"_qs, u"自增值"_qs), section == u"RZ"_qs ? u"4"_qs : u"3"_qs);
    }

    void lineBreaks_data()
    {
        QTest::addColumn<QByteArray>("before");   // null: no file
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("missing file created, CRLF") << QByteArray() << QByteArray("[a]\r\ny=2\r\n");
        QTest::newRow("empty file") << QByteArray("") << QByteArray("[a]\r\ny=2\r\n");
        QTest::newRow("LF file stays LF") << QByteArray("[a]\nx=1\n") << QByteArray("[a]\nx=1\ny=2\n");
        QTest::newRow("no final line break") << QByteArray("[a]\r\nx=1") << QByteArray("[a]\r\nx=1\r\ny=2\r\n");
    }
    void lineBreaks()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QString path = Path(u"breaks.ini"_qs);
        QFile::remove(path);
        if (!before.isNull())
            WriteBytes(path, before);
        QVERIFY(WriteIniText(path, u"a"_qs, u"y"_qs, u"2"_qs));
        QCOMPARE(ReadBytes(path), after);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::newRow("folder missing") << u"nofolder/x.ini"_qs << u"a"_qs << u"k"_qs;
        QTest::newRow("empty key") << u"x.ini"_qs << u"a"_qs << QString();
        QTest::newRow("empty section") << u"x.ini"_qs << QString() << u"k"_qs;
        QTest::newRow("= in key") << u"x.ini"_qs << u"a"_qs << u"k=v"_qs;
        QTest::newRow("] in section") << u"x.ini"_qs << u"a]b"_qs << u"k"_qs;
        QTest::newRow("line break in key") << u"x.ini"_qs << u"a"_qs << u"k\r\n[b]"_qs;
        QTest::newRow("line break in section") << u"x.ini"_qs << u"a]\n[b"_qs << u"k"_qs;
        QTest::newRow("key that reads as a comment") << u"x.ini"_qs << u"a"_qs << u";k"_qs;
    }
    void refused()
    {
        QFETCH(QString, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        const QString path = Path(file);
        WriteBytes(Path(u"x.ini"_qs), "[a]\r\nk=1\r\n");
        QVERIFY(!WriteIniText(path, section, key, u"v"_qs));
        QCOMPARE(ReadBytes(Path(u"x.ini"_qs)), QByteArray("[a]\r\nk=1\r\n"));
        QVERIFY(!QFileInfo::exists(Path(u"nofolder"_qs)));
    }

    void twoThreadsLoseNothing()
    {
        const QString path = Path(u"threads.ini"_qs);
        QFile::remove(path);
        constexpr int kWrites = 200;
        auto writer = [&](QChar tag) {
            for (int i = 0; i < kWrites; ++i)
                WriteIniText(path, u"1.0"_qs, tag + QString::number(i), QString::number(i));
        };
        std::unique_ptr<QThread> a(QThread::create(writer, u'a'));
        std::unique_ptr<QThread> b(QThread::create(writer, u'乙'));
        a->start();
        b->start();
        QVERIFY(a->wait(120000));
        QVERIFY(b->wait(120000));
        for (int i = 0; i < kWrites; ++i) {
            QCOMPARE(ReadIniText(path, u"1.0"_qs, u"a"_qs + QString::number(i)), QString::number(i));
            QCOMPARE(ReadIniText(path, u"1.0"_qs, u"乙"_qs + QString::number(i)), QString::number(i));
        }
    }

    void killedWriteLeavesOldOrNew()
    {
        const QString path = Path(u"killed.ini"_qs);
        WriteBytes(path, KillCaseFile(u"0"_qs));
        int last = 0;
        for (int round = 0; round < 30; ++round) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {u"--ini-writer"_qs, path});
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForReadyRead(60000));
            QThread::msleep(QRandomGenerator::global()->bounded(0, 40));
            child.kill();
            QVERIFY(child.waitForFinished());
            bool number = false;
            const int value = ReadIniText(path, u"计数"_qs, u"值"_qs).toInt(&number);
            QVERIFY(number);
            QVERIFY(value > last);
            QCOMPARE(ReadBytes(path), KillCaseFile(QString::number(value)));
            last = value;
        }
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--ini-writer") == 0)
        return RunWriter(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TstInifile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_inifile.moc"
