#pragma once

#include "analysis/AccumulationScreen.h"
#include "backtest/BacktestTrade.h"
#include "backtest/ExitRules.h"
#include "data/KLineData.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QVector>

#include <functional>

class GoodsNameResolver;

// The accumulation strategy replayed day by day over a date range: every item the screener
// reports on a simulated day is bought at the close of its signal K-line, and every open trade
// is sold at the close of the first later K-line on which an exit rule fires. After the end
// day the run goes on for the maximum-hold number of days, without new entries, so that late
// entries can still close.
//
// The caller drives the run one day at a time (runDay) and may stop between days. The market
// is an implicitly shared copy taken at construction, so the caller's map may change or go
// meanwhile; the name resolver must outlive the simulation.
class BacktestSimulation
{
public:
    struct Parameters
    {
        QDate startDay;
        QDate endDay;
        AccumulationScreen screen; // the buy side
        ExitRules exits; // the sell side, maximum hold included
    };

    // The screener's signals of one day, strongest first. Days only move forward.
    using SignalSource = std::function<QList<AccumulationResult>(const QDate &day)>;

    BacktestSimulation(const KLineDataMap &market, const GoodsNameResolver *names,
                       const Parameters &parameters);

    // The end day plus the maximum hold: the last simulated day.
    QDate lastDay() const { return last; }
    // Days from the start day to the last day: the progress bar's maximum.
    int dayCount() const;
    bool isFinished() const { return day > last; }
    QDate currentDay() const { return day; }

    // One simulated day: the exits of the open trades first, then (up to the end day) the
    // entries of the day's signals. Does nothing once finished.
    void runDay();
    void run();

    // In the order of entry.
    const QList<BacktestTrade> &trades() const { return tradeList; }

    // Replaces the screener that runs over the kept cut points by another source of signals
    // (a plain replay of the screener, to compare against).
    void setSignalSource(SignalSource source) { signalSource = std::move(source); }

private:
    // An item of the market with its series cut after the last day seen so far. The cut only
    // moves forward as the days do, so each K-line is passed once over the whole run instead
    // of once per day.
    struct ItemCut
    {
        QString id;
        // The series' K-lines, held here so that a day's pass over the market does not read
        // every vector's header as well.
        const KLineData *lines = nullptr;
        int size = 0;
        int cut = 0;
        qint64 nextDay = 0; // Julian day of the K-line at `cut`; past every day at the end
    };

    // An open trade and where it looks for its K-line of the day: K-lines before `cursor` are
    // dated before a day already simulated and can never match again.
    struct TradeCursor
    {
        int trade = -1; // index into tradeList
        const QVector<KLineData> *series = nullptr;
        int cursor = 0;
        bool inOrder = true;
    };

    QList<AccumulationResult> screenDay(const QDate &today);
    void runExits(const QDate &today);
    void runEntries(const QDate &today);
    int findDay(TradeCursor &trade, const QDate &today) const;
    bool seriesInOrder(const QVector<KLineData> *series);

    const KLineDataMap market;
    const GoodsNameResolver *names = nullptr;
    const Parameters parameters;
    QDate day;
    QDate last;
    QVector<ItemCut> items;
    SignalSource signalSource;

    QList<BacktestTrade> tradeList;
    QVector<TradeCursor> openTrades; // the trades still followed, in the order of entry
    QSet<QString> openIds;
    QHash<const QVector<KLineData> *, bool> orderOf;
};
