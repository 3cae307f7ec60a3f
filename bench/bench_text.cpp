// Long texts without a break: choosing a record whose work memo is one unbroken run, and
// starting the book on a heading of one unbroken run; texts with spaces beside them.
//
//   bench_text [memo|heading] [lengths...]     default: both, 100000 300000 1000000
//
// Runs the main window offscreen in a fresh run directory, fixed animation delays scaled
// to zero. Each figure is the longest gap between ticks of a 1 ms timer on the user-interface
// thread: the longest time the window could not answer.
#include "app/entry.h"
#include "bench/bench_support.h"
#include "app/globals.h"
#include "logbook/record_page.h"
#include "logbook/record_tree.h"
#include "platform/inifile.h"
#include "platform/recorddb.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/window.h"
#include "settings/settings_file.h"
#include "windows/cover_window.h"
#include "windows/main_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

using namespace platform;
using bench::LongestStall;
using bench::StopMainWindow;
using bench::WaitFor;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The cover's heading label, once it shows.
QWidget *HeadingLabel()
{
    for (QWidget *w : QApplication::allWidgets()) {
        if (w->objectName() != u"标签2"_qs || !w->isVisible())
            continue;
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (p->objectName() == CoverWindowName)
                return w;
    }
    return nullptr;
}

// The shapes of text measured: `length` characters each.
QString Repeated(const QString &piece, int length)
{
    QString out = piece.repeated(length / int(piece.size()) + 1);
    out.truncate(length);
    return out;
}

QString OneCharacter(int length)
{
    return Repeated(u"x"_qs, length);
}

QString HexDigests(int length)
{
    return Repeated(u"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"_qs, length);
}

QString Words(int length)
{
    return Repeated(u"C30 concrete, 45 m3, slab 5F poured and vibrated; "_qs, length);
}

struct Shape {
    const char *name;
    QString (*make)(int);
};
const Shape Shapes[] = {
    {"one character repeated", OneCharacter},
    {"hex digests, no break", HexDigests},
    {"words with spaces", Words},
};

// A book of one month and a day per shape and length, each day's work memo that text;
// choosing each day is measured, then the memo and the stored field are compared with it.
bool MeasureMemos(const std::vector<int> &lengths)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    SetRunDirectoryForTest(dir.path());
    InitGlobals();
    if (!LoadWindow(MainWindowName))
        return false;
    WaitForWorkers();
    ToggleCoverPage();
    if (!WaitFor([] { return !IsCreated(CoverWindowName); }))
        return false;
    std::vector<QString> texts;
    {
        RecordDatabaseLock lock;
        AddRecord({u"2026年12月"_qs, u"-1"_qs, QString(), QString(), QString(), ToText(QDateTime(QDate(2026, 12, 1), QTime(9, 0))),
                   0, u"晴"_qs, u"6°C"_qs, QString(), u"0"_qs});
        int id = 1;
        for (const Shape &shape : Shapes)
            for (int n : lengths) {
                texts.push_back(shape.make(n));
                AddRecord({u"2026.12."_qs + QString::number(id), u"0"_qs, texts.back(), u"无其他问题。"_qs, u"李工"_qs,
                           ToText(QDateTime(QDate(2026, 12, 1 + id % 28), QTime(17, 30))), id, u"晴"_qs, u"6°C"_qs,
                           QString(), u"0"_qs});
                ++id;
            }
    }
    LoadRecordTree();
    const Unit tree(MainWindowName, u"树型框1"_qs);
    const Unit box(MainWindowName, u"编辑框1_工作情况"_qs);
    ExpandTreeItem(tree, 0);
    WaitFor([] { return false; }, 300);
    std::printf("choosing a record whose work memo is one line of N characters, longest stall:\n");
    std::printf("  %-26s", "");
    for (int n : lengths)
        std::printf(" %12d", n);
    for (size_t i = 1; i < lengths.size(); ++i)
        std::printf("   x%-6.1f", double(lengths[i]) / lengths[i - 1]);
    std::printf("\n");
    size_t at = 0;
    bool allSame = true;
    for (const Shape &shape : Shapes) {
        std::printf("  %-26s", shape.name);
        std::vector<double> stalls;
        for (size_t i = 0; i < lengths.size(); ++i, ++at) {
            const QString &text = texts[at];
            // Back to the month first, so each choice shows a new text.
            tree.setCurrentIndex(0);
            WaitFor([] { return false; }, 200);
            const double stall = LongestStall([&] { tree.setCurrentIndex(int(at) + 1); }, [] { return true; }, 300);
            stalls.push_back(stall);
            bool same = box.content() == text;
            {
                RecordDatabaseLock lock;
                same = same && FindSelectedRecord() && ReadField(3).toString() == text;
            }
            allSame = allSame && same;
            std::printf(" %9.1f ms%s", stall, same ? "" : "!");
            std::fflush(stdout);
        }
        for (size_t i = 1; i < stalls.size(); ++i)
            std::printf("   x%-6.2f", stalls[i] / stalls[i - 1]);
        std::printf("\n");
    }
    std::printf("  memo and stored field equal to the text stored: %s\n", allSame ? "yes, every one" : "NO (marked !)");
    StopMainWindow();
    return true;
}

// The program started on a settings file whose heading is the text: the longest stall from
// LoadWindow until the cover is shown, and one repaint of the cover after it.
bool MeasureHeadings(const std::vector<int> &lengths)
{
    std::printf("starting on a heading of N characters without a break, longest stall / one repaint of its label:\n");
    for (const Shape &shape : Shapes) {
        if (shape.make == Words)
            continue;
        std::printf("  %-26s", shape.name);
        for (int n : lengths) {
            QTemporaryDir dir;
            if (!dir.isValid())
                return false;
            SetRunDirectoryForTest(dir.path());
            QDir().mkpath(dir.path() + u"/data"_qs);
            const QString heading = shape.make(n);
            if (!WriteIniText(SettingsFilePath(), u"界面"_qs, u"表头"_qs, heading))
                return false;
            InitGlobals();
            const double stall = LongestStall([] { LoadWindow(MainWindowName); },
                                              [] { return HeadingLabel() != nullptr; }, 1000);
            double repaint = -1;
            if (QWidget *label = HeadingLabel()) {
                const auto start = Clock::now();
                label->repaint();
                repaint = MsSince(start);
            }
            const bool untouched = ReadIniText(SettingsFilePath(), u"界面"_qs, u"表头"_qs) == heading;
            std::printf(" %8d: %8.1f / %7.1f ms%s", n, stall, repaint, untouched ? "" : " (file changed!)");
            std::fflush(stdout);
            StopMainWindow();
        }
        std::printf("\n");
    }
    return true;
}

bool DoMemos = true;
bool DoHeadings = true;
std::vector<int> Lengths;

int BenchEntry()
{
    bench::StartRuntime();
#ifndef NDEBUG
    std::printf("note: assertions are on (not a Release build); figures are not representative\n");
#endif
    const bool ok = (!DoMemos || MeasureMemos(Lengths)) && (!DoHeadings || MeasureHeadings(Lengths));
    SetMessageBoxResponder({});
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "memo") == 0)
            DoHeadings = false;
        else if (qstrcmp(argv[i], "heading") == 0)
            DoMemos = false;
        else if (const int n = std::atoi(argv[i]); n > 0)
            Lengths.push_back(n);
    }
    if (Lengths.empty())
        Lengths = {100000, 300000, 1000000};
    bench::PrepareOffscreen();
    return RunProgram(argc, argv, BenchEntry, RegisterWindowTemplates);
}
