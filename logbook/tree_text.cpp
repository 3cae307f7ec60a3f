/*
 * Joins a record's title and id into one item text and cuts such texts apart again by delimiter
 * search, so building and parsing must share one separator.
 */
#include "logbook/tree_text.h"

#include "platform/text.h"

using namespace platform;

QString TreeItemText(const QString &title, int id)
{
    return title + TreeItemIdSeparator + u"["_qs + ToText(id) + u"]"_qs;
}

QString TextBetween(const QString &text, const QString &left, const QString &right, int start)
{
    const QString failed = u"获取失败"_qs;
    const int open = FindText(text, left, start, true);
    if (open < 0)
        return failed;
    // The search resumes past the left delimiter, so identical delimiters cannot match the same
    // characters twice.
    const int innerStart = open + TextLength(left);
    const int close = FindText(text, right, innerStart, true);
    if (close < 0)
        return failed;
    return MidText(text, innerStart, close - innerStart);
}

QString TreeItemTitle(const QString &itemText)
{
    // Searched from the end, so a title that itself holds 35 spaces is not cut at them.
    const int run = FindTextReverse(itemText, TreeItemIdSeparator);
    const QString title = run < 0 ? itemText : LeftText(itemText, run - 1);
    return TrimBothEnds(title);
}
