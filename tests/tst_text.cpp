/*
 * Checks text functions that count, cut and search by GBK byte while they work on QString, along
 * with trimming, number and date-time conversion and a replaceable clock. Most tests are tables: a
 * _data slot fills the rows, and Qt Test runs the slot of the same name once for each row.
 * Positions are byte positions starting at 1, and a character of two or four bytes is either taken
 * whole or left out. Expected bytes come from literals and from Qt's own decoder, so the code
 * under test does not confirm itself. The one state shared between tests is the clock, which is
 * set back after each row.
 */
#include "platform/gbk.h"
#include "platform/text.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QTest>

#include <climits>
#include <limits>

using namespace platform;

namespace {

// A character of its own from raw GB18030 bytes, decoded here and not by the code under test.
QString Decoded(const char *bytes)
{
    // GB18030 is not one of QStringConverter's built-in encodings, so it is looked up by name and
    // depends on what the Qt build provides.
    QStringDecoder decoder("GB18030");
    // The array ends at the first zero byte, so the input must hold none. decode() returns a proxy
    // that does its work when it becomes the QString, while the decoder and the temporary array
    // still live.
    return decoder.decode(QByteArray(bytes));
}

// Characters whose second GBK byte is "[" (0x5B) or "]" (0x5D): a byte-wise search sees a
// delimiter inside them.
QString OpenTrap()
{
    // The hex escape stops at "[", which is no hex digit, so the literal is the two bytes 0x81
    // 0x5B.
    return Decoded("\x81[");
}
QString CloseTrap()
{
    return Decoded("\x81]");
}

// In a QString this one character is a surrogate pair, two UTF-16 units. A cut between the units
// would leave half a character.
const QString kSupplementary = QString::fromUcs4(U"\U00020000"); // four GB18030 bytes
// One UTF-16 unit and four bytes, while 中 is one unit and two bytes: the byte count cannot be
// worked out from QString::size().
const QString kOutsideGbk = QStringLiteral("À");                 // in the BMP, yet four bytes too

// Parts left out are zero, so At(2024, 3, 5) is midnight in local time. Milliseconds are zero too,
// which matters because the tests compare whole QDateTime values.
QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

} // namespace

// Qt Test runs the private slots in the order declared here and finds a table by its name, X_data
// for X. Renaming one of a pair without the other cuts the test off from its rows.
class TstText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void byteCounting_data();
    void byteCounting();
    void cutting_data();
    void cutting();
    void midText_data();
    void midText();
    void gbkBytes();

    void findText_data();
    void findText();
    void findTextReverse_data();
    void findTextReverse();
    void trimBothEnds_data();
    void trimBothEnds();

    void toTextOfValues();
    void toTextOfDouble_data();
    void toTextOfDouble();
    void toNumber_data();
    void toNumber();
    void toInteger_data();
    void toInteger();

    void dateTimeText_data();
    void dateTimeText();
    void toDateTime_data();
    void toDateTime();
    void dateParts_data();
    void dateParts();
    void clock();
};

// Qt Test runs this once before the tests and skips them if it fails.
void TstText::initTestCase()
{
    // The trap characters must really be one character of two bytes each, or the find tests
    // below prove nothing.
    QCOMPARE(OpenTrap().size(), 1);
    QCOMPARE(CloseTrap().size(), 1);
    // Qt's decoder made the character; ToGbk has to turn it back into the same two bytes, so the
    // two must agree on the encoding.
    QCOMPARE(ToGbk(OpenTrap()), QByteArray("\x81["));
    QCOMPARE(ToGbk(CloseTrap()), QByteArray("\x81]"));
}

// Runs after each row, also when a check has failed and returned early. The empty function brings
// back the real clock, so a fixed time set in one test does not leak into the next.
void TstText::cleanup()
{
    SetClockForTest({});
}

// ---- Byte-counted text ----

void TstText::byteCounting_data()
{
    // Columns must be declared before the first row. QFETCH finds them by name and type, and each
    // row streams its values in this order.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("ascii") << QStringLiteral("abc") << 3;
    QTest::newRow("chinese") << QStringLiteral("中文") << 4;
    QTest::newRow("full-width space") << QStringLiteral("\u3000") << 2;
    // 1 byte for a and 4 for the supplementary character make 5, though the QString holds 3 units.
    QTest::newRow("supplementary") << QStringLiteral("a") + kSupplementary << 5;
    QTest::newRow("bmp outside gbk") << kOutsideGbk << 4;
    // 2 bytes for the trap character and 1 for the real bracket.
    QTest::newRow("trap character") << OpenTrap() + QStringLiteral("[") << 3;
    // 13 digits of one byte and 6 unit characters of two bytes: 13 + 12 = 25.
    QTest::newRow("dated text") << QStringLiteral("2021年3月15日14时30分25秒") << 25;
}

