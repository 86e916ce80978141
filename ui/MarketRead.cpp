#include "ui/MarketRead.h"

#include "data/GoodsCacheManager.h"
#include "data/KlineCache.h"

#include <QtConcurrent/QtConcurrentRun>

MarketRead::MarketRead()
{
    readers.setMaxThreadCount(2);
}

void MarketRead::start(const QString &marketPath, const GoodsCacheManager *names)
{
    goodsRead = QtConcurrent::run(&readers, [names] {
        QList<GoodsInfo> goods;
        QString lastUpdate;
        names->loadGoodsCache(goods, lastUpdate);
        return goods;
    });
    marketRead = QtConcurrent::run(&readers, [marketPath] {
        Market market;
        market.read = !marketPath.isEmpty() && loadKlineCache(marketPath, market.data);
        return market;
    });
    started = true;
}

bool MarketRead::finish(KLineDataMap &market, QList<GoodsInfo> &goods)
{
    if (!started)
        return false;
    started = false;
    goods = goodsRead.result();
    goodsRead = {};
    Market result = marketRead.result();
    marketRead = {}; // the future holds a copy of the market until it is let go
    if (result.read)
        market = std::move(result.data);
    return result.read;
}
