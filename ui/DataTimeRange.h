#pragma once

#include "data/KLineData.h"

#include <QDateTime>

// The earliest and latest K-line dates of a market. Series are stored oldest first, so only
// the first and the last record of each are looked at.
struct DataTimeRange
{
    QDateTime earliest;
    QDateTime latest;
    bool found = false;

    static DataTimeRange of(const KLineDataMap &data);
};
