// Balloon tips: a rounded bubble with a tail, shown after the pointer rests on a unit.
#include "platform/fonts.h"
#include "platform/threads.h"
#include "platform/units_p.h"
#include "platform/window.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace platform {
namespace {

constexpr int ShowDelayMs = 500;
constexpr int HideAfterMs = 8000;
constexpr int Tail = 8;
constexpr int Pad = 6;

QFont &BalloonFont()
{
    static QFont font = [] {
        // The balloon's body style: 9 pt 宋体, Verdana when it is missing.
        QFont f;
        f.setFamilies({MappedFontFamily(QStringLiteral("宋体")), QStringLiteral("Verdana")});
        f.setPointSize(9);
        return f;
    }();
    return font;
}

// One bubble serves every target. showFor() fixes the text, the side and the tail position;
// painting and the mask then both derive their outline from shape(), so they cannot disagree.
class BalloonPopup : public QWidget {
public:
    BalloonPopup() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        // Together with the no-focus window flag this leaves keyboard input in the window the user
        // is working in.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setObjectName(QStringLiteral("balloonTip"));
        hideTimer_.setSingleShot(true);
        QObject::connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
    }

    void showFor(QWidget *target, const QString &text)
    {
        text_ = text;
        const QFontMetrics fm(BalloonFont());
        const QSize textSize = fm.size(0, text_);
        // A text of 100 x 15 pixels gives 100 + 12 + 2 = 114 wide and 15 + 12 + 8 + 2 = 37 high;
        // the tail takes its 8 pixels from the height only.
        const QSize size(textSize.width() + 2 * Pad + 2, textSize.height() + 2 * Pad + Tail + 2);
        // The tail points at the lower middle of the target; flip above when there is no room.
        const QPoint anchor = target->mapToGlobal(QPoint(target->width() / 2, target->height()));
        QRect screen = target->screen() ? target->screen()->availableGeometry() : QRect(0, 0, 4096, 4096);
        // True puts the bubble below the target with its tail on top. With an anchor at y 1000, a
        // height of 37 and a screen bottom of 1039, 1037 still fits; an anchor at 1010 flips it
        // above.
        tailUp_ = anchor.y() + size.height() <= screen.bottom();
        QPoint topLeft(anchor.x() - size.width() / 4, tailUp_ ? anchor.y() : anchor.y() - target->height() - size.height());
        // The inner max keeps the clamp's bounds in order when the bubble is wider than the
        // screen; it then starts at the left edge.
        topLeft.setX(std::clamp(topLeft.x(), screen.left(), std::max(screen.left(), screen.right() - size.width())));
        // Worked out after the clamp, so the tail follows the anchor when the bubble was pushed
        // sideways. Width 114 and anchor 500 give a left edge of 472 and a tail at 28; the limits
        // keep it 12 pixels from either end, clear of the rounded corners.
        tailX_ = std::clamp(anchor.x() - topLeft.x(), Tail + 4, size.width() - Tail - 4);
        // Must come before shape() is used below: body() reads the widget's current width and
        // height.
        setGeometry(QRect(topLeft, size));
        // Without a compositor the translucent corners would show black: cut them away.
        QPainterPathStroker stroker;
        stroker.setWidth(2);
        // The 2-pixel stroke widens the mask by one pixel around the outline, so the border line
        // is not cut off.
        const QPainterPath outline = shape().united(stroker.createStroke(shape()));
        setMask(QRegion(outline.toFillPolygon().toPolygon()));
        show();
        raise();
        update();
        // Starting a running timer restarts it, so a new tip gets its full 8 seconds.
        hideTimer_.start(HideAfterMs);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, QColor(0xFF, 0xFF, 0xF4));
        fill.setColorAt(1, QColor(0xF4, 0xF1, 0xD8));
        p.setPen(QPen(QColor(0x76, 0x76, 0x76), 1));
        p.setBrush(fill);
        p.drawPath(shape());
        p.setFont(BalloonFont());
        p.setPen(Qt::black);
        p.drawText(body().adjusted(Pad, Pad - 1, -Pad, -Pad + 1), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    // The bubble without its tail, leaving an 8-pixel strip free on the tail's side. The
    // half-pixel offsets centre the 1-pixel pen on whole pixels.
    QRectF body() const
    {
        return tailUp_ ? QRectF(0.5, Tail + 0.5, width() - 1.0, height() - Tail - 1.0)
                       : QRectF(0.5, 0.5, width() - 1.0, height() - Tail - 1.0);
    }

    QPainterPath shape() const
    {
        QPainterPath path;
        path.addRoundedRect(body(), 5, 5);
        QPolygonF tail;
        // The tail's base lies half a pixel inside the body, so the union is one outline with no
        // line between the two.
        if (tailUp_)
            tail << QPointF(tailX_ - Tail / 2.0, Tail + 1.0) << QPointF(tailX_, 0.5) << QPointF(tailX_ + Tail / 2.0, Tail + 1.0);
        else
            tail << QPointF(tailX_ - Tail / 2.0, height() - Tail - 1.0) << QPointF(tailX_, height() - 0.5)
                 << QPointF(tailX_ + Tail / 2.0, height() - Tail - 1.0);
        QPainterPath tailPath;
        tailPath.addPolygon(tail);
        return path.united(tailPath);
    }

    QString text_;
    bool tailUp_ = true;
    int tailX_ = 12;
    QTimer hideTimer_;
};

BalloonPopup &Popup()
{
    static QPointer<BalloonPopup> popup;
    if (!popup)
        popup = new BalloonPopup;
    return *popup;
}

// Shared by all balloon units, so at most one tip is waiting to be shown.
QTimer &ShowTimer()
{
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(qApp);
        timer->setSingleShot(true);
    }
    return *timer;
}

