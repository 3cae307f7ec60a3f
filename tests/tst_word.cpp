// The page written to a Word document: the Rich Text file, its name, and the Word units.
#include "app/entry.h"
#include "app/globals.h"
#include "export/word_export.h"
#include "logbook/record_tree.h"
#include "logbook/tree_text.h"
#include "platform/files.h"
#include "platform/object.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "platform/word.h"
#include "support/testenv.h"
#include "windows/cover_window.h"
#include "windows/main_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <cctype>

using namespace platform;

namespace {

// Exports the logbook page through the Word units and reads the resulting files back, checking
// text, layout, file names, log messages and the number of documents still alive. Store() or
// OnlyItem() puts entries in the tree, a button click or ExportRecordToWord() writes the file, and
// ReadRtf() turns its bytes into paragraphs of formatted runs for comparison. Opening on the
// desktop is replaced by a callback that records paths in members the tests share. init() builds a
// fresh run directory, globals and main window, and cleanup() takes them down and counts the
// documents last.
const Unit Tree(MainWindowName, u"树型框1"_qs);
const QString Rule(69, u'-');

QString ExportFolder()
{
    return NativePath(GetRunDirectory() + u"\\导出文档"_qs);
}

// A file that cannot be opened gives an empty array, which ReadRtf() then reports as having no
// header, so a failed export shows up as a reader error.
QByteArray Bytes(const QString &nativePath)
{
    QFile f(nativePath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- a small Rich Text reader: enough to check what we write, strict about structure ----

struct Run {
    QString text;
    QString face;
    // Rich Text counts font sizes in half points: 24 is 12 points, the size in force until \fs
    // says otherwise.
    int halfPoints = 24;
    bool bold = false;
    bool underline = false;
    QString color; // "r,g,b", empty for automatic
};

struct Paragraph {
    // 0 is left, 1 centred, 2 right, as set by \ql, \qc and \qr.
    int align = 0;
    QVector<Run> runs;
    QString text() const
    {
        QString t;
        for (const Run &r : runs)
            t += r.text;
        return t;
    }
};

// A non-empty error means reading stopped there; the paragraphs and the width are then left empty,
// so check error before using them.
struct RtfDocument {
    QString error;
    QVector<Paragraph> paragraphs;
    int paperWidth = 0;
    QStringList texts() const
    {
        QStringList out;
        for (const Paragraph &p : paragraphs)
            out << p.text();
        return out;
    }
};

// Walks the bytes once. Braces save and restore the formatting state, control words change it, and
// whatever remains is text for the current destination. Anything the reader holds to be malformed
// ends the walk with an error and no paragraphs.
RtfDocument ReadRtf(const QByteArray &in)
{
    RtfDocument doc;
    enum Dest { Body, FontTable, ColorTable, Skip };
    // The part of the state that belongs to a group: pushed at "{" and restored at "}". The
    // alignment is kept outside it, so a \qc inside a group still holds after the group closes,
    // until \pard or another alignment word.
    struct State {
        Dest dest = Body;
        int font = 0;
        int halfPoints = 24;
        bool bold = false;
        bool underline = false;
        int color = 0;
    };
    QVector<State> stack;
    State st;
    QHash<int, QString> fonts;
    QStringList colors;
    bool sawColor = false;
    QByteArray fontName;
    int fontNumber = 0;
    int color[3] = {0, 0, 0};
    Paragraph para;
    int align = 0;
    int skipChars = 0;
    bool started = false;

    auto addText = [&](const QString &t) {
        if (st.dest == FontTable) {
            fontName += t.toLatin1();
            return;
        }
        if (st.dest != Body)
            return;
        // The font and colour numbers are looked up when text arrives, so both tables have to come
        // before the text that uses them; an unknown number gives an empty string.
        const Run format{QString(), fonts.value(st.font), st.halfPoints, st.bold, st.underline, colors.value(st.color)};
        // A new run starts only when the format differs from the last one. Text cut up by groups
        // or escapes but formatted alike therefore stays one run, and the tests can judge a whole
        // heading by its first run.
        if (para.runs.isEmpty() || para.runs.last().face != format.face ||
            para.runs.last().halfPoints != format.halfPoints || para.runs.last().bold != format.bold ||
            para.runs.last().underline != format.underline || para.runs.last().color != format.color)
            para.runs.push_back(format);
        para.runs.last().text += t;
    };
    auto endParagraph = [&] {
        // The alignment is read at the end of the paragraph, so the last alignment word before
        // \par decides.
        para.align = align;
        doc.paragraphs.push_back(para);
        para = Paragraph();
    };

    qsizetype i = 0;
    if (!in.startsWith("{\\rtf1"))
        return {u"no {\\rtf1 header"_qs, {}, 0};
    while (i < in.size()) {
        const char c = in[i];
        if (c == '{') {
            stack.push_back(st);
            started = true;
            ++i;
        } else if (c == '}') {
            if (stack.isEmpty())
                return {u"unbalanced }"_qs, {}, 0};
            // A font entry may close without its ";". The name has to be stored before the state
            // is restored, because the enclosing group may no longer be the font table.
            if (st.dest == FontTable && !fontName.isEmpty()) {
                fonts[fontNumber] = QStringDecoder("GB18030").decode(fontName);
                fontName.clear();
            }
            st = stack.takeLast();
            ++i;
            // Once the outermost group has closed, only white space may follow.
            if (stack.isEmpty() && i < in.size() && !in.mid(i).trimmed().isEmpty())
                return {u"text after the document"_qs, {}, 0};
        } else if (c == '\\') {
            ++i;
            if (i >= in.size())
                return {u"dangling backslash"_qs, {}, 0};
            const char n = in[i];
            if (std::isalpha(static_cast<unsigned char>(n))) {
                qsizetype j = i;
                while (j < in.size() && std::isalpha(static_cast<unsigned char>(in[j])))
                    ++j;
                const QByteArray word = in.mid(i, j - i);
                qsizetype k = j;
                if (k < in.size() && in[k] == '-')
                    ++k;
                while (k < in.size() && std::isdigit(static_cast<unsigned char>(in[k])))
                    ++k;
                const bool hasNumber = k > j;
                // A word without a number counts as 1, so \b switches bold on and \b0 switches it
                // off.
                const int number = hasNumber ? in.mid(j, k - j).toInt() : 1;
                // One space after a control word is its delimiter and not text; a second space
                // would be kept.
                if (k < in.size() && in[k] == ' ')
                    ++k;
                i = k;
                if (skipChars > 0 && word != "u") {
                    --skipChars;
                    continue;
                }
                // In the font table \f names the entry being defined, elsewhere it selects a font.
                // \plain resets the character format but keeps the destination. Words not listed
                // are ignored, so text in an unlisted group without \* would count as body text.
                if (word == "fonttbl") st.dest = FontTable;
                else if (word == "colortbl") st.dest = ColorTable;
                else if (word == "f" && st.dest == FontTable) fontNumber = number;
                else if (word == "f") st.font = number;
                else if (word == "fs") st.halfPoints = number;
                else if (word == "b") st.bold = number != 0;
                else if (word == "ul") st.underline = number != 0;
                else if (word == "ulnone") st.underline = false;
                else if (word == "cf") st.color = number;
                else if (word == "plain") st = State{st.dest, 0, 24, false, false, 0};
                else if (word == "pard") align = 0;
                else if (word == "ql") align = 0;
                else if (word == "qc") align = 1;
                else if (word == "qr") align = 2;
                else if (word == "par" && st.dest == Body) endParagraph();
                else if (word == "tab") addText(u"\t"_qs);
                else if (word == "paperw") doc.paperWidth = number;
                else if (word == "red" || word == "green" || word == "blue") {
                    color[word == "red" ? 0 : word == "green" ? 1 : 2] = number;
                    // Tells a colour given as 0,0,0 from an entry with no components, which means
                    // automatic.
                    sawColor = true;
                }
                else if (word == "u") {
                    addText(QString(QChar(char16_t(number < 0 ? number + 65536 : number))));
                    skipChars = 1;
                }
            } else if (n == '\'') {
                // i stands on the quote, so both hex digits must exist at i + 1 and i + 2.
                if (i + 2 >= in.size())
                    return {u"cut \\' escape"_qs, {}, 0};
                const QByteArray byte = QByteArray::fromHex(in.mid(i + 1, 2));
                i += 3;
                if (skipChars > 0)
                    --skipChars;
                else if (st.dest == FontTable)
                    fontName += byte;
                else if (static_cast<unsigned char>(byte[0]) < 0x80)
                    addText(QString::fromLatin1(byte));
                else
                    return {u"code-page byte in the text"_qs, {}, 0};
            } else if (n == '*') {
                // \* marks a group that readers may ignore. Its text is dropped until the closing
                // brace restores the previous destination.
                st.dest = Skip;
                ++i;
            } else {
                if (skipChars > 0)
                    --skipChars;
                else
                    addText(QString(QChar::fromLatin1(n)));
                ++i;
            }
        } else if (c == '\r' || c == '\n') {
            // Line breaks in the file are layout only: they are neither text nor counted as a
            // fallback character.
            ++i;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            return {u"raw 8-bit byte"_qs, {}, 0};
        } else {
            ++i;
            if (skipChars > 0) {
                --skipChars;
            } else if (st.dest == ColorTable && c == ';') {
                // ";" ends a colour entry. A table starting with ";" and then \red0\green0\blue0;
                // gives an empty string for colour 0 and "0,0,0" for colour 1.
                colors << (sawColor ? QStringLiteral("%1,%2,%3").arg(color[0]).arg(color[1]).arg(color[2])
                                    : QString());
                color[0] = color[1] = color[2] = 0;
                sawColor = false;
            } else if (st.dest == FontTable && c == ';') {
                fonts[fontNumber] = QStringDecoder("GB18030").decode(fontName.trimmed());
                fontName.clear();
            } else {
                addText(QString(QChar::fromLatin1(c)));
            }
        }
    }
    if (!started || !stack.isEmpty())
        return {u"unbalanced {"_qs, {}, 0};
    // The last paragraph is closed here without a \par. A document that did end in \par would show
    // one more, empty paragraph.
    endParagraph();
    return doc;
}

// Black chosen explicitly from the colour table, as opposed to the empty string of automatic
// colour.
const QString Black = u"0,0,0"_qs;

struct Rec {
    QString title;
    QString work;
    QString problems;
    QString weather;
};

void Store(const QVector<Rec> &records)
{
    int id = 0;
    // The first record gets parent -1 and number 0, and the others hang under it. The braced list
    // is evaluated left to right, so the parent test sees id before id++ changes it.
    for (const Rec &r : records)
        QVERIFY(AddRecord({r.title, id == 0 ? u"-1"_qs : u"0"_qs, r.work, r.problems, u"张三"_qs,
                           u"2021年5月12日"_qs, id++, r.weather, u"21°C"_qs, u"a@b.cn"_qs, u"0"_qs}));
}

// One top-level item with this text and nothing in the database behind it.
void OnlyItem(const QString &title)
{
    ClearTree(Tree);
    AddTreeItem(Tree, -1, TreeItemText(title, 77), 0, {}, 77);
    Tree.setCurrentIndex(0);
}

void ClickWordButton()
{
    // A real click on the widget runs the button's own handler, which calling ExportRecordToWord()
    // directly would bypass. The unit holds only names, so the widget is searched for by object
    // name.
    const Unit button = Main(u"图形按钮4_word文档"_qs);
    button.setVisible(true);
    QWidget *w = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == MainWindowName)
            w = top->findChild<QWidget *>(button.name());
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton);
}

QStringList ExportedFiles()
{
    // Folders and hidden entries are listed too, so a leftover temporary file or folder makes the
    // comparison fail.
    return QDir(ExportFolder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class WordTest : public QObject {
    Q_OBJECT

    QStringList opened_;
    // Set inside the opener callback, since the button is enabled again by the time the export
    // returns. init() does not reset it, so it says something only once opened_ shows that the
    // opener ran.
    bool buttonDisabledWhileOpening_ = false;
    // What the callback returns; false plays an opener that fails to start.
    bool openerStarts_ = true;

    // Documents are handed here instead of to the desktop: kept, and shown unless told otherwise.
    void catchOpenedDocuments()
    {
        // The callback captures this, so cleanupTestCase() removes it before the test object goes
        // away.
        SetWordDocumentOpenerForTest([this](const QString &path) {
            opened_ << path;
            buttonDisabledWhileOpening_ = Main(u"图形按钮4_word文档"_qs).disabled();
            return openerStarts_;
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        testenv::Prepare(0.0);
        RegisterWindowTemplates();
        // Message boxes are answered at once, so no test stops to wait for a user.
        SetMessageBoxResponder([](const QString &, int, const QString &) { return MsgOk; });
        catchOpenedDocuments();
    }

    void cleanupTestCase()
    {
        SetMessageBoxResponder({});
        SetWordDocumentOpenerForTest({});
    }

    void init()
    {
        // The order matters: the directory and globals come before the window that works with
        // them, and the cover page can be toggled only once the window is loaded.
        testenv::FreshRunDirectory();
        InitGlobals();
        opened_.clear();
        openerStarts_ = true;
        QVERIFY(LoadWindow(MainWindowName));
        WaitForWorkers();
        ToggleCoverPage();
        // The cover does not vanish within the call, so the event loop runs until its window is
        // gone.
        QVERIFY(QTest::qWaitFor([] { return !IsCreated(CoverWindowName); }));
    }

    void cleanup()
    {
        // Undone here and not in the test that switches Word off, because cleanup() also runs
        // after a test has failed halfway.
        SetWordAvailableForTest(true);
        WaitForWorkers();
        DestroyWindowOrUnit(MainWindowName);
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 0; }));
        CloseAllDatabases();
        FreeGlobalsAtExit();
        // Counted last, when the window and the globals are gone: a document still alive now was
        // let go by nobody.
        QCOMPARE(LiveWordDocumentCount(), 0);
    }

    void exportWritesWhatThePageShows_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("typedWork"); // null: leave the page as the record shows it
        QTest::addColumn<QString>("typedWeather");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("paragraphs");

        const QString line1 = u"工作情况     天气    晴    气温 21°C         2021年5月12日"_qs;
        const QString tail = u"负责人签字    张三"_qs;
        QTest::newRow("the stored record")
            << 1 << QString() << QString() << u"2021.5.12.doc"_qs
            << QStringList{u"施工日志"_qs, u"******工程项目部"_qs, line1, Rule, u"浇筑混凝土"_qs, QString(), Rule,
                           u"遇到的问题"_qs, u"下雨停工"_qs, Rule, tail, Rule};
        // u""_qs is empty but not null, so this row clears the weather box where the others leave
        // it or type into it. The first line then has the four spaces before and the four after
        // the weather side by side.
        QTest::newRow("unsaved edits, empty weather")
            << 1 << u"第一段\r\n第二段"_qs << u""_qs << u"2021.5.12.doc"_qs
            << QStringList{u"施工日志"_qs, u"******工程项目部"_qs,
                           u"工作情况     天气        气温 21°C         2021年5月12日"_qs, Rule, u"第一段"_qs,
                           u"第二段"_qs, QString(), Rule, u"遇到的问题"_qs, u"下雨停工"_qs, Rule, tail, Rule};
        QTest::newRow("characters Rich Text escapes")
            << 1 << u"a{b}c\\d\te 😀 ¥"_qs << u"晴"_qs << u"2021.5.12.doc"_qs
            << QStringList{u"施工日志"_qs, u"******工程项目部"_qs, line1, Rule, u"a{b}c\\d\te 😀 ¥"_qs, QString(),
                           Rule, u"遇到的问题"_qs, u"下雨停工"_qs, Rule, tail, Rule};
        QTest::newRow("no item current")
            << -1 << QString() << QString() << u"未命名.doc"_qs
            << QStringList{u"施工日志"_qs, u"******工程项目部"_qs, line1, Rule, u"浇筑混凝土"_qs, QString(), Rule,
                           u"遇到的问题"_qs, u"下雨停工"_qs, Rule, tail, Rule};
    }

    void exportWritesWhatThePageShows()
    {
        QFETCH(int, current);
        QFETCH(QString, typedWork);
        QFETCH(QString, typedWeather);
        QFETCH(QString, file);
        QFETCH(QStringList, paragraphs);
        // The spaces around the second title must be gone from the file name.
        Store({{u"New"_qs, u"月"_qs, u"无"_qs, u"晴"_qs}, {u" 2021.5.12 "_qs, u"浇筑混凝土"_qs, u"下雨停工"_qs, u"晴"_qs}});
        LoadRecordTree();
        // Item 1 is selected first so that the page shows its record. Going on to -1 leaves the
        // page filled, and only the file name falls back to 未命名.
        Tree.setCurrentIndex(1);
        Tree.setCurrentIndex(current);
        if (!typedWork.isNull())
            Main(u"编辑框1_工作情况"_qs).setContent(typedWork);
        if (!typedWeather.isNull())
            Main(u"编辑框1_天气"_qs).setContent(typedWeather);

        const QString log = Main(u"编辑框_日志"_qs).content();
        ClickWordButton();

        QCOMPARE(Main(u"编辑框_日志"_qs).content(), log); // shown: nothing to say
        QCOMPARE(ExportedFiles(), QStringList{file});
        const QString path = ExportFolder() + u'/' + file;
        QCOMPARE(opened_, QStringList{path});
        QVERIFY(buttonDisabledWhileOpening_);
        QVERIFY(!Main(u"图形按钮4_word文档"_qs).disabled());
        const RtfDocument doc = ReadRtf(Bytes(path));
        QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
        QCOMPARE(doc.texts(), paragraphs);
        // The page width set after the save stays out of the file.
        QCOMPARE(doc.paperWidth, 11906);

        // The text comparison above has already proved that the first two paragraphs exist and are
        // not empty, which first() relies on. Sizes are half points, so 40 is 20 points and the 28
        // below is 14.
        const Run &heading = doc.paragraphs[0].runs.first();
        QCOMPARE(doc.paragraphs[0].align, 1);
        QCOMPARE(heading.halfPoints, 40);
        QVERIFY(heading.bold && !heading.underline);
        QCOMPARE(heading.color, Black);
        QCOMPARE(heading.face, u"宋体"_qs);
        const Run &project = doc.paragraphs[1].runs.first();
        QCOMPARE(doc.paragraphs[1].align, 1);
        QCOMPARE(project.face, u"宋体"_qs);
        QCOMPARE(project.halfPoints, 28);
        QVERIFY(!project.bold && project.underline);
        for (qsizetype p = 2; p < doc.paragraphs.size(); ++p) {
            QCOMPARE(doc.paragraphs[p].align, 0);
            // A blank paragraph has no runs, so only its alignment is checked.
            for (const Run &r : doc.paragraphs[p].runs) {
                QCOMPARE(r.face, u"仿宋"_qs);
                QCOMPARE(r.halfPoints, 24);
                QVERIFY(!r.bold && !r.underline);
            }
        }
        // Searched in the raw bytes, because the reader ignores this word and would not show it.
        QVERIFY(!Bytes(path).contains("\\chshdng")); // the shading went to the insertion point only
    }

    void thirdPartyReaderAcceptsTheDocument()
    {
        const QString unrtf = QStandardPaths::findExecutable(u"unrtf"_qs);
        if (unrtf.isEmpty())
            QSKIP("unrtf is not installed");
        Store({{u"工程日志"_qs, u"绑扎钢筋 {完成}"_qs, u"无"_qs, u"多云"_qs}});
        LoadRecordTree();
        Tree.setCurrentIndex(0);
        ExportRecordToWord();
        QProcess reader;
        reader.start(unrtf, {u"--html"_qs, ExportFolder() + u"/工程日志.doc"_qs});
        QVERIFY(reader.waitForFinished(30000));
        QCOMPARE(reader.exitCode(), 0);
        // HTML: tags dropped, entities decoded, white space collapsed.
        QString html = QString::fromUtf8(reader.readAllStandardOutput());
        // Tags go before entities are decoded; the other way round, a decoded "<" could be taken
        // for the start of a tag.
        html.replace(QRegularExpression(u"<[^>]*>"_qs), QString());
        const QRegularExpression entity(u"&(#\\d+|[a-z]+);"_qs);
        static const QHash<QString, QString> named{{u"deg"_qs, u"°"_qs},  {u"amp"_qs, u"&"_qs},
                                                   {u"lt"_qs, u"<"_qs},   {u"gt"_qs, u">"_qs},
                                                   {u"quot"_qs, u"\""_qs}, {u"nbsp"_qs, u" "_qs}};
        // The search goes on one character after the replacement, so decoded text is not decoded
        // twice: "&amp;lt;" becomes "&lt;" and stays so.
        for (auto m = entity.match(html); m.hasMatch(); m = entity.match(html, m.capturedStart() + 1)) {
            const QString name = m.captured(1);
            // An entity not in the table becomes "?", so text that needed it fails the comparison
            // below.
            const QString text = name.startsWith(u'#') ? QString(QChar(char16_t(name.mid(1).toInt())))
                                                        : named.value(name, u"?"_qs);
            html.replace(m.capturedStart(), m.capturedLength(), text);
        }
        html = html.simplified();
        // Both sides are simplified, since runs of spaces do not count in HTML; the spacing itself
        // is checked by the reader above.
        for (const QString &expected : {u"施工日志"_qs, u"******工程项目部"_qs, u"绑扎钢筋 {完成}"_qs,
                                         u"天气    多云    气温 21°C         2021年5月12日"_qs, Rule,
                                         u"负责人签字    张三"_qs})
            QVERIFY2(html.contains(expected.simplified()), qPrintable(expected + u" not in: "_qs + html));
    }

    void hostileTitlesStayInTheFolder_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("file");
        QTest::newRow("way up") << u"../../逃出"_qs << u"_._逃出.doc"_qs;
        QTest::newRow("separators") << u"a\\b/c"_qs << u"a_b_c.doc"_qs;
        QTest::newRow("dots only") << u".."_qs << u"未命名.doc"_qs;
        QTest::newRow("spaces only") << u"   "_qs << u"未命名.doc"_qs;
        // Control characters are removed, while separators and reserved characters each turn into
        // an underscore.
        QTest::newRow("control characters") << u"日\t志\x01\x7F"_qs << u"日志.doc"_qs;
        QTest::newRow("reserved characters") << u"a:b*c?\"<>|"_qs << u"a_b_c_____.doc"_qs;
        // Windows reserves con as a device name, even with an extension after it.
        QTest::newRow("device name") << u"con"_qs << u"_con.doc"_qs;
        QTest::newRow("trailing dot") << u"2021.5."_qs << u"2021.5.doc"_qs;
        // 𠀀 takes two UTF-16 units, which must stay together when the title is cleaned.
        QTest::newRow("outside the basic plane") << u"𠀀工"_qs << u"𠀀工.doc"_qs;
        // 66 characters of three UTF-8 bytes are 198 bytes, 202 with ".doc", under the 255 that
        // common file systems allow for a name; 300 would take 900.
        QTest::newRow("too long") << QString(300, u'工') << QString(66, u'工') + u".doc"_qs;
    }

