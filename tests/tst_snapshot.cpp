// The snapshot page of the selected record and its PNG pictures in "截图备份".
#include "app/entry.h"
#include "app/globals.h"
#include "export/file_names.h"
#include "export/snapshot.h"
#include "logbook/record_tree.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/snapshot.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "settings/settings_file.h"
#include "support/testenv.h"
#include "windows/cover_window.h"
#include "windows/main_window.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>

using namespace platform;

namespace {
// Units are found by window name and control name, so this helper only gives a result while the
// snapshot page is loaded.
Unit Page(const QString &name)
{
    return Unit(SnapshotWindowName, name);
}

// Built during static initialisation, before any window is loaded, and shared by all tests
// although each one loads a new main window. It holds names, not a window of its own.
const Unit Tree(MainWindowName, u"树型框1"_qs);
// Each message starts with a line break, as it is appended to the log. Tests use endsWith() for
// the latest outcome and count() for the number of finished pictures.
const QString Done = u"\r\n截图已完成！"_qs;
const QString Failed = u"\r\n截图失败！"_qs;

// One stored record in short form. parent is the id of another record as text, and "-1" names
// none: {"2021.3.5", "0", 1} lies under the record whose id is 0. mailed "1" puts the red stamp on
// the page.
struct Rec {
    QString title;
    QString parent;
    int id;
    QString mailed = u"0"_qs;
};

// Writes to the database only; the tree shows the records after rebuild(). The work text ends in
// the title, so a page filled from the wrong record is noticed. The stored date, 5 March 2024,
// differs from the test clock's 2021, which separates record data from defaults.
void Store(const QVector<Rec> &records)
{
    for (const Rec &r : records)
        QVERIFY(AddRecord({r.title, r.parent, u"浇筑混凝土 "_qs + r.title, u"钢筋不足"_qs, u"张三"_qs,
                           u"2024年3月5日"_qs, r.id, u"多云"_qs, u"21°C"_qs, u"a@b.cn"_qs, r.mailed}));
}

// Worked out on every call, because init() sets up the run directory anew for each test.
QString Folder()
{
    return GetRunDirectory() + u"/截图备份"_qs;
}

// Expected and actual lists both pass through here, so the order in which QDir or a test lists the
// names has no effect.
QStringList Sorted(QStringList names)
{
    names.sort();
    return names;
}

// Folders and hidden files are listed too, so that a stray ".png" or a leftover intermediate
// picture breaks an exact comparison. A folder that does not exist gives an empty list.
QStringList FolderEntries(const QString &dir = Folder())
{
    return Sorted(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// A missing or unreadable file gives an empty array, and two of those compare equal. Tests that
// compare two pictures therefore check FolderEntries() first.
QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Log()
{
    return Main(u"编辑框_日志"_qs).content();
}

// PNG stores integers with the most significant byte first. 748 is 00 00 02 EC: 2 * 256 + 236. The
// uchar cast matters for EC, which a signed char would widen to a negative number. The caller must
// make sure that at + 3 is inside the array.
quint32 BigEndian(const QByteArray &b, int at)
{
    return quint32(uchar(b[at])) << 24 | quint32(uchar(b[at + 1])) << 16 | quint32(uchar(b[at + 2])) << 8 |
           quint32(uchar(b[at + 3]));
}

// "width x height depth/colour type" from the PNG's IHDR; colour type 2 is RGB.
QString PngHeader(const QByteArray &png)
{
    // 26 bytes is the least that can be read here: 8 of signature, 4 of chunk length, 4 of "IHDR",
    // width at 16, height at 20, depth at 24 and colour type at 25.
    if (png.size() < 26 || !png.startsWith("\x89PNG\r\n\x1a\n") || png.mid(12, 4) != "IHDR")
        return u"not a PNG"_qs;
    // Without the int casts, arg() would insert the two bytes as characters instead of numbers.
    return QStringLiteral("%1x%2 %3/%4").arg(BigEndian(png, 16)).arg(BigEndian(png, 20)).arg(int(png[24])).arg(int(png[25]));
}

// pixel() returns a QRgb whatever the image's format, so the predicates need not know it. A
// picture that could not be decoded is null, has no size and counts 0.
int CountPixels(const QImage &image, const std::function<bool(QRgb)> &test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// Red must exceed green and blue by more than 50, so black, white and every grey fail, and with
// them ordinary text and paper.
bool IsStampRed(QRgb c)
{
    return qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100;
}

// qGray() is weighted: pure red gives 255 * 11 / 32 = 87, so the stamp counts as ink as well as
// black text.
bool IsInk(QRgb c)
{
    return qGray(c) < 128;
}

// The static makes the interpreter start once per test run, however many rows ask. A failed start,
// a crash, a time-out or an import error all give false.
bool SystemPythonHasPil()
{
    static const bool has = [] {
        QProcess p;
        p.start(u"/usr/bin/python3"_qs, {u"-c"_qs, u"import PIL"_qs});
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }();
    return has;
}

// Reads the picture with a decoder other than Qt's. The path is passed as an argument of its own,
// so Chinese characters or quotes in it need no escaping in the script. On failure the output is
// empty and the caller's comparison fails.
QString PilDescription(const QString &path)
{
    QProcess p;
    p.start(u"/usr/bin/python3"_qs,
            {u"-c"_qs, u"import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                       u"print(im.format, im.mode, im.size[0], im.size[1])"_qs,
             path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}
} // namespace

// Every test row runs between init() and cleanup(), with its own run directory and main window.
// The usual course is Store(), rebuild(), choosing a tree item, OnSnapshotClicked() and then
// pageGone(). messages_ collects the message boxes shown since init().
class SnapshotTest : public QObject {
    Q_OBJECT

    QStringList messages_;
    // The window count with the main window alone, taken at the end of init(); pageGone() waits
    // for the count to return to it.
    int windowsBefore_ = 0;

    // Must follow Store(): tree indexes refer to the items as last loaded.
    void rebuild() { LoadRecordTree(); }

    // The page's close is posted; it is gone once the user-interface thread has run it.
    bool pageGone() const
    {
        // qWaitFor() runs the event loop while it polls, which lets the posted close be carried
        // out; a plain sleep would not. It returns false if the time runs out.
        return QTest::qWaitFor([this] { return LoadedWindowCount() == windowsBefore_; });
    }

    // The files are already written when OnSnapshotClicked() returns; the wait is for the page, so
    // that the next step starts with the main window alone.
    void snap(int index)
    {
        Tree.setCurrentIndex(index);
        OnSnapshotClicked();
        QVERIFY(pageGone());
    }

private Q_SLOTS:
    void initTestCase()
    {
        testenv::Prepare(0.0);
        RegisterWindowTemplates();
        // Answers every message box with OK and records it as "text|flags|caption", so no test
        // stops at a dialog.
        SetMessageBoxResponder([this](const QString &text, int flags, const QString &caption) {
            messages_ << text + u'|' + QString::number(flags) + u'|' + caption;
            return MsgOk;
        });
    }

    // The responder holds a pointer to this object and must be dropped before the object goes.
    void cleanupTestCase() { SetMessageBoxResponder({}); }

    // Pure functions need no main window, whose start-up takes most of a test's time.
    static bool needsWindow() { return qstrcmp(QTest::currentTestFunction(), "fileNameFromTitle") != 0; }

    // The order counts: run directory and clock come before the globals and the main window that
    // start from them. Workers begun at start-up must end before a test looks at the log or the
    // windows.
    void init()
    {
        testenv::FreshRunDirectory();
        if (!needsWindow())
            return;
        // 5 March 2021 is the date a page shows when its record is gone.
        SetClockForTest([] { return QDateTime(QDate(2021, 3, 5), QTime(8, 0)); });
        InitGlobals();
        messages_.clear();
        QVERIFY(LoadWindow(MainWindowName));
        WaitForWorkers();
        // The cover must be gone before windowsBefore_ is taken. A cover still closing would be
        // counted, and pageGone() would then wait for a number that never returns.
        ToggleCoverPage();
        QVERIFY(QTest::qWaitFor([] { return !IsCreated(CoverWindowName); }));
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 1; }));
        windowsBefore_ = LoadedWindowCount();
    }

    // Takes down only what init() built, hence the same needsWindow() test. Workers end before the
    // window they use is destroyed, and databases and globals go last.
    void cleanup()
    {
        if (!needsWindow())
            return;
        // Some tests slow the clock to 0.2; the next test must start without waits again.
        SetTimeScale(0.0);
        // The recorder set in openFolder() refers to a local list that no longer exists by now.
        SetShellOpenRecorderForTest({});
        WaitForWorkers();
        DestroyWindowOrUnit(MainWindowName);
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 0; }));
        CloseAllDatabases();
        FreeGlobalsAtExit();
        SetClockForTest({});
    }

    void noCurrentItem_data()
    {
        QTest::addColumn<bool>("fromWorker");
        QTest::newRow("button") << false;
        QTest::newRow("mail worker") << true;
    }

    void noCurrentItem()
    {
        QFETCH(bool, fromWorker);
        // One record is stored so that the message comes from the missing selection and not from
        // an empty tree.
        Store({{u"m"_qs, u"-1"_qs, 0}});
        rebuild();
        Tree.setCurrentIndex(-1);
        const QString logBefore = Log();
        if (fromWorker) {
            StartThread(OnSnapshotClicked);
            WaitForWorkers();
        } else {
            OnSnapshotClicked();
        }
        // Exactly one message, and no log line, folder or page: the check comes before any work.
        QCOMPARE(messages_, QStringList{u"请选择需要截图的记录！|0|信息："_qs});
        QCOMPARE(Log(), logBefore);
        QVERIFY(!QFileInfo::exists(Folder()));
        QCOMPARE(LoadedWindowCount(), windowsBefore_);
    }

    void picture_data()
    {
        QTest::addColumn<QString>("mailed");
        QTest::addColumn<bool>("stamp");
        QTest::newRow("mailed") << u"1"_qs << true;
        QTest::newRow("not mailed") << u"0"_qs << false;
        QTest::newRow("empty flag") << QString() << false;
    }

    void picture()
    {
        QFETCH(QString, mailed);
        QFETCH(bool, stamp);
        // Index 1 is the child of "New". Only the child carries the row's flag.
        Store({{u"New"_qs, u"-1"_qs, 0}, {u"2021.3.5"_qs, u"0"_qs, 1, mailed}});
        rebuild();
        snap(1);
        QCOMPARE(*CurrentRecordKey, u"1"_qs);
        // The exact list also shows that the intermediate bitmap has been removed.
        QCOMPARE(FolderEntries(), Sorted({u"2021.3.5.png"_qs, u"临时图片.png"_qs}));
        const QByteArray own = Bytes(Folder() + u"/2021.3.5.png"_qs);
        QCOMPARE(Bytes(Folder() + u"/临时图片.png"_qs), own);
        QCOMPARE(PngHeader(own), u"530x748 8/2"_qs);

        const QImage image = QImage::fromData(own, "PNG");
        QCOMPARE(image.size(), QSize(530, 748));
        QVERIFY(!image.hasAlphaChannel());
        QCOMPARE(CountPixels(image, IsStampRed) > 50, stamp);
        // The comparison above would accept up to 50 red pixels; without a stamp there must be
        // none.
        if (!stamp)
            QCOMPARE(CountPixels(image, IsStampRed), 0);
        // Heading, work text and signature line carry ink; the page is white around them.
        QVERIFY(CountPixels(image.copy(24, 30, 493, 40), IsInk) > 100);
        QVERIFY(CountPixels(image.copy(28, 153, 470, 40), IsInk) > 100);
        QVERIFY(CountPixels(image.copy(0, 0, 17, 748), IsInk) == 0);
        QVERIFY(Log().endsWith(Done));

        // Comes last, so that the Qt checks have run even where Pillow is missing.
        if (!SystemPythonHasPil())
            QSKIP("Pillow is not installed for /usr/bin/python3");
        QCOMPARE(PilDescription(Folder() + u"/临时图片.png"_qs), u"PNG RGB 530 748"_qs);
    }

    void pageIsFilledFromSettingsAndStoredRecord_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("stored");
        QTest::newRow("record stored") << u"d"_qs << true;
        QTest::newRow("record deleted after the rebuild") << u"d"_qs << false;
        // The item's own record, not the one the title's brackets name.
        QTest::newRow("title naming record [0]") << u"d [0]"_qs << true;
    }

    void pageIsFilledFromSettingsAndStoredRecord()
    {
        QFETCH(QString, title);
        QFETCH(bool, stored);
        // The second record has tree index 1, record number 2 and id 7, so mixing up any two of
        // these shows. Record 0 is marked as mailed and the item is not, so reading the wrong
        // record would also bring up the stamp.
        Store({{u"m"_qs, u"-1"_qs, 0, u"1"_qs}, {title, u"0"_qs, 7, u"0"_qs}});
        rebuild();
        Tree.setCurrentIndex(1);
        if (!stored) {
            // The lock is held across all three calls, because the deletion works on the record
            // that GoToRecord() made current. It ends with this block, before the page is loaded.
            // The tree still shows the item.
            RecordDatabaseLock lock;
            QVERIFY(GoToRecord(2) && DeleteRecord() && PurgeDeletedRecords());
        }
        // Captions come from the file at this moment (sz1 now missing), not from MainWindow;
        // the page's unsaved typing and font size do not make the picture, the size does.
        QFile ini(GetRunDirectory() + u"/data/data.ini"_qs);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringEncoder("GB18030").encode(u"[1.0]\r\n工程名称=某某大桥工程\r\n[界面]\r\n表头=监理日报\r\n"
                                                  u"项目部=二标段\r\nsz2=问题\r\nsz3=签字\r\nsz4=天候\r\nsz5=温度\r\n"_qs));
        ini.close();
        Main(u"编辑框1_工作情况"_qs).setContent(u"未保存的文字"_qs);
        Main(u"编辑框1_工作情况"_qs).setFontSize(Main(u"编辑框1_工作情况"_qs).fontSize() + 2);
        Main(u"编辑框1_问题"_qs).setFontSize(Main(u"编辑框1_问题"_qs).fontSize() + 4);

        // Loaded directly instead of through OnSnapshotClicked(), so that the controls can be
        // read; the test destroys the page itself.
        QVERIFY(LoadWindow(SnapshotWindowName));
        QCOMPARE(Page(u"透明标签1"_qs).caption(), u"监理日报"_qs);
        QCOMPARE(Page(u"透明标签2"_qs).caption(), u"二标段"_qs);
        QCOMPARE(Page(u"标签1"_qs).caption(), QString());
        QCOMPARE(Page(u"透明标签3"_qs).caption(), u"问题"_qs);
        QCOMPARE(Page(u"透明标签4"_qs).caption(), u"签字"_qs);
        QCOMPARE(Page(u"透明标签8"_qs).caption(), u"天候"_qs);
        QCOMPARE(Page(u"透明标签9"_qs).caption(), u"温度"_qs);
        QCOMPARE(Page(u"编辑框4"_qs).content(), u"某某大桥工程"_qs);
        // The main window still has its old heading, which proves that the page read the file
        // itself.
        QCOMPARE(Main(u"编辑框a"_qs).content(), u"施工日志"_qs);
        QCOMPARE(*CurrentRecordKey, u"7"_qs);
        QCOMPARE(Page(u"编辑框1_工作情况"_qs).fontSize(), Main(u"编辑框1_工作情况"_qs).fontSize());
        QCOMPARE(Page(u"编辑框2_问题"_qs).fontSize(), Main(u"编辑框1_问题"_qs).fontSize());
        const QStringList filled{Page(u"编辑框1_工作情况"_qs).content(), Page(u"编辑框2_问题"_qs).content(),
                                 Page(u"编辑框1_上报人"_qs).content(), Page(u"编辑框1_天气"_qs).content(),
                                 Page(u"编辑框2_气温"_qs).content()};
        if (stored) {
            QCOMPARE(filled, (QStringList{u"浇筑混凝土 "_qs + title, u"钢筋不足"_qs, u"张三"_qs, u"多云"_qs, u"21°C"_qs}));
            QCOMPARE(Page(u"日期框1"_qs).dateTime().date(), QDate(2024, 3, 5));
            QVERIFY(!Page(u"图片框2"_qs).visible());
        } else {
            // Without a record the work and problem boxes are empty, the other three show default
            // values, the date is the clock's, and 图片框2 stays visible although the deleted record
            // was not mailed.
            QCOMPARE(filled, (QStringList{QString(), QString(), u"李**"_qs, u"晴"_qs, u"24°C"_qs}));
            QCOMPARE(Page(u"日期框1"_qs).dateTime().date(), QDate(2021, 3, 5));
            QVERIFY(Page(u"图片框2"_qs).visible());
        }
        DestroyWindowOrUnit(SnapshotWindowName);
        QVERIFY(pageGone());
    }

    void fileNameFromTitle_data()
    {
        // Separators and reserved characters become "_", runs of dots shrink to one, and dots and
        // spaces at the ends go. "a\..\b" gives "a_._b"; "../x" loses its leading dots and gives
        // "_x". If nothing remains, the name is 未命名.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("date") << u"2021.5.12"_qs << u"2021.5.12"_qs;
        QTest::newRow("chinese with a space") << u"三月 第一周"_qs << u"三月 第一周"_qs;
        QTest::newRow("parent folder") << u"../x"_qs << u"_x"_qs;
        QTest::newRow("only dots") << u".."_qs << u"未命名"_qs;
        QTest::newRow("slash") << u"a/b"_qs << u"a_b"_qs;
        QTest::newRow("backslash") << u"a\\..\\b"_qs << u"a_._b"_qs;
        QTest::newRow("reserved") << u"C:*?\"<>|"_qs << u"C_______"_qs;
        QTest::newRow("control") << u"a\tb\nc"_qs << u"abc"_qs;
        QTest::newRow("empty") << QString() << u"未命名"_qs;
        QTest::newRow("edges") << u"\u3000 .hidden. "_qs << u"hidden"_qs;
        // The limit is in UTF-8 bytes: 日 takes 3, so 66 of them make 198 and a 67th would make
        // 201.
        QTest::newRow("long chinese") << QString(300, u'日') << QString(66, u'日');
        QString emoji;
        for (int i = 0; i < 60; ++i)
            emoji += u"😀"_qs;
        // Each emoji takes 4 bytes in UTF-8 and 2 QChars. 200 bytes hold 50 of the 60, which is
        // left(100); no surrogate pair is cut in half.
        QTest::newRow("long outside the BMP") << emoji << emoji.left(100);
    }

    void fileNameFromTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        const QString made = FileNameFromTitle(title);
        QCOMPARE(made, name);
        // File systems commonly limit a name to 255 bytes, not characters, so the size is measured
        // in UTF-8, with room left for ".png".
        QVERIFY(made.toUtf8().size() <= 200);
        QVERIFY(!made.contains(u'/') && !made.contains(u'\\') && !made.contains(u".."_qs));
    }

    void hostileTitlesStayInTheFolder_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("file");
        QTest::newRow("../x") << u"../x"_qs << u"_x.png"_qs;
        QTest::newRow("a/b") << u"a/b"_qs << u"a_b.png"_qs;
        QTest::newRow("..\\..\\y") << u"..\\..\\y"_qs << u"_._y.png"_qs;
        QTest::newRow("empty") << QString() << u"未命名.png"_qs;
    }

    void hostileTitlesStayInTheFolder()
    {
        QFETCH(QString, title);
        QFETCH(QString, file);
        Store({{title, u"-1"_qs, 0, u"1"_qs}});
        rebuild();
        snap(0);
        QCOMPARE(FolderEntries(), Sorted({file, u"临时图片.png"_qs}));
        QCOMPARE(Bytes(Folder() + u'/' + file), Bytes(Folder() + u"/临时图片.png"_qs));
        // A title such as "../x" that climbed out of the picture folder would leave an extra entry
        // here.
        QCOMPARE(FolderEntries(GetRunDirectory()), Sorted({u"data"_qs, u"截图备份"_qs}));
        // The path that plain joining would give must not exist; for "../x" that is x.png in the
        // run directory.
        QVERIFY(!QFileInfo::exists(NativePath(GetRunDirectory() + u"\\截图备份\\"_qs + title + u".png"_qs)));
        QVERIFY(Log().endsWith(Done));
    }

    void sameTitleKeepsTheLaterPicture()
    {
        // Only the first record is stamped, so the red pixels tell which of the two pictures a
        // file holds.
        Store({{u"同名"_qs, u"-1"_qs, 0, u"1"_qs}, {u"同名"_qs, u"-1"_qs, 1, u"0"_qs}});
        rebuild();
        // Straight after one another: the first page's posted close has not run yet.
        Tree.setCurrentIndex(0);
        OnSnapshotClicked();
        // Read before the second click, which overwrites this file.
        const QByteArray first = Bytes(Folder() + u"/同名.png"_qs);
        Tree.setCurrentIndex(1);
        OnSnapshotClicked();
        QVERIFY(pageGone());
        QCOMPARE(FolderEntries(), Sorted({u"同名.png"_qs, u"临时图片.png"_qs}));
        const QByteArray later = Bytes(Folder() + u"/同名.png"_qs);
        QCOMPARE(Bytes(Folder() + u"/临时图片.png"_qs), later);
        QVERIFY(CountPixels(QImage::fromData(first, "PNG"), IsStampRed) > 50);
        QCOMPARE(CountPixels(QImage::fromData(later, "PNG"), IsStampRed), 0);
        QCOMPARE(Log().count(Done), 2);
    }

    // A click on another item while the page waits: the picture keeps the name of the record
    // it shows, and the other record's picture is left alone.
    void selectionChangedBeforeTheFileIsWritten()
    {
        // 甲 is stamped and 乙 is not. The picture of 乙 is taken first, so that any later change to
        // it can be seen.
        Store({{u"甲"_qs, u"-1"_qs, 0, u"1"_qs}, {u"乙"_qs, u"-1"_qs, 1, u"0"_qs}});
        rebuild();
        Tree.setCurrentIndex(1);
        OnSnapshotClicked();
        QVERIFY(pageGone());
        const QByteArray second = Bytes(Folder() + u"/乙.png"_qs);
        QCOMPARE(CountPixels(QImage::fromData(second, "PNG"), IsStampRed), 0);

        Tree.setCurrentIndex(0);
        SetTimeScale(0.2); // the page stays up 100 ms
        // Fires during the page's wait, which works because the handler keeps processing events on
        // this thread. The check of currentIndex() below confirms that the selection did move.
        QTimer::singleShot(20, [] { Tree.setCurrentIndex(1); });
        OnSnapshotClicked();
        QVERIFY(pageGone());
        QCOMPARE(Tree.currentIndex(), 1);
        QCOMPARE(FolderEntries(), Sorted({u"甲.png"_qs, u"乙.png"_qs, u"临时图片.png"_qs}));
        QVERIFY(CountPixels(QImage::fromData(Bytes(Folder() + u"/甲.png"_qs), "PNG"), IsStampRed) > 50);
        QCOMPARE(Bytes(Folder() + u"/乙.png"_qs), second);
    }

    void failuresAreLoggedAsFailures_data()
    {
        // A trailing slash asks for a folder at that path, otherwise a file is put there.
        // mailPicture tells whether 临时图片.png must exist afterwards: when only the record's own
        // file is blocked, the mail picture is still made, yet the log reports failure.
        QTest::addColumn<QString>("blocked"); // what stands in the way, as a folder or file
        QTest::addColumn<bool>("mailPicture");
        QTest::newRow("record's file name") << u"截图备份/t.png/"_qs << true;
        QTest::newRow("picture folder") << u"截图备份"_qs << false;
        QTest::newRow("intermediate picture") << u"截图备份/临时图片.bmp/"_qs << false;
    }

    void failuresAreLoggedAsFailures()
    {
        QFETCH(QString, blocked);
        QFETCH(bool, mailPicture);
        Store({{u"t"_qs, u"-1"_qs, 0}});
        rebuild();
        const QDir run(GetRunDirectory());
        if (blocked.endsWith(u'/')) {
            // mkpath() also creates 截图备份 itself, which the stale picture below needs.
            QVERIFY(run.mkpath(blocked));
            // An older mail picture must not go out as this record's.
            QVERIFY(WriteBytesToFile(Folder() + u"/临时图片.png"_qs, "stale"));
        } else {
            QVERIFY(WriteBytesToFile(run.filePath(blocked), "a file, not a folder"));
        }
        snap(0);
        QVERIFY(Log().endsWith(Failed));
        QVERIFY(!Log().contains(Done));
        const QString mail = Folder() + u"/临时图片.png"_qs;
        // In the row with the blocked intermediate picture the stale file must have been removed,
        // not merely left unwritten.
        QCOMPARE(FileExists(mail), mailPicture);
        if (mailPicture)
            QCOMPARE(PngHeader(Bytes(mail)), u"530x748 8/2"_qs);
        QVERIFY(!FileExists(Folder() + u"/临时图片.bmp"_qs));
    }

    void convertImageToPng_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("source"); // "bmp": a real snapshot, else written as given
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("result");
        // 1 means success; the other results are named error codes. An empty source means that no
        // input file is written.
        QTest::newRow("24-bit") << 24 << u"bmp"_qs << u"out.png"_qs << 1;
        QTest::newRow("32-bit asked") << 32 << u"bmp"_qs << u"out.png"_qs << PngBadDepth;
        QTest::newRow("missing source") << 24 << QString() << u"out.png"_qs << PngSourceUnreadable;
        QTest::newRow("not a picture") << 24 << u"BM garbage"_qs << u"out.png"_qs << PngSourceUnreadable;
        QTest::newRow("no such folder") << 24 << u"bmp"_qs << u"none/out.png"_qs << PngWriteFailed;
    }

    void convertImageToPng()
    {
        QFETCH(int, depth);
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(int, result);
        const QString dir = GetRunDirectory();
        const QString in = dir + u"\\in.bmp"_qs;
        if (source == u"bmp"_qs) {
            const QByteArray bmp = Snapshot(GetWindowHandle(MainWindowName, u"图片框1"_qs), 0, 0);
            QVERIFY(bmp.startsWith("BM"));
            // Byte 28 is the low byte of the bitmap's bits per pixel: 14 bytes of file header,
            // then offset 14 in the info header.
            QCOMPARE(int(uchar(bmp[28])), 24);
            QVERIFY(WriteBytesToFile(in, bmp));
        } else if (!source.isEmpty()) {
            QVERIFY(WriteBytesToFile(in, source.toLatin1()));
        }
        // The paths use backslashes, which QFile does not translate on every platform, so Bytes()
        // gets them through NativePath().
        const QString out = dir + u"\\"_qs + destination;
        const QByteArray old = "the previous picture";
        // Success must replace this content and failure must keep it. A destination with "/" lies
        // in a folder that does not exist, so nothing can be put there beforehand.
        if (!destination.contains(u'/'))
            QVERIFY(WriteBytesToFile(out, old));
        QCOMPARE(ConvertImageToPng(in, out, depth), result);
        if (result == 1)
            QCOMPARE(PngHeader(Bytes(NativePath(out))), u"453x654 8/2"_qs);
        else if (!destination.contains(u'/'))
            QCOMPARE(Bytes(NativePath(out)), old); // untouched, not half written
        // Window handle 0 gives an empty array instead of a bitmap.
        QCOMPARE(Snapshot(0, 0, 0), QByteArray());
    }

    void fromWorkerThread()
    {
        Store({{u"m"_qs, u"-1"_qs, 0, u"1"_qs}});
        rebuild();
        Tree.setCurrentIndex(0);
        QVERIFY(StartThread(OnSnapshotClicked));
        // When the worker has ended the files are complete, but the page's close may still be
        // waiting for this thread, hence pageGone() afterwards.
        WaitForWorkers();
        QVERIFY(pageGone());
        QVERIFY(!IsCreated(SnapshotWindowName));
        QCOMPARE(FolderEntries(), Sorted({u"m.png"_qs, u"临时图片.png"_qs}));
        const QImage image = QImage::fromData(Bytes(Folder() + u"/临时图片.png"_qs), "PNG");
        QCOMPARE(image.size(), QSize(530, 748));
        QVERIFY(CountPixels(image, IsStampRed) > 50);
        QVERIFY(Log().endsWith(Done));
    }

    void secondStartWhileOneRuns_data()
    {
        QTest::addColumn<bool>("secondFromWorker");
        QTest::addColumn<int>("pictures");
        QTest::newRow("click during the wait: runs after it") << false << 2;
        QTest::newRow("mail during the wait: waits its turn") << true << 2;
    }

    void secondStartWhileOneRuns()
    {
        QFETCH(bool, secondFromWorker);
        QFETCH(int, pictures);
        Store({{u"m"_qs, u"-1"_qs, 0}});
        rebuild();
        Tree.setCurrentIndex(0);
        SetTimeScale(0.2); // the page stays up 100 ms
        // Starts the second picture while the first call below is still waiting. On this thread it
        // cannot simply block until the first is done, because that call lies beneath it on the
        // same stack.
        QTimer::singleShot(20, [secondFromWorker] {
            if (secondFromWorker)
                StartThread(OnSnapshotClicked);
            else
                OnSnapshotClicked();
        });
        OnSnapshotClicked();
        WaitForWorkers();
        QVERIFY(pageGone());
        // Two completions show that the second start was neither dropped nor failed. Both pictures
        // have the same title, so the folder still holds only two files.
        QCOMPARE(Log().count(Done), pictures);
        QVERIFY(!Log().contains(Failed));
        QCOMPARE(FolderEntries(), Sorted({u"m.png"_qs, u"临时图片.png"_qs}));
    }

    void openFolder()
    {
        QStringList opened;
        // Records the path instead of opening a file manager. The list is captured by reference,
        // and cleanup() drops the recorder.
        SetShellOpenRecorderForTest([&opened](const QString &path) { opened << path; });
        OnOpenSnapshotFolder(); // nothing to open before the first picture
        QCOMPARE(opened, QStringList());
        Store({{u"m"_qs, u"-1"_qs, 0}});
        rebuild();
        snap(0);
        OnOpenSnapshotFolder();
        QCOMPARE(opened, QStringList{Folder()});
        QVERIFY(!RunShellOperation(5, Folder())); // "print" is not carried out
        QCOMPARE(opened.size(), 1);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below for its slots
// to be found.
QTEST_MAIN(SnapshotTest)
#include "tst_snapshot.moc"