QPointer<QWidget> &PendingTarget()
{
    static QPointer<QWidget> target;
    return target;
}

} // namespace

BalloonUnit::BalloonUnit(QObject *parent) : QObject(parent) {}

// Watches the targets registered in tips and returns false throughout, so the widgets still
// receive their own events.
bool BalloonUnit::eventFilter(QObject *watched, QEvent *event)
{
    auto *target = qobject_cast<QWidget *>(watched);
    if (!target || !tips.contains(watched))
        return false;
    switch (event->type()) {
    case QEvent::Enter: {
        PendingTarget() = target;
        QTimer &timer = ShowTimer();
        // Drops the previous hover's connection; otherwise its lambda would run as well at the
        // next timeout.
        timer.disconnect();
        // PendingTarget() forgets a widget that is destroyed, and the timer dies with this unit.
        QObject::connect(&timer, &QTimer::timeout, this, [this, target] {
            // Compared before target is dereferenced: for a destroyed widget PendingTarget() is
            // null and the lambda leaves here.
            if (PendingTarget() != target || !tips.contains(target))
                return;
            // Checked again because the pointer may have moved on during the delay. The text is
            // looked up now, so a change made meanwhile is shown.
            if (target->isVisible() && target->underMouse())
                Popup().showFor(target, tips.value(target));
        });
        timer.start(ShowDelayMs);
        break;
    }
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
        // Only the waiting target may cancel the delay; a Leave from another widget must not stop
        // a tip that has since been requested.
        if (PendingTarget() == target) {
            ShowTimer().stop();
            PendingTarget() = nullptr;
        }
        Popup().hide();
        break;
    case QEvent::Destroy:
        // A later widget created at the same address must not inherit this text.
        tips.remove(watched);
        break;
    default:
        break;
    }
    return false;
}

bool AddBalloonTip(const Unit &balloon, const Unit &target, const QString &text, int iconIndex,
                   std::optional<int> left, std::optional<int> top, std::optional<int> width,
                   std::optional<int> height)
{
    Q_UNUSED(iconIndex); // the program attaches every tip without an icon
    Q_UNUSED(left);
    Q_UNUSED(top);
    Q_UNUSED(width);
    Q_UNUSED(height);
    bool ok = false;
    // The lambda writes to locals by reference, so this relies on RunOnUiThread() returning only
    // after it has run.
    RunOnUiThread([&] {
        auto *b = dynamic_cast<BalloonUnit *>(FindUnit(balloon.window(), balloon.name()));
        UnitBase *t = FindUnit(target.window(), target.name());
        QWidget *w = t ? t->widget() : nullptr;
        if (!b || !w)
            return;
        // A target already registered keeps its filter and only has its text replaced.
        if (!b->tips.contains(w))
            w->installEventFilter(b);
        b->tips.insert(w, text);
        ok = true;
    });
    return ok;
}

// No value means that a unit was not found or the target has no tip; a tip with an empty text
// still returns a value.
std::optional<QString> BalloonTipText(const Unit &balloon, const Unit &target)
{
    std::optional<QString> text;
    RunOnUiThread([&] {
        auto *b = dynamic_cast<BalloonUnit *>(FindUnit(balloon.window(), balloon.name()));
        UnitBase *t = FindUnit(target.window(), target.name());
        QWidget *w = t ? t->widget() : nullptr;
        if (b && w && b->tips.contains(w))
            text = b->tips.value(w);
    });
    return text;
}

void InstallBalloonStyle()
{
    // Builds the static font now, so the search through installed families is not left to the
    // first tip.
    BalloonFont();
}

} // namespace platform
