// The market file's K-lines stored in a named time zone: what one such K-line costs the
// loader, against one in local time.
#include "Bench.h"

#include "data/KlineCache.h"
#include "tests/support/KlineCacheWriter.h"

#include <QTemporaryDir>
#include <QTimeZone>

namespace {

// Loads the file three times, each into its own map, and returns the best time divided by the
// K-line count.
double nanosecondsPerKLine(const QString &path, qint64 lines)
{
    // Each run's map outlives the clock: freeing it is not the loader's time.
    KLineDataMap maps[3];
    int run = 0;
    const qint64 best = Bench::bestOf(3, [&] {
        // run++ gives each of the three calls its own map, so an earlier result is never reused or
        // freed inside the timing.
        if (!loadKlineCache(path, maps[run++]))
            qFatal("loadKlineCache failed");
    });
    return double(best) / double(lines);
}

QString writeMarket(const QTemporaryDir &dir, const QString &name, const Bench::Options &options,
                    const QTimeZone &zone)
{
    // One item in 25, and at least one; for example, 5000 items and 700 days give 200 items and
    // 140,000 K-lines.
    const int items = qMax(1, options.items / 25);
    QVector<KlineCacheWriter::Entry> entries;
    for (int item = 0; item < items; ++item) {
        QVector<KLineData> lines;
        for (int day = 0; day < options.days; ++day) {
            const QDate date = QDate(2024, 1, 1).addDays(day);
            // An invalid zone, such as a default-built QTimeZone, selects local time.
            const QDateTime at = zone.isValid() ? QDateTime(date, QTime(0, 0), zone)
                                                : QDateTime(date, QTime(0, 0), Qt::LocalTime);
            // Every bar has the same prices and volume, so the two files differ only in how their
            // times are stored.
            lines.append({at, 1.0, 2.0, 0.5, 1.5, 100});
        }
        entries.append({QString::number(item), lines});
    }
    const QString path = dir.filePath(name);
    KlineCacheWriter::saveMarketFile(path, entries);
    return path;
}

} // namespace

TREVANO_BENCH(klinecache_zones)
{
    QTemporaryDir dir;
    // This must match the count writeMarket produces, since it divides the load time.
    const qint64 lines = qint64(qMax(1, options.items / 25)) * options.days;
    const QString local = writeMarket(dir, QStringLiteral("local.bin"), options, QTimeZone());
    const QString named = writeMarket(dir, QStringLiteral("named.bin"), options, QTimeZone("Asia/Shanghai"));
    Bench::report(QStringLiteral("K-lines per file"), double(lines), QString());
    Bench::report(QStringLiteral("local time"), nanosecondsPerKLine(local, lines), QStringLiteral("ns/K-line"));
    Bench::report(QStringLiteral("named zone"), nanosecondsPerKLine(named, lines), QStringLiteral("ns/K-line"));
}
