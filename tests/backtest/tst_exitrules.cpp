#include "tests/support/TestMain.h"

#include "BacktestFixture.h"
#include "backtest/BacktestTrade.h"
#include "backtest/ExitRules.h"

using namespace BacktestFixture;

namespace {

// Every rule off; the maximum hold (always on) far away.
ExitRules noRules()
{
    ExitRules rules;
    rules.maxHoldDays = 90;
    return rules;
}

QVector<KLineData> seriesOf(const QVector<double> &closes, const QVector<qint64> &volumes)
{
    QVector<KLineData> series;
    for (int i = 0; i < closes.size(); ++i)
        series << line(signalDay().addDays(i), closes.at(i), volumes.value(i, 100));
    return series;
}

} // namespace

class TestExitRules : public QObject
{
    Q_OBJECT

private slots:
    void firstRuleInOrderNamesTheExit_data();
    void firstRuleInOrderNamesTheExit();
    void singleRule_data();
    void singleRule();
    void followKeepsExtremesAndWaitsSevenDays();
};

// On the day tested every rule fires; switching them off from the top shows their order.
void TestExitRules::firstRuleInOrderNamesTheExit_data()
{
    QTest::addColumn<int>("switchedOff");
    QTest::addColumn<int>("heldDays");
    QTest::addColumn<QString>("reason");
    const QStringList reasons = {"触发绝对止损", "单日暴涨脉冲出局", "达到绝对止盈", "放量砸盘出逃",
                                 "跌破 MA5 趋势", "触发跟踪止盈", "T+7 时间耗尽"};
    for (int off = 0; off < reasons.size(); ++off)
        QTest::addRow("%d off", off) << off << 7 << reasons.at(off);
    QTest::newRow("nothing left before the maximum hold") << 6 << 6 << QString();
}

void TestExitRules::firstRuleInOrderNamesTheExit()
{
    QFETCH(int, switchedOff);
    QFETCH(int, heldDays);
    QFETCH(QString, reason);

    // Entry at 10; the day closes at 8 (-20 %, also -20 % on the day) on four times the volume.
    const QVector<KLineData> series = seriesOf({10, 10, 10, 10, 10, 8}, {100, 100, 100, 100, 100, 400});
    ExitRules rules;
    rules.useStopLoss = switchedOff < 1;
    rules.stopLoss = 0.0;
    rules.useSurgeSell = switchedOff < 2;
    rules.surgeRatio = -0.5;
    rules.useTakeProfit = switchedOff < 3;
    rules.takeProfit = -0.5;
    rules.usePanicDump = switchedOff < 4;
    rules.panicLookback = 5;
    rules.panicDrop = 0.1;
    rules.panicVolumeMultiple = 3.0;
    rules.useMaStop = switchedOff < 5;
    rules.maPeriod = 5;
    rules.useTrailingStop = switchedOff < 6;
    rules.trailingStop = 0.08;
    rules.maxHoldDays = 7;
    QCOMPARE(rules.exitReason(series, 5, 10.0, 10.0, heldDays), reason);
}

void TestExitRules::singleRule_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<double>("setting");
    QTest::addColumn<QVector<double>>("closes");
    QTest::addColumn<QVector<qint64>>("volumes");
    QTest::addColumn<int>("heldDays");
    QTest::addColumn<QString>("reason");

    const QVector<qint64> flat;
    QTest::newRow("stop loss 0 % on a close at the entry price")
        << "stopLoss" << 0.0 << QVector<double>{10, 10} << flat << 7 << "触发绝对止损";
    QTest::newRow("stop loss -10 % on -9.9 %")
        << "stopLoss" << -0.10 << QVector<double>{10, 9.01} << flat << 7 << "";
    QTest::newRow("take profit reached exactly")
        << "takeProfit" << 0.15 << QVector<double>{10, 11.5} << flat << 7 << "达到绝对止盈";
    QTest::newRow("surge measured against the previous K-line, not the entry")
        << "surge" << 0.20 << QVector<double>{10, 5, 6} << flat << 7 << "单日暴涨脉冲出局";
    QTest::newRow("panic needs a full look-back")
        << "panic" << 3.0 << QVector<double>{10, 10, 8} << QVector<qint64>{100, 100, 400} << 7 << "";
    QTest::newRow("panic after a full look-back")
        << "panic" << 3.0 << QVector<double>{10, 10, 10, 8} << QVector<qint64>{100, 100, 100, 400} << 7
        << "放量砸盘出逃";
    // Two volumes of 2e9 fit 32 bits each; their sum does not, and must not wrap negative.
    QTest::newRow("panic volumes summed without wrapping")
        << "panic" << 2.0 << QVector<double>{10, 10, 10, 8}
        << QVector<qint64>{100, 2000000000, 2000000000, 7000000000} << 7 << "放量砸盘出逃";
    // Earlier volumes count with their low 32 bits, as the screener reads them.
    QTest::newRow("panic reads earlier volumes as 32 bits")
        << "panic" << 2.0 << QVector<double>{10, 10, 10, 8}
        << QVector<qint64>{100, (qint64(1) << 32) + 100, (qint64(1) << 32) + 100, 400} << 7
        << "放量砸盘出逃";
    QTest::newRow("MA5 needs five K-lines")
        << "ma" << 5.0 << QVector<double>{10, 10, 10, 8} << flat << 7 << "";
    QTest::newRow("MA5 above the close")
        << "ma" << 5.0 << QVector<double>{10, 10, 10, 10, 8} << flat << 7 << "跌破 MA5 趋势";

    // The edges, on them and a hair to either side. The panic rows use a drop of 10 % and a
    // volume multiple of 3 over a look-back of 3; the MA rows end on a close of 10.
    const QVector<double> tenPercentDrop{10, 10, 10, 9};
    const QVector<qint64> fourTimes{100, 100, 100, 400};
    QTest::newRow("panic: drop of exactly 10 % on exactly 3x the volume")
        << "panic" << 3.0 << tenPercentDrop << QVector<qint64>{100, 100, 100, 300} << 7 << "放量砸盘出逃";
    QTest::newRow("panic: volume above 3x the mean")
        << "panic" << 3.0 << tenPercentDrop << QVector<qint64>{100, 100, 100, 301} << 7 << "放量砸盘出逃";
    QTest::newRow("panic: volume below 3x the mean")
        << "panic" << 3.0 << tenPercentDrop << QVector<qint64>{100, 100, 100, 299} << 7 << "";
    QTest::newRow("panic: drop beyond 10 %")
        << "panic" << 3.0 << QVector<double>{10, 10, 10, 8.99} << fourTimes << 7 << "放量砸盘出逃";
    QTest::newRow("panic: drop short of 10 %")
        << "panic" << 3.0 << QVector<double>{10, 10, 10, 9.01} << fourTimes << 7 << "";
    QTest::newRow("MA5 equal to the close")
        << "ma" << 5.0 << QVector<double>{10, 10, 10, 10, 10} << flat << 7 << "";
    QTest::newRow("MA5 a hair above the close")
        << "ma" << 5.0 << QVector<double>{10, 10, 10, 10.01, 10} << flat << 7 << "跌破 MA5 趋势";
    QTest::newRow("MA5 a hair below the close")
        << "ma" << 5.0 << QVector<double>{10, 10, 10, 9.99, 10} << flat << 7 << "";

    QTest::newRow("maximum hold names the setting, not the days held")
        << "hold" << 3.0 << QVector<double>{10, 10} << flat << 9 << "T+3 时间耗尽";
    QTest::newRow("maximum hold not yet over")
        << "hold" << 10.0 << QVector<double>{10, 10} << flat << 9 << "";
}

