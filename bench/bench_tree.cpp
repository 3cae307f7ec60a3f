// Timing of the record tree as a site's database grows: the rebuild, a selection change and
// an add, each on a database of years of months and working days.
//
//   bench_tree [record counts...]        default: 1000 10000 50000
//
// Runs the main window offscreen in a fresh run directory per size. Fixed animation delays
// are scaled to zero, so the figures are the work itself. TMPDIR picks where the database
// lives (the fill commits every record, so a slow disk only slows the fill).
#include "app/entry.h"
#include "app/globals.h"
#include "logbook/record_commands.h"
#include "logbook/record_tree.h"
#include "logbook/tree_text.h"
#include "logbook/weather.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "windows/cover_window.h"
#include "windows/main_window.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>
#include <vector>

using namespace platform;

namespace {

#ifndef WORKLOG_BUILD_TYPE
#define WORKLOG_BUILD_TYPE ""
#endif

const QString TreeName = QStringLiteral("树型框1");

double TimeMs(const std::function<void()> &fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

// Waits, keeping the user-interface thread's events flowing, until done() or the timeout.
bool WaitFor(const std::function<bool()> &done, int timeoutMs = 10000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// ---- the records a site writes ----

class SiteWriter {
public:
    explicit SiteWriter(unsigned seed) : rng_(seed) {}

    QString work() { return text(WorkPhrases()); }
    QString problems() { return text(ProblemPhrases()); }
    QString reporter() { return pick(Reporters()); }
    QString weather() { return pick(WeatherNames()); }
    QString temperature(int month)
    {
        const int base = month >= 5 && month <= 9 ? 22 : (month >= 11 || month <= 2 ? 0 : 12);
        const int low = base + between(-3, 4);
        return QString::number(low) + u"℃~"_qs + QString::number(low + between(5, 11)) + u"℃"_qs;
    }
    QString mailed() { return between(0, 9) < 7 ? u"1"_qs : u"0"_qs; }
    bool works(const QDate &day)
    {
        if (day.dayOfWeek() == Qt::Sunday)
            return false;
        const int cut = day.dayOfWeek() == Qt::Saturday ? 50 : 4; // Saturdays half the time, a few days lost
        return between(0, 99) >= cut;
    }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

private:
    static const QStringList &WorkPhrases()
    {
        static const QStringList p{
            u"完成3号楼五层顶板钢筋绑扎，"_qs,      u"浇筑C30混凝土约45立方米，振捣密实，"_qs,
            u"模板支设完成并经监理验收合格，"_qs,    u"进行地下室外墙防水卷材施工，搭接宽度符合要求，"_qs,
            u"塔吊例行检查，运转正常，"_qs,          u"砌筑二次结构填充墙，灰缝饱满，"_qs,
            u"安装给排水预留套管，位置经复核无误，"_qs, u"完成基坑东侧土方开挖约八百立方米，"_qs,
            u"组织班组进行安全技术交底，"_qs,        u"钢筋进场复试取样送检，"_qs,
            u"外脚手架搭设至十二层，连墙件按规范设置，"_qs, u"外墙保温板粘贴完成约六成，"_qs,
            u"屋面找坡层施工，"_qs,                  u"电气配管穿线及接线盒安装，"_qs,
            u"现场文明施工整理，清运建筑垃圾，"_qs,  u"测量放线，复核轴线及标高，"_qs,
            u"二层柱混凝土养护，覆膜洒水，"_qs,      u"主体结构隐蔽工程验收，资料已整理归档，"_qs,
        };
        return p;
    }
    static const QStringList &ProblemPhrases()
    {
        static const QStringList p{
            u"部分钢筋保护层垫块缺失，已要求整改。"_qs,   u"混凝土罐车到场不及时，影响浇筑进度。"_qs,
            u"雨天导致土方作业暂停半天。"_qs,             u"劳务人员不足，木工班组缺员五人。"_qs,
            u"图纸与现场尺寸不符，已联系设计院确认。"_qs, u"临边防护栏杆局部松动，已加固。"_qs,
            u"材料堆放占用消防通道，已责令清理。"_qs,     u"模板拼缝不严，存在漏浆隐患。"_qs,
            u"监理提出砌体灰缝不饱满，需返工处理。"_qs,   u"夜间施工噪音引起周边居民投诉。"_qs,
            u"塔吊司机证件即将到期，需及时复审。"_qs,     u"无其他问题。"_qs,
        };
        return p;
    }
    static const QStringList &Reporters()
    {
        static const QStringList p{u"张伟"_qs, u"王芳"_qs, u"李强"_qs, u"刘洋"_qs, u"陈杰"_qs};
        return p;
    }

    QString pick(const QStringList &from) { return from.at(between(0, int(from.size()) - 1)); }

    // 50 to 300 characters of the phrases, in any order.
    QString text(const QStringList &phrases)
    {
        const int length = between(50, 300);
        QString out;
        while (out.size() < length)
            out += pick(phrases);
        out.truncate(length - 1);
        return out + u"。"_qs;
    }

    std::mt19937 rng_;
};

QString RecordedAt(const QDate &day)
{
    return ToText(QDateTime(day, QTime(17, 30)));
}

// Months from January 2000 on, each followed by its working days, until count records exist.
void FillDatabase(int count)
{
    SiteWriter site(20240501u);
    QDate month(2000, 1, 1);
    int id = 0;
    while (id < count) {
        const int monthId = id;
        const QString title = site.between(0, 9) == 0
                                  ? u"New"_qs
                                  : QString::number(month.year()) + u"年"_qs + QString::number(month.month()) + u"月"_qs;
        AddRecord({title, u"-1"_qs, site.work(), site.problems(), site.reporter(), RecordedAt(month), id,
                   site.weather(), site.temperature(month.month()), u"site@example.cn"_qs, u"1"_qs});
        ++id;
        const QString parent = ToText(monthId);
        for (QDate day = month; day.month() == month.month() && id < count; day = day.addDays(1)) {
            if (!site.works(day))
                continue;
            const QString dayName = QString::number(day.year()) + u'.' + QString::number(day.month()) + u'.' +
                                    QString::number(day.day());
            AddRecord({dayName, parent, site.work(), site.problems(), site.reporter(), RecordedAt(day), id,
                       site.weather(), site.temperature(day.month()), u"site@example.cn"_qs, site.mailed()});
            ++id;
        }
        month = month.addMonths(1);
    }
}

// ---- the measured steps ----

// The record walk of the rebuild alone: the same cursor moves and field reads under one lock.
int WalkRecords()
{
    int seen = 0;
    RecordDatabaseLock lock;
    GoToFirstRecord();
    const int count = RecordCount();
    for (int n = 1; n <= count; ++n) {
        if (!GoToRecord(n))
            continue;
        const QString title = ReadField(1).toString();
        const double parent = ToNumber(ReadField(2).toString());
        const int id = ReadField(7).toInt();
        seen += title.isEmpty() ? 0 : 1;
        seen += parent < -2 || id < 0 ? 1 : 0;
    }
    return seen;
}

// The rows the rebuild would hand to FillTree, for timing the fill on its own. Every id is
// unique here, so a parent is simply the row of that id.
QVector<TreeFillRow> RowsOfDatabase()
{
    QVector<TreeFillRow> rows;
    QHash<int, int> rowOfId;
    RecordDatabaseLock lock;
    const int count = RecordCount();
    for (int n = 1; n <= count; ++n) {
        GoToRecord(n);
        const int parent = int(ToNumber(ReadField(2).toString()));
        const int id = ReadField(7).toInt();
        int parentRow = -1;
        if (parent != -1) {
            const auto found = rowOfId.constFind(parent);
            if (found == rowOfId.constEnd())
                continue;
            parentRow = *found;
        }
        rowOfId.insert(id, int(rows.size()));
        rows.push_back({parentRow, TreeItemText(ReadField(1).toString(), id), id});
    }
    return rows;
}

struct Figures {
    int records = 0;
    int items = 0;
    double fillSeconds = 0;
    qint64 fileBytes = 0;
    double rebuild = 0;
    double walk = 0;
    double treeFill = 0;
    double selectCollapsed = 0;
    double selectExpanded = 0;
    double add = 0;
    double addRebuild = 0;
};

bool StartMainWindow(QTemporaryDir &dir)
{
    SetRunDirectoryForTest(dir.path());
    InitGlobals();
    if (!LoadWindow(MainWindowName))
        return false;
    WaitForWorkers();
    // The tree is shown only once the cover is opened.
    ToggleCoverPage();
    return WaitFor([] { return !IsCreated(CoverWindowName); });
}

void StopMainWindow()
{
    WaitForWorkers();
    DestroyWindowOrUnit(MainWindowName);
    WaitFor([] { return LoadedWindowCount() == 0; });
    CloseAllDatabases();
    FreeGlobalsAtExit();
}

bool Measure(int count, int runs, Figures &f)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !StartMainWindow(dir)) {
        std::fprintf(stderr, "cannot start the main window\n");
        return false;
    }
    const Unit tree(MainWindowName, TreeName);
    f.records = count;
    f.fillSeconds = TimeMs([&] { FillDatabase(count); }) / 1000.0;
    for (const QFileInfo &file : QDir(dir.path() + u"/data"_qs).entryInfoList(QDir::Files))
        f.fileBytes += file.size();
    std::printf("  %d records stored in %.1f s (%.1f MB in the data folder)\n", count, f.fillSeconds,
                double(f.fileBytes) / 1e6);
    std::fflush(stdout);

    LoadRecordTree(); // warms the caches the way the start-up rebuild would
    f.items = GetTreeItemCount(tree);

    std::vector<double> rebuild, walk, fill, selectCollapsed, selectExpanded, add, addRebuild;
    for (int r = 0; r < runs; ++r) {
        rebuild.push_back(TimeMs([] { LoadRecordTree(); }));
        walk.push_back(TimeMs([] { WalkRecords(); }));
    }
    const QVector<TreeFillRow> rows = RowsOfDatabase();
    for (int r = 0; r < runs; ++r)
        fill.push_back(TimeMs([&] { FillTree(tree, rows); }));

    // The last item is the last day of the last month: its record is the last one stored, so the
    // lookup visits every record. After a rebuild its month is collapsed, and showing the item
    // expands it; the item before it then lies in an expanded month.
    const int last = GetTreeItemCount(tree) - 1;
    bool keysRight = true;
    for (int r = 0; r < runs && last >= 1; ++r) {
        LoadRecordTree();
        selectCollapsed.push_back(TimeMs([&] { tree.setCurrentIndex(last); }));
        keysRight = keysRight && CurrentRecordKey == ToText(GetTreeItemData(tree, last));
        selectExpanded.push_back(TimeMs([&] { tree.setCurrentIndex(last - 1); }));
        keysRight = keysRight && CurrentRecordKey == ToText(GetTreeItemData(tree, last - 1));
    }
    if (!keysRight)
        std::fprintf(stderr, "  warning: a selection did not show its record\n");

    for (int r = 0; r < runs; ++r) {
        add.push_back(TimeMs([] { AddMonthRecord(); }));
        addRebuild.push_back(TimeMs([] { WaitForWorkers(); }));
    }
    if (GetTreeItemCount(tree) != f.items + runs)
        std::fprintf(stderr, "  warning: the adds did not all reach the tree\n");

    f.rebuild = Median(rebuild);
    f.walk = Median(walk);
    f.treeFill = Median(fill);
    f.selectCollapsed = Median(selectCollapsed);
    f.selectExpanded = Median(selectExpanded);
    f.add = Median(add);
    f.addRebuild = Median(addRebuild);
    StopMainWindow();
    return true;
}

void PrintTable(const std::vector<Figures> &all)
{
    struct Row {
        const char *name;
        double Figures::*value;
    };
    const Row rows[] = {
        {"rebuild LoadRecordTree (UI thread)", &Figures::rebuild},
        {"  record walk alone", &Figures::walk},
        {"  FillTree alone", &Figures::treeFill},
        {"select last item (month collapsed)", &Figures::selectCollapsed},
        {"select item (month expanded)", &Figures::selectExpanded},
        {"AddMonthRecord, own return", &Figures::add},
        {"  rebuild it starts (WaitForWorkers)", &Figures::addRebuild},
    };
    std::printf("\n%-38s", "median, ms");
    for (const Figures &f : all)
        std::printf(" %10d", f.records);
    for (size_t i = 1; i < all.size(); ++i)
        std::printf("   x%-6.1f", double(all[i].records) / all[i - 1].records);
    std::printf("\n");
    for (const Row &row : rows) {
        std::printf("%-38s", row.name);
        for (const Figures &f : all)
            std::printf(" %10.2f", f.*row.value);
        for (size_t i = 1; i < all.size(); ++i) {
            const double before = all[i - 1].*row.value;
            if (before > 0)
                std::printf("   x%-6.2f", (all[i].*row.value) / before);
            else
                std::printf("   %-7s", "-");
        }
        std::printf("\n");
    }
    std::printf("%-38s", "tree items");
    for (const Figures &f : all)
        std::printf(" %10d", f.items);
    std::printf("\n(xA/B columns: the figure's growth next to the growth of the record count in the header)\n");
}

std::vector<int> Sizes;

// Runs inside RunProgram, so the application object goes before the other statics do.
int BenchEntry()
{
    RuntimeStartup();
    SetTimeScale(0);
    SetMessageBoxResponder([](const QString &text, int, const QString &caption) {
        std::fprintf(stderr, "message box %s: %s\n", qPrintable(caption), qPrintable(text));
        return MsgOk;
    });

    const char *buildType = WORKLOG_BUILD_TYPE;
    std::printf("bench_tree: build type %s, %u hardware threads, database under %s\n",
                *buildType ? buildType : "(none)", std::thread::hardware_concurrency(),
                qPrintable(QDir::tempPath()));
#ifndef NDEBUG
    std::printf("  note: assertions are on (not a Release build); figures are not representative\n");
#endif

    std::vector<Figures> all;
    for (int n : Sizes) {
        const int runs = n >= 50000 ? 3 : 5;
        std::printf("N = %d (median of %d runs)\n", n, runs);
        std::fflush(stdout);
        Figures f;
        if (!Measure(n, runs, f))
            return 1;
        all.push_back(f);
    }
    PrintTable(all);
    std::fflush(stdout);
    SetMessageBoxResponder({});
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (const int n = std::atoi(argv[i]); n > 0)
            Sizes.push_back(n);
    if (Sizes.empty())
        Sizes = {1000, 10000, 50000};

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + QStringLiteral("/worklog-xdg");
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    }
    static const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (type == QtWarningMsg && message.contains(QLatin1String("does not support setting window masks")))
                return;
            previous(type, context, message);
        });
    return RunProgram(argc, argv, BenchEntry, RegisterWindowTemplates);
}
