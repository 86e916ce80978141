#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVector>

// One daily K-line of one item. Field order is the order on disk.
struct KLineData
{
    QDateTime date;
    double open = 0.0;
    double high = 0.0;
    double low = 0.0;
    double close = 0.0;
    qint64 volume = 0;
};
Q_DECLARE_TYPEINFO(KLineData, Q_MOVABLE_TYPE);

// Item id as decimal text -> that item's K-lines in file order (treated as oldest first).
// A key read twice from the market file is held twice (multi-valued insert).
using KLineDataMap = QHash<QString, QVector<KLineData>>;
