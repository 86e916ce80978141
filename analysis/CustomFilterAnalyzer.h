#pragma once

#include "analysis/FilterCondition.h"
#include "analysis/IAnalyzer.h"
#include "analysis/ResultTable.h"

#include <QList>

// The technical indicators of one series, each 0 unless the series is long enough for it.
struct IndicatorValues
{
    double ma5 = 0.0;
    double ma10 = 0.0;
    double dif = 0.0;
    double dea = 0.0;
    double macd = 0.0; // the MACD bar, (DIF - DEA) x 2
    double upper = 0.0;
    double mid = 0.0;
    double lower = 0.0;
    double rsi = 0.0;
    double obv = 0.0;
};

// One item that met every condition, taken at its last K-line.
struct CustomFilterResult
{
    QString goodsId;
    QString name;
    double price = 0.0;
    qint64 volume = 0;
    double change = 0.0; // (close - open) / open, a fraction
};

// The custom screener: every item whose last K-line meets all conditions of the rule, the rule
// being condition rows over seventeen prepared values and formulas over fifteen variables.
// It takes each item's whole series; there is no analysis date.
class CustomFilterAnalyzer : public IAnalyzer
{
    Q_OBJECT

public:
    explicit CustomFilterAnalyzer(QObject *parent = nullptr);

    QString name() const override;
    QString description() const override;
    void analyze() override;
    QTableWidget *resultWidget() override;

    // Hands over a table that someone else owns; a table made by resultWidget() is deleted.
    void setResultWidget(QTableWidget *table);
    void setConditions(const QList<FilterCondition> &list);
    // How long the formulas of one run may compile and evaluate together (15 s unless set);
    // a run that needs longer stops with an error.
    void setFormulaTimeBudget(qint64 milliseconds);

    IndicatorValues computeIndicators(const QVector<KLineData> &series) const;

private:
    void setupTable();
    void fillTable();

    QList<FilterCondition> conditions;
    qint64 formulaTimeBudgetMs;
    QList<CustomFilterResult> results;
    ResultTable resultTable;
};
