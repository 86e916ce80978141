/*
 * Checks the generated sample market, built once in initTestCase from small options (400 items,
 * 120 days, seed 7) and kept in the member that every later slot reads. Equal options must give
 * byte-identical cache files and equal goods, and another seed must give different bytes. Each
 * series must be contiguous daily bars ending on the last day with consistent prices. The category
 * index and the wear and finish names must all have members, each screener run with its default
 * parameters must list at least three rows, and a written cache file must read back.
 */
#include "analysis/AccumulationAnalyzer.h"
#include "analysis/AdvantageKlineAnalyzer.h"
#include "analysis/VolumeAnomalyAnalyzer.h"
#include "analysis/VolumeRankAnalyzer.h"
#include "data/GoodsNameResolver.h"
#include "data/ItemCategoryIndex.h"
#include "data/KlineCache.h"
#include "tests/support/KlineCacheWriter.h"
#include "tests/support/TestMain.h"
#include "tools/samplemarket/SampleMarket.h"
#include "tools/samplemarket/SampleNames.h"

#include <QTableWidget>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// Builds the options anew on each call, so the tests also use it as the expected item count, day
// count and last day.
SampleMarket::Options smallMarket(quint32 seed = 7)
{
    SampleMarket::Options options;
    options.items = 400;
    options.days = 120;
    options.seed = seed;
    options.lastDay = QDate(2026, 12, 13);
    return options;
}

// Serializes through the cache writer's market-file layout, so comparing the bytes compares every
// bar of two markets at once.
QByteArray bytesOf(const SampleMarket::Market &market)
{
    return KlineCacheWriter::marketFile(KlineCacheWriter::entriesOf(market.data));
}

// The screeners with the parameters the main window runs them with when config.ini holds
// none, over the whole market up to its last day.
int screenerRows(int screener, const KLineDataMap &data, const GoodsNameResolver &names, QDate lastDay)
{
    // The end time lies after the midnight dates that the generator gives the last day's bars, as
    // klinesArePlausible checks.
    const QDateTime end(lastDay, QTime(23, 59, 59));
    // Each case below builds one analyzer and hands it to this pointer, which deletes it on return
    // together with the table it owns.
    std::unique_ptr<IAnalyzer> analyzer;
    switch (screener) {
    case 0: {
        auto *volumeRank = new VolumeRankAnalyzer;
        volumeRank->setMinVolume(50);
        volumeRank->setMinPrice(30.0);
        volumeRank->setEndDate(end);
        analyzer.reset(volumeRank);
        break;
    }
    case 1: {
        auto *risingRun = new AdvantageKlineAnalyzer;
        risingRun->setMinVolume(50);
        risingRun->setMinPrice(30.0);
        risingRun->setDays(3);
        risingRun->setAnalysisDate(end);
        analyzer.reset(risingRun);
        break;
    }
    // Rows 2 and 3 share every setting except the box length of 7 or 14 days.
    case 2:
    case 3: {
        auto *accumulation = new AccumulationAnalyzer;
        accumulation->setMinVolume(50);
        accumulation->setMinPrice(0.5);
        accumulation->setDays(screener == 2 ? 7 : 14); // the main window's and the backtest's
        accumulation->setMultiple(2.0);
        accumulation->setPriceChange(0.03);
        accumulation->setMidVolume(30);
        accumulation->setBoxAmplitude(0.15);
        accumulation->setAnalysisDate(end);
        analyzer.reset(accumulation);
        break;
    }
    // Row 4, and any other index, runs the volume anomaly screener.
    default: {
        auto *anomaly = new VolumeAnomalyAnalyzer;
        anomaly->setMinVolume(50);
        anomaly->setMinPrice(30.0);
        anomaly->setPeriodDays(7);
        anomaly->setMultiple(2.0);
        anomaly->setChangeRange(0, 100.0);
        anomaly->setAmplitudeRange(0, 0.10);
        anomaly->setEndDate(end);
        analyzer.reset(anomaly);
        break;
    }
    }
    analyzer->setDataSource(&data);
    analyzer->setNameResolver(&names);
    QTableWidget *table = analyzer->resultWidget(); // owned by the analyzer
    // The spy is attached before analyze() so that an emission during the call is counted;
    // anything but exactly one completion returns -1, which fails the caller's check for at least
    // three rows.
    QSignalSpy completed(analyzer.get(), &IAnalyzer::analysisCompleted);
    analyzer->analyze();
    return completed.count() == 1 ? table->rowCount() : -1;
}

} // namespace

class TestSampleMarket : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameOptionsSameMarket();
    void klinesArePlausible();
    void everyCategoryAndFilterHasMembers();
    void everyScreenerFindsSomething_data();
    void everyScreenerFindsSomething();
    void writtenFileLoadsBack();

private:
    // Filled once in initTestCase; no slot changes it.
    SampleMarket::Market market;
};

void TestSampleMarket::initTestCase()
{
    market = SampleMarket::generate(smallMarket());
    // One series and one goods entry per generated item.
    QCOMPARE(market.data.size(), smallMarket().items);
    QCOMPARE(market.goods.size(), smallMarket().items);
}

