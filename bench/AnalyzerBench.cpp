/*
 * Times each of the four classic screeners over a generated market, once without a result table
 * and once filling one. Each time is reported per K-line and as a multiple of a floor, which is
 * one pass that sums every close. The market, its name resolver and the analysis date are built
 * once and shared by all eight measurements.
 */
#include "Bench.h"

#include "analysis/AccumulationAnalyzer.h"
#include "analysis/AdvantageKlineAnalyzer.h"
#include "analysis/VolumeAnomalyAnalyzer.h"
#include "analysis/VolumeRankAnalyzer.h"
#include "data/GoodsNameResolver.h"
#include "tools/samplemarket/SampleMarket.h"

#include <QElapsedTimer>
#include <QTableWidget>

#include <memory>

namespace {

// Kept in 64 bits so that a large market's total cannot overflow an int.
qint64 klineCount(const KLineDataMap &data)
{
    qint64 count = 0;
    for (const QVector<KLineData> &series : data)
        count += series.size();
    return count;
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
    // Kinds 0 to 3 follow the order of the bench's kinds array, and any other number also gives
    // the volume-anomaly screener. Volume rank and volume anomaly take an end date; the other two
    // take an analysis date.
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
    SampleMarket::Options marketOptions;
    marketOptions.items = options.items;
    marketOptions.days = options.days;
    marketOptions.seed = options.seed;
    const SampleMarket::Market market = SampleMarket::generate(marketOptions);
    const GoodsNameResolver names(market.goods);
    const qint64 klines = klineCount(market.data);
    Bench::report(QStringLiteral("market generated"), timer.elapsed() / 1000.0, QStringLiteral("s"));
    Bench::report(QStringLiteral("K-lines"), double(klines), QString());

    // Volatile, so each sum is stored and the floor's loop cannot be dropped as unused.
    volatile double sink = 0;
    const qint64 floor = Bench::bestOf(3, [&] { sink = sink + closeSum(market.data); });
    const auto report = [&](const QString &what, qint64 ns) {
        // Example: 2,000,000 ns over 1,000,000 K-lines reads as 2 ns/K-line, and against a 500,000
        // ns floor as 4x.
        Bench::report(what, double(ns) / klines, QStringLiteral("ns/K-line"));
        Bench::report(what + QStringLiteral(" / floor"), double(ns) / floor, QStringLiteral("x"));
    };
    report(QStringLiteral("floor: read every close"), floor);

    // Built from marketOptions.lastDay, the same options the market was generated from.
    const QDateTime end(marketOptions.lastDay, QTime(23, 59, 59));
    const char *kinds[] = {"volume rank", "consecutive red", "accumulation", "volume anomaly"};
    for (int kind = 0; kind < 4; ++kind) {
        for (bool withTable : {false, true}) {
            // Each run gets a fresh table, declared before the analyzer so that it outlives it.
            // The row count read afterwards is whatever the last of the timed runs left.
            QTableWidget table;
            const std::unique_ptr<IAnalyzer> analyzer =
                makeScreener(kind, end, withTable ? &table : nullptr);
            analyzer->setDataSource(&market.data);
            analyzer->setNameResolver(&names);
            const qint64 ns = Bench::bestOf(3, [&] { analyzer->analyze(); });
            const QString what = QLatin1String(kinds[kind])
                + (withTable ? QStringLiteral(", table filled (%1 rows)").arg(table.rowCount())
                             : QStringLiteral(", no table"));
            report(what, ns);
        }
    }
}