// Two counting functions are held against the size of the real conversion, so a count that differs
// from the bytes ToGbk produces fails here.
void TstText::byteCounting()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QCOMPARE(TextLength(text), bytes);
    QCOMPARE(GbkLength(text), bytes);
    QCOMPARE(ToGbk(text).size(), bytes);
}

// LeftText and RightText by byte count; CutToGbkBytes must cut as LeftText does.
void TstText::cutting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    // Four bytes: a is byte 1, 中 is 2-3 and b is 4.
    const QString amb = QStringLiteral("a中b");
    // Two bytes from either end reach into the middle of 中, so both cuts drop it and return one
    // byte less than asked.
    QTest::newRow("inside the middle character") << amb << 2 << QStringLiteral("a") << QStringLiteral("b");
    QTest::newRow("after the middle character") << amb << 3 << QStringLiteral("a中") << QStringLiteral("中b");
    QTest::newRow("zero") << amb << 0 << QString() << QString();
    // A negative count acts like zero and does not count from the other end.
    QTest::newRow("negative") << amb << -3 << QString() << QString();
    QTest::newRow("beyond the end") << amb << 100 << amb << amb;
    // The text is 4 + 1 + 4 bytes. Three bytes do not hold the first character from either end,
    // and the cut stops there: it does not go on to the a, which would fit.
    QTest::newRow("three of a four-byte character")
        << kSupplementary + QStringLiteral("a") + kSupplementary << 3 << QString() << QString();
    QTest::newRow("four-byte character whole")
        << kSupplementary + QStringLiteral("a") + kSupplementary << 4 << kSupplementary << kSupplementary;
    // Of the 5 bytes, the left 4 hold x and three quarters of À, so x remains. The right 4 are
    // exactly À.
    QTest::newRow("bmp outside gbk") << QStringLiteral("x") + kOutsideGbk << 4 << QStringLiteral("x")
                                     << kOutsideGbk;
    // The 20-byte field cut of a date text: the minute's unit falls off whole.
    QTest::newRow("dated text cut to 20") << QStringLiteral("2021年3月15日14时30分25秒") << 20
                                          << QStringLiteral("2021年3月15日14时30")
                                          << QStringLiteral("3月15日14时30分25秒");
}

// Both cuts round down to whole characters. For the 25-byte date text and 20 bytes, 分 lies on
// bytes 20-21, so the left cut ends after 19. The right cut would begin at byte 6, the second half
// of 年, so it begins at 7 and also has 19 bytes.
void TstText::cutting()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QCOMPARE(LeftText(text, bytes), left);
    QCOMPARE(RightText(text, bytes), right);
    QCOMPARE(CutToGbkBytes(text, bytes), left);
}

void TstText::midText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("result");
    // a = byte 1, 中 = 2-3, b = 4, 中 = 5-6
    const QString t = QStringLiteral("a中b中");
    QTest::newRow("one character") << t << 2 << 2 << QStringLiteral("中");
    // Byte 3 is the second half of 中, which is left out. The next whole character is b at byte 4,
    // and the 中 after it does not fit any more.
    QTest::newRow("starts inside a character") << t << 3 << 2 << QStringLiteral("b");
    QTest::newRow("ends inside a character") << t << 2 << 3 << QStringLiteral("中b");
    QTest::newRow("start 0 counts as 1") << t << 0 << 1 << QStringLiteral("a");
    // Byte 2 alone is half of 中, so nothing whole is left and the result is empty.
    QTest::newRow("half a character") << t << 2 << 1 << QString();
    // A length past the end is cut to what is there: the text has 6 bytes, so bytes 5-6 are
    // returned.
    QTest::newRow("past the end") << t << 5 << 10 << QStringLiteral("中");
    QTest::newRow("beyond the text") << t << 7 << 1 << QString();
    QTest::newRow("zero length") << t << 1 << 0 << QString();
    // The typical use with a found bracket: "[" is byte 2, so the number between the brackets
    // starts at byte 3.
    QTest::newRow("between brackets") << QStringLiteral("x[12]") << 3 << 2 << QStringLiteral("12");
    // The first character fills bytes 1-4, so a is byte 5, although it is only the third UTF-16
    // unit.
    QTest::newRow("after a four-byte character") << kSupplementary + QStringLiteral("ab") << 5 << 1
                                                 << QStringLiteral("a");
}

