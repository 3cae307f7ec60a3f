// Timing of the record tree as a site's database grows: the rebuild, a selection change and
// an add, each on a database of years of months and working days.
//
//   bench_tree [record counts...]        default: 1000 10000 50000
//
// Runs the main window offscreen in a fresh run directory per size. Fixed animation delays
// are scaled to zero, so the figures are the work itself. TMPDIR picks where the database
// lives (the fill commits every record, so a slow disk only slows the fill).
#include "app/entry.h"
#include "bench/bench_support.h"
#include "app/globals.h"
#include "logbook/record_commands.h"
#include "logbook/record_page.h"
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
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <unistd.h>

using namespace platform;
using bench::LongestStall;
using bench::StopMainWindow;
using bench::WaitFor;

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

// A system call that strace can show between the syncs: with
// strace -f -e trace=fsync,fdatasync,sync_file_range,access the syncs of one command lie
// between its two marks.
void Mark(const char *what)
{
    ::access(("/nonexistent/bench-mark-" + std::string(what)).c_str(), F_OK);
}

bool NoWorkers()
{
    return RunningWorkerCount() == 0;
}

// Runs the user-interface thread's event loop, as the program does, until the workers end.
void RunUntilWorkersEnd()
{
    while (!NoWorkers())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

double ResidentMegabytes()
{
    malloc_trim(0);
    QFile statm(u"/proc/self/statm"_qs);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1e6 : 0;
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
    double treeFillSlowest = 0;
    double selectCollapsed = 0;
    double selectExpanded = 0;
    double selectRandom = 0;
    double add = 0;
    double addRebuild = 0;
    double remove = 0;
    double startup = 0;
    double emptyStartup = 0;
    double emptyStartupTree = 0;
    double startupTree = 0;
    double memory = 0;
    double emptyMemory = 0;
    double stallRebuildUi = 0;
    double stallRebuildWorker = 0;
    double stallSelect = 0;
    double stallSelectRandom = 0;
    double stallAdd = 0;
    double stallDelete = 0;
    bool samePaths = false;
};

bool StartMainWindow(const QString &dir, double *startup = nullptr, double *startupTree = nullptr)
{
    SetRunDirectoryForTest(dir);
    InitGlobals();
    const auto start = std::chrono::steady_clock::now();
    if (!LoadWindow(MainWindowName))
        return false;
    const auto loaded = std::chrono::steady_clock::now();
    RunUntilWorkersEnd();
    const auto end = std::chrono::steady_clock::now();
    if (startup)
        *startup = std::chrono::duration<double, std::milli>(loaded - start).count();
    if (startupTree)
        *startupTree = std::chrono::duration<double, std::milli>(end - start).count();
    // The tree is shown only once the cover is opened.
    ToggleCoverPage();
    return WaitFor([] { return !IsCreated(CoverWindowName); });
}

// Stops and starts again on the same book: the median start-up of a few restarts.
bool Restart(const QString &dir, int runs, double &startup, double &startupTree)
{
    std::vector<double> ui, tree;
    for (int r = 0; r < runs; ++r) {
        StopMainWindow();
        double a = 0, b = 0;
        if (!StartMainWindow(dir, &a, &b))
            return false;
        ui.push_back(a);
        tree.push_back(b);
    }
    startup = Median(ui);
    startupTree = Median(tree);
    return true;
}

// Each item as "depth value text", in index order.
QStringList TreeShape(const Unit &tree)
{
    QStringList shape;
    for (int i = 0; i < GetTreeItemCount(tree); ++i)
        shape << QStringLiteral("%1 %2 %3").arg(GetTreeItemDepth(tree, i)).arg(GetTreeItemData(tree, i)).arg(GetTreeItemText(tree, i));
    return shape;
}

QString FieldsIf(bool found)
{
    QString out = found ? u"found"_qs : u"none"_qs;
    for (int f = 1; found && f <= 11; ++f)
        out += u'|' + ReadField(f).toString();
    return out;
}

// The rebuild's tree and the indexed lookup against the plain steps: each record read at its
// number, its parent found by scanning the items back from the last, the lookup by walking.
bool FastPathsMatchPlainWalk(const Unit &tree)
{
    LoadRecordTree();
    const QStringList fast = TreeShape(tree);
    ClearTree(tree);
    {
        RecordDatabaseLock lock;
        for (int n = 1, count = RecordCount(); n <= count; ++n) {
            GoToRecord(n);
            const int parent = int(std::trunc(ToNumber(ReadField(2).toString())));
            const int id = ReadField(7).toInt();
            int under = -1;
            for (int i = GetTreeItemCount(tree) - 1; parent != -1 && i >= 0 && under < 0; --i)
                under = GetTreeItemData(tree, i) == parent ? i : -1;
            if (parent == -1 || under >= 0)
                AddTreeItem(tree, under, TreeItemText(ReadField(1).toString(), id), 0, {}, id);
        }
    }
    bool same = TreeShape(tree) == fast;
    QStringList keys{u"01"_qs, u"+1"_qs, u" 1"_qs, u"-0"_qs, u"获取失败"_qs, QString(), u"2147483648"_qs};
    for (int i = 0; i < GetTreeItemCount(tree); i += std::max(1, GetTreeItemCount(tree) / 200))
        keys << ToText(GetTreeItemData(tree, i));
    for (const QString &key : std::as_const(keys)) {
        CurrentRecordKey = key;
        RecordDatabaseLock lock;
        const QString indexed = FieldsIf(FindSelectedRecord());
        GoToFirstRecord();
        same = same && indexed == FieldsIf(FindRecord(MatchesSelectedRecordId));
    }
    LoadRecordTree();
    return same;
}

void SelectLast(const Unit &tree)
{
    tree.setCurrentIndex(GetTreeItemCount(tree) - 1);
}

QString ResidentDirectory;

// Started as "bench_tree --resident DIR": opens the book there, selects its last item and
// prints the resident memory.
int ResidentEntry()
{
    RuntimeStartup();
    SetTimeScale(0);
    if (!StartMainWindow(ResidentDirectory))
        return 1;
    // Both books show the same kind of text first, so the font's glyphs count alike.
    SiteWriter site(11u);
    QString all;
    for (int i = 0; i < 40; ++i)
        all += site.work() + site.problems();
    Unit(MainWindowName, u"编辑框1_工作情况"_qs).setContent(all);
    Unit(MainWindowName, u"编辑框1_问题"_qs).setContent(all);
    WaitFor([] { return false; }, 100);
    SelectLast(Unit(MainWindowName, TreeName));
    WaitFor([] { return false; }, 100);
    std::printf("%.2f\n", ResidentMegabytes());
    std::fflush(stdout);
    StopMainWindow();
    return 0;
}

// The resident memory of a process that has done nothing but open the book, free of what
// storing the records left behind here.
double ResidentInFreshProcess(const QString &dir)
{
    StopMainWindow();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {u"--resident"_qs, dir});
    child.waitForFinished(120000);
    const double megabytes = child.readAllStandardOutput().trimmed().toDouble();
    StartMainWindow(dir);
    return megabytes;
}

