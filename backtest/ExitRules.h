#pragma once

#include "data/KLineData.h"

#include <QDate>
#include <QString>

struct BacktestTrade;

// The sell side of the backtest: seven exit rules, looked at in a fixed order, and the daily
// follow-up of one open trade. Ratios are fractions; the stop-loss ratio is 0 or negative.
class ExitRules
{
public:
    // A trade is not looked at by any rule (the maximum hold included) before this many
    // calendar days after its entry.
    static constexpr int BlackoutDays = 7;

    bool useStopLoss = false;
    double stopLoss = -0.10;
    bool useSurgeSell = false;
    double surgeRatio = 0.20;
    bool useTakeProfit = false;
    double takeProfit = 0.15;
    bool usePanicDump = false;
    double panicDrop = 0.05;
    double panicVolumeMultiple = 3.0;
    int panicLookback = 14; // K-lines before the day whose mean volume the day's is measured by
    bool useMaStop = false;
    int maPeriod = 20;
    bool useTrailingStop = false;
    double trailingStop = 0.08;
    int maxHoldDays = 7; // always on

    // The text of the first rule that fires on series[j] (j >= 1) for a trade bought at
    // `entryPrice` whose highest high so far, this day's included, is `maxHigh` and which has
    // been held `heldDays` calendar days; empty when none fires.
    QString exitReason(const QVector<KLineData> &series, int j, double entryPrice, double maxHigh,
                       int heldDays) const;

    // One day of an open trade: series[j] is its K-line dated `day`, later than the entry
    // K-line. Updates the trade's high and low and, once the blackout is over, closes it when
    // a rule fires. Returns true when it closed.
    bool follow(BacktestTrade &trade, const QVector<KLineData> &series, int j, const QDate &day) const;
};
