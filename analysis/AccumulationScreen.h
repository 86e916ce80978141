#pragma once

#include "analysis/KLineSpan.h"

#include <QDateTime>
#include <QList>
#include <QString>

class GoodsNameResolver;

// One accumulation signal: an item whose last day's volume jumped after a quiet, narrow box.
struct AccumulationResult
{
    QString id;
    QString name;
    double price = 0.0; // close of the last day
    int volume = 0; // low 32 bits of the last day's volume
    double multiple = 0.0; // last day's volume over the box's mean volume
    double logReturn = 0.0; // |ln(close / open)| of the last day
    double amplitude = 0.0; // ln(highest body top / lowest body bottom) of the box
    QDateTime date;
};

// The accumulation test of one item's series, apart from any analyzer: the screener runs it
// over the market cut at its analysis date, and the backtest runs it day after day over
// series whose cut it keeps itself.
class AccumulationScreen
{
public:
    double multiple = 3.0; // lowest ratio of the last day's volume to the box's mean
    double priceChange = 0.03; // highest |log return| of the last day
    double boxAmplitude = 0.15; // highest log amplitude of the box
    int minVolume = 50;
    int maxVolume = 99999999;
    double minPrice = 0.5;
    double maxPrice = 99999999.0;
    int days = 30; // length of the box, in K-lines
    int midVolume = 50; // lowest median volume of the box

    // Tests `series` (in date order; its last K-line is the last day) and fills `result` when
    // the item passes. `names` gives the display name.
    bool screen(const QString &id, const KLineSpan &series, const GoodsNameResolver *names,
                AccumulationResult &result) const;

    // Strongest volume jump first (unstable, as the screener's table order has always been).
    static void sortResults(QList<AccumulationResult> &results);

private:
    struct VolumeStats
    {
        bool valid = false;
        double median = 0.0;
        double mean = 0.0;
        double stddev = 0.0;
    };

    // Median, mean and spread of the box's volumes; invalid without a box or below midVolume.
    VolumeStats volumeStats(const KLineSpan &series) const;
};
