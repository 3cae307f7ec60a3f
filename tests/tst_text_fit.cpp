// Every fixed text of the four window templates is whole in its unit at the template's size:
// the ink a unit shows at its own size equals the ink it shows when given room to spare.
#include "app/entry.h"
#include "app/globals.h"
#include "app/window_units.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "support/testenv.h"
#include "windows/cover_window.h"
#include "windows/main_window.h"
#include "windows/settings_window.h"
#include "windows/snapshot_window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

using namespace platform;

namespace {

const QStringList WindowNames = {MainWindowName, SettingsWindowName, SnapshotWindowName, CoverWindowName};

// The unit's widget inside the named window (unit names repeat across windows, and two of the
// windows are embedded in the main window).
QWidget *UnitWidget(const QString &window, const QString &unit)
{
    for (QWidget *w : QApplication::allWidgets()) {
        if (w->objectName() != unit)
            continue;
        QWidget *p = w->parentWidget();
        while (p && !WindowNames.contains(p->objectName()))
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
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += qAbs(qRed(pa[x]) - qRed(pb[x])) + qAbs(qGreen(pa[x]) - qGreen(pb[x])) +
                   qAbs(qBlue(pa[x]) - qBlue(pb[x]));
    }
    return sum;
}

// Shows the unit's text, or hides it, leaving everything else as it is.
void ShowText(QWidget *w, const Unit &unit, const QString &text, bool shown)
{
    const QSignalBlocker blocker(w);
    if (auto *date = qobject_cast<QDateTimeEdit *>(w)) {
        QLineEdit *edit = date->findChild<QLineEdit *>();
        const QSignalBlocker editBlocker(edit);
        edit->setText(shown ? text : QString());
    } else if (qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w)) {
        unit.setContent(shown ? text : QString());
    } else {
        unit.setCaption(shown ? text : QString());
    }
}

// The ink of the text at the unit's size over the ink it shows in a box with room to spare.
double ShownShare(const QString &window, const QString &name, QString text)
{
    QWidget *w = UnitWidget(window, name);
    if (!w)
        return -1;
    const Unit unit(window, name);
    if (auto *date = qobject_cast<QDateTimeEdit *>(w))
        text = date->findChild<QLineEdit *>()->text();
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
    return roomy > 0 ? atSize / roomy : -1;
}

struct Shown {
    QString window;
    QString unit;
    QString text;
};

// Texts the windows show beyond their templates' own: the page heading and project line as the
// default settings give them (the date pickers show the widest date of the clock).
QVector<Shown> Extras()
{
    return {
        {MainWindowName, u"编辑框a"_qs, u"施工日志"_qs},
        {MainWindowName, u"编辑框4"_qs, u"******工程"_qs},
        {SnapshotWindowName, u"编辑框4"_qs, u"******工程"_qs},
        {CoverWindowName, u"标签2"_qs, u"施工日志"_qs},
    };
}

} // namespace

class TextFitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        testenv::Prepare(0.05);
        SetTemplateRegistrar(RegisterWindowTemplates);
        RegisterWindowTemplates();
        SetClockForTest([] { return QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)); });
        InitGlobals();
        QVERIFY(LoadWindow(MainWindowName));
        QVERIFY(QTest::qWaitFor([] { return Main(u"时钟2"_qs).interval() == 0; }));
        for (const QString &name : {SettingsWindowName, SnapshotWindowName, CoverWindowName})
            if (!IsCreated(name))
                QVERIFY(LoadWindow(name));
        QTest::qWait(50);
    }

    void cleanupTestCase()
    {
        for (const QString &name : WindowNames)
            DestroyWindowOrUnit(name);
        QVERIFY(QTest::qWaitFor([] { return LoadedWindowCount() == 0; }));
        WaitForWorkers();
        FreeGlobalsAtExit();
        SetClockForTest({});
    }

    void everyFixedTextIsWhole()
    {
        QVector<Shown> texts;
        const QVector<QPair<QString, WindowTemplate (*)()>> templates = {
            {MainWindowName, MainWindowTemplate}, {SettingsWindowName, SettingsWindowTemplate},
            {SnapshotWindowName, SnapshotWindowTemplate}, {CoverWindowName, CoverWindowTemplate}};
        for (const auto &[window, factory] : templates)
            for (const UnitSpec &row : factory().units)
                if ((!row.text.isEmpty() && row.type != UnitType::ComboBox && !row.password) ||
                    row.type == UnitType::DatePicker)
                    texts.push_back({window, row.name, row.text});
        texts += Extras();
        QStringList cut;
        for (const Shown &t : texts) {
            const double share = ShownShare(t.window, t.unit, t.text);
            if (share < 0.98)
                cut << QStringLiteral("%1/%2 shows %3% of \"%4\"").arg(t.window, t.unit).arg(share * 100, 0, 'f', 1).arg(t.text);
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // Scrolled to its newest line, the status log shows whole lines only: as much ink as the
    // newest lines that fit without scrolling show on their own.
    void statusLogShowsWholeLines()
    {
        const Unit log = Main(u"编辑框_日志"_qs);
        auto *w = qobject_cast<QTextEdit *>(UnitWidget(MainWindowName, log.name()));
        QVERIFY(w);
        const QStringList lines = {u"数据库不存在，即将自动创建"_qs, u"数据库创建完成！"_qs, u"解除锁定！"_qs,
                                   u"锁定模式！"_qs, u"记录已保存"_qs};
        auto shot = [&](const QStringList &shown) {
            log.setContent(QString());
            for (const QString &line : shown)
                AppendEditText(log, (line == shown.first() ? QString() : u"\r\n"_qs) + line);
            return Shot(w);
        };
        const QImage blank = shot({});
        const double all = Difference(shot(lines), blank);
        double fitting = 0;
        int fit = int(lines.size());
        for (; fit > 0; --fit) {
            fitting = Difference(shot(lines.mid(lines.size() - fit)), blank);
            if (w->verticalScrollBar()->maximum() == 0)
                break;
        }
        QVERIFY2(qAbs(all / fitting - 1) < 0.02, qPrintable(QString::number(all / fitting)));
        QCOMPARE_GE(fit, 3);
        log.setContent(QString());
    }
};

QTEST_MAIN(TextFitTest)
#include "tst_text_fit.moc"
