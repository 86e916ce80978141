#pragma once

#include "analysis/IAnalyzer.h"
#include "analysis/ResultTable.h"

#include <QList>

// One item whose last `days` K-lines up to the analysis day were all red.
struct AdvantageKlineRecord
{
    QString id;
    QString name;
    int days = 0;
    QDateTime fromDate;
    QDateTime toDate; // the analysis date as set
    double startPrice = 0.0;
    double endPrice = 0.0;
    double change = 0.0; // a fraction
    int avgVolume = 0;
};

// Finds the items that closed above their open on each of the last n K-lines ending on the
// analysis day, every one of them inside a price and volume band, listed by their gain.
class AdvantageKlineAnalyzer : public IAnalyzer
{
    Q_OBJECT

public:
    explicit AdvantageKlineAnalyzer(QObject *parent = nullptr);

    void setAnalysisDate(const QDateTime &date) { analysisDate = date; }
    void setDays(int count) { days = count; }
    void setMinPrice(double price) { minPrice = price; }
    void setMinVolume(int volume) { minVolume = volume; }

    void setResultWidget(QTableWidget *widget);

    QString name() const override;
    QString description() const override;
    void analyze() override;
    QTableWidget *resultWidget() override;

private:
    void setupTable();
    void fillTable();
    bool inBands(const KLineData &k) const;

    QList<AdvantageKlineRecord> results;
    ResultTable table;
    QDateTime analysisDate;
    int days = 3;
    double minPrice = 0.0;
    int minVolume = 0;
    double maxPrice = 9999999.0;
    int maxVolume = 99999999;
};
