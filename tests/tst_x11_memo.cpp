// The memo boxes on a real X server: a paste with nothing on the clipboard leaves the box as
// it was (the toolkit's own paste reads data that is not there), a paste of text still
// pastes, and lines the user types are drawn as the same lines set by the program.
// With WORKLOG_SHOTS set to a folder, the typed and the set memo are saved there at 8x.
#include "platform/runtime.h"
#include "platform/window.h"
#include "support/memo_window.h"
#include "support/testenv.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

using namespace platform;

namespace {

const QString Window = memowindow::Name;
const QString WorkBox = memowindow::WorkBox;

// What the screen shows of the box.
QImage Shot(QWidget *w)
{
    w->window()->raise();
    QTest::qWait(50);
    const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
    return w->screen()->grabWindow(w->window()->winId(), at.x(), at.y(), w->width(), w->height()).toImage().convertToFormat(QImage::Format_RGB32);
}

void Save(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("WORKLOG_SHOTS");
    if (!folder.isEmpty())
        QVERIFY(image.save(QDir(folder).filePath(name)));
}

QString DifferingRows(const QImage &a, const QImage &b)
{
    QStringList rows;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                rows << QString::number(y);
                break;
            }
    return rows.join(u' ');
}

// Nobody owns the clipboard or the selection: what a fresh desktop has.
void EmptyClipboard()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    QGuiApplication::clipboard()->clear(QClipboard::Selection);
    QTest::qWait(50);
}

// Key presses that each bring one character, as a keyboard or an input method gives them.
void Type(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
        QTest::qWait(20);
    }
}

bool OpenMemoWindow()
{
    if (!memowindow::Open())
        return false;
    QWidget *memo = memowindow::Box();
    memo->activateWindow();
    memo->setFocus();
    return QTest::qWaitForWindowExposed(memo->window()) && QTest::qWaitFor([&] { return memo->hasFocus(); }, 5000);
}

// A paste with the clipboard empty, in a process of its own so that a crash is a finding.
// Prints the box's text after the paste.
int PasteIntoEmptyClipboard(const QString &how)
{
    testenv::Prepare();
    if (!OpenMemoWindow())
        return 2;
    QTextEdit *memo = memowindow::Box();
    EmptyClipboard();
    memo->moveCursor(QTextCursor::End);
    if (how == u"Ctrl+V")
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    else if (how == u"Shift+Insert")
        QTest::keyClick(memo, Qt::Key_Insert, Qt::ShiftModifier);
    else if (how == u"middle button")
        QTest::mouseClick(memo->viewport(), Qt::MiddleButton, {}, QPoint(20, 20));
    else if (how == u"menu")
        QMetaObject::invokeMethod(memo, "paste");
    QTest::qWait(50);
    std::fputs(memo->toPlainText().toUtf8().constData(), stdout);
    return 0;
}

// Rows of the picture holding ink of the text's colour, counted as bands of touching rows.
int InkBands(const QImage &shot, const QColor &ink)
{
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < shot.height(); ++y) {
        bool inked = false;
        for (int x = 0; x < shot.width() && !inked; ++x) {
            const QColor c = shot.pixelColor(x, y);
            inked = qAbs(c.green() - ink.green()) < 60 && qAbs(c.blue() - ink.blue()) < 60 && c.green() > 90;
        }
        bands += inked && !inBand;
        inBand = inked;
    }
    return bands;
}

// Three adds' lines in the status log, as an add writes its line. Prints the top of each of
// the log's lines, the scroll position and the view's height (all in the window's pixels)
// and how many lines of ink the screen shows; saves that screen of the log.
int LogThreeAdds()
{
    testenv::Prepare();
    if (!OpenMemoWindow())
        return 2;
    const Unit log(Window, u"编辑框_日志"_qs);
    for (int i = 0; i < 3; ++i) {
        AppendEditText(log, u"\r\n添加记录完成！"_qs);
        QTest::qWait(100);
    }
    QTest::qWait(300);
    auto *box = memowindow::Box()->window()->findChild<QTextEdit *>(log.name());
    for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next())
        std::printf("%g ", box->document()->documentLayout()->blockBoundingRect(b).top());
    const QImage shot = Shot(box);
    std::printf("| %d %d | %d", box->verticalScrollBar()->value(), box->viewport()->height(),
                InkBands(shot, box->palette().color(QPalette::Text)));
    Save(shot, u"status-log-scale-"_qs + qEnvironmentVariable("QT_SCALE_FACTOR", u"1"_qs) + u".png"_qs);
    return 0;
}

// Runs this program again with the variable set, to do one thing in a process of its own.
bool RunChild(const QString &variable, const QString &value, QString &output, const QString &scale = u"1"_qs)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(variable, value);
    env.insert(u"QT_SCALE_FACTOR"_qs, scale);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(60000))
        return false;
    output = QString::fromUtf8(child.readAllStandardOutput());
    // A crash under the address sanitizer is an exit with 1 and its report.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        output = QString::fromUtf8(child.readAllStandardError().left(600));
        return false;
    }
    return true;
}

} // namespace

