/*
 * Builds the sample market item by item. Each item takes a plan: the covering plans come first,
 * then random ones. It then gets a random walk of bars, sometimes gains past accumulation boxes,
 * and has its last days shaped to the plan's ending. Finally it is rounded into K-lines aligned to
 * the end of one shared calendar. All shaping edits the double-valued bars in place, and rounding
 * happens only in toKLines. One SampleNames serves every item, so display names are checked
 * against all earlier ones.
 */
#include "tools/samplemarket/SampleMarket.h"

#include "tools/samplemarket/SampleNames.h"
#include "tools/samplemarket/SampleRandom.h"

#include <QVector>

#include <algorithm>
#include <cmath>

namespace SampleMarket {

namespace {

// What an item's last days are shaped to show.
enum class Ending { Plain, RisingRun, Accumulation, VolumeAnomaly };

// Wear and finish are indexes into the name tables; -1 lets the name generator choose one at
// random.
struct ItemPlan
{
    Kind kind = Kind::Weapon;
    int wear = -1;
    int finish = -1;
    Ending ending = Ending::Plain;
};

// Unrounded prices in yuan and a fractional volume, rounded only by toKLines.
struct Bar
{
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
};

// Prices in yuan: the range a kind of item trades in.
QPair<double, double> priceRange(Kind kind)
{
    switch (kind) {
    case Kind::Weapon: return {0.5, 6000};
    case Kind::Sticker: return {0.3, 3000};
    case Kind::Knife: return {400, 30000};
    case Kind::Gloves: return {500, 20000};
    case Kind::Container: return {0.5, 400};
    case Kind::Other: return {2, 800};
    }
    return {1, 100};
}

// The first items cover every category, every wear of skins, knives and gloves, every sticker
// finish, and every shaped ending, so that even a tiny market shows all of them.
QVector<ItemPlan> coveringPlans()
{
    // 22 plans: five wears for each of three kinds, five sticker finishes, one container and one
    // other item.
    QVector<ItemPlan> plans;
    const Ending endings[] = {Ending::RisingRun, Ending::Accumulation, Ending::VolumeAnomaly,
                              Ending::Plain, Ending::Plain};
    for (Kind kind : {Kind::Weapon, Kind::Knife, Kind::Gloves}) {
        for (int wear = 0; wear < 5; ++wear)
            plans.append({kind, wear, -1, endings[(wear + int(kind)) % 5]});
    }
    for (int finish = 0; finish < 5; ++finish)
        plans.append({Kind::Sticker, -1, finish, endings[finish]});
    plans.append({Kind::Container, -1, -1, Ending::Accumulation});
    plans.append({Kind::Other, -1, -1, Ending::Plain});
    return plans;
}

ItemPlan randomPlan(Random &random)
{
    ItemPlan plan;
    // Kind shares: weapon 60%, sticker 20%, knife 7%, gloves 3%, container 6%, other 4%.
    const double kind = random.uniform();
    plan.kind = kind < 0.60 ? Kind::Weapon
        : kind < 0.80 ? Kind::Sticker
        : kind < 0.87 ? Kind::Knife
        : kind < 0.90 ? Kind::Gloves
        : kind < 0.96 ? Kind::Container
                      : Kind::Other;
    const double ending = random.uniform();
    // Each shaped ending has a 3% chance, so 91% of random items stay Plain; wear and finish stay
    // -1.
    plan.ending = ending < 0.03 ? Ending::RisingRun
        : ending < 0.06 ? Ending::Accumulation
        : ending < 0.09 ? Ending::VolumeAnomaly
                        : Ending::Plain;
    return plan;
}

// A random walk around the item's own level, with jumps, volume spikes and flat stretches
// in which nothing trades.
QVector<Bar> randomWalk(int length, double basePrice, double baseVolume, Random &random)
{
    QVector<Bar> bars(length);
    const double sigma = random.uniform(0.008, 0.035);
    double price = basePrice * random.uniform(0.7, 1.3);
    double volumeLevel = baseVolume;
    int flatDays = 0;
    for (Bar &bar : bars) {
        // A flat stretch starts only outside another one, at 0.4% per day, and lasts 5 to 25 days
        // counting this one, with a fixed price and 0 to 2 units traded.
        if (flatDays == 0 && random.chance(0.004))
            flatDays = random.range(5, 25);
        if (flatDays > 0) {
            --flatDays;
            bar = {price, price, price, price, double(random.range(0, 2))};
            continue;
        }
        // The log term pulls the price back toward basePrice: at twice the base it takes 0.01 × ln
        // 2 ≈ 0.0069 off the move.
        double move = sigma * random.normal() - 0.01 * std::log(price / basePrice);
        if (random.chance(0.01))
            move += random.uniform(-0.25, 0.3);
        bar.open = price * (1 + 0.003 * random.normal());
        bar.close = bar.open * std::exp(move);
        bar.high = std::max(bar.open, bar.close) * (1 + std::abs(random.normal()) * sigma * 0.5);
        // The low's shortfall is capped at 50%, so the low stays above zero.
        bar.low = std::min(bar.open, bar.close) * (1 - std::min(0.5, std::abs(random.normal()) * sigma * 0.5));
        // The volume level drifts but stays between a quarter of baseVolume and four times
        // baseVolume.
        volumeLevel = std::clamp(volumeLevel * std::exp(0.05 * random.normal()), baseVolume / 4, baseVolume * 4);
        // Larger moves trade more: a move of two sigma adds 40% to the day's volume.
        bar.volume = volumeLevel * std::exp(0.3 * random.normal()) * (1 + std::abs(move) / sigma * 0.2);
        if (random.chance(0.02))
            bar.volume *= random.uniform(3, 10);
        price = bar.close;
    }
    return bars;
}

Bar quietDay(double level, double volume, Random &random)
{
    Bar bar;
    // Open and close stay within 2% of level, the range reaches at most 1% further, and volume is
    // 0.8 to 1.25 times the given one.
    bar.open = level * (1 + random.uniform(-0.02, 0.02));
    bar.close = level * (1 + random.uniform(-0.02, 0.02));
    bar.high = std::max(bar.open, bar.close) * (1 + random.uniform(0, 0.01));
    bar.low = std::min(bar.open, bar.close) * (1 - random.uniform(0, 0.01));
    bar.volume = volume * random.uniform(0.8, 1.25);
    return bar;
}

// A narrow price box on steady volume, closed by a day of three to five times the volume
// with hardly any price move: the accumulation signal.
void accumulate(QVector<Bar> &bars, int first, int boxDays, double volume, Random &random)
{
    // The box sits at the previous close so that it joins the walk without a gap. Callers must
    // keep first + boxDays inside bars, because the signal day is written there.
    const double level = first > 0 ? bars[first - 1].close : bars[first].open;
    for (int i = first; i < first + boxDays; ++i)
        bars[i] = quietDay(level, volume, random);
    Bar &signal = bars[first + boxDays];
    signal.open = level * (1 + random.uniform(-0.01, 0.01));
    signal.close = signal.open * (1 + random.uniform(-0.015, 0.02));
    signal.high = std::max(signal.open, signal.close) * (1 + random.uniform(0, 0.01));
    signal.low = std::min(signal.open, signal.close) * (1 - random.uniform(0, 0.01));
    signal.volume = volume * random.uniform(3, 5);
}

Bar risingDay(double previousClose, double volume, Random &random)
{
    Bar bar;
    // Opens at most 0.4% above the previous close and closes 1.2% to 4.5% above its open, so
    // chained days climb.
    bar.open = previousClose * (1 + random.uniform(0, 0.004));
    bar.close = bar.open * (1 + random.uniform(0.012, 0.045));
    bar.high = bar.close * (1 + random.uniform(0, 0.01));
    bar.low = bar.open * (1 - random.uniform(0, 0.008));
    bar.volume = volume * random.uniform(0.9, 1.6);
    return bar;
}

// Multiplies the prices from `first` on, so a changed stretch joins the rest of the walk.
void scalePrices(QVector<Bar> &bars, int first, double factor)
{
    for (int i = first; i < bars.size(); ++i) {
        bars[i].open *= factor;
        bars[i].high *= factor;
        bars[i].low *= factor;
        bars[i].close *= factor;
    }
}

// Boxes in the past, each followed by a rise or a fall, give the backtest trades to replay.
void plantPastAccumulations(QVector<Bar> &bars, double volume, Random &random)
{
    const int events = random.range(1, 3);
    for (int event = 0; event < events; ++event) {
        const int boxDays = random.range(15, 25);
        // Keeps the signal at least 40 days before the end, so the ramp fits, and keeps first at 1
        // or more so the box has a previous close. For example, 80 bars and a 25-day box allow
        // starts 1 to 15.
        const int latestFirst = bars.size() - boxDays - 40;
        if (latestFirst < 1)
            return;
        const int first = random.range(1, latestFirst);
        const int signal = first + boxDays;
        // Read before accumulate overwrites the signal day, so after / before moves the untouched
        // rest of the walk to the new level.
        const double before = bars[signal].close;
        accumulate(bars, first, boxDays, volume, random);
        const double after = bars[signal].close * random.uniform(0.9, 1.35);
        scalePrices(bars, signal + 1, after / before);
        // Let the breakout build over a few days rather than in one jump.
        const int rampDays = random.range(3, 8);
        for (int i = 1; i <= rampDays; ++i) {
            const double fraction = double(i) / rampDays;
            // Geometric blend from the signal close to the new level. With 4 ramp days, day 1 is
            // scaled by (signal close / after)^0.75 and day 4 by 1.
            const double correction = std::pow(bars[signal].close / after, 1 - fraction);
            Bar &bar = bars[signal + i];
            bar.open *= correction;
            bar.high *= correction;
            bar.low *= correction;
            bar.close *= correction;
        }
    }
}

// Shapes the last days of an item for the screeners; prices are first lifted to a level
// that the default price floors accept.
void shapeEnding(QVector<Bar> &bars, Ending ending, double volume, Random &random)
{
    const int length = bars.size();
    if (ending == Ending::Plain || length < 30)
        return;
    // Covers the last close and the lows of the last 30 days.
    double lowest = bars.last().close;
    for (int i = std::max(0, length - 30); i < length; ++i)
        lowest = std::min(lowest, bars[i].low);
    if (lowest < 40)
        scalePrices(bars, 0, random.uniform(40, 400) / std::max(lowest, 0.01));
    volume = std::max(volume, random.uniform(60, 150)); // above the default volume floors

    switch (ending) {
    case Ending::RisingRun: {
        const int days = random.range(3, 6);
        // Because length ≥ 30, bars[i - 1] exists for every replaced day.
        for (int i = length - days; i < length; ++i)
            bars[i] = risingDay(bars[i - 1].close, volume, random);
        break;
    }
    case Ending::Accumulation: {
        const int boxDays = std::min(random.range(15, 25), length - 2);
        // The box starts one day before the box length from the end, so the signal falls on the
        // last day.
        accumulate(bars, length - boxDays - 1, boxDays, volume, random);
        break;
    }
    case Ending::VolumeAnomaly: {
        // Seven quiet days are chained on each previous close; then one of the last five days gets
        // 4 to 7 times the volume and a 0.5% to 4% rise.
        for (int i = length - 7; i < length; ++i)
            bars[i] = quietDay(bars[i - 1].close, volume, random);
        Bar &spike = bars[length - 1 - random.range(0, 4)];
        spike.close = spike.open * (1 + random.uniform(0.005, 0.04));
        spike.high = spike.close * (1 + random.uniform(0, 0.01));
        spike.low = spike.open * (1 - random.uniform(0, 0.01));
        spike.volume = volume * random.uniform(4, 7);
        break;
    }
    case Ending::Plain:
        break;
    }
}

double cents(double price)
{
    // Rounds to whole cents with a floor of one cent, so 12.3456 gives 12.35 and no price comes
    // out as zero.
    return std::max(0.01, std::round(price * 100) / 100);
}

QVector<KLineData> toKLines(const QVector<Bar> &bars, const QVector<QDateTime> &dates)
{
    QVector<KLineData> lines;
    lines.reserve(bars.size());
    // Aligns the bars to the end of dates, so an item listed later gets only the latest dates.
    const int offset = dates.size() - bars.size();
    for (int i = 0; i < bars.size(); ++i) {
        const Bar &bar = bars[i];
        KLineData line;
        line.date = dates[offset + i];
        line.open = cents(bar.open);
        line.close = cents(bar.close);
        // Widened after rounding so that high and low still bracket open and close.
        line.high = std::max({cents(bar.high), line.open, line.close});
        line.low = std::min({cents(bar.low), line.open, line.close});
        line.volume = qint64(std::llround(std::max(0.0, bar.volume)));
        lines.append(line);
    }
    return lines;
}

} // namespace

Market generate(const Options &options)
{
    Market market;
    // There is at least one day; dates run oldest first and end on lastDay.
    const int days = std::max(1, options.days);
    QVector<QDateTime> dates;
    dates.reserve(days);
    for (int i = days - 1; i >= 0; --i)
        dates.append(QDateTime(options.lastDay.addDays(-i), QTime(0, 0), Qt::LocalTime));

    const QVector<ItemPlan> covering = coveringPlans();
    SampleNames names;
    Random idRandom(options.seed, 0);
    market.goods.reserve(options.items);
    market.data.reserve(options.items);
    for (int item = 0; item < options.items; ++item) {
        Random random(options.seed, quint32(item) + 1);
        const ItemPlan plan = item < covering.size() ? covering[item] : randomPlan(random);
        // Each item owns a block of 13 ids starting at 30000 + 13 × item, so offsets from 0 to 12
        // keep the ids distinct and rising.
        const int id = 30000 + item * 13 + idRandom.range(0, 12);

        // Most items trade over the whole period; some were listed later.
        const int minimumLength = std::min(days, 40);
        // 80% of items span all days; the rest span at least 40 days, or all days if there are
        // fewer.
        const int length = random.chance(0.8) ? days : random.range(minimumLength, days);
        const QPair<double, double> prices = priceRange(plan.kind);
        const double basePrice = random.logUniform(prices.first, prices.second);
        // Cheaper items trade more: sqrt(30 / price) is capped at 3, so a 3-yuan item gets 3 and a
        // 3000-yuan item gets 0.1.
        const double baseVolume = std::max(1.0, random.logUniform(5, 3000) * std::min(3.0, std::sqrt(30 / basePrice)));

        QVector<Bar> bars = randomWalk(length, basePrice, baseVolume, random);
        if (length >= 80 && random.chance(0.15))
            plantPastAccumulations(bars, std::max(baseVolume, 40.0), random);
        shapeEnding(bars, plan.ending, baseVolume, random);

        market.goods.append(names.make(id, plan.kind, plan.wear, plan.finish, random));
        market.data.insert(QString::number(id), toKLines(bars, dates));
    }
    return market;
}

} // namespace SampleMarket
