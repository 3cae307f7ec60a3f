/*
 * Measures how much of a unit's text is visible by drawing the widget with and without the text
 * and summing the pixel differences. ShownShare finds the widget, takes this measure at the
 * present size and again enlarged, and returns the quotient. The unit's text is rewritten on the
 * way, so signals are blocked while that happens.
 */
#include "text_ink.h"

#include "app/window_units.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTextEdit>

namespace testenv {
namespace {

// Shows the unit's text, or hides it, leaving everything else as it is.
void ShowText(QWidget *w, const platform::Unit &unit, const QString &text, bool shown)
{
    const QSignalBlocker blocker(w);
    if (auto *date = qobject_cast<QDateTimeEdit *>(w)) {
        QLineEdit *edit = date->findChild<QLineEdit *>();
        // The line edit inside the date editor sends signals of its own, which the outer blocker
        // does not stop.
        const QSignalBlocker editBlocker(edit);
        edit->setText(shown ? text : QString());
    } else if (qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w)) {
        unit.setContent(shown ? text : QString());
    } else {
        unit.setCaption(shown ? text : QString());
    }
}

} // namespace

QWidget *UnitWidget(const QString &window, const QString &unit)
{
    const QStringList windows = {MainWindowName, SettingsWindowName, SnapshotWindowName, CoverWindowName};
    for (QWidget *w : QApplication::allWidgets()) {
        if (w->objectName() != unit)
            continue;
        QWidget *p = w->parentWidget();
        // The nearest ancestor named in the list decides the window, so a unit of an embedded
        // panel counts for the panel and not for the main window around it.
        while (p && !windows.contains(p->objectName()))
            p = p->parentWidget();
        if (p && p->objectName() == window)
            return w;
    }
    return nullptr;
}

QImage Shot(QWidget *w)
{
    QImage image(w->size(), QImage::Format_RGB32);
    image.fill(QColor(0x80, 0x20, 0x80));
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

double Difference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        // Reading the lines as QRgb needs a 32-bit format, which Shot provides. A pixel going from
        // black to white adds 3 * 255 = 765.
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += qAbs(qRed(pa[x]) - qRed(pb[x])) + qAbs(qGreen(pa[x]) - qGreen(pb[x])) +
                   qAbs(qBlue(pa[x]) - qBlue(pb[x]));
    }
    return sum;
}

double ShownShare(const QString &window, const QString &name, QString text)
{
    QWidget *w = UnitWidget(window, name);
    if (!w)
        return -1;
    const platform::Unit unit(window, name);
    if (auto *date = qobject_cast<QDateTimeEdit *>(w))
        text = date->findChild<QLineEdit *>()->text();
    // Hides the text, then shows it, so the unit is left with its text visible.
    auto ink = [&] {
        ShowText(w, unit, text, false);
        const QImage blank = Shot(w);
        ShowText(w, unit, text, true);
        return Difference(Shot(w), blank);
    };
    const QSize size = w->size();
    const double atSize = ink();
    w->resize(size + QSize(600, 300));
    const double roomy = ink();
    w->resize(size);
    // With 900 at size and 1000 with room the share is 0.9; a roomy ink of 0 would divide by zero
    // and gives -1.
    return roomy > 0 ? atSize / roomy : -1;
}

} // namespace testenv
