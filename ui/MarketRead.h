#pragma once

#include "data/GoodsCacheManager.h"
#include "data/GoodsInfo.h"
#include "data/KLineData.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QThreadPool>

#include <memory>

// The market file and the item names, read on other threads while the main window goes on
// building itself: the read starts before the window's first widget is made, and the data
// load takes the result once it needs it.
class MarketRead
{
public:
    MarketRead();

    // A read of `marketPath` and the names, already under way.
    static std::unique_ptr<MarketRead> started(const QString &marketPath);

    // Starts both reads; an empty `marketPath` reads the names alone.
    void start(const QString &marketPath);
    bool isStarted() const { return running; }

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
    GoodsCacheManager names; // before the pool, whose end waits for the reads that use it
    QThreadPool readers;
    bool running = false;
    QFuture<Market> marketRead;
    QFuture<QList<GoodsInfo>> goodsRead;
};
