#pragma once
// System window handles: small positive integers naming a window or a unit's widget,
// so that program code can hand a "window handle" around as the effects expect.
class QWidget;

namespace platform {

// Returns the handle of a widget, assigning one on first use. 0 for nullptr.
int HandleOfWidget(QWidget *widget);
// The widget behind a handle, or nullptr when the handle names nothing (or the widget is gone).
QWidget *WidgetOfHandle(int handle);

} // namespace platform
