/*
 * Sums up a backtest over its closed trades and sets each trade's best and worst move, measured
 * from its entry price.
 */
#include "backtest/BacktestReport.h"

#include <algorithm>

BacktestReport BacktestReport::of(const QList<BacktestTrade> &trades)
{
    BacktestReport report;
    int wins = 0;
    double returnSum = 0.0;
    double worst = 0.0;
    for (const BacktestTrade &trade : trades) {
        // Open trades count toward no figure, not even closedCount.
        if (trade.isOpen)
            continue;
        ++report.closedCount;
        if (trade.finalReturn > 0)
            ++wins;
        returnSum += trade.finalReturn;
        // The minimum starts at 0, so when every closed trade gains, the worst return stays 0.
        worst = std::min(worst, trade.finalReturn);
    }
    // Without a closed trade every figure keeps its default of 0, and nothing is divided by zero.
    if (report.closedCount > 0) {
        report.winRate = double(wins) / report.closedCount;
        report.averageReturn = returnSum / report.closedCount;
        report.worstReturn = worst;
    }
    return report;
}

void BacktestReport::setExtremes(BacktestTrade &trade)
{
    // The negated test also turns away a NaN price. For example, entry 10, highest high 12 and
    // lowest low 9 give maxGain 0.2 and maxLoss -0.1.
    if (!(trade.entryPrice > 0.0001))
        return;
    trade.maxGain = (trade.maxHigh - trade.entryPrice) / trade.entryPrice;
    trade.maxLoss = (trade.minLow - trade.entryPrice) / trade.entryPrice;
}