void TestExitRules::singleRule()
{
    QFETCH(QString, rule);
    QFETCH(double, setting);
    QFETCH(QVector<double>, closes);
    QFETCH(QVector<qint64>, volumes);
    QFETCH(int, heldDays);
    QFETCH(QString, reason);

    ExitRules rules = noRules();
    if (rule == "stopLoss") {
        rules.useStopLoss = true;
        rules.stopLoss = setting;
    } else if (rule == "takeProfit") {
        rules.useTakeProfit = true;
        rules.takeProfit = setting;
    } else if (rule == "surge") {
        rules.useSurgeSell = true;
        rules.surgeRatio = setting;
    } else if (rule == "panic") {
        rules.usePanicDump = true;
        rules.panicLookback = int(setting);
        rules.panicDrop = 0.1;
        rules.panicVolumeMultiple = 3.0;
    } else if (rule == "ma") {
        rules.useMaStop = true;
        rules.maPeriod = int(setting);
    } else if (rule == "hold") {
        rules.maxHoldDays = int(setting);
    }
    const QVector<KLineData> series = seriesOf(closes, volumes);
    QCOMPARE(rules.exitReason(series, series.size() - 1, 10.0, 10.0, heldDays), reason);
}

// Bought on 1 March at 10. Days 2 to 7 would trip the trailing stop and the one-day maximum
// hold, but no rule looks at a trade before its seventh day; highs and lows count from the
// first day after the entry, and on the exit day its own high counts.
void TestExitRules::followKeepsExtremesAndWaitsSevenDays()
{
    QVector<KLineData> series = seriesOf({10, 10, 10, 10, 10, 10, 10, 10, 18}, {});
    series[2].high = 15; // 3 March
    series[4].low = 6; // 5 March
    series[8].high = 20; // 9 March: 10 % below its own high
    ExitRules rules = noRules();
    rules.useTrailingStop = true;
    rules.trailingStop = 0.10;
    rules.maxHoldDays = 1;

    BacktestTrade trade;
    trade.entryDate = signalDay();
    trade.entryPrice = 10;
    trade.maxHigh = trade.minLow = 10;
    trade.entryIndex = 0;
    for (int j = 1; j <= 6; ++j) {
        QVERIFY2(!rules.follow(trade, series, j, series.at(j).date.date()), qPrintable(QString::number(j)));
        QVERIFY(trade.isOpen);
    }
    QCOMPARE(trade.maxHigh, 15.0);
    QCOMPARE(trade.minLow, 6.0);

    // 8 March: the first look; the trailing stop (15 -> 10) comes before the maximum hold.
    BacktestTrade early = trade;
    QVERIFY(rules.follow(early, series, 7, QDate(2026, 3, 8)));
    QCOMPARE(early.exitReason, QStringLiteral("触发跟踪止盈"));

    rules.useTrailingStop = false;
    rules.maxHoldDays = 90;
    QVERIFY(!rules.follow(trade, series, 7, QDate(2026, 3, 8)));
    rules.useTrailingStop = true;
    trade.maxHigh = 18; // as if the earlier high had not been seen: only the day's own high trips it
    QVERIFY(rules.follow(trade, series, 8, QDate(2026, 3, 9)));
    QVERIFY(!trade.isOpen);
    QCOMPARE(trade.maxHigh, 20.0);
    QCOMPARE(trade.exitDate, QDate(2026, 3, 9));
    QCOMPARE(trade.exitPrice, 18.0);
    QCOMPARE(trade.exitReason, QStringLiteral("触发跟踪止盈"));
    QCOMPARE(trade.finalReturn, 0.8);
}

TREVANO_TEST_MAIN(TestExitRules)
#include "tst_exitrules.moc"
