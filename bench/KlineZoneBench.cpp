// The market file's K-lines stored in a named time zone: what one such K-line costs the
// loader, against one in local time.
#include "Bench.h"

#include "data/KlineCache.h"
#include "tests/support/KlineCacheWriter.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

double nanosecondsPerKLine(const QString &path, qint64 lines)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        KLineDataMap map;
        if (!loadKlineCache(path, map))
            qFatal("loadKlineCache failed");
        best = std::min(best, timer.nsecsElapsed());
    }
    return double(best) / double(lines);
}

QString writeMarket(const QTemporaryDir &dir, const QString &name, const Bench::Options &options,
                    const QTimeZone &zone)
{
    const int items = qMax(1, options.items / 25);
    QVector<KlineCacheWriter::Entry> entries;
    for (int item = 0; item < items; ++item) {
        QVector<KLineData> lines;
        for (int day = 0; day < options.days; ++day) {
            const QDate date = QDate(2024, 1, 1).addDays(day);
            const QDateTime at = zone.isValid() ? QDateTime(date, QTime(0, 0), zone)
                                                : QDateTime(date, QTime(0, 0), Qt::LocalTime);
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
    const qint64 lines = qint64(qMax(1, options.items / 25)) * options.days;
    const QString local = writeMarket(dir, QStringLiteral("local.bin"), options, QTimeZone());
    const QString named = writeMarket(dir, QStringLiteral("named.bin"), options, QTimeZone("Asia/Shanghai"));
    Bench::report(QStringLiteral("K-lines per file"), double(lines), QString());
    Bench::report(QStringLiteral("local time"), nanosecondsPerKLine(local, lines), QStringLiteral("ns/K-line"));
    Bench::report(QStringLiteral("named zone"), nanosecondsPerKLine(named, lines), QStringLiteral("ns/K-line"));
}
