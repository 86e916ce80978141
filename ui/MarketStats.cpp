#include "ui/MarketStats.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

const QString volumeUp = QStringLiteral("放量");
const QString volumeDown = QStringLiteral("缩量");
const QString volumeSteady = QStringLiteral("稳定");

int heatOf(double ratio)
{
    // Truncation toward zero, then 1..5. Done in floating point so that an extreme ratio (a
    // dead first half against a huge second half) is simply the hottest instead of overflowing
    // the integer conversion.
    const double stars = std::trunc(ratio * 3.0);
    if (!(stars >= 1.0)) // also NaN
        return 1;
    return stars >= 5.0 ? 5 : int(stars);
}

} // namespace

MarketStats MarketStats::compute(const QVector<KLineData> &bars, int configuredDays)
{
    MarketStats stats;
    const int n = bars.size();
    stats.windowDays = std::max(2, std::min(n, configuredDays));
    if (n < stats.windowDays)
        return stats;

    const int first = n - stats.windowDays;
    const double startClose = bars.at(first).close;
    const double endClose = bars.at(n - 1).close;
    // A start price of 0 has no meaningful change; show none rather than an infinity.
    stats.changePct = startClose != 0.0 ? (endClose - startClose) / startClose * 100.0 : 0.0;

    double sum = 0.0;
    double sumOfSquares = 0.0;
    stats.windowCloses.reserve(stats.windowDays);
    stats.windowVolumes.reserve(stats.windowDays);
    for (int i = first; i < n; ++i) {
        const double close = bars.at(i).close;
        stats.windowCloses << close;
        stats.windowVolumes << double(bars.at(i).volume);
        sum += close;
        sumOfSquares += close * close;
    }
    const double mean = sum / stats.windowDays;
    // E[x²] − E[x]² can come out a hair below 0 for a flat price; that is a spread of 0.
    const double variance = std::max(0.0, sumOfSquares / stats.windowDays - mean * mean);
    stats.volatility = mean != 0.0 ? std::sqrt(variance) / mean * 100.0 : 0.0;

    // First half: ⌊window / 2⌋ K-lines; the second half gets the odd one.
    const int half = stats.windowDays / 2;
    double firstHalf = 0.0;
    double secondHalf = 0.0;
    for (int i = 0; i < stats.windowDays; ++i)
        (i < half ? firstHalf : secondHalf) += stats.windowVolumes.at(i);
    const double ratio = secondHalf / (firstHalf + 1.0);

    stats.volumeTrend = ratio > 1.2 ? volumeUp : ratio < 0.8 ? volumeDown : volumeSteady;
    stats.heat = heatOf(ratio);
    return stats;
}

QString MarketStats::growthText() const
{
    return QStringLiteral("%1%2%")
        .arg(growthUp() ? QStringLiteral("+") : QString())
        .arg(changePct, 0, 'f', 2);
}

QString MarketStats::volatilityText() const
{
    return QStringLiteral("%1%").arg(volatility, 0, 'f', 2);
}

QString MarketStats::heatStars() const
{
    const int filled = qBound(0, heat, 5);
    return QString(filled, QChar(0x2605)) + QString(5 - filled, QChar(0x2606));
}

bool MarketStats::trendUp() const
{
    return volumeTrend == volumeUp || volumeTrend == volumeSteady;
}
