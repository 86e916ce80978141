/*
 * Writes a generated sample market as the market file in the application data folder and its goods
 * list into a temporary working folder. Then times building MainWindow against loading that file
 * alone, and reads the result table's row count before the window is deleted. The current
 * directory and the written files are restored or removed at the end.
 */
#include "Bench.h"

#include "app/StyleSheetLoader.h"
#include "data/KlineCache.h"
#include "tests/support/GoodsCacheWriter.h"
#include "tests/support/KlineCacheWriter.h"
#include "tools/samplemarket/SampleMarket.h"
#include "ui/MainWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double elapsedMs(const QElapsedTimer &timer)
{
    // Nanoseconds to milliseconds: 2,500,000 ns gives 2.5 ms.
    return timer.nsecsElapsed() / 1e6;
}

double loadAlone(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    KLineDataMap map;
    // A failed read is only logged; the elapsed time is returned either way.
    if (!loadKlineCache(path, map))
        std::fprintf(stderr, "market file could not be read: %s\n", qPrintable(path));
    return elapsedMs(timer);
}

} // namespace

// From constructing the main window to its first result table (market file, item names,
// category index, first volume-rank run, table fill), against reading the market file alone.
TREVANO_BENCH(mainwindow)
{
    initTrevanoResources();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    const QString marketPath = folder + QStringLiteral("/kline_cache.bin");
    // Removed before the window is built, so it starts without a config.ini left by an earlier
    // run.
    QFile::remove(folder + QStringLiteral("/config.ini"));

    QTemporaryDir workDir;
    const QString previousDir = QDir::currentPath();
    // The goods cache below goes into this folder, which stays the current directory while the
    // window is built.
    QDir::setCurrent(workDir.path());
    {
        SampleMarket::Options sample;
        sample.items = options.items;
        sample.days = options.days;
        sample.seed = options.seed;
        const SampleMarket::Market market = SampleMarket::generate(sample);
        KlineCacheWriter::saveMarketFile(marketPath, market.data);
        GoodsCacheWriter::save(workDir.filePath(QStringLiteral("goods_cache_clean.json")), market.goods,
                               QStringLiteral("bench"));
    }
    Bench::report(QStringLiteral("market file size"), QFileInfo(marketPath).size() / 1048576.0,
                  QStringLiteral("MiB"));

    loadAlone(marketPath); // warm the file cache, so both timings read from memory
    const double loadMs = loadAlone(marketPath);

    QElapsedTimer timer;
    timer.start();
    auto *window = new MainWindow;
    const double constructionMs = elapsedMs(timer);
    const int rows = window->findChild<QTableWidget *>(QStringLiteral("tableWidget"))->rowCount();
    delete window;

    Bench::report(QStringLiteral("load market file alone"), loadMs, QStringLiteral("ms"));
    Bench::report(QStringLiteral("MainWindow construction to first table"), constructionMs,
                  QStringLiteral("ms"));
    Bench::report(QStringLiteral("first table rows"), rows, QStringLiteral("rows"));
    // E.g. 130 ms to build against 100 ms to load gives 1.3, just at the target.
    Bench::report(QStringLiteral("construction / load (target <= 1.3)"), constructionMs / loadMs,
                  QStringLiteral("x"));

    // Restored before workDir is destroyed, so the process does not keep a removed folder as its
    // current directory.
    QDir::setCurrent(previousDir);
    QFile::remove(marketPath);
    QFile::remove(folder + QStringLiteral("/config.ini"));
}
