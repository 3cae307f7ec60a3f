#include "platform/text.h"

#include <QStringEncoder>

#include <algorithm>
#include <charconv>
#include <climits>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

namespace {

// One character of a text: where it sits in the QString and in the GBK bytes.
struct CharSpan {
    qsizetype unit;  // first UTF-16 unit
    qsizetype units; // 1, or 2 for a surrogate pair
    qint64 byte;     // first byte, 0-based
    qint64 bytes;
};

std::vector<CharSpan> Spans(const QString &text)
{
    std::vector<CharSpan> spans;
    spans.reserve(size_t(text.size()));
    std::optional<QStringEncoder> encoder; // made on the first non-ASCII character
    qint64 byte = 0;
    for (qsizetype i = 0; i < text.size();) {
        const char16_t c = text.at(i).unicode();
        CharSpan span{i, 1, byte, 1};
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            span.units = 2;
            span.bytes = 4; // GB18030 writes every supplementary character in four bytes
        } else if (c >= 0x80 && !QChar::isSurrogate(c)) {
            if (!encoder)
                encoder.emplace("GB18030");
            span.bytes = std::max<qint64>(1, QByteArray(encoder->encode(QStringView(text).mid(i, 1))).size());
        }
        // A lone surrogate is written as one substitute byte, as the whole-text encoder does.
        spans.push_back(span);
        byte += span.bytes;
        i += span.units;
    }
    return spans;
}

qint64 TotalBytes(const std::vector<CharSpan> &spans)
{
    return spans.empty() ? 0 : spans.back().byte + spans.back().bytes;
}

int ClampToInt(qint64 v)
{
    return int(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}

// The characters whose bytes lie wholly in [from, to).
QString CharsInByteRange(const QString &text, qint64 from, qint64 to)
{
    qsizetype first = -1;
    qsizetype end = -1;
    for (const CharSpan &s : Spans(text)) {
        if (s.byte < from)
            continue;
        if (s.byte + s.bytes > to)
            break;
        if (first < 0)
            first = s.unit;
        end = s.unit + s.units;
    }
    return first < 0 ? QString() : text.mid(first, end - first);
}

char16_t FoldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

bool MatchesAt(const QString &text, qsizetype at, const QString &needle, bool caseInsensitive)
{
    const qsizetype end = at + needle.size();
    if (end > text.size())
        return false;
    // The match has to end on a character boundary too, not between the halves of a pair.
    if (end < text.size() && text.at(end).isLowSurrogate() && text.at(end - 1).isHighSurrogate())
        return false;
    for (qsizetype k = 0; k < needle.size(); ++k) {
        char16_t a = text.at(at + k).unicode();
        char16_t b = needle.at(k).unicode();
        if (caseInsensitive) {
            a = FoldAscii(a);
            b = FoldAscii(b);
        }
        if (a != b)
            return false;
    }
    return true;
}

bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

qsizetype SkipBlanks(const QString &text, qsizetype i)
{
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    return i;
}

QDateTime OrZero(const QDateTime &value)
{
    return value.isValid() ? value : ZeroDateTime();
}

// Reader for the date-time texts.
class DateTimeReader {
public:
    explicit DateTimeReader(const QString &text) : text_(text) {}

    std::optional<QDateTime> Read()
    {
        SkipSpaces();
        int year = 0, month = 0, day = 0;
        if (!Number(year))
            return std::nullopt;
        const bool chinese = At(u'年');
        const char16_t dateSep = chinese ? u'年' : Peek();
        if (!chinese && dateSep != u'-' && dateSep != u'/' && dateSep != u'.')
            return std::nullopt;
        ++i_;
        if (!Number(month) || !Take(chinese ? u'月' : dateSep) || !Number(day))
            return std::nullopt;
        if (chinese && !AtEnd() && !Take(u'日'))
            return std::nullopt;

        int hour = 0, minute = 0, second = 0;
        if (!ReadTime(hour, minute, second))
            return std::nullopt;
        const QDate date(year, month, day);
        const QTime time(hour, minute, second);
        if (!date.isValid() || !time.isValid())
            return std::nullopt;
        QDateTime result(date, time);
        if (!result.isValid()) // a local time skipped by a clock change
            return std::nullopt;
        return result;
    }

private:
    // "H时M分S秒" or "H:M:S"; a unit may be missing only where the text ends, which is how a
    // text cut to its field width looks ("...14时30").
    bool ReadTime(int &hour, int &minute, int &second)
    {
        SkipSpaces();
        if (AtEnd())
            return true;
        if (!Number(hour))
            return false;
        if (AtEnd())
            return true;
        const bool chinese = At(u'时');
        if (!Take(chinese ? u'时' : u':'))
            return false;
        if (AtEnd())
            return true;
        if (!Number(minute))
            return false;
        if (AtEnd())
            return true;
        if (!Take(chinese ? u'分' : u':'))
            return false;
        if (AtEnd())
            return true;
        if (!Number(second))
            return false;
        if (chinese && !AtEnd() && !Take(u'秒'))
            return false;
        return AtEnd();
    }

    bool Number(int &out)
    {
        const qsizetype start = i_;
        int value = 0;
        while (i_ < text_.size() && IsAsciiDigit(text_.at(i_))) {
            if (i_ - start >= 9)
                return false;
            value = value * 10 + (text_.at(i_).unicode() - u'0');
            ++i_;
        }
        out = value;
        return i_ > start;
    }

    char16_t Peek() const { return i_ < text_.size() ? text_.at(i_).unicode() : u'\0'; }
    bool At(char16_t c) const { return i_ < text_.size() && text_.at(i_) == c; }
    bool Take(char16_t c)
    {
        if (!At(c))
            return false;
        ++i_;
        return true;
    }
    void SkipSpaces()
    {
        while (i_ < text_.size() && (text_.at(i_) == u' ' || text_.at(i_) == u'\u3000'))
            ++i_;
    }
    // True when only spaces are left.
    bool AtEnd()
    {
        qsizetype j = i_;
        while (j < text_.size() && (text_.at(j) == u' ' || text_.at(j) == u'\u3000'))
            ++j;
        return j == text_.size();
    }

    const QString &text_;
    qsizetype i_ = 0;
};

std::mutex &ClockMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<QDateTime()> &TestClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

} // namespace