class X11MemoTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        testenv::Prepare();
        QVERIFY(OpenMemoWindow());
    }

    void cleanupTestCase()
    {
        DestroyWindowOrUnit(Window);
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 0; }, 10000));
    }

    void pasteWithAnEmptyClipboardLeavesTheBox_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+V") << u"Ctrl+V"_qs;
        QTest::newRow("Shift+Insert") << u"Shift+Insert"_qs;
        QTest::newRow("middle button, empty selection") << u"middle button"_qs;
        QTest::newRow("the box's paste slot, as its menu calls it") << u"menu"_qs;
    }

    void pasteWithAnEmptyClipboardLeavesTheBox()
    {
        QFETCH(QString, how);
        QString output;
        QVERIFY2(RunChild(u"WORKLOG_MEMO_PASTE"_qs, how, output), qPrintable(u"the paste crashed: "_qs + output));
        QCOMPARE(output, u"工作情况详细记录"_qs);
    }

    // After three adds the status log shows their three lines whole, at twice the scale as at
    // the first: the same lines in the same places, each pixel doubled.
    void statusLogShowsThreeWholeLinesAtEveryScale()
    {
        QString once, twice;
        QVERIFY2(RunChild(u"WORKLOG_MEMO_LOG"_qs, u"1"_qs, once), qPrintable(once));
        QVERIFY2(RunChild(u"WORKLOG_MEMO_LOG"_qs, u"1"_qs, twice, u"2"_qs), qPrintable(twice));
        const QStringList parts = once.split(u'|');
        QCOMPARE(parts.size(), 3);
        QCOMPARE(twice.section(u'|', 0, 1), once.section(u'|', 0, 1));
        const QStringList tops = parts[0].split(u' ', Qt::SkipEmptyParts);
        QCOMPARE(tops.size(), 4);
        const QStringList view = parts[1].split(u' ', Qt::SkipEmptyParts);
        const int scrolled = view[0].toInt(), height = view[1].toInt();
        const double pitch = tops[1].toDouble() - tops[0].toDouble();
        for (int i = 1; i < 4; ++i) {
            QCOMPARE(tops[i].toDouble() - tops[i - 1].toDouble(), pitch);
            QVERIFY2(tops[i].toDouble() >= scrolled && tops[i].toDouble() + pitch <= scrolled + height, qPrintable(once));
        }
        QCOMPARE(parts[2].trimmed(), u"3"_qs);
        QCOMPARE(twice.section(u'|', 2).trimmed(), u"3"_qs);
    }

    void pasteOfTextStillPastes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a line") << u"钢筋进场"_qs;
        QTest::newRow("two lines") << u"塔吊检查\n运转正常"_qs;
    }

    void pasteOfTextStillPastes()
    {
        QFETCH(QString, text);
        QTextEdit *memo = memowindow::Box();
        memo->setPlainText(u"前"_qs);
        memo->moveCursor(QTextCursor::End);
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(memo->toPlainText(), u"前"_qs + text);
        // A clipboard holding data but no text pastes nothing.
        auto *picture = new QMimeData;
        picture->setImageData(QImage(4, 4, QImage::Format_RGB32));
        QGuiApplication::clipboard()->setMimeData(picture);
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(memo->toPlainText(), u"前"_qs + text);
        EmptyClipboard();
    }

    // Two lines typed into the work box are drawn as the same two lines set by the program,
    // at once and without a repaint.
    void typedLinesLookAsSetLines()
    {
        QTextEdit *memo = memowindow::Box();
        const Unit box(Window, WorkBox);
        box.setContent(QString());
        // The caret is no part of the comparison.
        memo->setCursorWidth(0);
        memo->setFocus();
        Type(memo, u"上完工"_qs);
        QTest::keyClick(memo, Qt::Key_Return);
        Type(memo, u"完上工"_qs);
        QTest::qWait(200);
        const QImage typed = Shot(memo);
        QCOMPARE(box.content(), u"上完工\r\n完上工"_qs);
        box.setContent(QString());
        box.setContent(u"上完工\r\n完上工"_qs);
        QTest::qWait(200);
        const QImage set = Shot(memo);
        memo->setCursorWidth(1);
        const QRect lines(0, 0, 80, 40);
        QImage pair(lines.width() * 8 * 2 + 8, lines.height() * 8, QImage::Format_RGB32);
        pair.fill(Qt::red);
        QPainter painter(&pair);
        painter.drawImage(QRect(0, 0, lines.width() * 8, lines.height() * 8), typed.copy(lines));
        painter.drawImage(QRect(lines.width() * 8 + 8, 0, lines.width() * 8, lines.height() * 8), set.copy(lines));
        painter.end();
        Save(pair, u"memo-typed-beside-set-8x.png"_qs);
        QVERIFY2(typed.copy(lines) == set.copy(lines), qPrintable(u"rows that differ: "_qs + DifferingRows(typed.copy(lines), set.copy(lines))));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The children keep to their own output.
    const QString paste = qEnvironmentVariable("WORKLOG_MEMO_PASTE");
    if (!paste.isEmpty())
        return PasteIntoEmptyClipboard(paste);
    if (qEnvironmentVariableIsSet("WORKLOG_MEMO_LOG"))
        return LogThreeAdds();
    X11MemoTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11_memo.moc"