void TstText::midText()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, bytes);
    QFETCH(QString, result);
    QCOMPARE(MidText(text, start, bytes), result);
}

// Converts in both directions against fixed bytes. A round trip alone would also pass if both
// directions shared the same mistake.
void TstText::gbkBytes()
{
    const QString text = QStringLiteral("a中") + kSupplementary;
    // 1 + 2 + 4 bytes. 0x32 and 0x36 are written as escapes although they are ASCII digits: a
    // plain 2 after \x95 would be read as one more hex digit of that escape.
    const QByteArray bytes("a\xd6\xd0\x95\x32\x82\x36");
    QCOMPARE(ToGbk(text), bytes);
    QCOMPARE(FromGbk(bytes), text);
    // Two trap characters in a row decode correctly only if the bytes are paired from the start;
    // 0x5B and 0x5D must not come out as brackets.
    QCOMPARE(FromGbk(QByteArray("\x81[\x81]")), OpenTrap() + CloseTrap());
}

// ---- Finding ----

void TstText::findText_data()
{
    // The result is the byte position counted from 1, or -1 when nothing is found. A start below 1
    // acts like 1.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<int>("position");
    const QString t = QStringLiteral("a中b中"); // 中 at bytes 2 and 5
    QTest::newRow("first") << t << QStringLiteral("中") << 1 << false << 2;
    QTest::newRow("start 0") << t << QStringLiteral("中") << 0 << false << 2;
    QTest::newRow("negative start") << t << QStringLiteral("中") << -5 << false << 2;
    QTest::newRow("start on it") << t << QStringLiteral("中") << 2 << false << 2;
    // Byte 3 is the second half of the first 中. A character that begins before the start does not
    // count, so the match is the next one, at 5.
    QTest::newRow("start inside it") << t << QStringLiteral("中") << 3 << false << 5;
    // Byte 6 is the second half of the last 中 and no other follows, so nothing is found.
    QTest::newRow("start inside the last") << t << QStringLiteral("中") << 6 << false << -1;
    QTest::newRow("start beyond the end") << t << QStringLiteral("a") << 50 << false << -1;
    QTest::newRow("after a four-byte character") << kSupplementary + QStringLiteral("a")
                                                 << QStringLiteral("a") << 1 << false << 5;
    QTest::newRow("open bracket") << QStringLiteral("x[12]") << QStringLiteral("[") << 0 << false << 2;
    QTest::newRow("close bracket from inner start") << QStringLiteral("x[12]") << QStringLiteral("]")
                                                    << 3 << false << 5;
    // The trap character fills bytes 1-2 and has 0x5B at byte 2. A byte-wise search would answer
    // 2; the real bracket is at 3.
    QTest::newRow("trail byte is [") << OpenTrap() + QStringLiteral("[12]") << QStringLiteral("[")
                                     << 0 << true << 3;
    // "[1" is bytes 1-2 and the trap character 3-4, with 0x5D at byte 4. The real bracket is at 5.
    QTest::newRow("trail byte is ]") << QStringLiteral("[1") + CloseTrap() + QStringLiteral("]")
                                     << QStringLiteral("]") << 2 << true << 5;
    QTest::newRow("only a trail byte") << OpenTrap() << QStringLiteral("[") << 0 << true << -1;
    // In xABc the match B, c starts at byte 3, whichever case the needle has.
    QTest::newRow("case folded") << QStringLiteral("xABc") << QStringLiteral("bC") << 1 << true << 3;
    QTest::newRow("case kept") << QStringLiteral("xABc") << QStringLiteral("bC") << 1 << false << -1;
    // Ignoring case covers ASCII letters; É and é stay different characters.
    QTest::newRow("non-ascii not folded") << QStringLiteral("É") << QStringLiteral("é") << 1 << true << -1;
    // An empty needle is not found, unlike in QString::indexOf, which would report the start
    // position.
    QTest::newRow("empty needle") << t << QString() << 1 << false << -1;
    QTest::newRow("empty text") << QString() << QStringLiteral("[") << 0 << false << -1;
    QTest::newRow("needle longer than text") << QStringLiteral("ab") << QStringLiteral("abc") << 1
                                             << false << -1;
}

