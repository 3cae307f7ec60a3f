// The record editor and settings panel: opening and closing it, what it shows, what it saves.
#include "app/entry.h"
#include "app/globals.h"
#include "logbook/record_commands.h"
#include "logbook/record_tree.h"
#include "platform/combo.h"
#include "platform/inifile.h"
#include "platform/protect.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "settings/mail_password.h"
#include "settings/settings_file.h"
#include "support/testenv.h"
#include "support/widgets.h"
#include "windows/cover_window.h"
#include "windows/main_window.h"
#include "windows/pictures.h"
#include "windows/settings_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStringEncoder>
#include <QTest>

using namespace platform;
using testenv::UnitWidget;
using testenv::WindowWidget;

namespace {
// Names in tst_settings are looked up per window: 图形按钮4 is found through SettingsWindowName here
// and 图形按钮4_设置 through the main window, so a unit of the panel must go through this helper and not
// through Main.
Unit Panel(const QString &name)
{
    return Unit(SettingsWindowName, name);
}

// The buttons expected to be switched off together while the panel is open by button or the main
// window is locked. 图形按钮4_设置 is left out on purpose: it has to stay enabled in the first case,
// since it also closes the panel.
const QStringList SixTools = {u"图形按钮4_截图1"_qs,   u"图形按钮4_备份"_qs,     u"图形按钮4_截图"_qs,
                              u"图形按钮4_word文档"_qs, u"图形按钮3_发送邮件"_qs, u"图形按钮5_创建"_qs};


// Sends a real left click, so the whole path from widget to handler is exercised. Returns void
// because QVERIFY2 leaves with a bare return; a missing widget is reported by its unit name before
// mouseClick could touch a null pointer.
void Click(const QString &window, const QString &unit)
{
    QWidget *w = UnitWidget(window, unit);
    QVERIFY2(w, qPrintable(unit));
    QTest::mouseClick(w, Qt::LeftButton);
}

// The fields of a record that the tests vary; Store supplies the rest. A top-level record has
// parent -1, a child the id of its parent as text: {"2021.3.5", "0", 1} belongs under {"New",
// "-1", 0}.
struct Rec {
    QString title;
    QString parent;
    int id;
    // Text and not bool, so that rows can store an empty value or "yes" as well as "1" and "0".
    QString mailed = u"0"_qs;
};

// Appends the records in the order given, which fixes the numbers StoredRecord takes. The work and
// problem texts are built from the title ("work first", "problem second"), so a check can tell
// which record a text came from; reporter, date, weather, temperature and recipient are the same
// for each.
void Store(const QVector<Rec> &records)
{
    for (const Rec &r : records)
        QVERIFY(AddRecord({r.title, r.parent, u"work "_qs + r.title, u"problem "_qs + r.title, u"张三"_qs,
                           u"2024年3月5日"_qs, r.id, u"多云"_qs, u"21°C"_qs, u"a@b.cn"_qs, r.mailed}));
}

// The eleven fields of the n-th stored record, as text.
QStringList StoredRecord(int n)
{
    // Held until the return, so the move to the record and the eleven reads see one position in
    // the table.
    RecordDatabaseLock lock;
    QStringList fields;
    if (!GoToRecord(n))
        return fields;
    // Fields count from 1 but the list from 0: field 4, the problem text, is element 3. Field 7 is
    // the numeric id and is turned into text by way of int, so it compares as "1". When the record
    // can't be reached the list is empty and must not be indexed.
    for (int f = 1; f <= 11; ++f)
        fields << (f == 7 ? ToText(ReadField(f).toInt()) : ReadField(f).toString());
    return fields;
}

// Reads the settings file and not the globals, so a check proves what was saved and not just what
// the program holds in memory.
QString Ini(const QString &section, const QString &key)
{
    return ReadIniText(SettingsFilePath(), section, key);
}

// Call it before the panel is opened: the panel takes its texts from the file at that moment,
// though InitGlobals ran earlier.
void SetIni(const QString &section, const QString &key, const QString &value)
{
    QVERIFY(WriteIniText(SettingsFilePath(), section, key, value));
}

// The full text of the log box. Messages are appended to it, so the tests look at its end or count
// occurrences.
QString Log()
{
    return Main(u"编辑框_日志"_qs).content();
}

// True only when all six agree. ToolsDisabled(false) is therefore not the opposite of
// ToolsDisabled(true): with one tool disabled and five enabled both return false, and either check
// fails.
bool ToolsDisabled(bool disabled)
{
    for (const QString &tool : SixTools)
        if (Main(tool).disabled() != disabled)
            return false;
    return true;
}

// Indexes count from 0 in tree order. With New and one child stored, item 1 is the child, which
// StoredRecord knows as 2.
void SelectItem(int index)
{
    Main(u"树型框1"_qs).setCurrentIndex(index);
}
} // namespace

