/*
 * Checks BacktestSimulation on small hand-made markets and on a generated sample market. Most
 * tests build a simulation from a market, the name resolver and the Parameters made by range(),
 * then give it a signal source lambda in place of the screener, so the test decides which items
 * signal on which entry day. The last test leaves one simulation to screen by itself and compares
 * it with one that runs AccumulationAnalyzer afresh every day. runAll plays all days with run()
 * and reads trades(), while simulatedDays steps with runDay() until isFinished(). textsOf turns
 * trades into strings so that whole trade lists compare in one QCOMPARE.
 */
#include "tests/support/TestMain.h"

#include "BacktestFixture.h"
#include "analysis/AccumulationAnalyzer.h"
#include "backtest/BacktestSimulation.h"
#include "tools/samplemarket/SampleMarket.h"

#include <QMultiHash>

using namespace BacktestFixture;

namespace {

// A screener result for item `id` on `day` at `price`; the date sits at local midnight like the
// fixture's K-lines.
AccumulationResult signalOf(const QString &id, const QDate &day, double price)
{
    AccumulationResult result;
    result.id = id;
    result.name = QStringLiteral("item %1").arg(id);
    result.price = price;
    result.date = QDateTime(day, QTime(0, 0));
    return result;
}

// Entry days run from start to end inclusive, and a trade is held at most holdDays; every other
// parameter keeps the default of Parameters.
BacktestSimulation::Parameters range(const QDate &start, const QDate &end, int holdDays)
{
    BacktestSimulation::Parameters parameters;
    parameters.startDay = start;
    parameters.endDay = end;
    parameters.exits.maxHoldDays = holdDays;
    return parameters;
}

// run() plays every remaining day at once, so the trades returned are those of the whole backtest.
QList<BacktestTrade> runAll(BacktestSimulation &simulation)
{
    simulation.run();
    return simulation.trades();
}

// Every field of the trade on one line; doubles get 17 significant digits, so two results that
// differ only in the last bit still compare unequal. The first arg() fills %1 to %3 at once.
QString textOf(const BacktestTrade &t)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12")
        .arg(t.goodsId, t.name, t.entryDate.toString(Qt::ISODate))
        .arg(t.entryPrice, 0, 'g', 17)
        .arg(t.exitDate.toString(Qt::ISODate))
        .arg(t.exitPrice, 0, 'g', 17)
        .arg(t.exitReason)
        .arg(t.maxHigh, 0, 'g', 17)
        .arg(t.minLow, 0, 'g', 17)
        .arg(t.finalReturn, 0, 'g', 17)
        .arg(t.isOpen)
        .arg(t.entryIndex);
}

QStringList textsOf(const QList<BacktestTrade> &trades)
{
    QStringList texts;
    for (const BacktestTrade &trade : trades)
        texts << textOf(trade);
    return texts;
}

} // namespace

class TestBacktestSimulation : public QObject
{
    Q_OBJECT

private slots:
    void simulatedDays_data();
    void simulatedDays();
    void reentryOnTheExitDay();
    void tradesThatStayOpen();
    void exitOnASeriesOutOfDateOrder();
    void sameTradesAsAPlainReplay();
};

// The rows expect dayCount to be the entry days plus the hold minus one (1 + 7 - 1 = 7, 3 + 2 - 1
// = 4), and runDay() to be called once more than that before isFinished(); a start after the end
// gives no day at all.
void TestBacktestSimulation::simulatedDays_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("holdDays");
    QTest::addColumn<int>("dayCount");
    QTest::addColumn<int>("simulated");
    QTest::addColumn<int>("entryDays");

    const QDate day = signalDay();
    QTest::newRow("one entry day and a 7-day hold") << day << day << 7 << 7 << 8 << 1;
    QTest::newRow("three entry days and a 2-day hold") << day << day.addDays(2) << 2 << 4 << 5 << 3;
    QTest::newRow("start after the last day") << day.addDays(10) << day << 7 << 0 << 0 << 0;
}

// The signal source returns nothing, so no trade opens and only the days are counted; it must be
// asked once per entry day, first on start and last on end.
void TestBacktestSimulation::simulatedDays()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(int, holdDays);
    QFETCH(int, dayCount);
    QFETCH(int, simulated);
    QFETCH(int, entryDays);

    KLineDataMap market;
    market.insert(QStringLiteral("1"), signalSeries({10, 10}));
    const GoodsNameResolver resolver = names();
    BacktestSimulation simulation(market, &resolver, range(start, end, holdDays));
    QList<QDate> asked;
    simulation.setSignalSource([&](const QDate &day) {
        asked << day;
        return QList<AccumulationResult>();
    });
    QCOMPARE(simulation.dayCount(), dayCount);
    int days = 0;
    while (!simulation.isFinished()) {
        simulation.runDay();
        ++days;
    }
    QCOMPARE(days, simulated);
    QCOMPARE(asked.size(), entryDays);
    if (entryDays > 0) {
        QCOMPARE(asked.first(), start);
        QCOMPARE(asked.last(), end);
    }
}

