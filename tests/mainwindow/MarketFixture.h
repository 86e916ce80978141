#pragma once

#include "data/GoodsInfo.h"
#include "data/KLineData.h"

#include <QList>
#include <QTemporaryDir>

// A small market of ten items of every category, written where the main window reads it:
// kline_cache.bin into the (test-mode) application-data folder and goods_cache_clean.json
// into a temporary working directory. Every series holds 30 daily K-lines ending yesterday, as
// the clock said when the fixture was made (lastDay).
//
//  id  name                                   kind     last 3 days  last volume
//   1  AK-47 | 红线 (崭新出厂)                  weapon   red          10
//   2  AK-47 | 红线 (久经沙场)                  weapon   red          20
//   3  AWP | 二西莫夫 (略有磨损)                weapon   red          30
//   4  ★ 蝴蝶刀 | 渐变之色 (崭新出厂)           knife    flat box     1000 (40 before)
//   5  ★ 运动手套 | 潘多拉之盒 (战痕累累)       gloves   mixed        50
//   6  印花 | 诺德维 | 2020                     sticker  mixed        60
//   7  印花 | 诺德维（金色） | 2020             sticker  mixed        70
//   8  印花 | 诺德维（全息） | 2020             sticker  mixed        80
//   9  命悬一线武器箱                            box      mixed        90
//  10  涂鸦 | 好运                               other    mixed        100
class MarketFixture
{
public:
    MarketFixture();
    ~MarketFixture();

    static QString marketFilePath();
    static QString configFilePath();
    // Removes the market file and config.ini, so that a test starts from nothing.
    static void clearAppData();

    bool writeMarket() const;
    bool writeMarket(const KLineDataMap &market) const;
    bool damageMarketFile() const;

    // Taken once: a test that expects dates of the market uses this day, not the clock again.
    const QDate lastDay;
    KLineDataMap market;
    QList<GoodsInfo> goods;

private:
    QTemporaryDir workDir;
    QString previousDir;
};