    void hostileTitlesStayInTheFolder()
    {
        QFETCH(QString, title);
        QFETCH(QString, file);
        OnlyItem(title);
        const QStringList before = QDir(GetRunDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        ExportRecordToWord();
        QCOMPARE(ExportedFiles(), QStringList{file});
        // Only the export folder may have been added. The listing is sorted by name, so this also
        // relies on that folder sorting after the existing entries.
        QCOMPARE(QDir(GetRunDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (before + QStringList{u"导出文档"_qs}));
        QVERIFY(ReadRtf(Bytes(ExportFolder() + u'/' + file)).error.isEmpty());
    }

    void exportAgainStartsFromTheEmptyDocument()
    {
        Store({{u"New"_qs, u"一次"_qs, u"无"_qs, u"晴"_qs}});
        LoadRecordTree();
        Tree.setCurrentIndex(0);
        ExportRecordToWord();
        const QByteArray first = Bytes(ExportFolder() + u"/New.doc"_qs);
        QVERIFY(WordDocumentHolder->object);
        QCOMPARE(LiveWordDocumentCount(), 1);
        ExportRecordToWord();
        // Equal bytes show that the second export did not continue in the first document, and also
        // that nothing varying, such as a time, is written to the file.
        QCOMPARE(Bytes(ExportFolder() + u"/New.doc"_qs), first);
        QCOMPARE(ReadRtf(first).texts().count(u"一次"_qs), 1);
        // The holder let go of the first document and keeps the second.
        QCOMPARE(LiveWordDocumentCount(), 1);
        ClearObject(WordDocumentHolder);
        QCOMPARE(LiveWordDocumentCount(), 0);
    }

    // Nothing is shown, and the log says why.
    void nothingShownWithoutADocument_data()
    {
        QTest::addColumn<bool>("wordAvailable");
        QTest::addColumn<QString>("blocked"); // made a folder, or a file when it ends without "/"
        QTest::addColumn<QString>("line");
        QTest::newRow("Word missing") << false << QString() << u"\r\n导出文档失败：无法打开日志.doc"_qs;
        // A folder already bearing the document's name makes the write fail.
        QTest::newRow("file cannot be written") << true << u"导出文档/日志.doc/"_qs
                                                << u"\r\n导出文档失败：无法写入日志.doc"_qs;
        QTest::newRow("export folder is a file") << true << u"导出文档"_qs << u"\r\n导出文档失败：无法写入日志.doc"_qs;
    }

    void nothingShownWithoutADocument()
    {
        QFETCH(bool, wordAvailable);
        QFETCH(QString, blocked);
        QFETCH(QString, line);
        OnlyItem(u"日志"_qs);
        SetWordAvailableForTest(wordAvailable);
        const QDir run(GetRunDirectory());
        if (blocked.endsWith(u'/'))
            QVERIFY(run.mkpath(blocked));
        else if (!blocked.isEmpty())
            QVERIFY(WriteBytesToFile(run.filePath(blocked), "a file, not a folder"));
        const QString log = Main(u"编辑框_日志"_qs).content();
        ExportRecordToWord();
        QVERIFY(opened_.isEmpty());
        QVERIFY(!WordDocumentHolder->object);
        QVERIFY(!Main(u"图形按钮4_word文档"_qs).disabled());
        QCOMPARE(Main(u"编辑框_日志"_qs).content(), log + line);
        // The empty template is written before Word is asked to open it, so without Word exactly
        // that remains. In the blocked rows no such file can exist.
        if (blocked.isEmpty())
            QCOMPARE(Bytes(ExportFolder() + u"/日志.doc"_qs), BlankWordTemplate());
    }

    void writtenButNotShown_data()
    {
        QTest::addColumn<bool>("desktop"); // the desktop's own opener, with no program to find
        QTest::newRow("no program opens it") << true;
        QTest::newRow("the opener fails to start") << false;
    }

    // The document is written whole; the log says where it is and that it could not be shown.
    void writtenButNotShown()
    {
        QFETCH(bool, desktop);
        OnlyItem(u"日志"_qs);
        const QByteArray path = qgetenv("PATH");
        const QTemporaryDir nothing;
        // Runs on any way out, including a failed check that returns early, so later tests get
        // back both the PATH and the recording opener.
        const auto restore = qScopeGuard([&] {
            qputenv("PATH", path);
            catchOpenedDocuments();
        });
        if (desktop) {
            // Neither an opener nor a browser is found on an empty PATH.
            qputenv("PATH", QFile::encodeName(nothing.path()));
            qunsetenv("BROWSER");
            qunsetenv("DEFAULT_BROWSER");
            SetWordDocumentOpenerForTest({});
        } else {
            openerStarts_ = false;
        }
        const QString log = Main(u"编辑框_日志"_qs).content();
        ExportRecordToWord();
        const QString file = ExportFolder() + u"/日志.doc"_qs;
        // The first paragraph comes from the page's heading box, which shows that the file was
        // finished before opening it failed.
        QCOMPARE(ReadRtf(Bytes(file)).texts().first(), Main(u"编辑框a"_qs).content());
        QCOMPARE(Main(u"编辑框_日志"_qs).content(),
                 log + u"\r\n文档已写入："_qs + NativePath(GetRunDirectory() + u"\\导出文档\\日志.doc"_qs) + u"，无法打开文档"_qs);
        QVERIFY(!Main(u"图形按钮4_word文档"_qs).disabled());
    }

    void typingModesAndSelection()
    {
        const Unit app = Main(u"Word程序"_qs);
        const Unit docs = Main(u"Word文档集"_qs);
        CreateWordApplication(app);
        AttachWordDocuments(docs, app, true);
        // Mode 0 types the text, 1 a paragraph mark, and 2 deletes the character before the
        // insertion point, here the d.
        InsertWordText(docs, 0, u"ab"_qs);
        InsertWordText(docs, 1);
        InsertWordText(docs, 0, u"cd"_qs);
        InsertWordText(docs, 2);
        QCOMPARE(GetWordProperty(docs, WordProp::StoryLength).toInt(), 5); // a b mark c, final mark
        // A position past the end is pulled back to 4, just before the final mark of the
        // five-character story.
        SetWordProperty(docs, WordProp::SelectionStart, 100);
        QCOMPARE(GetWordProperty(docs, WordProp::SelectionStart).toInt(), 4);
        SetWordProperty(docs, WordProp::SelectionStart, 0);
        SetWordProperty(docs, WordProp::SelectionEnd, 2);
        QCOMPARE(GetWordProperty(docs, WordProp::SelectionText).toString(), u"ab"_qs);
        // The pair \r\n becomes a single paragraph mark, and the selection then covers the new
        // text. Replacing "ab" leaves x, mark, y, mark, c, hence the three paragraphs read back
        // below.
        SetWordProperty(docs, WordProp::SelectionText, u"x\r\ny"_qs);
        QCOMPARE(GetWordProperty(docs, WordProp::SelectionText).toString(), u"x\ry"_qs);
        const QString path = GetRunDirectory() + u"\\t.doc"_qs;
        SaveWordDocumentAs(docs, path);
        QCOMPARE(ReadRtf(Bytes(NativePath(path))).texts(), (QStringList{u"x"_qs, u"y"_qs, u"c"_qs}));
        // The document is detached first, then the application it came from is released.
        DetachWordDocuments(docs);
        ReleaseWordApplication(app);
        // Nothing left to work on: every command does nothing.
        InsertWordText(docs, 0, u"z"_qs);
        QVERIFY(!GetWordProperty(docs, WordProp::StoryLength).isValid());
        QCOMPARE(LiveWordDocumentCount(), 0);
    }
};

QTEST_MAIN(WordTest)
#include "tst_word.moc"
