#pragma once

#include "analysis/AccumulationScreen.h"
#include "analysis/IAnalyzer.h"
#include "analysis/ResultTable.h"

#include <QList>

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
    void setMultiple(double value) { criteria.multiple = value; }
    void setPriceChange(double value) { criteria.priceChange = value; }
    void setBoxAmplitude(double value) { criteria.boxAmplitude = value; }
    void setMinVolume(int volume) { criteria.minVolume = volume; }
    void setMaxVolume(int volume) { criteria.maxVolume = volume; }
    void setMinPrice(double price) { criteria.minPrice = price; }
    void setMaxPrice(double price) { criteria.maxPrice = price; }
    void setDays(int count) { criteria.days = count; }
    void setMidVolume(int volume) { criteria.midVolume = volume; }
    // All of the above at once, as config.ini's Accumulate group and the backtest's buy side
    // hold them.
    void setCriteria(const AccumulationScreen &screen) { criteria = screen; }

    // The signals of the last run, strongest volume jump first.
    const QList<AccumulationResult> &results() const { return signalList; }

    void setResultWidget(QTableWidget *widget);

    QString name() const override;
    QString description() const override;
    void analyze() override;
    QTableWidget *resultWidget() override;

private:
    void setupTable();
    void fillTable();

    QList<AccumulationResult> signalList;
    ResultTable table;
    bool silentMode = false;
    QDateTime analysisDate;
    AccumulationScreen criteria;
};
