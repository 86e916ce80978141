#include "Bench.h"

#include "analysis/AccumulationAnalyzer.h"
#include "analysis/AdvantageKlineAnalyzer.h"
#include "analysis/VolumeAnomalyAnalyzer.h"
#include "analysis/VolumeRankAnalyzer.h"
#include "data/GoodsNameResolver.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTableWidget>

#include <cmath>
#include <functional>
#include <memory>

namespace {

struct Market
{
    KLineDataMap data;
    QList<GoodsInfo> goods;
    QDate lastDay;
};

// Daily K-lines of `items` items over `days` days up to yesterday, dated in local time as the
// market file's are: random-walk prices, steady volumes with now and then a jump.
Market generateMarket(const Bench::Options &options)
{
    Market market;
    market.lastDay = QDate::currentDate().addDays(-1);
    QVector<QDateTime> dates;
    for (int d = options.days - 1; d >= 0; --d)
        dates << QDateTime(market.lastDay.addDays(-d), QTime(0, 0));

    QRandomGenerator random(options.seed);
    market.data.reserve(options.items);
    for (int item = 0; item < options.items; ++item) {
        const int id = 10000 + item;
        market.goods.append({id, QStringLiteral("item_%1").arg(id), QStringLiteral("饰品 %1").arg(id)});
        QVector<KLineData> series(options.days);
        double close = 0.5 + random.bounded(2000.0);
        const double baseVolume = 5 + random.bounded(800.0);
        for (int d = 0; d < options.days; ++d) {
            KLineData &k = series[d];
            k.date = dates.at(d);
            k.open = close;
            close = std::max(0.01, close * (1 + (random.generateDouble() - 0.5) * 0.04));
            k.close = close;
            k.high = std::max(k.open, k.close) * (1 + random.bounded(0.01));
            k.low = std::min(k.open, k.close) * (1 - random.bounded(0.01));
            const double jump = random.bounded(40) == 0 ? 3 + random.bounded(4.0) : 1.0;
            k.volume = qint64(baseVolume * jump * (0.7 + random.bounded(0.6)));
        }
        market.data.insert(QString::number(id), series);
    }
    return market;
}

qint64 klineCount(const KLineDataMap &data)
{
    qint64 count = 0;
    for (const QVector<KLineData> &series : data)
        count += series.size();
    return count;
}

// The best of three timings of one call of `run`, in nanoseconds.
qint64 bestOf(const std::function<void()> &run)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed());
    }
    return best;
}

// The memory floor: one read of every K-line's close.
double closeSum(const KLineDataMap &data)
{
    double sum = 0;
    for (const QVector<KLineData> &series : data) {
        for (const KLineData &k : series)
            sum += k.close;
    }
    return sum;
}

// One screener as the main window drives it: data, names and its analysis date set, default
// parameters, and either the given table or none.
std::unique_ptr<IAnalyzer> makeScreener(int kind, const QDateTime &end, QTableWidget *table)
{
    switch (kind) {
    case 0: {
        auto analyzer = std::make_unique<VolumeRankAnalyzer>();
        analyzer->setEndDate(end);
        analyzer->setResultWidget(table);
        return analyzer;
    }
    case 1: {
        auto analyzer = std::make_unique<AdvantageKlineAnalyzer>();
        analyzer->setAnalysisDate(end);
        analyzer->setResultWidget(table);
        return analyzer;
    }
    case 2: {
        auto analyzer = std::make_unique<AccumulationAnalyzer>();
        analyzer->setAnalysisDate(end);
        analyzer->setResultWidget(table);
        return analyzer;
    }
    default: {
        auto analyzer = std::make_unique<VolumeAnomalyAnalyzer>();
        analyzer->setEndDate(end);
        analyzer->setResultWidget(table);
        return analyzer;
    }
    }
}

} // namespace

// One run of each classic screener over a generated market, with the analysis date set as the
// main window sets it (23:59:59 local time of yesterday), against a plain read of every close.
TREVANO_BENCH(analyzers)
{
    QElapsedTimer timer;
    timer.start();
    const Market market = generateMarket(options);
    const GoodsNameResolver names(market.goods);
    const qint64 klines = klineCount(market.data);
    Bench::report(QStringLiteral("market generated"), timer.elapsed() / 1000.0, QStringLiteral("s"));
    Bench::report(QStringLiteral("K-lines"), double(klines), QString());

    volatile double sink = 0;
    const qint64 floor = bestOf([&] { sink = sink + closeSum(market.data); });
    const auto report = [&](const QString &what, qint64 ns) {
        Bench::report(what, double(ns) / klines, QStringLiteral("ns/K-line"));
        Bench::report(what + QStringLiteral(" / floor"), double(ns) / floor, QStringLiteral("x"));
    };
    report(QStringLiteral("floor: read every close"), floor);

    const QDateTime end(market.lastDay, QTime(23, 59, 59));
    const char *kinds[] = {"volume rank", "consecutive red", "accumulation", "volume anomaly"};
    for (int kind = 0; kind < 4; ++kind) {
        for (bool withTable : {false, true}) {
            QTableWidget table;
            const std::unique_ptr<IAnalyzer> analyzer =
                makeScreener(kind, end, withTable ? &table : nullptr);
            analyzer->setDataSource(&market.data);
            analyzer->setNameResolver(&names);
            const qint64 ns = bestOf([&] { analyzer->analyze(); });
            const QString what = QLatin1String(kinds[kind])
                + (withTable ? QStringLiteral(", table filled (%1 rows)").arg(table.rowCount())
                             : QStringLiteral(", no table"));
            report(what, ns);
        }
    }
}