// ---- Texts of values ----

QString ToText(int value)
{
    return QString::number(value);
}

QString ToText(qint64 value)
{
    return QString::number(value);
}

QString ToText(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // also for -0.0
    return QString::number(value, 'g', 13);
}

QString ToText(bool value)
{
    return value ? QStringLiteral("真") : QStringLiteral("假");
}

QString ToText(const QDateTime &value)
{
    const QDateTime v = OrZero(value);
    const QDate d = v.date();
    const QTime t = v.time();
    QString text = QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
    if (t.second() != 0)
        text += QStringLiteral("%1时%2分%3秒").arg(t.hour()).arg(t.minute()).arg(t.second());
    else if (t.minute() != 0)
        text += QStringLiteral("%1时%2分").arg(t.hour()).arg(t.minute());
    else if (t.hour() != 0)
        text += QStringLiteral("%1时").arg(t.hour());
    return text;
}

// ---- Numbers from texts ----

double ToNumber(const QString &text)
{
    qsizetype i = SkipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    std::string number;
    int intDigits = 0;       // significant digits before the point
    int leadingFracZeros = 0; // zeros after the point before the first significant digit
    int digits = 0;
    for (; i < text.size() && IsAsciiDigit(text.at(i)); ++i, ++digits) {
        if (intDigits > 0 || text.at(i) != u'0')
            ++intDigits;
        number += char(text.at(i).unicode());
    }
    if (i < text.size() && text.at(i) == u'.') {
        number += '.';
        bool significant = intDigits > 0;
        for (++i; i < text.size() && IsAsciiDigit(text.at(i)); ++i, ++digits) {
            if (!significant && text.at(i) == u'0')
                ++leadingFracZeros;
            else
                significant = true;
            number += char(text.at(i).unicode());
        }
    }
    if (digits == 0)
        return 0;
    long exponent = 0;
    if (i < text.size() && (text.at(i) == u'e' || text.at(i) == u'E')) {
        qsizetype j = i + 1;
        bool expNegative = false;
        if (j < text.size() && (text.at(j) == u'+' || text.at(j) == u'-')) {
            expNegative = text.at(j) == u'-';
            ++j;
        }
        if (j < text.size() && IsAsciiDigit(text.at(j))) {
            number += expNegative ? "e-" : "e";
            for (; j < text.size() && IsAsciiDigit(text.at(j)); ++j) {
                number += char(text.at(j).unicode());
                exponent = std::min(exponent * 10 + (text.at(j).unicode() - u'0'), 1000000L);
            }
            if (expNegative)
                exponent = -exponent;
        }
    }
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        const long magnitude = intDigits > 0 ? intDigits + exponent : exponent - leadingFracZeros;
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc()) {
        return 0;
    }
    return negative ? -value : value;
}

