#include "data/GoodsNameResolver.h"
#include "data/ItemCategoryIndex.h"
#include "data/KlineCache.h"
#include "tests/support/KlineCacheWriter.h"
#include "tests/support/TestMain.h"
#include "tools/samplemarket/SampleMarket.h"
#include "tools/samplemarket/SampleNames.h"

#include <QTemporaryDir>

#include <cmath>
#include <functional>

namespace {

SampleMarket::Options smallMarket(quint32 seed = 7)
{
    SampleMarket::Options options;
    options.items = 400;
    options.days = 120;
    options.seed = seed;
    options.lastDay = QDate(2026, 12, 13);
    return options;
}

QByteArray bytesOf(const SampleMarket::Market &market)
{
    return KlineCacheWriter::marketFile(KlineCacheWriter::entriesOf(market.data));
}

// The last `count` K-lines of a series, or none when it is shorter.
QVector<KLineData> tail(const QVector<KLineData> &series, int count)
{
    return series.size() < count ? QVector<KLineData>() : series.mid(series.size() - count);
}

// The screeners' default conditions on the last day of the market, stated plainly.
bool volumeRankHit(const QVector<KLineData> &series)
{
    return series.last().volume >= 50 && series.last().close >= 30;
}

bool risingRunHit(const QVector<KLineData> &series)
{
    const QVector<KLineData> run = tail(series, 3);
    return !run.isEmpty() && std::all_of(run.begin(), run.end(), [](const KLineData &k) {
        return k.close > k.open && k.close >= 30 && k.volume >= 50;
    });
}

bool accumulationHit(const QVector<KLineData> &series)
{
    const int boxDays = 7;
    const QVector<KLineData> window = tail(series, boxDays + 1);
    if (window.isEmpty())
        return false;
    const KLineData &last = window.last();
    QVector<qint64> volumes;
    double top = 0;
    double bottom = 9999999.0;
    for (int i = 0; i < boxDays; ++i) {
        volumes << window[i].volume;
        top = std::max({top, window[i].open, window[i].close});
        bottom = std::min({bottom, window[i].open, window[i].close});
    }
    std::sort(volumes.begin(), volumes.end());
    double mean = 0;
    for (qint64 v : volumes)
        mean += double(v) / boxDays;
    double variance = 0;
    for (qint64 v : volumes)
        variance += (v - mean) * (v - mean) / boxDays;
    return last.volume >= 50 && last.close >= 0.5 && last.low > 0.0001 && volumes[boxDays / 2] >= 30
        && std::sqrt(variance) <= mean && std::log(top / bottom) <= 0.15
        && last.volume / mean >= 2.0 && std::abs(std::log(last.close / last.open)) <= 0.03;
}

bool volumeAnomalyHit(const QVector<KLineData> &series)
{
    const QVector<KLineData> window = tail(series, 7);
    if (window.isEmpty())
        return false;
    double mean = 0;
    bool priceReached = false;
    for (const KLineData &k : window) {
        mean += double(k.volume) / window.size();
        priceReached = priceReached || k.close >= 30;
    }
    return priceReached && std::any_of(window.begin(), window.end(), [&](const KLineData &k) {
        const double change = (k.close - k.open) / k.open;
        const double amplitude = (k.high - k.low) / k.open;
        return k.volume >= 50 && k.volume / mean >= 2.0 && change >= 0 && amplitude <= 0.10;
    });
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
    SampleMarket::Market market;
};

void TestSampleMarket::initTestCase()
{
    market = SampleMarket::generate(smallMarket());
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
    QVERIFY(bytesOf(SampleMarket::generate(smallMarket(8))) != bytesOf(market));
}

void TestSampleMarket::klinesArePlausible()
{
    const QDateTime lastDay(QDate(2026, 12, 13), QTime(0, 0), Qt::LocalTime);
    for (auto it = market.data.cbegin(); it != market.data.cend(); ++it) {
        const QVector<KLineData> &series = it.value();
        QVERIFY(!series.isEmpty() && series.size() <= smallMarket().days);
        QCOMPARE(series.last().date, lastDay);
        for (int i = 0; i < series.size(); ++i) {
            const KLineData &k = series[i];
            QCOMPARE(k.date.timeSpec(), Qt::LocalTime);
            QCOMPARE(k.date, lastDay.addDays(i - series.size() + 1));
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
    for (const KLineDataMap *map : {&index.weaponMap(), &index.stickerMap(), &index.knifeMap(),
                                    &index.glovesMap(), &index.boxMap(), &index.otherMap()})
        QVERIFY(!map->isEmpty());

    const auto countNames = [&](const KLineDataMap &map, const std::function<bool(const QString &)> &test) {
        int count = 0;
        for (const QString &key : map.keys())
            count += test(names.goodsName(key.toInt())) ? 1 : 0;
        return count;
    };
    for (const QString &wear : SampleMarket::wearNames()) {
        for (const KLineDataMap *map : {&index.weaponMap(), &index.knifeMap(), &index.glovesMap()})
            QVERIFY2(countNames(*map, [&](const QString &name) { return name.contains(wear); }) > 0, qPrintable(wear));
    }
    const QStringList finishes = SampleMarket::stickerFinishNames();
    const QStringList finishWords{QStringLiteral("闪耀"), QStringLiteral("全息"), QStringLiteral("闪亮"), QStringLiteral("金色")};
    QVERIFY(countNames(index.stickerMap(), [&](const QString &name) {
        return std::none_of(finishWords.begin(), finishWords.end(), [&](const QString &w) { return name.contains(w); });
    }) > 0);
    for (const QString &word : finishWords)
        QVERIFY2(countNames(index.stickerMap(), [&](const QString &name) { return name.contains(word); }) > 0, qPrintable(word));
    QCOMPARE(finishes.size(), 5);
}

void TestSampleMarket::everyScreenerFindsSomething_data()
{
    QTest::addColumn<int>("screener");
    QTest::newRow("volume rank") << 0;
    QTest::newRow("rising run") << 1;
    QTest::newRow("accumulation") << 2;
    QTest::newRow("volume anomaly") << 3;
}

void TestSampleMarket::everyScreenerFindsSomething()
{
    QFETCH(int, screener);
    const std::function<bool(const QVector<KLineData> &)> hits[] = {volumeRankHit, risingRunHit,
                                                                    accumulationHit, volumeAnomalyHit};
    int found = 0;
    for (const QVector<KLineData> &series : market.data)
        found += hits[screener](series) ? 1 : 0;
    QVERIFY2(found >= 3, qPrintable(QString::number(found)));
}

void TestSampleMarket::writtenFileLoadsBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kline_cache.bin"));
    QVERIFY(KlineCacheWriter::saveMarketFile(path, market.data));
    KLineDataMap loaded;
    QVERIFY(loadKlineCache(path, loaded));
    QCOMPARE(loaded.size(), market.data.size());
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