void TstText::findText()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(int, start);
    QFETCH(bool, caseInsensitive);
    QFETCH(int, position);
    QCOMPARE(FindText(text, needle, start, caseInsensitive), position);
}

// The start is the last position where a match may begin; -1 and 0 both mean the whole text. The
// result is again a byte position from 1, or -1.
void TstText::findTextReverse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("position");
    const QString t = QStringLiteral("a[b[c"); // "[" at 2 and 4
    QTest::newRow("whole text") << t << QStringLiteral("[") << -1 << 4;
    QTest::newRow("start 0") << t << QStringLiteral("[") << 0 << 4;
    // A match that begins exactly at the start still counts. With 3, one row below, the bracket at
    // 4 is out of range and the one at 2 is found.
    QTest::newRow("start on the last") << t << QStringLiteral("[") << 4 << 4;
    QTest::newRow("start before the last") << t << QStringLiteral("[") << 3 << 2;
    QTest::newRow("start before both") << t << QStringLiteral("[") << 1 << -1;
    // The needle fits at 1, 2 and 3. The last one is wanted, so the search must step back by one
    // character and not by the needle's length.
    QTest::newRow("overlapping") << QStringLiteral("aaaa") << QStringLiteral("aa") << -1 << 3;
    // The 0x5B at byte 3 belongs to the trap character on bytes 2-3, so the bracket at 1 is the
    // last real one.
    QTest::newRow("trail byte is [") << QStringLiteral("[") + OpenTrap() << QStringLiteral("[") << -1 << 1;
    // Byte 4 is the second half of the second 中, which begins at 3 and so still counts. The
    // forward search skips a character in the same position.
    QTest::newRow("start inside a character") << QStringLiteral("中中") << QStringLiteral("中") << 4 << 3;
    QTest::newRow("empty needle") << t << QString() << -1 << -1;
    QTest::newRow("missing") << t << QStringLiteral("]") << -1 << -1;

    // A tree item: title with a space at both ends, 35 spaces, id. The title's trailing space
    // joins the run, so the last run of 35 starts one byte later than the first.
    const QString item = QStringLiteral(" 2021.5.12 ") + QString(35, u' ') + QStringLiteral("[37]");
    // The title takes 11 bytes, the last of them a space, and the 35 spaces are bytes 12-46. A
    // forward search would match at 11 and cut the title's own space off; the last match is at 12.
    QTest::newRow("last run of 35 spaces") << item << QString(35, u' ') << -1 << 12;
}

void TstText::findTextReverse()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(int, start);
    QFETCH(int, position);
    QCOMPARE(FindTextReverse(text, needle, start), position);
}

void TstText::trimBothEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("ascii spaces") << QStringLiteral("  a b  ") << QStringLiteral("a b");
    QTest::newRow("full-width spaces") << QStringLiteral("\u3000 标题\u3000") << QStringLiteral("标题");
    // Only the ASCII and the full-width space are trimmed here. QString::trimmed() would also take
    // the tab and the line break.
    QTest::newRow("tabs and breaks stay") << QStringLiteral("\ta\r\n") << QStringLiteral("\ta\r\n");
    QTest::newRow("only spaces") << QStringLiteral(" \u3000 ") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TstText::trimBothEnds()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(TrimBothEnds(text), trimmed);
}

// ---- Numbers ----

void TstText::toTextOfValues()
{
    QCOMPARE(ToText(0), QStringLiteral("0"));
    QCOMPARE(ToText(-37), QStringLiteral("-37"));
    // INT_MIN has no positive counterpart in int, so code that negates first and then prints the
    // digits would overflow.
    QCOMPARE(ToText(INT_MIN), QStringLiteral("-2147483648"));
    // The cast comes before the shift because an int cannot be shifted by 40.
    QCOMPARE(ToText(qint64(1) << 40), QStringLiteral("1099511627776"));
    QCOMPARE(ToText(short(-5)), QStringLiteral("-5"));
    // A bool turns into the words 真 and 假, not into 1 and 0, so it must not slip into an integer
    // overload.
    QCOMPARE(ToText(true), QStringLiteral("真"));
    QCOMPARE(ToText(false), QStringLiteral("假"));
}

