/*
 * Runs the item-name read and the market-file read as two tasks in a private two-thread pool.
 * start() launches both tasks, and finish() blocks on both futures. finish() then moves the
 * results out and clears the futures, so the object can be started again.
 */
#include "ui/MarketRead.h"

#include "data/KlineCache.h"

#include <QtConcurrent/QtConcurrentRun>

MarketRead::MarketRead()
{
    // One thread per read, so the names and the market file load at the same time.
    readers.setMaxThreadCount(2);
}

std::unique_ptr<MarketRead> MarketRead::started(const QString &marketPath)
{
    auto read = std::make_unique<MarketRead>();
    read->start(marketPath);
    return read;
}

void MarketRead::start(const QString &marketPath)
{
    goodsRead = QtConcurrent::run(&readers, [this] {
        QList<GoodsInfo> goods;
        QString lastUpdate;
        names.loadGoodsCache(goods, lastUpdate);
        return goods;
    });
    marketRead = QtConcurrent::run(&readers, [marketPath] {
        Market market;
        market.read = !marketPath.isEmpty() && loadKlineCache(marketPath, market.data);
        return market;
    });
    running = true;
}

bool MarketRead::finish(KLineDataMap &market, QList<GoodsInfo> &goods)
{
    if (!running)
        return false;
    running = false;
    goods = goodsRead.result();
    goodsRead = {};
    Market result = marketRead.result();
    marketRead = {}; // the future holds a copy of the market until it is let go
    // On a failed or skipped read, `market` keeps its old contents, while `goods` is replaced
    // every time.
    if (result.read)
        market = std::move(result.data);
    return result.read;
}
