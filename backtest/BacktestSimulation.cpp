#include "backtest/BacktestSimulation.h"

#include <algorithm>
#include <limits>

namespace {

// The Julian day of lines[i]'s calendar date; after every day when there is no such K-line.
qint64 dayAt(const KLineData *lines, int size, int i)
{
    return i < size ? lines[i].date.date().toJulianDay() : std::numeric_limits<qint64>::max();
}

// Asks for the memory a coming item's screen will read: its next K-line and the box before
// it. A day's pass reads a few scattered cache lines of every item, which the processor cannot
// guess; without the hint each item waits for its memory in turn.
inline void prefetchLines(const KLineData *first, const KLineData *last)
{
#if defined(__GNUC__) || defined(__clang__)
    const char *from = reinterpret_cast<const char *>(first);
    const char *to = reinterpret_cast<const char *>(last);
    for (const char *p = from; p < to; p += 64)
        __builtin_prefetch(p);
#else
    Q_UNUSED(first)
    Q_UNUSED(last)
#endif
}

} // namespace

BacktestSimulation::BacktestSimulation(const KLineDataMap &market, const GoodsNameResolver *names,
                                       const Parameters &parameters)
    : market(market)
    , names(names)
    , parameters(parameters)
    , day(parameters.startDay)
    , last(parameters.endDay.addDays(parameters.exits.maxHoldDays))
{
    // Hash order, as the screener walks the market: equal multiples then keep its order.
    items.reserve(this->market.size());
    for (auto it = this->market.constBegin(); it != this->market.constEnd(); ++it) {
        ItemCut item{it.key(), it.value().constData(), it.value().size(), 0, 0};
        item.nextDay = dayAt(item.lines, item.size, 0);
        items.append(item);
    }
}

int BacktestSimulation::dayCount() const
{
    return int(std::max<qint64>(0, parameters.startDay.daysTo(last)));
}

void BacktestSimulation::run()
{
    while (!isFinished())
        runDay();
}

void BacktestSimulation::runDay()
{
    if (isFinished())
        return;
    // Exits before entries: a trade closed today does not block a new entry of its item today,
    // and a trade entered today is first looked at tomorrow.
    runExits(day);
    if (day <= parameters.endDay)
        runEntries(day);
    day = day.addDays(1);
}

void BacktestSimulation::runExits(const QDate &today)
{
    for (int i = 0; i < openTrades.size();) {
        TradeCursor &cursor = openTrades[i];
        BacktestTrade &trade = tradeList[cursor.trade];
        const int j = findDay(cursor, today);
        if (j >= 0 && parameters.exits.follow(trade, *cursor.series, j, today)) {
            openIds.remove(trade.goodsId);
            openTrades.remove(i);
            continue;
        }
        ++i;
    }
}

// The first K-line after the entry dated `today`, or -1.
int BacktestSimulation::findDay(TradeCursor &trade, const QDate &today) const
{
    if (!trade.series)
        return -1;
    const QVector<KLineData> &series = *trade.series;
    const int count = series.size();
    while (trade.cursor < count && series.at(trade.cursor).date.date() < today)
        ++trade.cursor;
    if (trade.inOrder)
        return trade.cursor < count && series.at(trade.cursor).date.date() == today ? trade.cursor : -1;
    for (int j = trade.cursor; j < count; ++j) {
        if (series.at(j).date.date() == today)
            return j;
    }
    return -1;
}

void BacktestSimulation::runEntries(const QDate &today)
{
    const QList<AccumulationResult> signalList = signalSource ? signalSource(today) : screenDay(today);
    for (const AccumulationResult &signal : signalList) {
        if (openIds.contains(signal.id))
            continue;
        BacktestTrade trade;
        trade.goodsId = signal.id;
        trade.name = signal.name;
        trade.entryDate = signal.date.date();
        trade.entryPrice = signal.price;
        trade.maxHigh = trade.entryPrice;
        trade.minLow = trade.entryPrice;

        TradeCursor cursor;
        const auto found = market.constFind(signal.id);
        if (found != market.constEnd()) {
            const QVector<KLineData> &series = found.value();
            // The last K-line of the entry day, found from the end.
            for (int i = series.size() - 1; i >= 0; --i) {
                if (series.at(i).date.date() == trade.entryDate) {
                    trade.entryIndex = i;
                    break;
                }
            }
            if (trade.entryIndex >= 0) {
                cursor.series = &series;
                cursor.cursor = trade.entryIndex + 1;
                cursor.inOrder = seriesInOrder(&series);
            }
        }
        // A trade without its signal K-line is never looked at again and stays open.
        if (cursor.series) {
            cursor.trade = tradeList.size();
            openTrades.append(cursor);
        }
        openIds.insert(trade.goodsId);
        tradeList.append(trade);
    }
}

QList<AccumulationResult> BacktestSimulation::screenDay(const QDate &today)
{
    QList<AccumulationResult> signalList;
    if (!names)
        return signalList;
    const qint64 todayNumber = today.toJulianDay();
    const int boxLength = std::max(0, parameters.screen.days) + 1;
    constexpr int ahead = 8; // items
    for (int i = 0; i < items.size(); ++i) {
        if (i + ahead < items.size()) {
            const ItemCut &coming = items.at(i + ahead);
            const int end = std::min(coming.cut + 1, coming.size);
            prefetchLines(coming.lines + std::max(0, end - boxLength - 1), coming.lines + end);
        }
        ItemCut &item = items[i];
        // The series is taken to be in date order: it ends before the first K-line of a later day.
        while (item.nextDay <= todayNumber)
            item.nextDay = dayAt(item.lines, item.size, ++item.cut);
        AccumulationResult result;
        if (parameters.screen.screen(item.id, KLineSpan::whole(item.lines, item.cut), names, result))
            signalList.append(result);
    }
    AccumulationScreen::sortResults(signalList);
    return signalList;
}

bool BacktestSimulation::seriesInOrder(const QVector<KLineData> *series)
{
    const auto known = orderOf.constFind(series);
    if (known != orderOf.constEnd())
        return known.value();
    bool inOrder = true;
    for (int i = 1; i < series->size() && inOrder; ++i)
        inOrder = !(series->at(i).date.date() < series->at(i - 1).date.date());
    orderOf.insert(series, inOrder);
    return inOrder;
}
