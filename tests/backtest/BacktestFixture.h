#pragma once

#include "data/GoodsNameResolver.h"
#include "data/KLineData.h"

#include <QDate>
#include <QVector>

// Small hand-made markets for the backtest tests. K-lines are daily, at local midnight.
namespace BacktestFixture {

inline KLineData line(const QDate &day, double close, qint64 volume = 100, double open = -1)
{
    KLineData k;
    k.date = QDateTime(day, QTime(0, 0));
    k.open = open < 0 ? close : open;
    k.close = close;
    k.high = qMax(k.open, close);
    k.low = qMin(k.open, close);
    k.volume = volume;
    return k;
}

// The signal day of every series made by signalSeries().
inline QDate signalDay()
{
    return QDate(2026, 3, 1);
}

// A series that the accumulation screener, with the backtest window's default settings
// (box of 14 days, volume multiple 2, day's move up to 3 %, box amplitude up to 15 %, median
// volume from 30, volume from 50, price from 0.5), reports on signalDay() and on no other
// day: 14 flat K-lines at 10 with volume 100, then the signal K-line (open 9.9, close 10,
// volume 300), then one K-line a day at each of `closesAfter`.
inline QVector<KLineData> signalSeries(const QVector<double> &closesAfter)
{
    QVector<KLineData> series;
    for (int i = 14; i >= 1; --i)
        series << line(signalDay().addDays(-i), 10.0);
    series << line(signalDay(), 10.0, 300, 9.9);
    for (int i = 0; i < closesAfter.size(); ++i)
        series << line(signalDay().addDays(i + 1), closesAfter.at(i));
    return series;
}

inline GoodsNameResolver names()
{
    return GoodsNameResolver({{1, QStringLiteral("a"), QStringLiteral("AK-47 | 红线 (久经沙场)")},
                              {2, QStringLiteral("b"), QStringLiteral("AWP | 二西莫夫 (战痕累累)")},
                              {3, QStringLiteral("c"), QStringLiteral("印花 | 金色")},
                              {4, QStringLiteral("d"), QStringLiteral("命悬一线武器箱")}});
}

} // namespace BacktestFixture