void TstText::toTextOfDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("integral") << 42.0 << QStringLiteral("42");
    // The conversion to double comes before the addition; INT_MAX + 1 in int would overflow.
    QTest::newRow("counter past 32 bits") << double(INT_MAX) + 1 << QStringLiteral("2147483648");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    QTest::newRow("fraction") << -1.5 << QStringLiteral("-1.5");
    // The sum is 0.30000000000000004 as a double. Rounding to 13 significant digits gives 0.3.
    QTest::newRow("binary noise dropped") << 0.1 + 0.2 << QStringLiteral("0.3");
    // The value has 14 significant digits; the last, the 4 after the point, is dropped and the
    // point goes with it.
    QTest::newRow("13 digits") << 1234567890123.4 << QStringLiteral("1234567890123");
    QTest::newRow("small without exponent") << 0.0001 << QStringLiteral("0.0001");
    // 1e13 would need 14 digits before the point, one more than the 13 that are kept, so the
    // exponent form begins here.
    QTest::newRow("exponent from 1e13") << 1e13 << QStringLiteral("1e+13");
}

void TstText::toTextOfDouble()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(ToText(value), text);
}

// Reads the longest number at the start of the text, after leading blanks, and ignores what
// follows. Without a number the result is 0, so "0" and "abc" cannot be told apart by the result.
void TstText::toNumber_data()
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << QStringLiteral("41") << 41.0;
    QTest::newRow("letters") << QStringLiteral("abc") << 0.0;
    QTest::newRow("negative fraction") << QStringLiteral("-1.9") << -1.9;
    QTest::newRow("space and trailing junk") << QStringLiteral(" 12x") << 12.0;
    QTest::newRow("empty") << QString() << 0.0;
    // Tab and plus are skipped, 3.5e2 is 350, and reading stops at the k.
    QTest::newRow("tab, sign, exponent") << QStringLiteral("\t+3.5e2kg") << 350.0;
    // An e without digits after it is no exponent. The number ends before it, and "e+" is left
    // over as junk.
    QTest::newRow("exponent without digits") << QStringLiteral("7e+") << 7.0;
    QTest::newRow("trailing point") << QStringLiteral("5.") << 5.0;
    QTest::newRow("leading point") << QStringLiteral("-.5") << -0.5;
    QTest::newRow("point alone") << QStringLiteral(".") << 0.0;
    QTest::newRow("sign alone") << QStringLiteral("-") << 0.0;
    QTest::newRow("sign then space") << QStringLiteral("- 5") << 0.0;
    // Reading stops at the x, so the 0 before it is the result; C's strtod would take the text as
    // 16.
    QTest::newRow("hex is not read") << QStringLiteral("0x10") << 0.0;
    QTest::newRow("full-width digits") << QStringLiteral("１２") << 0.0;
    QTest::newRow("separator ends it") << QStringLiteral("1,234") << 1.0;
    QTest::newRow("overflow") << QStringLiteral("1e400") << inf;
    QTest::newRow("negative overflow") << QStringLiteral("-1e400") << -inf;
    QTest::newRow("overflow by digits") << QStringLiteral("1") + QString(400, u'0') << inf;
    // The value is about 0.01 times 1e312, or 1e310, above the double limit of about 1.8e308. The
    // exponent has to be weighed together with the zeros after the point.
    QTest::newRow("overflow after zeros") << QStringLiteral("0.00") + QString(400, u'9') + QStringLiteral("e312")
                                          << inf;
    QTest::newRow("underflow") << QStringLiteral("1e-400") << 0.0;
    // About 1e300 times 1e-800 is 1e-500, too small for a double. The many digits alone must not
    // make it an overflow.
    QTest::newRow("underflow with big mantissa") << QString(300, u'9') + QStringLiteral("e-800") << 0.0;
}

void TstText::toNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    // QCOMPARE compares doubles with a small relative tolerance. Infinities must match in sign,
    // and an expected 0 is met by zero alone.
    QCOMPARE(ToNumber(text), value);
}

