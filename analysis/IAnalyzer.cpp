#include "analysis/IAnalyzer.h"

#include <algorithm>

IAnalyzer::IAnalyzer(QObject *parent)
    : QObject(parent)
    , endDate(QDateTime(QDate::currentDate().addDays(-1), QTime(23, 59, 59)))
{
}

void IAnalyzer::setDataSource(const KLineDataMap *dataSource)
{
    data = dataSource;
    hasData = dataSource && !dataSource->isEmpty();
}

void IAnalyzer::setNameResolver(const GoodsNameResolver *resolver)
{
    names = resolver;
}

void IAnalyzer::setEndDate(const QDateTime &date)
{
    endDate = date;
    dateFilterEnabled = true;
}

QVector<KLineData> IAnalyzer::filterSeries(const QVector<KLineData> &series) const
{
    if (!dateFilterEnabled || series.isEmpty())
        return series;

    QVector<KLineData> kept;
    kept.reserve(series.size());
    for (const KLineData &k : series) {
        if (endDate.isValid() && k.date > endDate)
            continue;
        if (startDate.isValid() && k.date < startDate)
            continue;
        kept.append(k);
    }
    std::sort(kept.begin(), kept.end(),
              [](const KLineData &a, const KLineData &b) { return a.date < b.date; });
    return kept;
}