void TestSampleMarket::sameOptionsSameMarket()
{
    const SampleMarket::Market again = SampleMarket::generate(smallMarket());
    QVERIFY(bytesOf(again) == bytesOf(market));
    for (int i = 0; i < market.goods.size(); ++i) {
        QCOMPARE(again.goods[i].id, market.goods[i].id);
        QCOMPARE(again.goods[i].name, market.goods[i].name);
    }
    // A different seed (8 instead of 7) must change the generated bars.
    QVERIFY(bytesOf(SampleMarket::generate(smallMarket(8))) != bytesOf(market));
}

void TestSampleMarket::klinesArePlausible()
{
    // Local midnight of the options' last day, which every series must end on.
    const QDateTime lastDay(QDate(2026, 12, 13), QTime(0, 0), Qt::LocalTime);
    for (auto it = market.data.cbegin(); it != market.data.cend(); ++it) {
        const QVector<KLineData> &series = it.value();
        // A series may start later than the full 120 days, but it is never empty.
        QVERIFY(!series.isEmpty() && series.size() <= smallMarket().days);
        QCOMPARE(series.last().date, lastDay);
        for (int i = 0; i < series.size(); ++i) {
            const KLineData &k = series[i];
            QCOMPARE(k.date.timeSpec(), Qt::LocalTime);
            // Bars are one day apart with no gaps: with 120 bars, bar 0 is dated 119 days before
            // the last day.
            QCOMPARE(k.date, lastDay.addDays(i - series.size() + 1));
            // The low must be positive and no higher than the body, and the high no lower than it;
            // the item id is printed on failure.
            QVERIFY2(k.low > 0 && k.low <= std::min(k.open, k.close) && k.high >= std::max(k.open, k.close),
                     qPrintable(it.key()));
            QVERIFY(k.volume >= 0);
        }
    }
}

void TestSampleMarket::everyCategoryAndFilterHasMembers()
{
    const GoodsNameResolver names(market.goods);
    ItemCategoryIndex index;
    index.setNameResolver(&names);
    index.build(market.data);
    // All six category maps must be non-empty for this market.
    for (const KLineDataMap *map : {&index.weaponMap(), &index.stickerMap(), &index.knifeMap(),
                                    &index.glovesMap(), &index.boxMap(), &index.otherMap()})
        QVERIFY(!map->isEmpty());

    // Counts the keys of a map whose resolved name passes the test; keys are numeric ids stored as
    // text, so they are converted before lookup.
    const auto countNames = [&](const KLineDataMap &map, const std::function<bool(const QString &)> &test) {
        int count = 0;
        for (const QString &key : map.keys())
            count += test(names.goodsName(key.toInt())) ? 1 : 0;
        return count;
    };
    // Every wear name must occur among weapons, knives and gloves alike.
    for (const QString &wear : SampleMarket::wearNames()) {
        for (const KLineDataMap *map : {&index.weaponMap(), &index.knifeMap(), &index.glovesMap()})
            QVERIFY2(countNames(*map, [&](const QString &name) { return name.contains(wear); }) > 0, qPrintable(wear));
    }
    const QStringList finishes = SampleMarket::stickerFinishNames();
    const QStringList finishWords{QStringLiteral("闪耀"), QStringLiteral("全息"), QStringLiteral("闪亮"), QStringLiteral("金色")};
    // At least one sticker must carry none of the four finish words, and each finish word must
    // occur at least once.
    QVERIFY(countNames(index.stickerMap(), [&](const QString &name) {
        return std::none_of(finishWords.begin(), finishWords.end(), [&](const QString &w) { return name.contains(w); });
    }) > 0);
    for (const QString &word : finishWords)
        QVERIFY2(countNames(index.stickerMap(), [&](const QString &name) { return name.contains(word); }) > 0, qPrintable(word));
    QCOMPARE(finishes.size(), 5);
}

void TestSampleMarket::everyScreenerFindsSomething_data()
{
    // The index is passed to screenerRows, whose switch picks the analyzer.
    QTest::addColumn<int>("screener");
    QTest::newRow("volume rank") << 0;
    QTest::newRow("consecutive red K-lines") << 1;
    QTest::newRow("accumulation, 7-day box") << 2;
    QTest::newRow("accumulation, 14-day box") << 3;
    QTest::newRow("volume anomaly") << 4;
}

void TestSampleMarket::everyScreenerFindsSomething()
{
    QFETCH(int, screener);
    const GoodsNameResolver names(market.goods);
    const int rows = screenerRows(screener, market.data, names, smallMarket().lastDay);
    // The row count is printed when it falls short.
    QVERIFY2(rows >= 3, qPrintable(QString::number(rows)));
}

void TestSampleMarket::writtenFileLoadsBack()
{
    // The temporary directory and the file in it are removed when the slot ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kline_cache.bin"));
    QVERIFY(KlineCacheWriter::saveMarketFile(path, market.data));
    KLineDataMap loaded;
    QVERIFY(loadKlineCache(path, loaded));
    QCOMPARE(loaded.size(), market.data.size());
    // Per item, the series length is compared in full, but only the last bar's date, close and
    // volume.
    for (auto it = market.data.cbegin(); it != market.data.cend(); ++it) {
        const QVector<KLineData> &read = loaded.value(it.key());
        QCOMPARE(read.size(), it.value().size());
        QCOMPARE(read.last().date, it.value().last().date);
        QCOMPARE(read.last().close, it.value().last().close);
        QCOMPARE(read.last().volume, it.value().last().volume);
    }
}

TREVANO_TEST_MAIN(TestSampleMarket)
#include "tst_samplemarket.moc"