void TstText::toInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("integer") << QStringLiteral("41") << 41;
    QTest::newRow("letters") << QStringLiteral("abc") << 0;
    QTest::newRow("fraction cut") << QStringLiteral("-1.9") << -1;
    QTest::newRow("space and trailing junk") << QStringLiteral(" 12x") << 12;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("plus") << QStringLiteral("\t+7") << 7;
    // Reading stops at the e. ToNumber does take exponents, so the two functions differ on the
    // same text.
    QTest::newRow("exponent not read") << QStringLiteral("1e3") << 1;
    QTest::newRow("max") << QStringLiteral("2147483647") << INT_MAX;
    // A value outside int sticks to the nearer limit and does not wrap around to a negative
    // number.
    QTest::newRow("max + 1") << QStringLiteral("2147483648") << INT_MAX;
    QTest::newRow("min") << QStringLiteral("-2147483648") << INT_MIN;
    QTest::newRow("min - 1") << QStringLiteral("-2147483649") << INT_MIN;
    // Thirty nines overflow a 64-bit integer as well, so the limit must take hold while the digits
    // are read, not after.
    QTest::newRow("far beyond 64 bits") << QString(30, u'9') << INT_MAX;
    QTest::newRow("far below") << QStringLiteral("-") + QString(30, u'9') << INT_MIN;
}

void TstText::toInteger()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(ToInteger(text), value);
}

// ---- Date and time ----

// ToText of a date-time in each of its shapes, and ToDateTime reading it back.
void TstText::dateTimeText_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("seconds") << At(2024, 3, 5, 9, 7, 4) << QStringLiteral("2024年3月5日9时7分4秒");
    // Zero parts at the end are left out: no seconds here, no minutes in the next row, and no time
    // at all at midnight.
    QTest::newRow("minutes") << At(2024, 3, 5, 14, 30) << QStringLiteral("2024年3月5日14时30分");
    QTest::newRow("hour") << At(2024, 3, 5, 9) << QStringLiteral("2024年3月5日9时");
    QTest::newRow("midnight") << At(2024, 3, 5) << QStringLiteral("2024年3月5日");
    QTest::newRow("last second of a day") << At(2024, 12, 12, 23, 59, 59)
                                          << QStringLiteral("2024年12月12日23时59分59秒");
    // A zero part stays when a later part is not zero; otherwise the 5 seconds would have no place
    // in the text.
    QTest::newRow("zero hour, seconds") << At(2024, 3, 5, 0, 0, 5) << QStringLiteral("2024年3月5日0时0分5秒");
    QTest::newRow("zero hour, minutes") << At(2024, 3, 5, 0, 5) << QStringLiteral("2024年3月5日0时5分");
    QTest::newRow("zero minute, seconds") << At(2024, 3, 5, 9, 0, 30) << QStringLiteral("2024年3月5日9时0分30秒");
    QTest::newRow("leap day") << At(2024, 2, 29, 12) << QStringLiteral("2024年2月29日12时");
    QTest::newRow("zero date") << ZeroDateTime() << QStringLiteral("1899年12月30日");
}

// Each value goes to text and back, so leaving parts out must not lose anything.
void TstText::dateTimeText()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, text);
    QCOMPARE(ToText(value), text);
    QCOMPARE(ToDateTime(text), value);
}

void TstText::toDateTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("value");
    // Text that cannot be read as a date gives this value, the result expected in the lower half
    // of the table.
    const QDateTime zero = ZeroDateTime();
    // Stored texts cut to 20 bytes lose a unit or a number at the end.
    QTest::newRow("cut after the minute") << QStringLiteral("2021年12月15日14时30") << At(2021, 12, 15, 14, 30);
    // The whole text with 秒 has 22 bytes, so a cut to 20 removes just that character and the 45
    // still counts as seconds.
    QTest::newRow("cut after the second") << QStringLiteral("2021年3月5日9时7分45") << At(2021, 3, 5, 9, 7, 45);
    QTest::newRow("cut after the hour") << QStringLiteral("2021年3月15日14") << At(2021, 3, 15, 14);
    QTest::newRow("without 秒") << QStringLiteral("2021年3月15日14时30分5") << At(2021, 3, 15, 14, 30, 5);
    QTest::newRow("spaces around") << QStringLiteral(" 2021年3月15日 ") << At(2021, 3, 15);
    QTest::newRow("dashes") << QStringLiteral("2024-3-5") << At(2024, 3, 5);
    QTest::newRow("slashes and time") << QStringLiteral("2024/3/5 9:07:02") << At(2024, 3, 5, 9, 7, 2);
    QTest::newRow("points") << QStringLiteral("2024.3.5") << At(2024, 3, 5);
    QTest::newRow("points and minutes") << QStringLiteral("2024.3.5  09:07") << At(2024, 3, 5, 9, 7);
    QTest::newRow("leading zeros") << QStringLiteral("2024-03-05") << At(2024, 3, 5);

    QTest::newRow("empty") << QString() << zero;
    QTest::newRow("letters") << QStringLiteral("abc") << zero;
    QTest::newRow("a number") << QStringLiteral("41") << zero;
    QTest::newRow("year and month only") << QStringLiteral("2024-3") << zero;
    // Both separators of a date must be the same one.
    QTest::newRow("mixed separators") << QStringLiteral("2024-3/5") << zero;
    QTest::newRow("no 30 February") << QStringLiteral("2024-2-30") << zero;
    QTest::newRow("no 29 February 2023") << QStringLiteral("2023年2月29日") << zero;
    // Parts out of range are refused as a whole and not carried over; this does not become 6
    // March.
    QTest::newRow("no hour 24") << QStringLiteral("2024年3月5日24时") << zero;
    QTest::newRow("no minute 60") << QStringLiteral("2024/3/5 9:60") << zero;
    // Unlike ToNumber, reading a date refuses text with anything left over.
    QTest::newRow("trailing junk") << QStringLiteral("2024年3月5日9时7分4秒x") << zero;
    QTest::newRow("junk after the date") << QStringLiteral("2024-3-5x") << zero;
    // The year does not fit an int, so it must be refused rather than wrap around to some other
    // year.
    QTest::newRow("overlong number") << QStringLiteral("99999999999-1-1") << zero;
}

