// Every fixed text of the four window templates is whole in its unit at the template's size:
// the ink a unit shows at its own size is the ink it shows when given room to spare, within
// what antialiasing other line breaks gives (testenv::WholeShare).
#include "app/entry.h"
#include "app/globals.h"
#include "app/window_units.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "support/testenv.h"
#include "support/text_ink.h"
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
        testenv::PrepareWindows(0.05);
        QVERIFY(testenv::OpenMainWindow(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58))));
        for (const QString &name : {SettingsWindowName, SnapshotWindowName, CoverWindowName})
            if (!IsCreated(name))
                QVERIFY(LoadWindow(name));
        QTest::qWait(50);
    }

    void cleanupTestCase()
    {
        QVERIFY(testenv::CloseWindows({MainWindowName, SettingsWindowName, SnapshotWindowName, CoverWindowName}));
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
            const double share = testenv::ShownShare(t.window, t.unit, t.text);
            if (share < testenv::WholeShare)
                cut << QStringLiteral("%1/%2 shows %3% of \"%4\"").arg(t.window, t.unit).arg(share * 100, 0, 'f', 3).arg(t.text);
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // Scrolled to its newest line, the status log shows whole lines only: as much ink as the
    // newest lines that fit without scrolling show on their own.
    void statusLogShowsWholeLines()
    {
        const Unit log = Main(u"编辑框_日志"_qs);
        auto *w = qobject_cast<QTextEdit *>(testenv::UnitWidget(MainWindowName, log.name()));
        QVERIFY(w);
        const QStringList lines = {u"数据库不存在，即将自动创建"_qs, u"数据库创建完成！"_qs, u"解除锁定！"_qs,
                                   u"锁定模式！"_qs, u"记录已保存"_qs};
        auto shot = [&](const QStringList &shown) {
            log.setContent(QString());
            for (const QString &line : shown)
                AppendEditText(log, (line == shown.first() ? QString() : u"\r\n"_qs) + line);
            return testenv::Shot(w);
        };
        const QImage blank = shot({});
        const double all = testenv::Difference(shot(lines), blank);
        double fitting = 0;
        int fit = int(lines.size());
        for (; fit > 0; --fit) {
            fitting = testenv::Difference(shot(lines.mid(lines.size() - fit)), blank);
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
