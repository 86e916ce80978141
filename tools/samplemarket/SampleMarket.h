#pragma once

#include "data/GoodsInfo.h"
#include "data/KLineData.h"

#include <QDate>
#include <QList>

// A deterministic synthetic market: plausible item names of every category, and daily
// K-lines with random-walk prices and volumes, spikes, flat stretches, runs of rising days,
// quiet price boxes broken by a volume jump, and volume anomalies, so that every screener
// finds something with its default parameters.
namespace SampleMarket {

struct Options
{
    int items = 3000;
    int days = 365;
    quint32 seed = 1;
    QDate lastDay = QDate::currentDate().addDays(-1);
};

struct Market
{
    KLineDataMap data;
    QList<GoodsInfo> goods;
};

// One K-line per item and day at local midnight, the last one on options.lastDay; the same
// options always give the same market.
Market generate(const Options &options);

} // namespace SampleMarket
