#pragma once
// A window of its own holding the main window's work memo and status log as the main
// template makes them, side by side: the memo boxes without the rest of the book.
#include <QString>

class QTextEdit;

namespace memowindow {

inline const QString Name = QStringLiteral("备忘测试");
inline const QString WorkBox = QStringLiteral("编辑框1_工作情况");
inline const QString StatusLog = QStringLiteral("编辑框_日志");

// Registers the window's template and loads the window; false when it did not load.
bool Open();
// The named memo box of the window, null while the window is not loaded.
QTextEdit *Box(const QString &unit = WorkBox);

} // namespace memowindow
