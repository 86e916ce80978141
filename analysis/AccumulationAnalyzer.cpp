/*
 * Runs the accumulation screen over every item in the data map and lists the signals in a result
 * table. analyze() cuts each item's series, trims it to the analysis date when one is set, and
 * hands it to the AccumulationScreen held in criteria. Passing results go into signalList, sorted
 * by volume multiple, strongest first. Outside silent mode the table is cleared and given its
 * headers before the scan and filled afterwards, so the table and results() describe the same run.
 */
#include "analysis/AccumulationAnalyzer.h"

#include "analysis/NumericTableWidgetItem.h"

#include <QTableWidget>

AccumulationAnalyzer::AccumulationAnalyzer(QObject *parent)
    : IAnalyzer(parent)
{
}

void AccumulationAnalyzer::setResultWidget(QTableWidget *widget)
{
    table.hand(widget, [this] { setupTable(); });
}

QTableWidget *AccumulationAnalyzer::resultWidget()
{
    return table.getOrCreate([this] { setupTable(); });
}

QString AccumulationAnalyzer::name() const
{
    return QStringLiteral("吸筹信号分析器 (对数收益率版)");
}

QString AccumulationAnalyzer::description() const
{
    return QStringLiteral("基于华尔街标准对数模型，检测极小波动率下的放量吸筹信号");
}

void AccumulationAnalyzer::analyze()
{
    if (!hasData || !names) {
        emit analysisError(QStringLiteral("数据源或名称解析器未设置"));
        return;
    }
    // In silent mode the table keeps whatever an earlier run put in it; only signalList is
    // rebuilt.
    if (!silentMode) {
        table.clearRows();
        setupTable();
    }

    signalList.clear();
    // An unset analysisDate gives an invalid QDate here, which is harmless because the trim below
    // only runs for a valid date.
    const QDate lastDay = analysisDate.date();
    for (auto it = data->constBegin(); it != data->constEnd(); ++it) {
        KLineSpan series = cutSeries(it.value());
        // The series is taken to be in date order: it ends before the first K-line of a later
        // day.
        if (analysisDate.isValid())
            series = series.untilAfter(lastDay);
        AccumulationResult result;
        // screen() fills result only when the item passes, so a fresh result per item keeps failed
        // items from leaking values.
        if (criteria.screen(it.key(), series, names, result))
            signalList.append(result);
    }
    AccumulationScreen::sortResults(signalList);

    if (!silentMode) {
        fillTable();
        // Column 5 is the volume multiple column written by fillTable().
        table.finishRows(5, Qt::DescendingOrder);
    }
    emit analysisCompleted();
}

void AccumulationAnalyzer::setupTable()
{
    table.setup({QStringLiteral("排序"), QStringLiteral("饰品ID"), QStringLiteral("饰品名称"),
                 QStringLiteral("当前\n价格"), QStringLiteral("当天\n成交量"), QStringLiteral("平均\n倍数"),
                 QStringLiteral("涨跌幅"), QStringLiteral("区间\n涨跌幅")});
}

void AccumulationAnalyzer::fillTable()
{
    if (!table.widget())
        return;
    table.prepareRows(signalList.size());
    for (int row = 0; row < signalList.size(); ++row) {
        const AccumulationResult &result = signalList.at(row);
        table.setCell(row, 0, new NumericTableWidgetItem(QString::number(row + 1)));
        table.setCell(row, 1, new NumericTableWidgetItem(result.id));
        table.setCell(row, 2, new QTableWidgetItem(result.name));
        table.setCell(row, 3, new NumericTableWidgetItem(QString::number(result.price, 'f', 2)));
        table.setCell(row, 4, new NumericTableWidgetItem(QString::number(result.volume)));
        table.setCell(row, 5, new NumericTableWidgetItem(QString::number(result.multiple, 'f', 2)));
        table.setCell(row, 6, new NumericTableWidgetItem(ResultTable::percentText(result.logReturn)));
        table.setCell(row, 7, new NumericTableWidgetItem(ResultTable::percentText(result.amplitude)));
    }
    setupTable();
}