// The item signals every day. Its trade of 1 March closes on 8 March, and on that day, as the
// exits come before the entries, it is bought again; in between the open trade blocks it.
void TestBacktestSimulation::reentryOnTheExitDay()
{
    const QString id = QStringLiteral("1");
    QVector<KLineData> series;
    // Day i closes at 10 + i with open equal to close, so the K-line seven days after the signal
    // closes and peaks at 17.
    for (int i = 0; i < 20; ++i)
        series << line(signalDay().addDays(i), 10.0 + i);
    KLineDataMap market;
    market.insert(id, series);
    const GoodsNameResolver resolver = names();
    BacktestSimulation simulation(market, &resolver, range(signalDay(), signalDay().addDays(7), 7));
    simulation.setSignalSource([&](const QDate &day) {
        return QList<AccumulationResult>{signalOf(id, day, 10.0 + signalDay().daysTo(day))};
    });

    const QList<BacktestTrade> trades = runAll(simulation);
    QCOMPARE(trades.size(), 2);
    QCOMPARE(trades.at(0).entryDate, signalDay());
    QCOMPARE(trades.at(0).exitDate, QDate(2026, 3, 8));
    QCOMPARE(trades.at(0).exitReason, QStringLiteral("T+7 时间耗尽"));
    QCOMPARE(trades.at(0).exitPrice, 17.0);
    QCOMPARE(trades.at(0).maxHigh, 17.0);
    QCOMPARE(trades.at(1).entryDate, QDate(2026, 3, 8));
    // The entry index is the entry K-line's place in the series; the series starts on the signal
    // day, so seven days later is 7.
    QCOMPARE(trades.at(1).entryIndex, 7);
    QCOMPARE(trades.at(1).exitDate, QDate(2026, 3, 15));
    QVERIFY(!trades.at(1).isOpen);
}

void TestBacktestSimulation::tradesThatStayOpen()
{
    KLineDataMap market;
    market.insert(QStringLiteral("1"), signalSeries({})); // nothing after the signal
    market.insert(QStringLiteral("2"), signalSeries({11, 12})); // signal dated on no K-line
    QVector<KLineData> gap = signalSeries({});
    gap << line(signalDay().addDays(10), 12.0); // the first K-line after the entry comes late
    market.insert(QStringLiteral("3"), gap);
    const GoodsNameResolver resolver = names();
    BacktestSimulation simulation(market, &resolver, range(signalDay(), signalDay().addDays(3), 7));
    simulation.setSignalSource([&](const QDate &day) {
        // Signals come only on the first and the last entry day; the open trades block the second
        // batch.
        if (day != signalDay() && day != signalDay().addDays(3))
            return QList<AccumulationResult>();
        return QList<AccumulationResult>{signalOf("1", signalDay(), 10.0),
                                         signalOf("2", signalDay().addDays(-20), 10.0),
                                         signalOf("3", signalDay(), 10.0),
                                         signalOf("9", signalDay(), 10.0)}; // not in the market
    });

    const QList<BacktestTrade> trades = runAll(simulation);
    // Open trades block their items on 4 March; item 3 is still open then.
    QCOMPARE(trades.size(), 4);
    // 14 is the signal K-line's place after the 14 flat ones; -1 marks items 2 and 9, whose signal
    // date matches no K-line they have.
    const QList<int> entryIndexes = {14, -1, 14, -1};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(trades.at(i).entryIndex, entryIndexes.at(i));
    for (int i : {0, 1, 3}) {
        QVERIFY(trades.at(i).isOpen);
        QVERIFY(!trades.at(i).exitDate.isValid());
        QVERIFY(trades.at(i).exitReason.isEmpty());
        QCOMPARE(trades.at(i).exitPrice, 0.0);
    }
    // Item 3's first K-line after the entry, ten days on, is already past the 7-day hold, so the
    // trade closes on time with that K-line's date, beyond the last entry day.
    QVERIFY(!trades.at(2).isOpen);
    QCOMPARE(trades.at(2).exitDate, signalDay().addDays(10));
    QCOMPARE(trades.at(2).exitReason, QStringLiteral("T+7 时间耗尽"));
}

