// What the open book looks like on a real X server: the classic tree with its lines and +/-
// buttons, the memo boxes' scroll bars, the recipient box from its first character, the
// program icon. With WORKLOG_SHOTS set to a folder, the screens are saved there as PNG files.
#include "app/entry.h"
#include "app/globals.h"
#include "app/window_units.h"
#include "logbook/record_tree.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "support/testenv.h"
#include "support/text_ink.h"
#include "windows/cover_window.h"
#include "windows/main_window.h"
#include "windows/settings_handlers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

using namespace platform;

namespace {
const Unit Tree(MainWindowName, u"树型框1"_qs);
const QString Address = u"wangweimin88@163.com"_qs;

QWidget *MainWidget()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == MainWindowName)
            return w;
    return nullptr;
}

template <class W>
W *MainChild(const QString &name)
{
    return MainWidget() ? MainWidget()->findChild<W *>(name) : nullptr;
}

QImage Screen()
{
    QWidget *w = MainWidget();
    return w->screen()->grabWindow(0, w->x(), w->y(), w->width(), w->height()).toImage();
}

void Save(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("WORKLOG_SHOTS");
    if (!folder.isEmpty())
        QVERIFY(image.save(QDir(folder).filePath(name)));
}

bool Near(const QColor &a, int bgr, int tolerance = 10)
{
    return qAbs(a.red() - (bgr & 0xFF)) <= tolerance && qAbs(a.green() - ((bgr >> 8) & 0xFF)) <= tolerance &&
           qAbs(a.blue() - ((bgr >> 16) & 0xFF)) <= tolerance;
}

constexpr int TreeText = 0xC0C0C0;
constexpr int TreeBack = 0x2A2621;
constexpr int BoxFrame = 0x737370; // half way from the background to the text
} // namespace