bool Measure(int count, int runs, Figures &f)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !StartMainWindow(dir.path()) || !Restart(dir.path(), runs, f.emptyStartup, f.emptyStartupTree)) {
        std::fprintf(stderr, "cannot start the main window\n");
        return false;
    }
    f.emptyMemory = ResidentInFreshProcess(dir.path());
    const Unit tree(MainWindowName, TreeName);
    f.records = count;
    f.fillSeconds = TimeMs([&] { FillDatabase(count); }) / 1000.0;
    for (const QFileInfo &file : QDir(dir.path() + u"/data"_qs).entryInfoList(QDir::Files))
        f.fileBytes += file.size();
    std::printf("  %d records stored in %.1f s (%.1f MB in the data folder)\n", count, f.fillSeconds,
                double(f.fileBytes) / 1e6);
    std::fflush(stdout);

    if (!Restart(dir.path(), runs, f.startup, f.startupTree))
        return false;
    f.memory = ResidentInFreshProcess(dir.path());
    f.items = GetTreeItemCount(tree);

    std::vector<double> rebuild, walk, fill, selectCollapsed, selectExpanded, add, addRebuild, remove;
    std::vector<double> stallUi, stallWorker, stallSelect, stallAdd, stallDelete, selectRandom, stallSelectRandom;
    for (int r = 0; r < runs; ++r) {
        rebuild.push_back(TimeMs([] { LoadRecordTree(); }));
        walk.push_back(TimeMs([] { WalkRecords(); }));
        stallUi.push_back(LongestStall([] { LoadRecordTree(); }));
        stallWorker.push_back(LongestStall([] { StartThread(LoadRecordTreeThread); }, NoWorkers));
    }
    const QVector<TreeFillRow> rows = RowsOfDatabase();
    for (int r = 0; r < runs; ++r)
        fill.push_back(TimeMs([&] { FillTree(tree, rows); }));

    // The last item is the last day of the last month: its record is the last one stored, so the
    // walk would visit every record. After a rebuild its month is collapsed, and showing the item
    // expands it; the item before it then lies in an expanded month.
    const int last = GetTreeItemCount(tree) - 1;
    bool keysRight = true;
    for (int r = 0; r < runs && last >= 1; ++r) {
        LoadRecordTree();
        selectCollapsed.push_back(TimeMs([&] { tree.setCurrentIndex(last); }));
        keysRight = keysRight && CurrentRecordKey == ToText(GetTreeItemData(tree, last));
        selectExpanded.push_back(TimeMs([&] { tree.setCurrentIndex(last - 1); }));
        keysRight = keysRight && CurrentRecordKey == ToText(GetTreeItemData(tree, last - 1));
        LoadRecordTree();
        stallSelect.push_back(LongestStall([&] { tree.setCurrentIndex(last); }));
    }
    // Items anywhere in the tree, chosen in a random order after a rebuild: most of them lie in
    // a month still collapsed, some in one a choice before has expanded.
    std::mt19937 pick(20240502u);
    LoadRecordTree();
    for (int r = 0; r < 100 && last >= 1; ++r) {
        const int item = std::uniform_int_distribution<int>(0, last)(pick);
        stallSelectRandom.push_back(
            LongestStall([&] { selectRandom.push_back(TimeMs([&] { tree.setCurrentIndex(item); })); }));
        keysRight = keysRight && CurrentRecordKey == ToText(GetTreeItemData(tree, item));
    }
    if (!keysRight)
        std::fprintf(stderr, "  warning: a selection did not show its record\n");
    f.samePaths = FastPathsMatchPlainWalk(tree);

    for (int r = 0; r < runs; ++r) {
        Mark("add");
        add.push_back(TimeMs([] { AddMonthRecord(); }));
        Mark("add-end");
        addRebuild.push_back(TimeMs(RunUntilWorkersEnd));
        stallAdd.push_back(LongestStall([] { AddMonthRecord(); }, NoWorkers));
    }
    if (GetTreeItemCount(tree) != f.items + 2 * runs)
        std::fprintf(stderr, "  warning: the adds did not all reach the tree\n");
    for (int r = 0; r < runs; ++r) {
        SelectLast(tree);
        Mark("delete");
        remove.push_back(TimeMs([] { OnDeleteRecord(); }));
        Mark("delete-end");
        RunUntilWorkersEnd();
        SelectLast(tree);
        stallDelete.push_back(LongestStall([] { OnDeleteRecord(); }, NoWorkers));
    }
    if (GetTreeItemCount(tree) != f.items)
        std::fprintf(stderr, "  warning: the deletes did not all reach the tree\n");

    const std::pair<double Figures::*, const std::vector<double> *> medians[] = {
        {&Figures::rebuild, &rebuild},         {&Figures::walk, &walk},
        {&Figures::treeFill, &fill},           {&Figures::selectCollapsed, &selectCollapsed},
        {&Figures::selectExpanded, &selectExpanded}, {&Figures::selectRandom, &selectRandom},
        {&Figures::add, &add},                 {&Figures::addRebuild, &addRebuild},
        {&Figures::remove, &remove},
    };
    for (const auto &[figure, samples] : medians)
        f.*figure = Median(*samples);
    // A stall is judged by the longest one, of every run.
    const std::pair<double Figures::*, const std::vector<double> *> longest[] = {
        {&Figures::treeFillSlowest, &fill},    {&Figures::stallRebuildUi, &stallUi},
        {&Figures::stallRebuildWorker, &stallWorker}, {&Figures::stallSelect, &stallSelect},
        {&Figures::stallSelectRandom, &stallSelectRandom}, {&Figures::stallAdd, &stallAdd},
        {&Figures::stallDelete, &stallDelete},
    };
    for (const auto &[figure, samples] : longest)
        f.*figure = samples->empty() ? 0 : *std::max_element(samples->begin(), samples->end());
    StopMainWindow();
    return true;
}

