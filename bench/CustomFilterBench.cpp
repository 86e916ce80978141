#include "Bench.h"
#include "BenchMarket.h"

#include "analysis/CustomFilterAnalyzer.h"
#include "data/GoodsNameResolver.h"

#include <QElapsedTimer>
#include <QTableWidget>

#include <algorithm>
#include <limits>

// The custom screen over a generated market: two formulas and two condition rows, all loose
// enough that most items are judged by all four. The indicators run over every K-line, so the
// yardstick is the memory floor, one read of every K-line's close.
TREVANO_BENCH(customfilter)
{
    QElapsedTimer timer;
    timer.start();
    const SampleMarket::Market market = benchMarket(options);
    const GoodsNameResolver names(market.goods);
    qint64 klines = 0;
    for (const QVector<KLineData> &series : market.data)
        klines += series.size();
    Bench::report(QStringLiteral("market generated"), timer.elapsed() / 1000.0, QStringLiteral("s"));
    Bench::report(QStringLiteral("K-lines"), double(klines), QString());

    const auto bestOfThree = [](const auto &run) {
        qint64 best = std::numeric_limits<qint64>::max();
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer clock;
            clock.start();
            run();
            best = std::min(best, clock.nsecsElapsed());
        }
        return best;
    };

    volatile double sink = 0;
    const qint64 floor = bestOfThree([&] {
        double sum = 0;
        for (const QVector<KLineData> &series : market.data) {
            for (const KLineData &k : series)
                sum += k.close;
        }
        sink = sink + sum;
    });
    Bench::report(QStringLiteral("floor: read every close"), double(floor) / klines, QStringLiteral("ns/K-line"));

    const QList<FilterCondition> rule = {
        FilterCondition::fromFormula(QStringLiteral("C > 0 and (MACD > -1000 or RSI < 30)")),
        FilterCondition::fromFormula(QStringLiteral("V >= 0 and UPPER >= LOWER - 1")),
        FilterCondition::fromRow(int(FilterField::RSI), int(FilterOperator::Between), 0, 100),
        FilterCondition::fromRow(int(FilterField::ChangePct), int(FilterOperator::Greater), -0.5),
    };
    for (bool withTable : {false, true}) {
        QTableWidget table;
        CustomFilterAnalyzer analyzer;
        analyzer.setDataSource(&market.data);
        analyzer.setNameResolver(&names);
        analyzer.setResultWidget(withTable ? &table : nullptr);
        analyzer.setConditions(rule);
        const qint64 ns = bestOfThree([&] { analyzer.analyze(); });
        const QString what = withTable ? QStringLiteral("custom, table filled (%1 rows)").arg(table.rowCount())
                                       : QStringLiteral("custom, no table");
        Bench::report(what, double(ns) / klines, QStringLiteral("ns/K-line"));
        Bench::report(what + QStringLiteral(" / floor"), double(ns) / floor, QStringLiteral("x"));
    }
}
