#pragma once

#include "analysis/DateBound.h"
#include "analysis/KLineSpan.h"
#include "data/KLineData.h"

#include <QDateTime>
#include <QObject>

class GoodsNameResolver;
class QTableWidget;

// A screener: handed the market data set, the name resolver and its parameters, it runs
// synchronously over every item in analyze(), fills its result table and ends with exactly
// one of the two signals.
class IAnalyzer : public QObject
{
    Q_OBJECT

public:
    explicit IAnalyzer(QObject *parent = nullptr);

    void setDataSource(const KLineDataMap *dataSource);
    void setNameResolver(const GoodsNameResolver *resolver);
    void setEndDate(const QDateTime &date);

    virtual QString name() const = 0;
    virtual QString description() const = 0;
    virtual void analyze() = 0;
    virtual QTableWidget *resultWidget() = 0;

signals:
    void analysisCompleted();
    void analysisError(const QString &message);

protected:
    // The series cut at the date bounds and sorted by date; a plain copy while the cut is off.
    QVector<KLineData> filterSeries(const QVector<KLineData> &series) const;
    // The same cut without a copy when the series is in date order already; the span refers to
    // `series` and must not outlive it.
    KLineSpan cutSeries(const QVector<KLineData> &series) const;

    const KLineDataMap *data = nullptr;
    const GoodsNameResolver *names = nullptr;
    bool hasData = false;
    QDateTime endDate;
    QDateTime startDate;
    bool dateFilterEnabled = false;

private:
    // startDate and endDate in the forms the hot loops compare against.
    DateBound startBound;
    DateBound endBound;
};
