#pragma once

#include "backtest/BacktestTrade.h"

#include <QList>

// The four summary figures of a backtest, over its closed trades only (open ones are left out
// of all four). Ratios are fractions (0.15 is 15 %), as the trades' are.
class BacktestReport
{
public:
    int closedCount = 0;
    double winRate = 0.0; // closed trades with a positive return, of all closed ones
    double averageReturn = 0.0;
    double worstReturn = 0.0; // the lowest closed return, never above 0

    static BacktestReport of(const QList<BacktestTrade> &trades);

    // The best and worst return the trade has seen, from its highest high and lowest low; left
    // as they are when there is no usable entry price.
    static void setExtremes(BacktestTrade &trade);
};