class X11LookTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        testenv::PrepareWindows(0.2);
        QVERIFY(testenv::OpenMainWindow(QDateTime(QDate(2026, 12, 28), QTime(9, 30, 5))));
        QVERIFY(QTest::qWaitForWindowExposed(MainWidget()));
        WaitForWorkers();
        QTest::qWait(1200);
        Save(Screen(), u"screenshot.png"_qs);

        {
            RecordDatabaseLock lock;
            QVERIFY(AddRecord({u"2026年12月"_qs, u"-1"_qs, QString(), QString(), QString(), u"2026年12月1日"_qs, 0,
                               u"晴"_qs, u"6°C"_qs, QString(), u"0"_qs}));
            QVERIFY(AddRecord({u"2026.12.27"_qs, u"0"_qs,
                               u"基础垫层浇筑完成，钢筋班组进场绑扎底板钢筋。\r\n塔吊例行检查，运转正常。"_qs,
                               u"部分钢筋进场检验报告未到，已催供货单位。"_qs, u"李工"_qs, u"2026年12月27日"_qs, 1,
                               u"多云"_qs, u"4°C"_qs, Address, u"0"_qs}));
            QVERIFY(AddRecord({u"2026.12.28"_qs, u"0"_qs, u"底板钢筋隐蔽验收。"_qs, QString(), u"李工"_qs,
                               u"2026年12月28日"_qs, 2, u"晴"_qs, u"6°C"_qs, Address, u"1"_qs}));
            QVERIFY(AddRecord({u"2027年1月"_qs, u"-1"_qs, QString(), QString(), QString(), u"2027年1月1日"_qs, 3,
                               u"晴"_qs, u"5°C"_qs, QString(), u"0"_qs}));
            QVERIFY(AddRecord({u"2027.1.2"_qs, u"3"_qs, u"复工。"_qs, QString(), u"李工"_qs, u"2027年1月2日"_qs, 4,
                               u"晴"_qs, u"5°C"_qs, Address, u"0"_qs}));
        }
        LoadRecordTree();
        ToggleCoverPage();
        QVERIFY(QTest::qWaitFor([] { return !IsCreated(CoverWindowName); }, 10000));
        ExpandTreeItem(Tree, 0);
        Tree.setCurrentIndex(1);
        QTest::qWait(1200);
    }

    void cleanupTestCase()
    {
        if (IsCreated(SettingsWindowName))
            ToggleSettingsMode();
        QVERIFY(testenv::CloseWindows());
    }

    // The open book: a month expanded with its lines, the +/- buttons boxed, no arrows.
    void treeDrawsLinesAndButtons()
    {
        auto *view = MainChild<QTreeView>(Tree.name());
        QVERIFY(view);
        const QPoint origin = view->viewport()->mapTo(MainWidget(), QPoint(0, 0));
        auto rowOf = [&](int row, const QModelIndex &parent = {}) {
            return view->visualRect(view->model()->index(row, 0, parent)).translated(origin);
        };
        const int indent = view->indentation();
        // A loaded machine may show the screen before the tree's last paint reached it: wait
        // for the first box to appear; the checks below then judge that screen.
        QImage shot;
        const QPoint first(rowOf(0).left() - indent / 2 - 4, rowOf(0).top() + rowOf(0).height() / 2);
        static_cast<void>(QTest::qWaitFor([&] { return Near((shot = Screen()).pixelColor(first), BoxFrame, 24); }, 5000));
        Save(shot, u"screenshot-open.png"_qs);
        const QModelIndex month = view->model()->index(0, 0);
        for (const auto &[row, open] : {std::pair{rowOf(0), true}, std::pair{rowOf(1), false}}) {
            const QPoint c(row.left() - indent / 2, row.top() + row.height() / 2);
            QVERIFY2(Near(shot.pixelColor(c.x() - 4, c.y()), BoxFrame, 24), qPrintable(shot.pixelColor(c.x() - 4, c.y()).name()));
            QVERIFY2(Near(shot.pixelColor(c.x() + 4, c.y() - 2), BoxFrame, 24), "the box's right edge");
            QVERIFY2(Near(shot.pixelColor(c.x() + 1, c.y()), TreeText, 24), "the minus stroke");
            QCOMPARE(Near(shot.pixelColor(c.x(), c.y() - 2), TreeText, 24), !open); // the plus stroke
        }
        // The last day hangs on a dotted line from the month down to the middle of its row.
        const QRect day = rowOf(1, month);
        int above = 0, below = 0;
        for (int y = day.top(); y <= day.bottom(); ++y)
            (y < day.center().y() ? above : below) += !Near(shot.pixelColor(day.left() - indent / 2, y), TreeBack, 6);
        QVERIFY2(above >= day.height() / 5 && below <= 1, qPrintable(QString::number(above) + u' ' + QString::number(below)));
        int across = 0;
        for (int x = day.left() - indent / 2 + 2; x < day.left(); ++x)
            across += !Near(shot.pixelColor(x, day.top() + day.height() / 2), TreeBack, 6);
        QVERIFY(across >= 2);
    }

    void memoBoxesShowTheirScrollBars()
    {
        for (const QString &name : {u"编辑框1_工作情况"_qs, u"编辑框1_问题"_qs}) {
            auto *memo = MainChild<QTextEdit>(name);
            QVERIFY(memo);
            QCOMPARE(memo->verticalScrollBar()->maximum(), 0);
            QVERIFY2(memo->verticalScrollBar()->isVisible(), qPrintable(name));
        }
        QVERIFY(!MainChild<QTextEdit>(u"编辑框_日志"_qs)->verticalScrollBar()->isVisible());
    }

    void recipientShowsTheAddressFromItsStart()
    {
        auto *box = MainChild<QLineEdit>(u"编辑框2_收件人"_qs);
        QVERIFY(box);
        QCOMPARE(box->text(), Address);
        QVERIFY(box->fontMetrics().horizontalAdvance(Address) > box->width());
        QCOMPARE(box->cursorPosition(), 0);
        // The first character is in sight: ink near the box's left edge.
        const QImage shot = Screen();
        const QPoint at = box->mapTo(MainWidget(), QPoint(0, 0));
        int ink = 0;
        for (int x = at.x() + 2; x < at.x() + 9; ++x)
            for (int y = at.y() + 2; y < at.y() + box->height() - 2; ++y)
                ink += !Near(shot.pixelColor(x, y), TreeBack, 16);
        QVERIFY(ink > 4);
    }

    // The icon file holds 256, 48, 32 and 16 pixels, each in 32, 8 and 4 bits, deepest first;
    // the window shows the deepest of each size.
    void windowIconIsTheProgramIcon()
    {
        QBuffer file;
        file.setData(AssetBytes(u"app_icon.ico"_qs));
        file.open(QIODevice::ReadOnly);
        QImageReader reader(&file);
        QCOMPARE(reader.imageCount(), 12);
        const QIcon icon = MainWidget()->windowIcon();
        QCOMPARE(icon.availableSizes().size(), 4);
        for (int i = 0; i < 12; i += 3) {
            QVERIFY(reader.jumpToImage(i));
            const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(icon.pixmap(image.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), image);
        }
    }

    // Only the run that hides the record number is drawn wide; a title keeps its spaces.
    void onlyTheNumbersRunIsDrawnWide()
    {
        auto *view = MainChild<QTreeView>(Tree.name());
        QVERIFY(view);
        const QString run(35, u' ');
        auto width = [&](const QString &title) {
            AddTreeItem(Tree, -1, title + run + u"[9]"_qs);
            QStyleOptionViewItem option;
            option.initFrom(view);
            const QModelIndex last = view->model()->index(view->model()->rowCount() - 1, 0);
            return view->itemDelegate()->sizeHint(option, last).width();
        };
        const QFontMetrics fm(view->font());
        const int spaced = width(u"第 1 周"_qs);
        const int closed = width(u"第1周"_qs);
        QVERIFY2(qAbs(spaced - closed - 2 * fm.horizontalAdvance(u' ')) <= 1, qPrintable(QString::number(spaced - closed)));
        QVERIFY(closed >= fm.horizontalAdvance(u"第1周"_qs) + 35 * fm.horizontalAdvance(QChar(0x2002)));
        LoadRecordTree();
        ExpandTreeItem(Tree, 0);
        Tree.setCurrentIndex(1);
    }

    // The settings panel over the page, its mail help text whole: the providers of the server
    // list named in it, every line of it drawn, and on screen as the label draws it whatever
    // state the save button above it shows; the button's bottom rows lie over the label's top
    // ones (saved for the pictures).
    void settingsPanelOpen()
    {
        ToggleSettingsMode();
        QVERIFY(QTest::qWaitFor([] { return IsCreated(SettingsWindowName); }, 10000));
        QTest::qWait(1200);
        const QImage shot = Screen();
        Save(shot, u"screenshot-settings.png"_qs);

        const QString help = u"支持邮箱"_qs + QStringList{u"QQ"_qs, u"163"_qs, u"阿里云"_qs}.join(u"、"_qs) +
                             u" 等支持STMP的邮箱，初次使用请登录邮箱开启POP3/SMTP服务,请自行申请。"_qs;
        QCOMPARE(Unit(SettingsWindowName, u"标签1"_qs).caption(), help);
        const double share = testenv::ShownShare(SettingsWindowName, u"标签1"_qs, help);
        QVERIFY2(share >= testenv::WholeShare, qPrintable(QString::number(share * 100, 'f', 3)));
        QWidget *label = testenv::UnitWidget(SettingsWindowName, u"标签1"_qs);
        QVERIFY(label->isVisible());
        const QRect onMain(label->mapTo(MainWidget(), QPoint(0, 0)), label->size());
        QVERIFY2(label->visibleRegion().boundingRect() == label->rect(), "the panel cuts the help text");
        const QImage drawn = testenv::Shot(label);
        auto *save = qobject_cast<QAbstractButton *>(testenv::UnitWidget(SettingsWindowName, u"图形按钮4"_qs));
        QVERIFY(save);
        const QRect button(save->mapTo(MainWidget(), QPoint(0, 0)), save->size());
        QVERIFY2(button.intersects(onMain), "the save button no longer lies over the help text");
        const QRect face = button.intersected(QRect(button.left(), 0, button.width(), onMain.top()));

        // Normal, then hover, then pressed: each must reach the screen (the button's face changes)
        // before the label under its edge is judged.
        QImage before;
        for (const char *state : {"normal", "hover", "pressed"}) {
            if (qstrcmp(state, "hover") == 0)
                QTest::mouseMove(save, QPoint(save->width() / 2, save->height() / 2));
            if (qstrcmp(state, "pressed") == 0) {
                QTest::mouseMove(MainWidget(), QPoint(5, 5));
                save->setDown(true);
            }
            QImage now;
            QVERIFY2(QTest::qWaitFor([&] { return (now = Screen()).copy(face) != before; }, 5000), state);
            QTest::qWait(100);
            now = Screen();
            before = now.copy(face);
            QVERIFY2(now.copy(onMain).convertToFormat(QImage::Format_RGB32) == drawn,
                     qPrintable(u"the save button covers the help text when "_qs + QLatin1String(state)));
        }
        save->setDown(false);
    }
};

QTEST_MAIN(X11LookTest)
#include "tst_x11_look.moc"