// Each test, and each data row, runs between init and cleanup, so it begins with a new run
// directory, an empty record table and the main window in normal mode. The message box hook and
// the key folder are set once for the whole class.
class SettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir keys_;

    // The button is a toggle, so this is for a closed panel; a click with the panel open closes
    // it. Opening this way also switches to 解锁模式 and disables the six tools, unlike openByMenu.
    void openByButton()
    {
        Click(MainWindowName, u"图形按钮4_设置"_qs);
        QVERIFY(IsCreated(SettingsWindowName));
    }

    // Needs normal mode, which the first check enforces. The responder picks the menu item in
    // place of a user and is removed straight after, so no later menu gets the same answer. It may
    // be called with the panel already open.
    void openByMenu()
    {
        QCOMPARE(Main(u"标签2"_qs).caption(), u"正常模式"_qs);
        SetPopupMenuResponder([](const QString &, const QString &) { return u"EditRecordMenuItem"_qs; });
        OnTreeItemRightClicked();
        SetPopupMenuResponder({});
        QVERIFY(IsCreated(SettingsWindowName));
    }

    // The window goes away only after the click has returned, so the event loop has to run;
    // qWaitFor does that and gives up after its timeout.
    void waitClosed()
    {
        QVERIFY(QTest::qWaitFor([] { return !IsCreated(SettingsWindowName); }));
    }

    // The writes are finished when the click returns: the tests read the file and the record
    // straight afterwards. The panel stays open.
    void save()
    {
        Click(SettingsWindowName, u"图形按钮4"_qs);
    }

    // Fills every unit the save writes, with the texts of a row.
    void fillPanel(const QString &title, const QString &reporter, const QString &weather, const QString &temperature,
                   bool mailed)
    {
        Panel(u"编辑框1"_qs).setContent(u"新工程"_qs);
        Panel(u"编辑框3"_qs).setContent(u"me@163.com"_qs);
        Panel(u"编辑框4"_qs).setContent(u"pa55=word"_qs);
        Panel(u"编辑框1_表头"_qs).setContent(u"施工日记"_qs);
        Panel(u"编辑框6"_qs).setContent(u"二项目部"_qs);
        Panel(u"编辑框5"_qs).setContent(u"今日工作"_qs);
        Panel(u"编辑框9"_qs).setContent(u"存在问题"_qs);
        Panel(u"编辑框8"_qs).setContent(u"签字"_qs);
        Panel(u"编辑框7"_qs).setContent(u"天况"_qs);
        Panel(u"编辑框12"_qs).setContent(u"温度"_qs);
        // Third entry of the list, so the save has to write SmtpServerList()[2] and not the
        // default first one.
        Panel(u"组合框1"_qs).setCurrentIndex(2);
        Panel(u"编辑框1_标题"_qs).setContent(title);
        // A line break and 300 Chinese characters, 600 bytes in GBK: far beyond the 20 bytes of
        // the short fields, so a cut applied to this field too would show.
        Panel(u"编辑框1_工作情况"_qs).setContent(u"浇筑混凝土\r\n第二行"_qs + QString(300, u'长'));
        Panel(u"编辑框1_问题"_qs).setContent(u"无"_qs);
        Panel(u"编辑框1_上报人"_qs).setContent(reporter);
        Panel(u"编辑框10"_qs).setContent(weather);
        Panel(u"编辑框11"_qs).setContent(temperature);
        Panel(u"日期框1"_qs).setDateTime(QDateTime(QDate(2022, 11, 25), QTime(0, 0)));
        Panel(u"选择框1"_qs).setChecked(mailed);
    }

