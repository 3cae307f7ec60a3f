// Window regions drawn for real: a red window over a blue one, its region set by the effects
// and by hand, and the screen read back.
#include "platform/handles.h"
#include "platform/region.h"
#include "platform/runtime.h"
#include "support/testenv.h"
#include "windows/effects.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <memory>

using platform::CombineRgn;
using platform::CreateRectRgn;
using platform::RGN_XOR;
using platform::SetWindowRgn;

namespace {

// A bare X server has no session bus, and D-Bus would try to autolaunch one through the
// display when Qt asks for it: slow, and its leaked read buffer fails the leak check.
const bool kNoSessionBus = [] {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    return true;
}();

const QPoint kOrigin(100, 100);
constexpr int kWidth = 300;
constexpr int kHeight = 200;
const QColor kFront(Qt::red);
const QColor kBehind(Qt::blue);
const QColor kChild(Qt::green);

std::unique_ptr<QWidget> Coloured(const QColor &colour, QWidget *parent = nullptr)
{
    auto w = std::make_unique<QWidget>(parent);
    if (!parent)
        w->setWindowFlag(Qt::FramelessWindowHint);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, colour);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
    return w;
}

// A point in the front window's coordinates and the colour the screen must show there.
struct Probe {
    QPoint at;
    QColor colour;
};

// Empty when the screen shows every probe's colour; else the first mismatch.
QString Mismatch(const QList<Probe> &probes)
{
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, kOrigin.x(), kOrigin.y(), kWidth, kHeight)
                            .toImage();
    for (const Probe &p : probes) {
        const QColor seen = shot.pixelColor(p.at);
        if (seen.rgb() != p.colour.rgb())
            return QStringLiteral("(%1,%2) is %3, expected %4")
                .arg(p.at.x()).arg(p.at.y()).arg(seen.name(), p.colour.name());
    }
    return {};
}

#define CHECK_SCREEN(probes)                                                                   \
    do {                                                                                       \
        const QList<Probe> wanted = probes;                                                    \
        QString mismatch;                                                                      \
        QTRY_VERIFY2_WITH_TIMEOUT((mismatch = Mismatch(wanted)).isEmpty(), qPrintable(mismatch), 3000); \
    } while (false)

} // namespace

class X11ShapeTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> behind;
    std::unique_ptr<QWidget> front;
    int handle = 0;

private Q_SLOTS:
    void initTestCase()
    {
        testenv::Prepare();
        platform::SetTimeScale(0);
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs an X server");
        behind = Coloured(kBehind);
        front = Coloured(kFront);
        for (QWidget *w : {behind.get(), front.get()}) {
            // The effect area is 2 wider and higher than the client area.
            w->setGeometry(QRect(kOrigin, QSize(kWidth - 2, kHeight - 2)));
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
        }
        front->raise();
        handle = platform::HandleOfWidget(front.get());
    }

    void init()
    {
        front->clearMask();
        CHECK_SCREEN((QList<Probe>{{{5, 5}, kFront}, {{250, 150}, kFront}}));
    }

    // With 10 steps the blinds' cells are 5 pixels: their last step covers columns 0 to 54.
    void blindsLastStep_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::newRow("reveal") << false;
        QTest::newRow("hide") << true;
    }

    void blindsLastStep()
    {
        QFETCH(bool, hide);
        if (hide)
            WindowWipeOut(handle, 13, 0, 10);
        else
            WindowWipeIn(handle, 13, 0, 10);
        const QColor strips = hide ? kBehind : kFront;
        const QColor rest = hide ? kFront : kBehind;
        CHECK_SCREEN((QList<Probe>{{{0, 0}, strips}, {{54, 197}, strips}, {{55, 0}, rest},
                                   {{200, 100}, rest}, {{297, 197}, rest}}));
    }

    void emptyRegionDrawsNothing()
    {
        WindowWipeOut(handle, 0, 0, 5);
        CHECK_SCREEN((QList<Probe>{{{0, 0}, kBehind}, {{150, 100}, kBehind}, {{297, 197}, kBehind}}));
        // And the window comes back with the next reveal.
        WindowWipeIn(handle, 4, 0, 5);
        CHECK_SCREEN((QList<Probe>{{{0, 0}, kFront}, {{150, 100}, kFront}, {{297, 197}, kFront}}));
    }

    void ringRegion()
    {
        const int ring = CreateRectRgn(0, 0, kWidth, kHeight);
        const int hole = CreateRectRgn(250, 150, 50, 50); // corners in reverse order
        CombineRgn(ring, ring, hole, RGN_XOR);
        platform::DeleteObject(hole);
        QVERIFY(SetWindowRgn(handle, ring, true));
        CHECK_SCREEN((QList<Probe>{{{49, 100}, kFront}, {{50, 50}, kBehind}, {{249, 149}, kBehind},
                                   {{250, 100}, kFront}, {{150, 150}, kFront}, {{150, 10}, kFront}}));
    }

    void childRegion()
    {
        auto child = Coloured(kChild, front.get());
        child->setGeometry(50, 50, 100, 100);
        child->show();
        CHECK_SCREEN((QList<Probe>{{{60, 60}, kChild}, {{140, 140}, kChild}}));
        const int h = platform::HandleOfWidget(child.get());

        QVERIFY(SetWindowRgn(h, CreateRectRgn(0, 0, 50, 100), true));
        CHECK_SCREEN((QList<Probe>{{{50, 50}, kChild}, {{99, 149}, kChild}, {{100, 50}, kFront},
                                   {{149, 149}, kFront}, {{40, 60}, kFront}}));

        WindowWipeOut(h, 7, 0, 4); // ends with an empty region
        CHECK_SCREEN((QList<Probe>{{{50, 50}, kFront}, {{100, 100}, kFront}, {{149, 149}, kFront}}));
    }

    void cleanupTestCase()
    {
        front.reset();
        behind.reset();
    }
};

QTEST_MAIN(X11ShapeTest)
#include "tst_x11_shape.moc"