// The K-line of 8 March comes after that of 9 March: the trade still leaves on 8 March, with
// the first K-line after the entry that is dated that day.
void TestBacktestSimulation::exitOnASeriesOutOfDateOrder()
{
    // Indexes 0 to 13 are the flat K-lines and 14 the signal, so before the swap 21 holds signal
    // day + 7 (close 17) and 22 signal day + 8 (close 18).
    QVector<KLineData> series = signalSeries({11, 12, 13, 14, 15, 16, 17, 18, 19});
    std::swap(series[14 + 7], series[14 + 8]);
    KLineDataMap market;
    market.insert(QStringLiteral("1"), series);
    const GoodsNameResolver resolver = names();
    BacktestSimulation simulation(market, &resolver, range(signalDay(), signalDay(), 7));
    simulation.setSignalSource([&](const QDate &) {
        return QList<AccumulationResult>{signalOf("1", signalDay(), 10.0)};
    });

    const QList<BacktestTrade> trades = runAll(simulation);
    QCOMPARE(trades.size(), 1);
    QCOMPARE(trades.at(0).exitDate, QDate(2026, 3, 8));
    QCOMPARE(trades.at(0).exitPrice, 17.0);
    QCOMPARE(trades.at(0).maxHigh, 17.0); // the K-line of 9 March is not seen on 8 March
}

// The simulation keeps each item's cut from day to day; a plain replay runs the whole
// screener on every day. Both must trade alike, also on series out of date order and on a key
// held twice.
void TestBacktestSimulation::sameTradesAsAPlainReplay()
{
    SampleMarket::Options options;
    options.items = 300;
    options.days = 200;
    options.seed = 7;
    options.lastDay = QDate(2026, 3, 31);
    SampleMarket::Market sample = SampleMarket::generate(options);
    QMultiHash<QString, QVector<KLineData>> market(sample.data);
    // Every second series in hash order, if longer than 60 K-lines, gets two pairs swapped near
    // its end, which puts those K-lines out of date order.
    int shuffled = 0;
    for (auto it = market.begin(); it != market.end(); ++it) {
        QVector<KLineData> &series = it.value();
        if (++shuffled % 2 == 0 && series.size() > 60) {
            std::swap(series[series.size() - 40], series[series.size() - 45]);
            std::swap(series[series.size() - 20], series[series.size() - 23]);
        }
    }
    // QMultiHash keeps both values, so the first key now also holds the first 150 K-lines of its
    // series as a second entry.
    market.insert(market.constBegin().key(), market.constBegin().value().mid(0, 150));
    const GoodsNameResolver resolver(sample.goods);

    // All exit rules are on so that trades end for many reasons; the panic look-back follows the
    // box length, as the window sets it.
    BacktestSimulation::Parameters parameters = range(QDate(2026, 1, 1), QDate(2026, 3, 31), 10);
    parameters.screen.days = 14;
    parameters.screen.multiple = 2.0;
    parameters.screen.minVolume = 50;
    parameters.screen.midVolume = 30;
    parameters.exits.useTakeProfit = true;
    parameters.exits.takeProfit = 0.10;
    parameters.exits.useStopLoss = true;
    parameters.exits.stopLoss = -0.08;
    parameters.exits.useTrailingStop = true;
    parameters.exits.trailingStop = 0.06;
    parameters.exits.useMaStop = true;
    parameters.exits.maPeriod = 10;
    parameters.exits.usePanicDump = true;
    parameters.exits.panicDrop = 0.03;
    parameters.exits.panicVolumeMultiple = 1.5;
    parameters.exits.panicLookback = parameters.screen.days;
    parameters.exits.useSurgeSell = true;
    parameters.exits.surgeRatio = 0.05;

    BacktestSimulation kept(market, &resolver, parameters);
    const QList<BacktestTrade> keptTrades = runAll(kept);

    // The replay screener runs on the same market with the same criteria and is moved to each
    // entry day before analysing.
    AccumulationAnalyzer screener;
    screener.setDataSource(&market);
    screener.setNameResolver(&resolver);
    screener.setSilentMode(true);
    screener.setCriteria(parameters.screen);
    BacktestSimulation plain(market, &resolver, parameters);
    plain.setSignalSource([&](const QDate &day) {
        screener.setAnalysisDate(QDateTime(day, QTime(0, 0)));
        screener.analyze();
        return screener.results();
    });
    const QList<BacktestTrade> plainTrades = runAll(plain);

    // More than 50 trades and at least five distinct exit reasons, so that the equal lists below
    // cannot come from a nearly empty run.
    QVERIFY2(keptTrades.size() > 50, qPrintable(QString::number(keptTrades.size())));
    QSet<QString> reasons;
    for (const BacktestTrade &trade : keptTrades)
        reasons.insert(trade.exitReason);
    QVERIFY2(reasons.size() >= 5, qPrintable(QStringList(reasons.values()).join(',')));
    QCOMPARE(textsOf(keptTrades), textsOf(plainTrades));
}

TREVANO_TEST_MAIN(TestBacktestSimulation)
#include "tst_backtestsimulation.moc"
