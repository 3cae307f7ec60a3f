#pragma once
// Text, number and date commands. The program holds QString, but every position and length
// here counts GBK bytes (GB18030: ASCII 1, a Chinese character 2, a character outside GBK 4),
// as the stored texts and their byte-counted limits do. Positions are 1-based.
// No command splits a character: a byte range that ends (or starts) inside a character
// leaves that character out.
#include <QDateTime>
#include <QString>

#include <concepts>
#include <functional>

namespace platform {

// ---- Texts of values ----

QString ToText(int value);
QString ToText(qint64 value);
// Up to 13 significant digits, trailing zeros dropped, integral values without a decimal
// point (42.0 gives "42"); an exponent only below 1e-4 or from 1e13 on ("1e+13").
QString ToText(double value);
QString ToText(bool value); // "真" or "假"
// "%d年%d月%d日", then "%d时%d分%d秒", "%d时%d分" or "%d时" by the first of second, minute,
// hour that is not zero. An invalid date-time is written as ZeroDateTime().
QString ToText(const QDateTime &value);

// Every other integer type (char, short, long, unsigned ...) in plain decimal, so that no
// literal is ambiguous or lands in ToText(bool).
template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, int> && !std::same_as<T, qint64>)
QString ToText(T value)
{
    return QString::number(value);
}
// A pointer would silently convert to bool.
template <typename T>
QString ToText(T *) = delete;

// ---- Numbers from texts ----

// The leading number of the text: ASCII spaces and tabs, an optional sign, digits with an
// optional decimal point and fraction, an optional exponent (e/E, optional sign, digits).
// 0 when the text does not start with a number; overflow gives +-infinity.
double ToNumber(const QString &text);
// The leading decimal integer (ASCII spaces and tabs, optional sign, digits); 0 when there
// is none. A number beyond 32 bits is clamped to INT_MIN / INT_MAX.
int ToInteger(const QString &text);

// ---- Byte-counted text ----

int TextLength(const QString &text);
// The characters that lie wholly within the first `bytes` bytes.
QString LeftText(const QString &text, int bytes);
// The characters that lie wholly within the last `bytes` bytes.
QString RightText(const QString &text, int bytes);
// The characters that lie wholly within `bytes` bytes from byte `startPos` (below 1 counts as 1).
QString MidText(const QString &text, int startPos, int bytes);

// Position of the first occurrence of needle that starts at or after startPos (0 and 1 both
// mean the start), -1 when there is none or the needle is empty. Matches start only at
// character boundaries, so a byte inside a double-byte character is never taken for an ASCII
// delimiter. caseInsensitive folds ASCII letters only.
int FindText(const QString &text, const QString &needle, int startPos = 1,
             bool caseInsensitive = false);
// Position of the last occurrence that starts at or before startPos (below 1: the whole
// text), -1 when there is none or the needle is empty. Overlapping occurrences count.
int FindTextReverse(const QString &text, const QString &needle, int startPos = -1,
                    bool caseInsensitive = false);

// Removes ASCII spaces and full-width spaces (U+3000) at both ends; tabs and line breaks stay.
QString TrimBothEnds(const QString &text);

// ---- Date and time ----

// The platform's zero date, 1899-12-30 00:00:00 local time.
QDateTime ZeroDateTime();
// Reads "2021年3月15日14时30分25秒" and every shorter or cut form of it ("...14时30分",
// "...14时30", "2021年3月15日"), and "2024-3-5", "2024/3/5 9:07:02", "2024.3.5" with an optional
// "H:M[:S]" after spaces. Leading and trailing spaces are allowed. Anything else, or a date or
// time that does not exist, gives ZeroDateTime(): a valid value every caller can show and write.
QDateTime ToDateTime(const QString &text);

// Local time, whole seconds.
QDateTime Now();
// Replaces the clock Now() reads; an empty function restores the real clock.
void SetClockForTest(std::function<QDateTime()> clock);

// An invalid date-time reads as ZeroDateTime() in all of these.
int GetYear(const QDateTime &value);
int GetMonth(const QDateTime &value);
int GetDay(const QDateTime &value);
int GetHour(const QDateTime &value);
int GetMinute(const QDateTime &value);
int GetSecond(const QDateTime &value);
int GetWeekday(const QDateTime &value); // 1 = Sunday ... 7 = Saturday

} // namespace platform