private Q_SLOTS:
    // The key folder is moved to a temporary directory before any password is protected, so the
    // tests never use the user's own key. Message boxes are answered at once, as nobody is there
    // to close them.
    void initTestCase()
    {
        testenv::Prepare(0.0);
        SetSecretKeyDirectoryForTest(keys_.path());
        RegisterWindowTemplates();
        SetMessageBoxResponder([](const QString &, int, const QString &) { return MsgOk; });
    }

    void cleanupTestCase()
    {
        SetMessageBoxResponder({});
        SetSecretKeyDirectoryForTest(QString());
    }

    // The order matters: the directory has to be fresh and the clock fixed before InitGlobals and
    // the main window read them. The cover comes up with the main window, so the toggle here
    // closes it, and the wait lets it go before a test clicks what it covered.
    void init()
    {
        testenv::FreshRunDirectory();
        SetClockForTest([] { return QDateTime(QDate(2021, 3, 5), QTime(8, 0)); });
        InitGlobals();
        QVERIFY(LoadWindow(MainWindowName));
        WaitForWorkers();
        ToggleCoverPage();
        QVERIFY(QTest::qWaitFor([] { return !IsCreated(CoverWindowName); }));
    }

    // Takes init down in reverse: workers end before their window is destroyed, the window count
    // reaches zero before the databases close, and the globals go last, when nothing is left to
    // use them.
    void cleanup()
    {
        WaitForWorkers();
        DestroyWindowOrUnit(MainWindowName);
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 0; }));
        CloseAllDatabases();
        FreeGlobalsAtExit();
        SetClockForTest({});
    }

    // Both ways of opening crossed with both ways of closing, since the closed state must be the
    // same whichever pair was used.
    void openAndClose_data()
    {
        QTest::addColumn<bool>("byMenu");
        QTest::addColumn<bool>("byCloseButton");
        QTest::newRow("button, button") << false << false;
        QTest::newRow("button, close button") << false << true;
        QTest::newRow("menu, button") << true << false;
        QTest::newRow("menu, close button") << true << true;
    }

    void openAndClose()
    {
        QFETCH(bool, byMenu);
        QFETCH(bool, byCloseButton);
        if (byMenu)
            openByMenu();
        else
            openByButton();

        QWidget *panel = WindowWidget(SettingsWindowName);
        QVERIFY(panel);
        // The panel is embedded: it is a child of 外形框7 and sits at its origin, so hiding that
        // frame hides the panel without closing it.
        QCOMPARE(panel->parentWidget(), UnitWidget(MainWindowName, u"外形框7"_qs));
        QCOMPARE(panel->geometry(), QRect(0, 0, 453, 657));
        QVERIFY(panel->isVisible());
        QVERIFY(Main(u"外形框7"_qs).visible());
        QVERIFY(BytesEqual(Main(u"图片框1_册子"_qs).picture(), BookCoverPicture()));
        // The menu leaves the mode, the page, the padlock and the tools alone.
        QCOMPARE(Main(u"标签2"_qs).caption(), byMenu ? u"正常模式"_qs : u"解锁模式"_qs);
        // Opened by button, the page and the padlock are hidden and the tools disabled; opened by
        // menu, they stay as they were.
        QCOMPARE(Main(u"图片框1"_qs).visible(), byMenu);
        QCOMPARE(Main(u"图形按钮3_锁屏"_qs).visible(), byMenu);
        QVERIFY(ToolsDisabled(!byMenu));
        // Has to hold in both cases, because this button is one of the two ways to close the
        // panel.
        QVERIFY(!Main(u"图形按钮4_设置"_qs).disabled());

        if (byCloseButton)
            Click(SettingsWindowName, u"图形按钮4_设置3"_qs);
        else
            Click(MainWindowName, u"图形按钮4_设置"_qs);
        waitClosed();
        QVERIFY(!Main(u"外形框7"_qs).visible());
        QVERIFY(Main(u"图片框1"_qs).visible());
        QVERIFY(Main(u"图形按钮3_锁屏"_qs).visible());
        // Normal mode returns even after opening by button, which had switched to 解锁模式.
        QCOMPARE(Main(u"标签2"_qs).caption(), u"正常模式"_qs);
        QVERIFY(ToolsDisabled(false));
        QVERIFY(BytesEqual(Main(u"图片框1_册子"_qs).picture(), BookPagesPicture()));
    }

    void editWhileOpenKeepsUnsavedEdits()
    {
        openByMenu();
        Panel(u"编辑框1_标题"_qs).setContent(u"not saved"_qs);
        Panel(u"编辑框1"_qs).setContent(u"typed"_qs);
        // Only the frame is hidden; the panel window still exists. Opening again must show the
        // frame and must not fill the fields anew, or the two typed texts would be lost.
        Main(u"外形框7"_qs).setVisible(false);
        openByMenu();
        QVERIFY(Main(u"外形框7"_qs).visible());
        QCOMPARE(Panel(u"编辑框1_标题"_qs).content(), u"not saved"_qs);
        QCOMPARE(Panel(u"编辑框1"_qs).content(), u"typed"_qs);
        QCOMPARE(Main(u"标签2"_qs).caption(), u"正常模式"_qs);
    }

    // Empty and "0" mean not mailed; other text counts as mailed, shown here by "yes".
    void fieldsShownForTheSelectedRecord_data()
    {
        QTest::addColumn<QString>("mailed");
        QTest::addColumn<bool>("checked");
        QTest::newRow("1") << u"1"_qs << true;
        QTest::newRow("0") << u"0"_qs << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("other text") << u"yes"_qs << true;
    }

    void fieldsShownForTheSelectedRecord()
    {
        QFETCH(QString, mailed);
        QFETCH(bool, checked);
        Store({{u"New"_qs, u"-1"_qs, 0}, {u"2021.3.5"_qs, u"0"_qs, 1, mailed}});
        LoadRecordTree();
        SelectItem(1);
        // Set to the opposite of the expected state, as the recipient below is set to another
        // value, so the checks pass only if opening the panel really updates both.
        Main(u"图片框2"_qs).setVisible(!checked);
        CurrentRecipient = u"someone else"_qs;
        openByButton();
        QCOMPARE(Panel(u"编辑框1_标题"_qs).content(), u"2021.3.5"_qs);
        QCOMPARE(Panel(u"编辑框1_工作情况"_qs).content(), u"work 2021.3.5"_qs);
        QCOMPARE(Panel(u"编辑框1_问题"_qs).content(), u"problem 2021.3.5"_qs);
        QCOMPARE(Panel(u"编辑框1_上报人"_qs).content(), u"张三"_qs);
        QCOMPARE(Panel(u"编辑框10"_qs).content(), u"多云"_qs);
        QCOMPARE(Panel(u"编辑框11"_qs).content(), u"21°C"_qs);
        // The record stores the date as text, 2024年3月5日; this proves it is parsed. A fallback to
        // the fixed clock would give 2021-03-05.
        QCOMPARE(Panel(u"日期框1"_qs).dateTime().date(), QDate(2024, 3, 5));
        QCOMPARE(Panel(u"选择框1"_qs).checked(), checked);
        QCOMPARE(Main(u"图片框2"_qs).visible(), checked);
        QCOMPARE(*CurrentRecipient, u"a@b.cn"_qs);
        // The settings of a first start.
        QCOMPARE(Panel(u"编辑框1"_qs).content(), u"******工程"_qs);
        QCOMPARE(Panel(u"编辑框3"_qs).content(), u"填发件人如worklog@qq.com"_qs);
        QCOMPARE(Panel(u"编辑框4"_qs).content(), u"填发件人邮箱密码"_qs);
        QCOMPARE(Panel(u"编辑框1_表头"_qs).content(), u"施工日志"_qs);
        QCOMPARE(Panel(u"编辑框6"_qs).content(), u"项目部"_qs);
        QCOMPARE(Panel(u"编辑框5"_qs).content(), u"工作情况"_qs);
        QCOMPARE(Panel(u"编辑框9"_qs).content(), u"遇到的问题"_qs);
        QCOMPARE(Panel(u"编辑框8"_qs).content(), u"负责人签字"_qs);
        QCOMPARE(Panel(u"编辑框7"_qs).content(), u"天气"_qs);
        QCOMPARE(Panel(u"编辑框12"_qs).content(), u"气温"_qs);
        QCOMPARE(Panel(u"组合框1"_qs).currentIndex(), 0);
    }

    // Only an exact match selects an entry. Another letter case or a trailing dot is as unknown as
    // a foreign host and falls back to index 0.
    void serverSelection_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("index");
        const QStringList &servers = SmtpServerList();
        QTest::newRow("first") << servers[0] << 0;
        QTest::newRow("second") << servers[1] << 1;
        QTest::newRow("third") << servers[2] << 2;
        QTest::newRow("other letter case") << servers[1].toUpper() << 0;
        QTest::newRow("trailing dot") << servers[2] + u"."_qs << 0;
        QTest::newRow("unknown host") << u"mail.example.org"_qs << 0;
        QTest::newRow("missing key") << QString() << 0;
    }

    void serverSelection()
    {
        QFETCH(QString, stored);
        QFETCH(int, index);
        SetIni(u"1.0"_qs, u"服务器地址"_qs, stored);
        openByButton();
        const Unit combo = Panel(u"组合框1"_qs);
        QCOMPARE(GetComboItemCount(combo), 3);
        QCOMPARE(combo.currentIndex(), index);
        // Saving writes the selected entry and not the text found in the file: servers[1] in
        // capitals selects index 0, so servers[0] replaces it in the file and in the global.
        save();
        QCOMPARE(Ini(u"1.0"_qs, u"服务器地址"_qs), SmtpServerList()[index]);
        QCOMPARE(*SmtpServer, SmtpServerList()[index]);
    }

    // The cut never splits a character. The title has 12 Chinese characters, 24 bytes, and keeps
    // 10. The temperature has 19 digits, and the two bytes of ° would end at 21, so ° is dropped
    // whole and 19 bytes remain.
    void saveWritesSettingsAndRecord_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("reporter");
        QTest::addColumn<QString>("weather");
        QTest::addColumn<QString>("temperature");
        QTest::addColumn<bool>("mailed");
        QTest::addColumn<QStringList>("stored"); // 时间, 上报人, 天气, 气温, 已电邮
        QTest::newRow("short texts") << u"2022.11.25"_qs << u"王五"_qs << u"阴转雨"_qs << u"12°C"_qs << true
                                     << QStringList{u"2022.11.25"_qs, u"王五"_qs, u"阴转雨"_qs, u"12°C"_qs, u"1"_qs};
        // Text fields keep 20 GBK bytes: 10 Chinese characters, or 20 ASCII ones.
        QTest::newRow("texts beyond 20 bytes")
            << u"一二三四五六七八九十十一"_qs << u"abcdefghijklmnopqrstuvwxy"_qs << u"晴晴晴晴晴晴晴晴晴晴晴"_qs
            << u"1234567890123456789°C"_qs << false
            << QStringList{u"一二三四五六七八九十"_qs, u"abcdefghijklmnopqrst"_qs, u"晴晴晴晴晴晴晴晴晴晴"_qs,
                           u"1234567890123456789"_qs, u"0"_qs};
    }

    void saveWritesSettingsAndRecord()
    {
        QFETCH(QString, title);
        QFETCH(QString, reporter);
        QFETCH(QString, weather);
        QFETCH(QString, temperature);
        QFETCH(bool, mailed);
        QFETCH(QStringList, stored);
        // Records on both sides of the edited one show that the save touches no neighbour. The
        // "yes" must be replaced by "1" or "0" according to the check box.
        Store({{u"New"_qs, u"-1"_qs, 0}, {u"2021.3.5"_qs, u"0"_qs, 1, u"yes"_qs}, {u"x"_qs, u"0"_qs, 2}});
        LoadRecordTree();
        SelectItem(1);
        openByButton();
        fillPanel(title, reporter, weather, temperature, mailed);
        save();

        // Settings, in the GBK file.
        QCOMPARE(Ini(u"1.0"_qs, u"工程名称"_qs), u"新工程"_qs);
        QCOMPARE(Ini(u"1.0"_qs, u"服务器地址"_qs), SmtpServerList()[2]);
        QCOMPARE(Ini(u"1.0"_qs, u"发件人地址"_qs), u"me@163.com"_qs);
        // The file must hold the protected form, with no readable part of the password, and that
        // form must still give back the exact text, including its equals sign.
        const QString password = Ini(u"1.0"_qs, u"登录密码"_qs);
        QVERIFY(IsProtectedSecret(password));
        QVERIFY(!password.contains(u"pa55"_qs));
        QCOMPARE(StoredMailPasswordToPlain(password), u"pa55=word"_qs);
        const QStringList captions{u"表头"_qs, u"项目部"_qs, u"sz1"_qs, u"sz2"_qs, u"sz3"_qs, u"sz4"_qs, u"sz5"_qs};
        const QStringList values{u"施工日记"_qs, u"二项目部"_qs, u"今日工作"_qs, u"存在问题"_qs,
                                 u"签字"_qs,     u"天况"_qs,     u"温度"_qs};
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(Ini(u"界面"_qs, captions[i]), values[i]);
        // Read as raw bytes, because Ini would decode the text and hide a wrong encoding. GB18030
        // encodes these characters as GBK does; the UTF-8 form of the key must not appear at all.
        QFile ini(NativePath(SettingsFilePath()));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray bytes = ini.readAll();
        QVERIFY(bytes.contains(QByteArray(QStringEncoder("GB18030").encode(u"工程名称=新工程"_qs))));
        QVERIFY(!bytes.contains(u"工程名称"_qs.toUtf8()));

        // The record: written by name, 父级别, id and 收件人 untouched, the others alone.
        const QStringList record = StoredRecord(2);
        QCOMPARE(record[0], stored[0]);
        QCOMPARE(record[1], u"0"_qs);
        QCOMPARE(record[2], u"浇筑混凝土\r\n第二行"_qs + QString(300, u'长'));
        QCOMPARE(record[3], u"无"_qs);
        QCOMPARE(record[4], stored[1]);
        // The date box's 2022-11-25 is stored in the text form that the panel parses when it
        // opens.
        QCOMPARE(record[5], u"2022年11月25日"_qs);
        QCOMPARE(record[6], u"1"_qs);
        QCOMPARE(record[7], stored[2]);
        QCOMPARE(record[8], stored[3]);
        QCOMPARE(record[9], u"a@b.cn"_qs);
        QCOMPARE(record[10], stored[4]);
        QCOMPARE(StoredRecord(1)[0], u"New"_qs);
        QCOMPARE(StoredRecord(3)[0], u"x"_qs);

        // The rebuild shows the new captions and the (cut) title at once.
        QCOMPARE(*ProjectName, u"新工程"_qs);
        QCOMPARE(*SenderAddress, u"me@163.com"_qs);
        QCOMPARE(*MailPassword, u"pa55=word"_qs);
        QCOMPARE(Main(u"编辑框a"_qs).content(), u"施工日记"_qs);
        QCOMPARE(Main(u"编辑框4"_qs).content(), u"新工程"_qs);
        QCOMPARE(Main(u"透明标签2"_qs).caption(), u"二项目部"_qs);
        QCOMPARE(Main(u"标签1"_qs).caption(), u"今日工作"_qs);
        QCOMPARE(Main(u"透明标签3"_qs).caption(), u"存在问题"_qs);
        QCOMPARE(Main(u"透明标签4"_qs).caption(), u"签字"_qs);
        QCOMPARE(Main(u"透明标签8"_qs).caption(), u"天况"_qs);
        QCOMPARE(Main(u"透明标签9"_qs).caption(), u"温度"_qs);
        // The tree shows the title as stored, after the cut, followed by three spaces; what comes
        // next is not checked.
        QVERIFY(GetTreeItemText(Main(u"树型框1"_qs), 1).startsWith(stored[0] + u"   "_qs));
        QVERIFY(Log().endsWith(u"\r\n记录修改完成！"_qs));

        // The panel stays, the mode too; a second save writes the same record again.
        QVERIFY(IsCreated(SettingsWindowName));
        QCOMPARE(Main(u"标签2"_qs).caption(), u"解锁模式"_qs);
        // The first save rebuilt the tree. Saving again without a new selection proves that the
        // rebuild did not lose the record being edited.
        Panel(u"编辑框1_问题"_qs).setContent(u"再存一次"_qs);
        save();
        QCOMPARE(StoredRecord(2)[3], u"再存一次"_qs);
        QCOMPARE(Log().count(u"\r\n记录修改完成！"_qs), 2);
    }

    // Ids need not be unique. Loading and saving must both settle on the first match in stored
    // order; if they differed, the text of one record would be written over the other.
    void duplicateIdsShowAndWriteTheFirstRecord()
    {
        Store({{u"New"_qs, u"-1"_qs, 0}, {u"first"_qs, u"0"_qs, 5}, {u"second"_qs, u"0"_qs, 5}});
        // Chooses the record by its id as text, without a tree item, so the tree's own handling of
        // equal ids plays no part.
        CurrentRecordKey = u"5"_qs;
        openByButton();
        QCOMPARE(Panel(u"编辑框1_标题"_qs).content(), u"first"_qs);
        QCOMPARE(Panel(u"编辑框1_工作情况"_qs).content(), u"work first"_qs);
        Panel(u"编辑框1_问题"_qs).setContent(u"edited"_qs);
        save();
        QCOMPARE(StoredRecord(2)[3], u"edited"_qs);
        QCOMPARE(StoredRecord(3)[0], u"second"_qs);
        QCOMPARE(StoredRecord(3)[3], u"problem second"_qs);
    }

    // A settings file may hold the password unprotected. It is accepted as it stands, masked in
    // its box, and replaced by the protected form at the next save.
    void clearTextPasswordIsShownAndProtectedOnSave()
    {
        SetIni(u"1.0"_qs, u"登录密码"_qs, u"plain secret"_qs);
        openByButton();
        QCOMPARE(Panel(u"编辑框4"_qs).content(), u"plain secret"_qs);
        auto *box = qobject_cast<QLineEdit *>(UnitWidget(SettingsWindowName, u"编辑框4"_qs));
        QVERIFY(box);
        QCOMPARE(box->echoMode(), QLineEdit::Password);
        save();
        QVERIFY(IsProtectedSecret(Ini(u"1.0"_qs, u"登录密码"_qs)));
        QCOMPARE(StoredMailPasswordToPlain(Ini(u"1.0"_qs, u"登录密码"_qs)), u"plain secret"_qs);
        QCOMPARE(*MailPassword, u"plain secret"_qs);
    }

    // Opening and saving with no edit must not alter a value. The password is the exception in
    // form only: its stored text differs, so it is compared after being turned back to plain.
    void defaultsSavedUnchanged()
    {
        openByButton();
        save();
        for (const DefaultSetting &s : DefaultSettings()) {
            if (s.key == u"登录密码"_qs) {
                QVERIFY(IsProtectedSecret(Ini(s.section, s.key)));
                QCOMPARE(StoredMailPasswordToPlain(Ini(s.section, s.key)), s.value);
            } else {
                QCOMPARE(Ini(s.section, s.key), s.value);
            }
        }
    }

    void saveWithoutSelectedRecord()
    {
        Store({{u"New"_qs, u"-1"_qs, 0}});
        // Fills the tree but selects nothing, so the panel shows sample texts in the record
        // fields. Saving must keep those out of the table: record 1 still has "work New".
        LoadRecordTree();
        openByButton();
        QCOMPARE(Panel(u"编辑框1_工作情况"_qs).content(), u"工作情况详细记录"_qs);
        QCOMPARE(Panel(u"编辑框1_上报人"_qs).content(), u"李**"_qs);
        Panel(u"编辑框1"_qs).setContent(u"只存设置"_qs);
        save();
        QCOMPARE(Ini(u"1.0"_qs, u"工程名称"_qs), u"只存设置"_qs);
        QCOMPARE(StoredRecord(1)[2], u"work New"_qs);
        // No record was written, and the log says so.
        QVERIFY2(Log().endsWith(u"\r\n设置已保存，记录未保存：没有找到选中的记录"_qs), qPrintable(Log()));
        QVERIFY(!Log().contains(u"记录修改完成"_qs));
    }

    void failedSettingsWriteIsReported_data()
    {
        QTest::addColumn<bool>("keyUnusable");
        QTest::addColumn<QString>("reason");
        QTest::newRow("settings file cannot be replaced") << false << u"设置文件无法写入"_qs;
        QTest::newRow("no key to protect the password") << true << u"邮箱密码无法加密保存"_qs;
    }

    // Settings and record are saved independently: when the settings fail, the record is still
    // written, and the log gives the reason in place of the success message.
    void failedSettingsWriteIsReported()
    {
        QFETCH(bool, keyUnusable);
        QFETCH(QString, reason);
        Store({{u"New"_qs, u"-1"_qs, 0}});
        CurrentRecordKey = u"0"_qs;
        openByButton();
        Panel(u"编辑框4"_qs).setContent(u"new secret"_qs);
        Panel(u"编辑框1_问题"_qs).setContent(u"still written"_qs);
        const QString runDir = GetRunDirectory();
        if (keyUnusable) {
            // A file where the key's folder should be.
            QFile blocker(runDir + u"/not-a-folder"_qs);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            // The key folder is now the path of an ordinary file, so no key can be read from it or
            // created in it.
            SetSecretKeyDirectoryForTest(blocker.fileName());
        } else {
            // A folder where the file should be: no write can replace it.
            QVERIFY(QFile::remove(NativePath(SettingsFilePath())));
            QVERIFY(QDir().mkdir(NativePath(SettingsFilePath())));
        }
        save();
        // Put back before the checks, because a failing one returns at once and would leave the
        // unusable folder to the following tests.
        SetSecretKeyDirectoryForTest(keys_.path());
        QCOMPARE(StoredRecord(1)[3], u"still written"_qs);
        QVERIFY2(Log().endsWith(u"\r\n记录修改失败："_qs + reason), qPrintable(Log()));
        QVERIFY(!Log().contains(u"记录修改完成"_qs));
        // The stored password is neither lost nor written in clear.
        if (keyUnusable)
            QCOMPARE(Ini(u"1.0"_qs, u"登录密码"_qs), u"填发件人邮箱密码"_qs);
    }

    // Typed values live only in the panel's units until the save. After closing, the file and the
    // record are unchanged, with mailed still "0" though the box was checked, and reopening shows
    // the stored texts again.
    void closingWithoutSavingWritesNothing()
    {
        Store({{u"New"_qs, u"-1"_qs, 0}});
        CurrentRecordKey = u"0"_qs;
        openByButton();
        fillPanel(u"t"_qs, u"r"_qs, u"晴"_qs, u"1°C"_qs, true);
        Click(SettingsWindowName, u"图形按钮4_设置3"_qs);
        waitClosed();
        QCOMPARE(Ini(u"1.0"_qs, u"工程名称"_qs), u"******工程"_qs);
        QCOMPARE(Ini(u"界面"_qs, u"表头"_qs), u"施工日志"_qs);
        QCOMPARE(StoredRecord(1)[0], u"New"_qs);
        QCOMPARE(StoredRecord(1)[10], u"0"_qs);
        openByButton();
        QCOMPARE(Panel(u"编辑框1"_qs).content(), u"******工程"_qs);
        QCOMPARE(Panel(u"编辑框1_标题"_qs).content(), u"New"_qs);
    }

    // Closing normally returns to normal mode, but a lock set while the panel was open has to
    // outlast it. The panel is opened by menu so that the toggle starts from normal mode, and
    // closed by its own button because the lock disables the main window's.
    void lockModeSurvivesClosingThePanel()
    {
        openByMenu();
        ToggleLockMode();
        QCOMPARE(Main(u"标签2"_qs).caption(), u"锁定模式"_qs);
        QVERIFY(Main(u"图形按钮4_设置"_qs).disabled());
        Click(SettingsWindowName, u"图形按钮4_设置3"_qs);
        waitClosed();
        QCOMPARE(Main(u"标签2"_qs).caption(), u"锁定模式"_qs);
        QVERIFY(ToolsDisabled(true));
        QVERIFY(Main(u"图片框1"_qs).visible());
        ToggleLockMode();
        QCOMPARE(Main(u"标签2"_qs).caption(), u"正常模式"_qs);
        QVERIFY(ToolsDisabled(false));
    }

    // The round trip through the cover leaves the panel alive but its frame hidden, with the tools
    // still disabled. The next click on the settings button must take the panel as open and close
    // it, which brings the page and the tools back.
    void coverShownAndClosedWhilePanelOpen()
    {
        openByButton();
        ToggleCoverPage();
        QVERIFY(IsCreated(CoverWindowName));
        ToggleCoverPage();
        QVERIFY(QTest::qWaitFor([] { return !IsCreated(CoverWindowName); }));
        QVERIFY(IsCreated(SettingsWindowName));
        QVERIFY(!Main(u"外形框7"_qs).visible());
        QVERIFY(ToolsDisabled(true));
        Click(MainWindowName, u"图形按钮4_设置"_qs);
        waitClosed();
        QVERIFY(Main(u"图片框1"_qs).visible());
        QCOMPARE(Main(u"标签2"_qs).caption(), u"正常模式"_qs);
        QVERIFY(ToolsDisabled(false));
    }
};

// Supplies main with a QApplication, which the widgets need; the .moc file has to be included
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