int ToInteger(const QString &text)
{
    qsizetype i = SkipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    constexpr qint64 cap = qint64(INT_MAX) + 1; // enough to tell overflow on either side
    qint64 value = 0;
    for (; i < text.size() && IsAsciiDigit(text.at(i)); ++i)
        value = std::min(value * 10 + (text.at(i).unicode() - u'0'), cap);
    return ClampToInt(negative ? -value : value);
}

// ---- Byte-counted text ----

int TextLength(const QString &text)
{
    return ClampToInt(TotalBytes(Spans(text)));
}

QString LeftText(const QString &text, int bytes)
{
    return CharsInByteRange(text, 0, std::max(bytes, 0));
}

QString RightText(const QString &text, int bytes)
{
    const qint64 total = TotalBytes(Spans(text));
    return CharsInByteRange(text, total - std::clamp<qint64>(bytes, 0, total), total);
}

QString MidText(const QString &text, int startPos, int bytes)
{
    const qint64 from = qint64(std::max(startPos, 1)) - 1;
    return CharsInByteRange(text, from, from + std::max(bytes, 0));
}

int FindText(const QString &text, const QString &needle, int startPos, bool caseInsensitive)
{
    if (needle.isEmpty())
        return -1;
    const qint64 from = qint64(std::max(startPos, 1)) - 1;
    for (const CharSpan &s : Spans(text)) {
        if (s.byte >= from && MatchesAt(text, s.unit, needle, caseInsensitive))
            return ClampToInt(s.byte + 1);
    }
    return -1;
}

int FindTextReverse(const QString &text, const QString &needle, int startPos,
                    bool caseInsensitive)
{
    if (needle.isEmpty())
        return -1;
    const std::vector<CharSpan> spans = Spans(text);
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        if (startPos >= 1 && it->byte + 1 > startPos)
            continue;
        if (MatchesAt(text, it->unit, needle, caseInsensitive))
            return ClampToInt(it->byte + 1);
    }
    return -1;
}

QString TrimBothEnds(const QString &text)
{
    const auto isSpace = [](QChar c) { return c == u' ' || c == u'\u3000'; };
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && isSpace(text.at(first)))
        ++first;
    while (end > first && isSpace(text.at(end - 1)))
        --end;
    return text.mid(first, end - first);
}

// ---- Date and time ----

QDateTime ZeroDateTime()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QDateTime ToDateTime(const QString &text)
{
    return DateTimeReader(text).Read().value_or(ZeroDateTime());
}

QDateTime Now()
{
    std::function<QDateTime()> clock;
    {
        const std::lock_guard lock(ClockMutex());
        clock = TestClock();
    }
    if (clock)
        return clock();
    const QDateTime now = QDateTime::currentDateTime();
    return now.addMSecs(-now.time().msec());
}

void SetClockForTest(std::function<QDateTime()> clock)
{
    const std::lock_guard lock(ClockMutex());
    TestClock() = std::move(clock);
}

int GetYear(const QDateTime &value)
{
    return OrZero(value).date().year();
}

int GetMonth(const QDateTime &value)
{
    return OrZero(value).date().month();
}

int GetDay(const QDateTime &value)
{
    return OrZero(value).date().day();
}

int GetHour(const QDateTime &value)
{
    return OrZero(value).time().hour();
}

int GetMinute(const QDateTime &value)
{
    return OrZero(value).time().minute();
}

int GetSecond(const QDateTime &value)
{
    return OrZero(value).time().second();
}

int GetWeekday(const QDateTime &value)
{
    // Qt counts Monday 1 .. Sunday 7.
    return OrZero(value).date().dayOfWeek() % 7 + 1;
}

} // namespace platform
