#pragma once

#include "data/GoodsInfo.h"
#include "data/KLineData.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QThreadPool>

class GoodsCacheManager;

// The market file and the item names, read on other threads while the main window goes on
// building itself: construction starts the read first thing, and the data load takes the
// result once it needs it.
class MarketRead
{
public:
    MarketRead();

    // Starts both reads; an empty `marketPath` reads the names alone.
    void start(const QString &marketPath, const GoodsCacheManager *names);
    bool isStarted() const { return started; }

    // Waits for both reads and hands their results over; the read is then no longer started.
    // True when the market file was read (loadKlineCache's answer), with the market in `market`.
    bool finish(KLineDataMap &market, QList<GoodsInfo> &goods);

private:
    struct Market
    {
        bool read = false;
        KLineDataMap data;
    };

    // The two reads run here rather than in the global pool: the market file's loader parses on
    // every thread of that pool, as it does when it is called on the main thread.
    QThreadPool readers;
    bool started = false;
    QFuture<Market> marketRead;
    QFuture<QList<GoodsInfo>> goodsRead;
};