void TstText::toDateTime()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, value);
    const QDateTime read = ToDateTime(text);
    // A failed reading is still a valid date, the zero date, so callers cannot detect failure with
    // isValid().
    QVERIFY(read.isValid());
    QCOMPARE(read, value);
}

void TstText::dateParts_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("dayName");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("weekday");
    // The weekday runs from 1 for Sunday to 7 for Saturday, while QDate::dayOfWeek() has Monday as
    // 1 and Sunday as 7.
    QTest::newRow("Sunday") << At(2024, 3, 3, 23, 59, 58) << QStringLiteral("2024.3.3") << QTime(23, 59, 58) << 1;
    QTest::newRow("Monday") << At(2024, 3, 4) << QStringLiteral("2024.3.4") << QTime(0, 0) << 2;
    QTest::newRow("Tuesday") << At(2024, 3, 5, 9, 7, 2) << QStringLiteral("2024.3.5") << QTime(9, 7, 2) << 3;
    QTest::newRow("Saturday") << At(2024, 12, 28, 12) << QStringLiteral("2024.12.28") << QTime(12, 0) << 7;
    // 30 December 1899 was a Saturday.
    QTest::newRow("invalid reads as zero") << QDateTime() << QStringLiteral("1899.12.30") << QTime(0, 0) << 7;
}

void TstText::dateParts()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, dayName);
    QFETCH(QTime, time);
    QFETCH(int, weekday);
    // Joining year, month and day checks the three together and shows the full date when one is
    // wrong. The parts carry no leading zeros.
    QCOMPARE(ToText(GetYear(value)) + u'.' + ToText(GetMonth(value)) + u'.' + ToText(GetDay(value)), dayName);
    QCOMPARE(GetHour(value), time.hour());
    QCOMPARE(GetMinute(value), time.minute());
    QCOMPARE(GetSecond(value), time.second());
    QCOMPARE(GetWeekday(value), weekday);
}

void TstText::clock()
{
    const QDateTime fixed = At(2024, 3, 5, 9, 7, 4);
    // The lambda keeps its own copy of the time, so it does not depend on the local variable.
    SetClockForTest([fixed] { return fixed; });
    QCOMPARE(Now(), fixed);
    QCOMPARE(QStringLiteral("rz") + ToText(Now()) + QStringLiteral(".edb"),
             QStringLiteral("rz2024年3月5日9时7分4秒.edb"));

    SetClockForTest({});
    // Now() has its milliseconds cut to 0 and can lie almost a second behind the system clock.
    // Without the extra second, the lower bound would fail on most runs.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QDateTime now = Now();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QCOMPARE(now.time().msec(), 0);
    QVERIFY2(now >= before && now <= after, qPrintable(now.toString(Qt::ISODate)));
}

// Starts a QCoreApplication, which is enough without widgets and needs no display.
QTEST_GUILESS_MAIN(TstText)
#include "tst_text.moc"
