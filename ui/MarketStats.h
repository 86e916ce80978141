#pragma once

#include "data/KLineData.h"

#include <QString>
#include <QVector>

// The figures of the market-statistics cards for one item, over its last `windowDays` K-lines:
// change of the close, relative spread of the closes, volume trend and a one-to-five-star heat.
// Plain values, so the widget only displays them.
struct MarketStats
{
    int windowDays = 7;
    double changePct = 0.0;  // percent
    double volatility = 0.0; // population standard deviation of the closes over their mean, percent
    QString volumeTrend;     // "放量", "缩量", "稳定"; empty when nothing was computed
    int heat = 0;            // 1..5 once computed
    QVector<double> windowCloses;  // oldest first
    QVector<double> windowVolumes; // oldest first

    // `configuredDays` is the accumulation screener's box length; the window is that many
    // K-lines, but at least 2 and at most the series. A series of fewer than two K-lines gives
    // zero statistics.
    static MarketStats compute(const QVector<KLineData> &bars, int configuredDays);

    // The card texts.
    QString growthText() const;     // "+3.25%", "-1.10%", "+0.00%"
    QString volatilityText() const; // "2.00%"
    QString heatStars() const;      // "★★☆☆☆"
    bool growthUp() const { return changePct >= 0.0; }
    bool trendUp() const;
};
