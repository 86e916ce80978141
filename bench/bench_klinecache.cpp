// Market file loading: loadKlineCache against Qt's own QDataStream container operator and
// against a plain sequential read of the same file, and the loader's peak memory.
#include "Bench.h"
#include "Memory.h"

#include "data/KlineCache.h"
#include "tests/support/KlineCacheWriter.h"
#include "tests/support/QtStreamKlineReader.h"
#include "tools/samplemarket/SampleMarket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <limits>

namespace {

const char fileVariable[] = "TREVANO_BENCH_KLINE_FILE";

// Writes the generated market to `path`; returns the number of K-lines.
qint64 writeMarket(const Bench::Options &options, const QString &path)
{
    SampleMarket::Options market;
    market.items = options.items;
    market.days = options.days;
    market.seed = options.seed;
    const SampleMarket::Market generated = SampleMarket::generate(market);
    qint64 lines = 0;
    for (const QVector<KLineData> &series : generated.data)
        lines += series.size();
    KlineCacheWriter::saveMarketFile(path, generated.data);
    return lines;
}

qint64 countLines(const KLineDataMap &map)
{
    qint64 lines = 0;
    for (const QVector<KLineData> &series : map)
        lines += series.size();
    return lines;
}

} // namespace

TREVANO_BENCH(klinecache)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kline_cache.bin"));
    const qint64 lines = writeMarket(options, path);
    Bench::report(QStringLiteral("K-lines"), double(lines), QStringLiteral(""));
    Bench::report(QStringLiteral("file size"), QFile(path).size() / 1048576.0, QStringLiteral("MiB"));

    const double plain = Bench::bestOf(3, [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        quint64 sum = 0;
        qint64 got;
        while ((got = file.read(chunk.data(), chunk.size())) > 0)
            sum += uchar(chunk[int(got - 1)]);
        if (sum == 42)
            std::puts("");
    });
    // The loader's own time: the map it filled is checked and freed after the clock stops.
    double loader = std::numeric_limits<double>::max();
    for (int run = 0; run < 3; ++run) {
        KLineDataMap map;
        QElapsedTimer timer;
        timer.start();
        const bool loaded = loadKlineCache(path, map);
        loader = std::min(loader, double(timer.nsecsElapsed()));
        if (!loaded || countLines(map) != lines)
            qFatal("loadKlineCache failed");
    }
    const double qt = Bench::bestOf(2, [&] {
        KLineDataMap map;
        if (!loadKlineCacheWithQtStream(path, map) || countLines(map) != lines)
            qFatal("Qt stream read failed");
    });

    Bench::report(QStringLiteral("plain sequential read"), plain / lines, QStringLiteral("ns/K-line"));
    Bench::report(QStringLiteral("loadKlineCache"), loader / lines, QStringLiteral("ns/K-line"));
    Bench::report(QStringLiteral("QDataStream container operator"), qt / lines, QStringLiteral("ns/K-line"));
    Bench::report(QStringLiteral("loadKlineCache / Qt operator"), loader / qt, QStringLiteral("(goal <= 0.25)"));
    Bench::report(QStringLiteral("loadKlineCache / plain read"), loader / plain, QStringLiteral("(goal <= 2)"));

    // Peak memory in a fresh process, so nothing this one allocated counts.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(fileVariable), path);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("klinecache_memory"), QStringLiteral("--items"), QString::number(options.items),
                 QStringLiteral("--days"), QString::number(options.days)});
    child.waitForFinished(-1);
}

// Loads the market file once and reports the growth of the peak resident set over the
// resident set before the load (VmHWM after minus VmRSS before), against the K-lines' own
// size. Run by `klinecache` in a child process; alone it generates its own file.
TREVANO_BENCH(klinecache_memory)
{
    QTemporaryDir dir;
    QString path = qEnvironmentVariable(fileVariable);
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("kline_cache.bin"));
        writeMarket(options, path);
        std::printf("(measure it from a fresh process: `bench klinecache` does)\n");
    }
    const qint64 before = Bench::statusKilobytes("VmRSS");
    KLineDataMap map;
    if (!loadKlineCache(path, map))
        qFatal("loadKlineCache failed");
    const qint64 peak = Bench::statusKilobytes("VmHWM");
    const double lineBytes = double(countLines(map)) * sizeof(KLineData);
    Bench::report(QStringLiteral("loader peak memory (VmHWM - VmRSS before)"), (peak - before) / 1024.0, QStringLiteral("MiB"));
    Bench::report(QStringLiteral("K-lines x sizeof(KLineData)"), lineBytes / 1048576.0, QStringLiteral("MiB"));
    Bench::report(QStringLiteral("peak / K-line bytes"), (peak - before) * 1024.0 / lineBytes, QStringLiteral("(goal <= 1.15)"));
}
