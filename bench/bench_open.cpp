// Timing of opening the encrypted record database as it grows, and of the part of it that
// reads the whole file looking for all-zero pages.
//
//   bench_open [record counts...]        default: 1000 10000 50000
//
// TMPDIR picks where the database lives. Each figure is the median of 7 runs; the file is
// in the page cache after the first, as it is at any start but the first after a boot.
#include "platform/recorddb.h"
#include "platform/recorddb_checks.h"
#include "support/log_fields.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace platform;

namespace {

const QString kPassword = QStringLiteral("plovrestan7318");

double MedianMs(const std::function<void()> &run)
{
    std::vector<double> ms;
    for (int i = 0; i < 7; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {1000, 10000, 50000};

    struct Row {
        int records;
        double megabytes, open, scan;
    };
    std::vector<Row> rows;
    for (const int count : counts) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("rz.edb"));
        if (!CreateDatabase(file, testenv::LogFields(), kPassword) || !OpenDatabase(file, QStringLiteral("数据库"), kPassword))
            return 1;
        // Work and problem texts of 50 to 300 characters, as a site writes them.
        for (int i = 0; i < count; ++i) {
            const QString text(50 + (i * 37) % 250, QChar(0x5de5 + i % 7));
            if (!AddRecord({QStringLiteral("2024.3.5"), QString::number(i / 25), text, text.left(60), QStringLiteral("张三"),
                            QStringLiteral("2024年3月5日"), i, QStringLiteral("晴"), QStringLiteral("20°C"), QString(),
                            QStringLiteral("0")}))
                return 1;
        }
        CloseAllDatabases();
        Row row{count, double(QFileInfo(file).size()) / (1 << 20), 0, 0};
        row.open = MedianMs([&] {
            OpenDatabase(file, QStringLiteral("数据库"), kPassword);
            CloseAllDatabases();
        });
        row.scan = MedianMs([&] { HasZeroPage(file, 1024); });
        rows.push_back(row);
        std::printf("%8d records  %7.1f MB  open %8.1f ms  zero-page scan %7.2f ms (%4.1f%% of the open)\n", row.records,
                    row.megabytes, row.open, row.scan, 100 * row.scan / row.open);
        std::fflush(stdout);
    }
    for (size_t i = 1; i < rows.size(); ++i)
        std::printf("x%.0f records: file x%.1f, open x%.1f, scan x%.1f\n", double(rows[i].records) / rows[0].records,
                    rows[i].megabytes / rows[0].megabytes, rows[i].open / rows[0].open, rows[i].scan / rows[0].scan);
    return 0;
}
