// A label draws its text as laying the whole text out would draw it, though it lays out only
// a beginning long enough for the lines its box can show: compared, pixel for pixel, with the
// plain way on texts short and long, with and without breaks, in boxes of the templates' sizes.
#include "platform/units_p.h"
#include "support/testenv.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QTextLayout>

#include <cmath>

using namespace platform;

namespace {

QString WithSeparators(QString text)
{
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(u'\n', QChar::LineSeparator);
    text.replace(u'\r', QChar::LineSeparator);
    return text;
}

QTextOption Option(Qt::Alignment horizontal)
{
    QTextOption option(horizontal);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The plain way: the whole text laid out, its lines one character height apart, closed up
// when they do not fit, the block centred; no more lines than one a pixel row of the box.
void PlainDraw(QPainter &painter, const QRect &box, Qt::Alignment horizontal, const QString &text)
{
    const QFont font = painter.font();
    QTextLayout layout(WithSeparators(text), font, painter.device());
    layout.setTextOption(Option(horizontal));
    auto layOut = [&](qreal pitch) {
        const qreal baseline = BaselineIn(font, pitch);
        int count = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(box.width());
            line.setPosition(QPointF(0, count * pitch + baseline - line.ascent()));
            if (++count == box.height())
                break;
        }
        layout.endLayout();
        return count;
    };
    qreal pitch = LinePitch(font);
    int count = layOut(pitch);
    if (count > 1 && count * pitch > box.height()) {
        pitch = qreal(box.height()) / count;
        count = layOut(pitch);
    }
    const qreal top = box.top() + (box.height() - count * pitch) / 2;
    layout.draw(&painter, QPointF(box.left(), std::round(top)));
}

using Draw = void (*)(QPainter &, const QRect &, Qt::Alignment, const QString &);

QImage Drawn(Draw draw, const QFont &font, const QSize &size, Qt::Alignment horizontal, const QString &text)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    draw(painter, QRect(QPoint(0, 0), size), horizontal, text);
    return image;
}

QFont Face(const QString &family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

class LabelLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testenv::Prepare(); }

    void drawnAsTheWholeTextWouldBe_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("align");
        QTest::addColumn<QString>("text");
        const QFont cover = Face(u"微软雅黑"_qs, 21);
        const QFont small = Face(QString(), 12);
        const QSize heading(258, 77);
        const int centre = Qt::AlignHCenter;
        QTest::newRow("the cover's heading") << cover << heading << centre << u"施工日志"_qs;
        QTest::newRow("two lines") << cover << heading << centre << u"某某大桥工程\r\n施工日志"_qs;
        QTest::newRow("lines closed up to fit") << cover << heading << centre << u"一\r\n二\r\n三\r\n四\r\n五\r\n六"_qs;
        QTest::newRow("a caption in a small box") << small << QSize(96, 15) << int(Qt::AlignLeft) << u"项目负责人签字"_qs;
        QTest::newRow("right aligned Latin words") << small << QSize(80, 24) << int(Qt::AlignRight) << u"Site log, slab 5F"_qs;
        QTest::newRow("long, all its lines shown") << small << QSize(2000, 400) << int(Qt::AlignLeft)
                                                   << u"C30 concrete, 45 m3, slab 5F poured and vibrated; "_qs.repeated(150);
        QTest::newRow("long, more lines than the box shows") << cover << heading << centre << u"施工日志，"_qs.repeated(1200);
        QTest::newRow("one run of one character") << cover << heading << centre << QString(20000, u'x');
        QTest::newRow("words, a run, words") << small << QSize(96, 15) << int(Qt::AlignLeft)
                                             << u"日志 "_qs + QString(9000, u'9') + u" 完"_qs;
        QTest::newRow("pictographs, two units each") << small << QSize(80, 40) << int(Qt::AlignLeft) << u"\U0001F477"_qs.repeated(5000);
        QTest::newRow("letters with combining marks") << small << QSize(80, 40) << centre << u"e\u0301"_qs.repeated(6000);
        QTest::newRow("right-to-left words") << small << QSize(120, 30) << centre << u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD "_qs.repeated(700);
    }

    void drawnAsTheWholeTextWouldBe()
    {
        QFETCH(QFont, font);
        QFETCH(QSize, size);
        QFETCH(int, align);
        QFETCH(QString, text);
        const auto horizontal = Qt::Alignment(align);
        const QImage plain = Drawn(PlainDraw, font, size, horizontal, text);
        const QImage drawn = Drawn(DrawUnitText, font, size, horizontal, text);
        QVERIFY(plain != Drawn([](QPainter &, const QRect &, Qt::Alignment, const QString &) {}, font, size, horizontal, text));
        QVERIFY(drawn == plain);
    }
};

QTEST_MAIN(LabelLayoutTest)
#include "tst_label_layout.moc"
