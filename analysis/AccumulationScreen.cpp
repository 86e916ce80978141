#include "analysis/AccumulationScreen.h"

#include "data/GoodsNameResolver.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double minimumPrice = 0.0001;

double bodyTop(const KLineData &k)
{
    return k.close > k.open ? k.close : k.open;
}

double bodyBottom(const KLineData &k)
{
    return k.close > k.open ? k.open : k.close;
}

} // namespace

bool AccumulationScreen::screen(const QString &id, const KLineSpan &series,
                                const GoodsNameResolver *names, AccumulationResult &result) const
{
    const int count = series.size();
    // An empty series has no last day, whatever the box length (a negative one included).
    if (count <= days || count == 0)
        return false;
    const KLineData &last = series.last();
    if (!(last.open > minimumPrice) || !(last.close > minimumPrice) || !(last.low > minimumPrice))
        return false;
    const int lastVolume = int(last.volume);
    if (lastVolume < minVolume || lastVolume > maxVolume || last.close < minPrice
        || last.close > maxPrice)
        return false;

    if (days < 1)
        return false;

    // Every test below must pass; the cheap and selective ones (the volume jump, the day's own
    // move) come first, so that most items are dropped before the sort of the box volumes and
    // the logarithm of the box amplitude. The order changes no outcome.

    // The box: the `days` K-lines just before the last day.
    double volumeSum = 0.0;
    double highestTop = 0.0;
    double lowestBottom = 9999999.0;
    bool hasBottom = false;
    for (int i = count - days - 1; i <= count - 2; ++i) {
        const KLineData &k = series[i];
        volumeSum += double(k.volume);
        highestTop = std::max(highestTop, bodyTop(k));
        const double bottom = bodyBottom(k);
        if (bottom > minimumPrice) {
            hasBottom = true;
            lowestBottom = std::min(lowestBottom, bottom);
        }
    }
    const double meanVolume = volumeSum / days;
    if (!(meanVolume > 0))
        return false;
    const double volumeMultiple = lastVolume / meanVolume;
    if (volumeMultiple < multiple)
        return false;
    const double logReturn = std::abs(std::log(last.close / last.open));
    if (logReturn > priceChange)
        return false;

    const VolumeStats stats = volumeStats(series);
    if (!stats.valid || stats.stddev > stats.mean)
        return false;
    // A box without a single positive bottom has no amplitude at all: it would come out as a
    // huge negative number that passes any limit.
    if (!hasBottom)
        return false;
    const double amplitude = std::log(highestTop / lowestBottom);
    if (amplitude > boxAmplitude)
        return false;

    result.id = id;
    result.name = names->goodsName(id.toInt(nullptr, 10));
    result.price = last.close;
    result.volume = lastVolume;
    result.multiple = volumeMultiple;
    result.logReturn = logReturn;
    result.amplitude = amplitude;
    result.date = last.date;
    return true;
}

AccumulationScreen::VolumeStats AccumulationScreen::volumeStats(const KLineSpan &series) const
{
    VolumeStats stats;
    const int count = series.size();
    if (count <= days || days < 1)
        return stats;

    std::vector<int> volumes;
    volumes.reserve(days);
    for (int i = count - days - 1; i <= count - 2; ++i)
        volumes.push_back(int(series[i].volume));
    std::sort(volumes.begin(), volumes.end());

    stats.median = volumes[volumes.size() / 2];
    if (stats.median < midVolume)
        return stats;

    qint64 sum = 0; // 32-bit volumes summed in 64 bits never overflow
    for (int v : volumes)
        sum += v;
    stats.mean = double(sum) / volumes.size();
    double squares = 0.0;
    for (int v : volumes)
        squares += (v - stats.mean) * (v - stats.mean);
    stats.stddev = std::sqrt(squares / volumes.size());
    stats.valid = true;
    return stats;
}

void AccumulationScreen::sortResults(QList<AccumulationResult> &results)
{
    std::sort(results.begin(), results.end(),
              [](const AccumulationResult &a, const AccumulationResult &b) {
                  return a.multiple > b.multiple;
              });
}
