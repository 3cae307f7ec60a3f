#include "memo_window.h"

#include "platform/window.h"
#include "windows/main_window.h"

#include <QApplication>
#include <QTextEdit>

namespace memowindow {
namespace {
platform::WindowTemplate Template()
{
    platform::WindowTemplate tpl;
    tpl.window = {.name = Name, .title = Name, .left = 0, .top = 0, .width = 600, .height = 470, .backColor = 0x1D1900};
    for (platform::UnitSpec unit : MainWindowTemplate().units)
        if (unit.name == WorkBox || unit.name == StatusLog) {
            unit.parent.clear();
            unit.left = unit.name == WorkBox ? 10 : 420;
            unit.top = 10;
            tpl.units.push_back(unit);
        }
    return tpl;
}
} // namespace

bool Open()
{
    platform::RegisterWindowTemplate(Name, Template);
    return platform::LoadWindow(Name) && Box();
}

QTextEdit *Box(const QString &unit)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == Name)
            return w->findChild<QTextEdit *>(unit);
    return nullptr;
}

} // namespace memowindow