// A book with duplicate ids, parents that are no whole number, flagged and purged rows, and
// records whose parent is missing or stored later.
bool AwkwardBookMatches()
{
    QTemporaryDir dir;
    if (!dir.isValid() || !StartMainWindow(dir.path()))
        return false;
    struct Awkward {
        const char16_t *title, *parent;
        int id;
    };
    const Awkward book[] = {{u"New", u"-1", 0},      {u"a", u"0", 1},      {u"dup", u"-1", 1},
                            {u"b", u"1", 2},         {u"c", u"abc", 3},    {u"d", u"-1.9", 4},
                            {u"later", u" 7", 5},    {u"e", u"-1", 7},     {u"orphan", u"99", 6},
                            {u"purged", u"4", 8},    {u"f", u"8", 9},      {u"flagged", u"-1", 10}};
    for (const Awkward &r : book)
        AddRecord({QString::fromUtf16(r.title), QString::fromUtf16(r.parent), u"w"_qs, u"p"_qs, u"r"_qs,
                   u"2024年3月5日"_qs, r.id, u"晴"_qs, u"1"_qs, u"x"_qs, u"0"_qs});
    {
        RecordDatabaseLock lock;
        // A lookup first, so that the purge keeps the index it built in step.
        FindRecordWithNumber(7, 1);
        GoToRecord(10);
        DeleteRecord();
        PurgeDeletedRecords();
        GoToRecord(11);
        DeleteRecord();
    }
    const bool same = FastPathsMatchPlainWalk(Unit(MainWindowName, TreeName));
    StopMainWindow();
    return same;
}

