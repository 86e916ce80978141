#pragma once

#include "analysis/IAnalyzer.h"
#include "analysis/ResultTable.h"

#include <QList>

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

// Looks for items whose price stayed in a narrow box for `days` K-lines while trading steadily,
// and whose volume on the last day jumped to a multiple of the box's mean while the day's own
// move stayed small. Price moves are natural logarithms of price ratios.
class AccumulationAnalyzer : public IAnalyzer
{
    Q_OBJECT

public:
    explicit AccumulationAnalyzer(QObject *parent = nullptr);

    // A silent run leaves the table alone; results() is then its only output.
    void setSilentMode(bool silent) { silentMode = silent; }
    void setAnalysisDate(const QDateTime &date) { analysisDate = date; }
    void setMultiple(double value) { multiple = value; }
    void setPriceChange(double value) { priceChange = value; }
    void setBoxAmplitude(double value) { boxAmplitude = value; }
    void setMinVolume(int volume) { minVolume = volume; }
    void setMaxVolume(int volume) { maxVolume = volume; }
    void setMinPrice(double price) { minPrice = price; }
    void setMaxPrice(double price) { maxPrice = price; }
    void setDays(int count) { days = count; }
    void setMidVolume(int volume) { midVolume = volume; }

    // The signals of the last run, strongest volume jump first.
    const QList<AccumulationResult> &results() const { return signalList; }

    void setResultWidget(QTableWidget *widget);

    QString name() const override;
    QString description() const override;
    void analyze() override;
    QTableWidget *resultWidget() override;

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
    bool screen(const QString &id, const KLineSpan &series, AccumulationResult &result) const;
    void setupTable();
    void fillTable();

    QList<AccumulationResult> signalList;
    ResultTable table;
    bool silentMode = false;
    QDateTime analysisDate;
    double multiple = 3.0;
    double priceChange = 0.03;
    double boxAmplitude = 0.15;
    int minVolume = 50;
    int maxVolume = 99999999;
    double minPrice = 0.5;
    double maxPrice = 99999999.0;
    int days = 30;
    int midVolume = 50;
};
