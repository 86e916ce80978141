// Writes a synthetic market: kline_cache.bin and the matching goods_cache_clean.json.
#include "tests/support/GoodsCacheWriter.h"
#include "tests/support/KlineCacheWriter.h"
#include "tools/samplemarket/SampleMarket.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("trevano-samplemarket"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a deterministic synthetic market."));
    parser.addHelpOption();
    const QCommandLineOption marketDir(QStringLiteral("market-dir"),
                                       QStringLiteral("Folder that receives kline_cache.bin."),
                                       QStringLiteral("folder"), QStringLiteral("."));
    const QCommandLineOption namesFile(QStringLiteral("names"),
                                       QStringLiteral("Path of the goods_cache_clean.json to write."),
                                       QStringLiteral("file"), QStringLiteral("goods_cache_clean.json"));
    const QCommandLineOption items(QStringLiteral("items"), QStringLiteral("Number of items."),
                                   QStringLiteral("count"), QStringLiteral("3000"));
    const QCommandLineOption days(QStringLiteral("days"), QStringLiteral("Number of days."),
                                  QStringLiteral("count"), QStringLiteral("365"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed."),
                                  QStringLiteral("number"), QStringLiteral("1"));
    const QCommandLineOption lastDay(QStringLiteral("last-day"),
                                     QStringLiteral("Date of the last K-line (yyyy-MM-dd); default yesterday."),
                                     QStringLiteral("date"));
    parser.addOptions({marketDir, namesFile, items, days, seed, lastDay});
    parser.process(app);

    // Each option starts from the Options defaults. lastDay is replaced only when --last-day is
    // given, so the validity check below also applies to the default.
    SampleMarket::Options options;
    bool itemsOk = false;
    bool daysOk = false;
    bool seedOk = false;
    // toInt and toUInt report failure through the flag: "abc", or "-1" for --seed, leaves the flag
    // false and the value 0.
    options.items = parser.value(items).toInt(&itemsOk);
    options.days = parser.value(days).toInt(&daysOk);
    options.seed = parser.value(seed).toUInt(&seedOk);
    if (parser.isSet(lastDay))
        options.lastDay = QDate::fromString(parser.value(lastDay), Qt::ISODate);
    // Zero items is accepted, but at least one day is required. Any unparsable number or date,
    // such as --days 0 or a month 13 in --last-day, ends the run with exit code 2 before anything
    // is generated or written.
    if (!itemsOk || options.items < 0 || !daysOk || options.days < 1 || !seedOk
        || !options.lastDay.isValid()) {
        std::fprintf(stderr, "invalid --items, --days, --seed or --last-day\n");
        return 2;
    }

    const SampleMarket::Market market = SampleMarket::generate(options);

    const QString folder = parser.value(marketDir);
    const QString marketPath = QDir(folder).filePath(QStringLiteral("kline_cache.bin"));
    const QString namesPath = parser.value(namesFile);
    // The goods file records the end of the last day as its update time, so yyyy-MM-dd becomes
    // "yyyy-MM-dd 23:59:59".
    const QString lastUpdate = options.lastDay.toString(Qt::ISODate) + QStringLiteral(" 23:59:59");
    // The market file is written first, and if that fails the names file is not written at all.
    // mkpath also succeeds when the folder already exists, so the default "." passes. Write
    // failures exit with 1, distinct from the 2 given for bad options.
    if (!QDir().mkpath(folder) || !KlineCacheWriter::saveMarketFile(marketPath, market.data)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(marketPath));
        return 1;
    }
    // Only the names file's parent folder is created, and for the default relative name that is
    // the current folder.
    if (!QDir().mkpath(QFileInfo(namesPath).absolutePath())
        || !GoodsCacheWriter::save(namesPath, market.goods, lastUpdate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(namesPath));
        return 1;
    }
    // The paths are printed as absolute paths so the summary shows where the relative defaults
    // were written.
    std::printf("%d items x %d days up to %s\n  %s\n  %s\n", options.items, options.days,
                qPrintable(options.lastDay.toString(Qt::ISODate)), qPrintable(QFileInfo(marketPath).absoluteFilePath()),
                qPrintable(QFileInfo(namesPath).absoluteFilePath()));
    return 0;
}
