#pragma once
// Whether a unit shows its text whole: the ink the text adds at the unit's own size against
// the ink it adds when the unit is given room to spare.
#include <QImage>
#include <QString>
#include <QWidget>

namespace testenv {

// The unit's widget inside the named window (unit names repeat across windows, and two of the
// windows are embedded in the main window).
QWidget *UnitWidget(const QString &window, const QString &unit);
// The widget drawn with its children over a colour no unit uses.
QImage Shot(QWidget *w);
// The sum of the colour differences of two images of one size.
double Difference(const QImage &a, const QImage &b);
// The ink of the text at the unit's size over the ink it shows with room to spare; -1 when
// the unit does not exist or shows nothing.
double ShownShare(const QString &window, const QString &unit, QString text);

// A text wrapped over other lines than at the unit's width antialiases a little differently:
// a whole text shows at least this share (the least measured is 99.952 %, the mail help text);
// one pixel row cut off the help text's last line already shows 99.948 %.
constexpr double WholeShare = 0.9995;

} // namespace testenv
