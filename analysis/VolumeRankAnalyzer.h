#pragma once

#include "analysis/IAnalyzer.h"
#include "analysis/ResultTable.h"

#include <QList>

// One row of the volume ranking.
struct VolumeRankRecord
{
    QString id;
    QString name;
    int volume = 0; // low 32 bits of the K-line's volume, as the table shows it
    double price = 0.0;
    QDateTime date;
};

// Ranks every item by the volume of its latest K-line up to the analysis date, keeping those
// whose volume and price lie within limits.
class VolumeRankAnalyzer : public IAnalyzer
{
    Q_OBJECT

public:
    explicit VolumeRankAnalyzer(QObject *parent = nullptr);

    void setMinVolume(int volume) { minVolume = volume; }
    void setMinPrice(double price) { minPrice = price; }
    void setMaxVolume(int volume) { maxVolume = volume; }
    void setMaxPrice(double price) { maxPrice = price; }

    void setResultWidget(QTableWidget *widget);

    QString name() const override;
    QString description() const override;
    void analyze() override;
    QTableWidget *resultWidget() override;

private:
    void setupTable();
    void fillTable();

    QList<VolumeRankRecord> results;
    ResultTable table;
    int minVolume = 50;
    double minPrice = 0.0;
    int maxVolume = 99999999;
    double maxPrice = 99999999.0;
    int topN = 10000;
};
