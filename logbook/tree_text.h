#pragma once
// The text of a record's tree item and how the id and title are taken back out of it.
#include <QString>

// Exactly 35 ASCII spaces between a title and its bracketed id.
inline const QString TreeItemIdSeparator = QString(35, u' ');

// title + 35 spaces + "[" + id + "]".
QString TreeItemText(const QString &title, int id);
// The text between the first left delimiter at or after start and the next right delimiter;
// "获取失败" when either is missing.
QString TextBetween(const QString &text, const QString &left, const QString &right, int start);
// The part before the last run of 35 spaces (the whole text without one), trimmed.
QString TreeItemTitle(const QString &itemText);
