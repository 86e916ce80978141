// The backtest over a generated market: a half-year range with the backtest window's default
// settings, against one run of the accumulation screener on the same data.
#include "Bench.h"
#include "BenchMarket.h"
#include "Memory.h"

#include "analysis/AccumulationAnalyzer.h"
#include "backtest/BacktestSimulation.h"
#include "data/GoodsNameResolver.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

// The backtest window's settings when config.ini holds none.
BacktestSimulation::Parameters defaultParameters(const QDate &lastDay)
{
    BacktestSimulation::Parameters parameters;
    // The window covers the six months before lastDay up to lastDay; QDate::addMonths clamps to
    // the target month's last day when the day does not exist there.
    parameters.startDay = lastDay.addMonths(-6);
    parameters.endDay = lastDay;
    AccumulationScreen &screen = parameters.screen;
    screen.minVolume = 50;
    screen.maxVolume = 99999999;
    screen.minPrice = 0.5;
    screen.maxPrice = 99999999.0;
    screen.days = 14;
    screen.multiple = 2.0;
    screen.priceChange = 0.03;
    screen.midVolume = 30;
    screen.boxAmplitude = 0.15;
    parameters.exits.maxHoldDays = 7;
    // The panic lookback follows the screen's day count, so it is 14 here and changes with
    // screen.days.
    parameters.exits.panicLookback = screen.days;
    return parameters;
}

} // namespace

TREVANO_BENCH(backtest)
{
    const SampleMarket::Market market = benchMarket(options);
    const GoodsNameResolver names(market.goods);
    qint64 klines = 0;
    for (const QVector<KLineData> &series : market.data)
        klines += series.size();
    // Counts only the KLineData payload and none of the container overhead; for example, 5000
    // items × 700 days is 3,500,000 K-lines times sizeof(KLineData). It is the denominator of the
    // memory ratio below.
    const double marketBytes = double(klines) * sizeof(KLineData);
    // The backtest ends yesterday by the wall clock, so the simulated range moves with the day the
    // benchmark is run.
    const QDate lastDay = QDate::currentDate().addDays(-1);
    const BacktestSimulation::Parameters parameters = defaultParameters(lastDay);

    // One screener run as the backtest runs it, on the end day.
    AccumulationAnalyzer screener;
    screener.setDataSource(&market.data);
    screener.setNameResolver(&names);
    screener.setSilentMode(true);
    screener.setCriteria(parameters.screen);
    // Midnight of the end day places the screener run on the backtest's final day.
    screener.setAnalysisDate(QDateTime(parameters.endDay, QTime(0, 0)));
    // Starting at the largest value lets the first round's time always replace it; the best of
    // three rounds is kept.
    qint64 screenerNs = std::numeric_limits<qint64>::max();
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        screener.analyze();
        screenerNs = std::min(screenerNs, timer.nsecsElapsed());
    }

    // The peak is reset before the RSS baseline is read, so VmHWM afterwards measures the highest
    // resident set reached while the simulation was built and run.
    const bool peakReset = Bench::resetPeakMemory();
    const qint64 rssBefore = Bench::statusKilobytes("VmRSS");
    QElapsedTimer total;
    total.start();
    // The simulation is built inside the total timer, so the total includes its setup.
    BacktestSimulation simulation(market.data, &names, parameters);
    qint64 longestDayNs = 0;
    int days = 0;
    // Days run until the simulation reports it is finished; each day is timed on its own to find
    // the slowest one.
    while (!simulation.isFinished()) {
        QElapsedTimer day;
        day.start();
        simulation.runDay();
        longestDayNs = std::max(longestDayNs, day.nsecsElapsed());
        ++days;
    }
    const qint64 totalNs = total.nsecsElapsed();
    const qint64 peak = Bench::statusKilobytes("VmHWM");

    int closed = 0;
    for (const BacktestTrade &trade : simulation.trades())
        closed += trade.isOpen ? 0 : 1;
    Bench::report(QStringLiteral("simulated days"), days, QString());
    Bench::report(QStringLiteral("trades (closed)"), simulation.trades().size(),
                  QStringLiteral("(%1)").arg(closed));
    Bench::report(QStringLiteral("backtest total"), totalNs / 1e6, QStringLiteral("ms"));
    Bench::report(QStringLiteral("one accumulation screener run"), screenerNs / 1e6, QStringLiteral("ms"));
    // For example, a 2000 ms backtest against a 150 ms screener run reads 13.3x.
    Bench::report(QStringLiteral("backtest / screener run"), double(totalNs) / screenerNs,
                  QStringLiteral("x (goal <= 20)"));
    Bench::report(QStringLiteral("longest simulated day"), longestDayNs / 1e6,
                  QStringLiteral("ms (goal <= 100)"));
    Bench::report(QStringLiteral("market size (K-lines x sizeof(KLineData))"), marketBytes / 1048576.0,
                  QStringLiteral("MiB"));
    // The memory lines need a successful peak reset and two readable status values; a negative
    // reading counts as unavailable.
    if (peakReset && rssBefore >= 0 && peak >= 0) {
        Bench::report(QStringLiteral("peak memory growth during the run"), (peak - rssBefore) / 1024.0,
                      QStringLiteral("MiB"));
        // kB × 1024 gives bytes, so 8 MiB of growth over a 100 MiB market reads 8%.
        Bench::report(QStringLiteral("peak growth / market size"), (peak - rssBefore) * 1024.0 / marketBytes * 100.0,
                      QStringLiteral("% (goal <= 10)"));
    } else {
        std::printf("(peak memory not measured: /proc/self/clear_refs is not writable here)\n");
    }
}
