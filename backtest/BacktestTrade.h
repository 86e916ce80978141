#pragma once

#include <QDate>
#include <QString>

// One paper trade of a backtest: bought at the close of the screener's signal K-line and sold
// at the close of the K-line on which an exit rule fired. Ratios are fractions (0.15 is 15 %).
struct BacktestTrade
{
    QString goodsId;
    QString name;
    QDate entryDate; // calendar date of the signal K-line
    double entryPrice = 0.0;
    QDate exitDate; // invalid while open
    double exitPrice = 0.0;
    QString exitReason; // empty while open
    double maxHigh = 0.0; // highest high since entry, from the entry price on
    double minLow = 0.0; // lowest low since entry, from the entry price on
    double maxGain = 0.0; // set by the report
    double maxLoss = 0.0; // set by the report
    double finalReturn = 0.0; // set at the exit
    bool isOpen = true;
    int entryIndex = -1; // the signal K-line in the item's series; -1 when not found
};