// Long memos shown in the page's work box, each the longest stall of setting it: 200,000
// characters in lines of a sentence or two and on a single line, 1 MB of UTF-8 on a single
// line, a million ASCII characters on a single line, and the last one set again.
void MeasureLongMemos()
{
    QTemporaryDir dir;
    if (!dir.isValid() || !StartMainWindow(dir.path()))
        return;
    SiteWriter site(7u);
    QString lines;
    while (lines.size() < 200000)
        lines += site.work() + u"\r\n"_qs;
    lines.truncate(200000);
    QString oneLine = lines;
    oneLine.remove(u"\r\n"_qs);
    QString megabyte;
    while (megabyte.toUtf8().size() < 1000000)
        megabyte += site.work().repeated(20);
    QString ascii;
    while (ascii.size() < 1000000)
        ascii += u"C30 concrete, 45 m3, slab 5F poured and vibrated; "_qs;
    ascii.truncate(1000000);
    const Unit box(MainWindowName, u"编辑框1_工作情况"_qs);
    const std::pair<const char *, const QString *> memos[] = {
        {"200,000 characters in lines", &lines},
        {"200,000 characters on one line", &oneLine},
        {"1 MB of UTF-8 on one line", &megabyte},
        {"1,000,000 ASCII characters on one line", &ascii},
        {"the same again", &ascii},
    };
    std::printf("long memos in the work box, longest stall:\n");
    for (const auto &[name, text] : memos) {
        const double stall = LongestStall([&] { box.setContent(*text); });
        std::printf("  %-40s %8.1f ms%s\n", name, stall, box.content() == *text ? "" : " (content differs!)");
    }
    StopMainWindow();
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
        {"  FillTree alone, slowest run", &Figures::treeFillSlowest},
        {"select last item (month collapsed)", &Figures::selectCollapsed},
        {"select item (month expanded)", &Figures::selectExpanded},
        {"select 100 random items, each", &Figures::selectRandom},
        {"AddMonthRecord, own return", &Figures::add},
        {"  rebuild it starts (event loop)", &Figures::addRebuild},
        {"OnDeleteRecord, own return", &Figures::remove},
        {"longest UI stall: rebuild on UI thread", &Figures::stallRebuildUi},
        {"  rebuild on a worker", &Figures::stallRebuildWorker},
        {"  first choice of the last item", &Figures::stallSelect},
        {"  choice of a random item", &Figures::stallSelectRandom},
        {"  add and its rebuild", &Figures::stallAdd},
        {"  delete and its rebuild", &Figures::stallDelete},
        {"start-up, LoadWindow (empty book)", &Figures::emptyStartup},
        {"start-up, LoadWindow (this book)", &Figures::startup},
        {"  until the tree is filled (empty)", &Figures::emptyStartupTree},
        {"  until the tree is filled (this)", &Figures::startupTree},
        {"resident MB, empty book", &Figures::emptyMemory},
        {"resident MB, this book", &Figures::memory},
    };
    std::printf("\n%-38s", "median (stalls: longest), ms");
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
    bench::StartRuntime();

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
    for (const Figures &f : all)
        std::printf("%d records: rebuild and indexed lookup %s the plain walk\n", f.records,
                    f.samePaths ? "give the same as" : "DIFFER from");
    std::printf("awkward book (duplicate ids, odd parents, deleted rows, orphans): %s\n",
                AwkwardBookMatches() ? "same as the plain walk" : "DIFFERS from the plain walk");
    std::fflush(stdout);
    MeasureLongMemos();
    std::fflush(stdout);
    SetMessageBoxResponder({});
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const bool resident = argc == 3 && qstrcmp(argv[1], "--resident") == 0;
    if (resident)
        ResidentDirectory = QString::fromLocal8Bit(argv[2]);
    for (int i = 1; i < argc && !resident; ++i)
        if (const int n = std::atoi(argv[i]); n > 0)
            Sizes.push_back(n);
    if (Sizes.empty())
        Sizes = {1000, 10000, 50000};

    bench::PrepareOffscreen();
    return RunProgram(argc, argv, resident ? ResidentEntry : BenchEntry, RegisterWindowTemplates);
}
