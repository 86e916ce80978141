/*
 * Implements the exit side of a backtest trade. follow updates a trade's extremes each day and,
 * once the blackout is over, asks exitReason, which computes every rule's flag from the day's
 * K-line and the ones before it and returns the text of the first flag in priority order. Closing
 * a trade fills its exit fields and stores its final return as a fraction of the entry price.
 */
#include "backtest/ExitRules.h"

#include "backtest/BacktestTrade.h"

#include <limits>

namespace {

// Below this the trailing stop is skipped, which keeps its division by maxHigh away from zero.
constexpr double minimumHigh = 0.0001;

// Mean volume of the `count` K-lines before series[j]. Each volume counts with its low 32 bits,
// as the screener reads volumes; the sum is kept in 64 bits so that it cannot wrap.
double meanVolumeBefore(const QVector<KLineData> &series, int j, int count)
{
    qint64 sum = 0;
    for (int i = j - count; i < j; ++i)
        sum += qint32(series.at(i).volume);
    return double(sum) / count;
}

// Averages the `count` closes ending at series[j], so j >= count - 1 is needed; with maPeriod 20
// the first usable j is 19.
double meanCloseUpTo(const QVector<KLineData> &series, int j, int count)
{
    double sum = 0.0;
    for (int i = j - count + 1; i <= j; ++i)
        sum += series.at(i).close;
    return sum / count;
}

} // namespace

QString ExitRules::exitReason(const QVector<KLineData> &series, int j, double entryPrice,
                              double maxHigh, int heldDays) const
{
    const KLineData &k = series.at(j);
    const double close = k.close;
    const double ret = (close - entryPrice) / entryPrice;
    // The previous K-line of the series, not necessarily the previous calendar day.
    const double dayChange = j >= 1 ? (close - series.at(j - 1).close) / series.at(j - 1).close
                                    : std::numeric_limits<double>::quiet_NaN();

    // Every flag first; the order of the list below decides which one names the exit.
    const bool stopLossHit = useStopLoss && ret <= stopLoss;
    const bool surgeHit = useSurgeSell && j >= 1 && dayChange >= surgeRatio;
    const bool takeProfitHit = useTakeProfit && ret >= takeProfit;
    bool panicHit = false;
    if (usePanicDump && panicLookback >= 1 && j >= panicLookback && dayChange <= -panicDrop) {
        const double mean = meanVolumeBefore(series, j, panicLookback);
        panicHit = mean > 0 && double(k.volume) / mean >= panicVolumeMultiple;
    }
    const bool maHit = useMaStop && maPeriod >= 1 && j >= maPeriod - 1
            && meanCloseUpTo(series, j, maPeriod) > close;
    // Example: with a highest high of 12 and a close of 11, the drop is 1/12 ≈ 0.083, which is at
    // least 0.08, so the rule fires.
    const bool trailingHit = useTrailingStop && maxHigh > minimumHigh
            && (maxHigh - close) / maxHigh >= trailingStop;
    const bool holdOver = heldDays >= maxHoldDays;

    // With both rules on at their default ratios, an entry of 10 closing at 12 after a 25% day
    // hits both surge and take profit. The surge text is returned because it is checked first.
    if (stopLossHit)
        return QStringLiteral("触发绝对止损");
    if (surgeHit)
        return QStringLiteral("单日暴涨脉冲出局");
    if (takeProfitHit)
        return QStringLiteral("达到绝对止盈");
    if (panicHit)
        return QStringLiteral("放量砸盘出逃");
    if (maHit)
        return QStringLiteral("跌破 MA%1 趋势").arg(maPeriod);
    if (trailingHit)
        return QStringLiteral("触发跟踪止盈");
    if (holdOver)
        return QStringLiteral("T+%1 时间耗尽").arg(maxHoldDays);
    return QString();
}

bool ExitRules::follow(BacktestTrade &trade, const QVector<KLineData> &series, int j,
                       const QDate &day) const
{
    const KLineData &k = series.at(j);
    // Extremes are updated before the blackout check, so days inside the blackout still count
    // toward the high that the trailing stop measures from.
    if (k.high > trade.maxHigh)
        trade.maxHigh = k.high;
    if (k.low < trade.minLow)
        trade.minLow = k.low;

    // Counts calendar days, not K-lines: for a trade entered on the 1st, the 8th gives 7 and is
    // the first day the rules are looked at.
    const int heldDays = int(trade.entryDate.daysTo(day));
    if (heldDays < BlackoutDays)
        return false;
    const QString reason = exitReason(series, j, trade.entryPrice, trade.maxHigh, heldDays);
    if (reason.isEmpty())
        return false;
    trade.isOpen = false;
    trade.exitDate = day;
    trade.exitPrice = k.close;
    trade.exitReason = reason;
    trade.finalReturn = (k.close - trade.entryPrice) / trade.entryPrice;
    return true;
}
