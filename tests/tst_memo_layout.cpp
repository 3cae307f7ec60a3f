// The work memo breaks its lines exactly where a plain text box wrapping at word boundaries
// breaks them, for texts of every shape a site writes and for a run too long to break at a
// word (which only the faster wrap can lay out in time); what the box gives back is what it
// was given.
#include "platform/runtime.h"
#include "platform/window.h"
#include "support/memo_window.h"
#include "support/testenv.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

using namespace platform;

namespace {

const QString Window = memowindow::Name;
const QString WorkBox = memowindow::WorkBox;

// Where each line of the box starts, how long it is and where it stands.
QStringList Lines(QTextEdit *box)
{
    box->document()->documentLayout()->documentSize(); // lays everything out
    QStringList out;
    for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next()) {
        const QTextLayout *layout = b.layout();
        const QPointF at = box->document()->documentLayout()->blockBoundingRect(b).topLeft();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            out << QStringLiteral("%1+%2:%3 @%4,%5 w%6")
                       .arg(b.position() + line.textStart())
                       .arg(line.textLength())
                       .arg(i)
                       .arg(at.x() + line.x())
                       .arg(at.y() + line.y())
                       .arg(line.naturalTextWidth());
        }
    }
    return out;
}

// The plain way: a text box of the memo's size, font, margin and line pitch, wrapping at
// word boundaries, given the whole text at once.
QStringList PlainLines(QTextEdit *memo, const QString &text)
{
    QTextEdit plain;
    plain.setFrameStyle(QFrame::NoFrame);
    plain.setLineWrapMode(QTextEdit::WidgetWidth);
    plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    plain.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plain.setFont(memo->font());
    plain.document()->setDocumentMargin(memo->document()->documentMargin());
    plain.resize(memo->size());
    plain.show();
    plain.setPlainText(text);
    QTextCursor all(plain.document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(memo->document()->begin().blockFormat());
    QTextOption option = plain.document()->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    plain.document()->setDefaultTextOption(option);
    if (plain.viewport()->width() != memo->viewport()->width())
        return {u"the plain box is not as wide as the memo"_qs};
    return Lines(&plain);
}

QString Run(const QString &piece, int times)
{
    return piece.repeated(times);
}

} // namespace

class MemoLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        testenv::Prepare();
        QVERIFY(memowindow::Open());
        QVERIFY(QTest::qWaitForWindowExposed(memowindow::Box()->window()));
    }

    void cleanupTestCase()
    {
        DestroyWindowOrUnit(Window);
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 0; }, 10000));
    }

    void linesBreakAsAtWordBoundaries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("sentences in lines") << u"基础垫层浇筑完成，钢筋班组进场绑扎底板钢筋。\r\n塔吊例行检查，运转正常。\r\n\r\n部分钢筋进场检验报告未到，已催供货单位。"_qs;
        QTest::newRow("words with spaces") << Run(u"C30 concrete, 45 m3, slab 5F poured and vibrated; "_qs, 60);
        QTest::newRow("Chinese, Latin, digits and closing marks") << Run(u"浇筑C30混凝土约45.5m³（见附表3-2）。完成“二次结构”验收！GB50204—2015，"_qs, 40);
        QTest::newRow("a long link among words") << u"资料见 https://example.cn/site/report/2026/12/27/"_qs + Run(u"a1b2c3"_qs, 40) + u"?id=42 已上传。"_qs;
        QTest::newRow("a run just short of the limit") << u"前言 "_qs + Run(u"x"_qs, 1999) + u" 后记"_qs; // the space after a run counts to it
        QTest::newRow("many short runs, longer than the limit in all") << Run(Run(u"z"_qs, 1500) + u' ', 6);
        QTest::newRow("one run of one character") << Run(u"x"_qs, 20000);
        QTest::newRow("one run of hex digests") << Run(u"9f86d081884c7d65"_qs, 1500);
        QTest::newRow("one run of digits") << Run(u"1234567890"_qs, 900);
        QTest::newRow("one run of letters with combining marks") << Run(u"e\u0301"_qs, 4000);
        QTest::newRow("runs in lines of their own") << Run(u"k"_qs, 5000) + u"\r\n"_qs + Run(u"m"_qs, 3000) + u"\r\n\r\n"_qs + Run(u"n"_qs, 2500);
        QTest::newRow("a line with a long run, then the words of the next line") << u"上报人：李工\r\n"_qs + Run(u"q"_qs, 3000) + u"\r\n钢筋进场 检验 合格"_qs;
    }

    // Each text is set after a text whose run is too long for word wrapping, and after a
    // sentence: the wrap the box chose for the text before never stays.
    void linesBreakAsAtWordBoundaries()
    {
        QFETCH(QString, text);
        const Unit box(Window, WorkBox);
        QTextEdit *memo = memowindow::Box();
        QString plainText = text;
        plainText.replace(u"\r\n"_qs, u"\n"_qs);
        const QStringList plain = PlainLines(memo, plainText);
        for (const QString &before : {Run(u"w"_qs, 30000), u"一句话。"_qs}) {
            box.setContent(before);
            box.setContent(text);
            QCOMPARE(box.content(), text);
            QCOMPARE(memo->toPlainText(), plainText);
            QCOMPARE(Lines(memo), plain);
        }
    }

    // A run beside words on its own line is broken anywhere as the plain way breaks it; only
    // the words that share its line may then fill that line rather than start a new one.
    void aRunAmongWordsKeepsEveryCharacter()
    {
        const Unit box(Window, WorkBox);
        const QString text = u"钢筋 "_qs + Run(u"r"_qs, 300000) + u" 验收合格\r\n"_qs + Run(u"浇筑，"_qs, 50);
        box.setContent(text);
        QCOMPARE(box.content(), text);
        QCOMPARE(box.content().toUtf8(), text.toUtf8());
    }
};

QTEST_MAIN(MemoLayoutTest)
#include "tst_memo_layout.moc"
