// The weather picker: the button column beside the book, the weather boxes and the icon.
#include "app/entry.h"
#include "logbook/weather.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "support/testenv.h"
#include "support/widgets.h"
#include "windows/cover_window.h"
#include "windows/main_window.h"
#include "windows/settings_window.h"
#include "windows/weather_picker.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QSet>
#include <QTest>
#include <QWidget>

using namespace platform;
using testenv::UnitWidget;
using testenv::WindowWidget;

namespace {
Unit Panel(const QString &name)
{
    return Unit(SettingsWindowName, name);
}

// These two are made once, before main() runs, yet the tests use them with the main window that
// init() loads anew for each row.
const Unit PageWeather = Main(u"编辑框1_天气"_qs);
const Unit Icon = Main(u"图片框1_天气"_qs);

// The picture file is the weather's stem plus "_normal.png". Icons are compared by their file
// bytes.
QByteArray IconOf(const QString &weather)
{
    return AssetBytes(WeatherPictureStem(weather) + u"_normal.png"_qs);
}


// Sends a real mouse click to the button's widget, so the effect on the focus is tested too. A
// failed QVERIFY leaves only this helper; the calling test is marked as failed but runs on.
void ClickWeather(const QString &weather)
{
    QWidget *button = UnitWidget(MainWindowName, u"图形按钮4_"_qs + weather);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Which of the ten buttons are shown; the icon's visibility comes last.
QVector<bool> PickerState()
{
    // Eleven flags: the buttons in the order of WeatherNames(), then the icon.
    QVector<bool> state;
    for (const QString &weather : WeatherNames())
        state << Main(u"图形按钮4_"_qs + weather).visible();
    state << Icon.visible();
    return state;
}

// While the column is open the icon is hidden, so its flag is the opposite of the other ten.
QVector<bool> PickerShown()
{
    QVector<bool> state(10, true);
    state << false;
    return state;
}

QVector<bool> PickerHidden()
{
    QVector<bool> state(10, false);
    state << true;
    return state;
}

// The panel's weather box with the bindings the real panel gives it.
WindowTemplate PanelStandIn()
{
    WindowTemplate t;
    t.window = {.name = SettingsWindowName, .width = 453, .height = 657};
    t.units = {{.name = u"编辑框10"_qs, .type = UnitType::EditBox, .left = 46, .top = 92, .width = 72, .height = 20}};
    // These two handlers make the box part of the picker. Without them, moving the focus in or out
    // would neither open the column nor update the icon.
    t.bindings = {{u"编辑框10"_qs, Event::GotFocus, Bind(OnWeatherValueFocus)},
                  {u"编辑框10"_qs, Event::LostFocus, Bind(OnWeatherValueBlur)}};
    return t;
}

// Loads the panel into 外形框7 of the main window, which must already exist. Both frame and panel are
// shown because a Qt widget takes the focus only while it and its parents are visible.
void OpenPanel()
{
    QVERIFY(LoadWindow(SettingsWindowName));
    QVERIFY(SetParentWindow(SettingsWindowName, MainWindowName, u"外形框7"_qs));
    Main(u"外形框7"_qs).setVisible(true);
    WindowUnit(SettingsWindowName).setVisible(true);
}
} // namespace

// Each row gets a freshly loaded main window and a new run directory, so text, icon and focus do
// not carry over. The templates are registered once for the whole run.
class WeatherTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        testenv::Prepare(0.0);
        RegisterWindowTemplates();
        RegisterWindowTemplate(SettingsWindowName, PanelStandIn);
    }

    void init()
    {
        testenv::FreshRunDirectory();
        // The time is fixed before the globals and the window are set up, so whatever they read
        // from the clock is the same in each run.
        SetClockForTest([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)); });
        InitGlobals();
        QVERIFY(LoadWindow(MainWindowName));
        WaitForWorkers();
        ToggleCoverPage();
        // Closing the cover may finish only in the event loop, so the test waits until the window
        // is really gone.
        QVERIFY(QTest::qWaitFor([] { return !IsCreated(CoverWindowName); }));
        QWidget *w = WindowWidget(MainWindowName);
        w->activateWindow();
        // Qt gives the keyboard focus to widgets of the active window, and the tests below depend
        // on focus events.
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Starts outside the weather box, so that focusing it later is a real change and fires its
        // event.
        QVERIFY(FocusUnit(Main(u"编辑框2_气温"_qs)));
    }

    // Workers finish first, then the panel goes before the main window that holds it, and the
    // globals are freed once no window is loaded. The panel is checked first because some tests do
    // not open it or close it themselves.
    void cleanup()
    {
        WaitForWorkers();
        if (IsCreated(SettingsWindowName))
            DestroyWindowOrUnit(SettingsWindowName);
        DestroyWindowOrUnit(MainWindowName);
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 0; }));
        FreeGlobalsAtExit();
        SetClockForTest({});
    }

    void focusShowsTheColumnAndBlurHidesIt()
    {
        // The template's cloudy icon, although the box says 晴.
        QCOMPARE(PageWeather.content(), u"晴"_qs);
        QCOMPARE(Icon.picture(), IconOf(u"多云"_qs));
        QCOMPARE(PickerState(), PickerHidden());
        // Ten different icons, or the icon checks below would prove nothing.
        QSet<QByteArray> icons;
        // A set keeps equal pictures once, so its size is 10 only if the files differ.
        for (const QString &weather : WeatherNames())
            icons.insert(IconOf(weather));
        QCOMPARE(icons.size(), 10);
        QVERIFY(FocusUnit(PageWeather));
        QCOMPARE(PickerState(), PickerShown());
        // Leaving the box hides the column and sets the icon from the text, so 多云 gives way to 晴.
        QVERIFY(FocusUnit(Main(u"编辑框1_工作情况"_qs)));
        QCOMPARE(PickerState(), PickerHidden());
        QCOMPARE(Icon.picture(), IconOf(u"晴"_qs));
    }

    void everyButtonWritesItsOwnName_data()
    {
        QTest::addColumn<QString>("weather");
        for (const QString &weather : WeatherNames())
            QTest::newRow(qPrintable(weather)) << weather;
    }

    void everyButtonWritesItsOwnName()
    {
        QFETCH(QString, weather);
        // The starting icon must differ from the one expected, or the checks before and after the
        // blur could not tell a change.
        const QString before = weather == u"阴"_qs ? u"晴"_qs : u"阴"_qs;
        QVERIFY(ShowWeatherIcon(before));
        QVERIFY(FocusUnit(PageWeather));
        ClickWeather(weather);
        QCOMPARE(PageWeather.content(), weather);
        // The click keeps the focus in the box; the icon waits for the blur.
        QVERIFY(HasFocus(PageWeather));
        QCOMPARE(PickerState(), PickerShown());
        QCOMPARE(Icon.picture(), IconOf(before));
        QVERIFY(FocusUnit(Main(u"编辑框2_气温"_qs)));
        QCOMPARE(Icon.picture(), IconOf(weather));
        // Two missing pictures would be equal as empty arrays, so the comparison above needs this
        // check.
        QVERIFY(!Icon.picture().isEmpty());
        // The icon is the one the button shows.
        QCOMPARE(Icon.picture(), Main(u"图形按钮4_"_qs + weather).normalPicture());
    }

    // The text must match a weather name exactly. Blanks are not trimmed and parts of names do not
    // count; anything else gets the icon of 阴.
    void typedTextOnBlur_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("icon");
        QTest::newRow("a name") << u"大雨"_qs << u"大雨"_qs;
        QTest::newRow("blank after") << u"晴 "_qs << u"阴"_qs;
        QTest::newRow("blank before") << u" 晴"_qs << u"阴"_qs;
        QTest::newRow("more after") << u"多云转晴"_qs << u"阴"_qs;
        QTest::newRow("part of a name") << u"转雨"_qs << u"阴"_qs;
        QTest::newRow("empty") << QString() << u"阴"_qs;
    }

    void typedTextOnBlur()
    {
        QFETCH(QString, typed);
        QFETCH(QString, icon);
        QVERIFY(ShowWeatherIcon(u"阴"_qs));
        QVERIFY(FocusUnit(PageWeather));
        // Select all and delete empties the box, so the committed string becomes the whole text.
        // In the row with empty text the box simply stays empty.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        // Chinese comes in through the input method, as a committed string.
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        // sendEvent delivers at once, so the content can be read on the next line.
        QApplication::sendEvent(QApplication::focusWidget(), &commit);
        QCOMPARE(PageWeather.content(), typed);
        QVERIFY(FocusUnit(Main(u"编辑框2_气温"_qs)));
        QCOMPARE(Icon.picture(), IconOf(icon));
    }

    void lastOfSeveralClicksStays()
    {
        QVERIFY(FocusUnit(PageWeather));
        // Each click replaces the text and leaves the column open; only the blur afterwards
        // changes the icon.
        for (const QString &weather : {u"晴"_qs, u"大雨"_qs, u"阴转雨"_qs}) {
            ClickWeather(weather);
            QCOMPARE(PickerState(), PickerShown());
        }
        QCOMPARE(PageWeather.content(), u"阴转雨"_qs);
        QVERIFY(FocusUnit(Main(u"编辑框2_气温"_qs)));
        QCOMPARE(Icon.picture(), IconOf(u"阴转雨"_qs));
    }

    void clickWritesTheOpenPanel_data()
    {
        QTest::addColumn<bool>("panelOpen");
        QTest::newRow("panel open") << true;
        QTest::newRow("panel closed") << false;
    }

    void clickWritesTheOpenPanel()
    {
        QFETCH(bool, panelOpen);
        if (panelOpen) {
            OpenPanel();
            // Starts with another weather, so 小雨 can only come from the click. In the other row
            // there is no panel, and the click must still write the page box.
            Panel(u"编辑框10"_qs).setContent(u"晴"_qs);
        }
        QVERIFY(FocusUnit(PageWeather));
        ClickWeather(u"小雨"_qs);
        QCOMPARE(PageWeather.content(), u"小雨"_qs);
        if (panelOpen)
            QCOMPARE(Panel(u"编辑框10"_qs).content(), u"小雨"_qs);
    }

    void focusMovesBetweenTheWeatherBoxes()
    {
        OpenPanel();
        // The two boxes hold different texts, so the icon shows which of them was used.
        Panel(u"编辑框10"_qs).setContent(u"晴转雨"_qs);
        QVERIFY(FocusUnit(PageWeather));
        PageWeather.setContent(u"大雨"_qs);
        // The page box's blur comes before the panel box's focus: the column stays.
        QVERIFY(FocusUnit(Panel(u"编辑框10"_qs)));
        // The blur closes the column and the focus that follows opens it again. The icon is hidden
        // at this point but already has the page box's picture.
        QCOMPARE(PickerState(), PickerShown());
        QCOMPARE(Icon.picture(), IconOf(u"大雨"_qs));
        // Leaving the panel box shows its text, whatever the page box says.
        QVERIFY(FocusUnit(Main(u"编辑框2_气温"_qs)));
        QCOMPARE(PickerState(), PickerHidden());
        QCOMPARE(Icon.picture(), IconOf(u"晴转雨"_qs));
        QCOMPARE(PageWeather.content(), u"大雨"_qs);
    }

    void panelBoxTakesTheClickAndKeepsTheFocus()
    {
        OpenPanel();
        QVERIFY(FocusUnit(Panel(u"编辑框10"_qs)));
        QCOMPARE(PickerState(), PickerShown());
        // The click goes to a button of the main window while the focus is in the panel. Both
        // boxes get the text and the focus stays where it was.
        ClickWeather(u"雨转阴"_qs);
        QVERIFY(HasFocus(Panel(u"编辑框10"_qs)));
        QCOMPARE(Panel(u"编辑框10"_qs).content(), u"雨转阴"_qs);
        QCOMPARE(PageWeather.content(), u"雨转阴"_qs);
        QVERIFY(FocusUnit(Main(u"编辑框2_气温"_qs)));
        QCOMPARE(Icon.picture(), IconOf(u"雨转阴"_qs));
    }

    void closingThePanelInItsWeatherBoxHidesTheColumn()
    {
        OpenPanel();
        Panel(u"编辑框10"_qs).setContent(u"中雨"_qs);
        QVERIFY(FocusUnit(Panel(u"编辑框10"_qs)));
        QCOMPARE(PickerState(), PickerShown());
        // The window is destroyed while its box has the focus. The column must close here as well,
        // although the focus was not moved to another box first.
        DestroyWindowOrUnit(SettingsWindowName);
        QVERIFY(QTest::qWaitFor([] { return !IsCreated(SettingsWindowName); }));
        QCOMPARE(PickerState(), PickerHidden());
    }
};

// Widgets and focus need a QApplication, which this macro creates.
QTEST_MAIN(WeatherTest)
#include "tst_weather.moc"
