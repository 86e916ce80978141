/*
 * Scans every series of a K-line map and keeps the earliest first date and the latest last date.
 * It sets found once any valid date is seen.
 */
#include "ui/DataTimeRange.h"

DataTimeRange DataTimeRange::of(const KLineDataMap &data)
{
    DataTimeRange range;
    // These sentinels are replaced by any real date: one is a century ahead and the other is the
    // epoch. If no series has a valid date, found stays false and both sentinels are returned.
    range.earliest = QDateTime::currentDateTime().addYears(100);
    range.latest = QDateTime::fromMSecsSinceEpoch(0);
    for (const QVector<KLineData> &series : data) {
        if (series.isEmpty())
            continue;
        const QDateTime &first = series.constFirst().date;
        const QDateTime &last = series.constLast().date;
        if (first.isValid() && first < range.earliest) {
            range.earliest = first;
            range.found = true;
        }
        if (last.isValid() && last > range.latest) {
            range.latest = last;
            range.found = true;
        }
    }
    return range;
}
