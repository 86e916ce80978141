/*
 * Holds the data, resolver and date bounds a screener reads, and cuts series at those bounds once
 * setEndDate turns the cut on.
 */
#include "analysis/IAnalyzer.h"

IAnalyzer::IAnalyzer(QObject *parent)
    : QObject(parent)
    , endDate(QDateTime(QDate::currentDate().addDays(-1), QTime(23, 59, 59)))
    , endBound(endDate)
{
}

void IAnalyzer::setDataSource(const KLineDataMap *dataSource)
{
    data = dataSource;
    // An empty map counts as no data, like null.
    hasData = dataSource && !dataSource->isEmpty();
}

void IAnalyzer::setNameResolver(const GoodsNameResolver *resolver)
{
    names = resolver;
}

void IAnalyzer::setEndDate(const QDateTime &date)
{
    endDate = date;
    // The cuts compare against endBound, so it is rebuilt alongside endDate.
    endBound = DateBound(date);
    dateFilterEnabled = true;
}

QVector<KLineData> IAnalyzer::filterSeries(const QVector<KLineData> &series) const
{
    if (!dateFilterEnabled)
        return series;
    return cutSeries(series).toVector();
}

KLineSpan IAnalyzer::cutSeries(const QVector<KLineData> &series) const
{
    if (!dateFilterEnabled)
        return KLineSpan::whole(series);
    return KLineSpan::cut(series.constBegin(), series.constEnd(), startBound, endBound);
}
