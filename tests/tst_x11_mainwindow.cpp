// The main window on a real X server: no frame, centred, the book at rest on the desk.
#include "app/entry.h"
#include "platform/runtime.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "support/testenv.h"
#include "windows/main_window.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

using namespace platform;

// Loads the main window on the X server and checks its geometry through Qt, then its look through
// pixels grabbed from the screen. Setup registers the templates and globals before the test loads
// the window, and cleanup destroys it and waits for the workers before freeing those globals.
class X11MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        testenv::Prepare(0.2);
        RegisterWindowTemplates();
        InitGlobals();
    }

    void cleanupTestCase()
    {
        DestroyWindowOrUnit(MainWindowName);
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 0; }));
        WaitForWorkers();
        FreeGlobalsAtExit();
    }

    void shownBorderlessCentredWithTheBookAtRest()
    {
        QVERIFY(LoadWindow(MainWindowName));
        // A zero interval on this timer is the sign that the opening has finished; the position
        // and pixel checks below depend on that.
        QVERIFY(QTest::qWaitFor([] { return Unit(MainWindowName, u"时钟2"_qs).interval() == 0; }, 10000));
        QWidget *w = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == MainWindowName)
                w = top;
        QVERIFY(w && w->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->size(), QSize(951, 700));
        // frameGeometry() includes any window manager decoration, so equal sizes mean there is no
        // frame.
        QCOMPARE(w->frameGeometry().size(), w->size());
        const QRect screen = w->screen()->geometry();
        // Halves are truncated: on a 1920x1080 screen the expected top left is (484, 190). The
        // screen's own offset is not added, so this expects a screen at the origin.
        QCOMPARE(w->geometry().center(), QRect(QPoint((screen.width() - 951) / 2, (screen.height() - 700) / 2),
                                               QSize(951, 700)).center());
        QCOMPARE(Unit(MainWindowName, u"图片框1_册子"_qs).left(), 22);

        // What the screen shows: the book's cover (light grey pages) left, the dark desk right.
        QTest::qWait(300);
        // Window 0 grabs from the screen itself, so the picture holds what is really displayed
        // there, and pixel positions count from the window's top left.
        const QImage shot = w->screen()->grabWindow(0, w->x(), w->y(), 951, 700).toImage();
        const QColor cover = shot.pixelColor(300, 400);
        const QColor desk = shot.pixelColor(620, 650);
        // 0x58 is 88, so red and green may each range from 77 to 99.
        QVERIFY2(qAbs(cover.red() - 0x58) < 12 && qAbs(cover.green() - 0x58) < 12, qPrintable(cover.name()));
        QVERIFY2(desk.lightness() < 90, qPrintable(desk.name()));
    }
};

QTEST_MAIN(X11MainWindowTest)
#include "tst_x11_mainwindow.moc"
