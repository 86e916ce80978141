#pragma once

#include "analysis/IAnalyzer.h"
#include "analysis/ResultTable.h"

#include <QList>

// One day of an item whose volume stood out in its window.
struct VolumeAnomalyRecord
{
    QString goodsId;
    QString name;
    double currentPrice = 0.0; // close of the window's last K-line
    QDateTime date;
    int volume = 0; // low 32 bits of the day's volume
    double ratio = 0.0; // volume over the window's mean volume
    double change = 0.0; // (close - open) / open, a fraction
    double amplitude = 0.0; // (high - low) / open, a fraction
    int daysAgo = 0; // calendar days to the window's last K-line
    QString level; // "高", "中", "低" or "正常"
};

// The anomaly days of one item.
struct VolumeAnomalySummary
{
    QString goodsId;
    QString name;
    int klineCount = 0;
    int anomalyCount = 0;
    double maxRatio = 0.0;
    QList<VolumeAnomalyRecord> records;
};

// Finds, in the last N calendar days up to the analysis date, every day whose volume reached a
// multiple of the window's mean volume; one row per such day.
class VolumeAnomalyAnalyzer : public IAnalyzer
{
    Q_OBJECT

public:
    explicit VolumeAnomalyAnalyzer(QObject *parent = nullptr);

    void setPeriodDays(int days) { periodDays = days; }
    void setMultiple(double value) { multiple = value; }
    void setMinVolume(int volume) { minVolume = volume; }
    void setMinPrice(double price) { minPrice = price; }
    void setChangeRange(double min, double max);
    void setAmplitudeRange(double min, double max);

    void setResultWidget(QTableWidget *widget);

    QString name() const override;
    QString description() const override;
    void analyze() override;
    QTableWidget *resultWidget() override;

private:
    struct VolumeStats
    {
        double mean = 0.0;
        double median = 0.0;
        double stdDev = 0.0;
        QVector<int> volumes;
        QVector<QDateTime> dates;
    };

    // Counters of the last run; shown nowhere, kept for diagnosis.
    struct RunStatistics
    {
        int itemsSeen = 0;
        int itemsWithAnomalies = 0;
        int anomalyDays = 0;
        int itemsShortOfData = 0;
        int daysBelowMinVolume = 0;
        int itemsBelowMinPrice = 0;
        int daysOutsideChange = 0;
        int daysOutsideAmplitude = 0;
    };

    VolumeAnomalySummary detectAnomalies(const QString &goodsId, const KLineSpan &window);
    VolumeStats volumeStats(const KLineSpan &window) const;
    void setupTable();
    void fillTable();

    QList<VolumeAnomalySummary> summaries;
    QList<VolumeAnomalyRecord> records;
    ResultTable resultTable;
    int periodDays = 30;
    double multiple = 3.0;
    int minVolume = 50;
    double minPrice = 0.5;
    double changeMin = -999.0;
    double changeMax = 999.0;
    double amplitudeMin = 0.0;
    double amplitudeMax = 999.0;
    RunStatistics statistics;
};
