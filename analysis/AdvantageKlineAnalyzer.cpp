/*
 * Lists the items whose last `days` K-lines, up to and including the analysis day, all closed
 * above their open inside the price and volume bands, ranked by their gain over that stretch. For
 * each item, analyze() finds the last K-line dated on the analysis day and tests the stretch
 * ending there with inBands(). It then builds a record with the opening price, the closing price,
 * the fractional change and the truncated mean volume. Records are sorted by change with NaN last,
 * then written to the table, which is cleared at the start of every run.
 */
#include "analysis/AdvantageKlineAnalyzer.h"

#include "analysis/NumericTableWidgetItem.h"
#include "data/GoodsNameResolver.h"

#include <QTableWidget>

#include <algorithm>
#include <cmath>

AdvantageKlineAnalyzer::AdvantageKlineAnalyzer(QObject *parent)
    : IAnalyzer(parent)
{
}

void AdvantageKlineAnalyzer::setResultWidget(QTableWidget *widget)
{
    table.hand(widget, [this] { setupTable(); });
}

QTableWidget *AdvantageKlineAnalyzer::resultWidget()
{
    return table.getOrCreate([this] { setupTable(); });
}

QString AdvantageKlineAnalyzer::name() const
{
    return QStringLiteral("强势连红K筛选器 (无缺口版)");
}

QString AdvantageKlineAnalyzer::description() const
{
    return QStringLiteral("从选定日期开始，向前连续 n 天红K，满足条件并计算区间涨幅。");
}

// A K-line qualifies when it is red (close strictly above open), its close lies in [minPrice,
// maxPrice] and its volume in [minVolume, maxVolume]; every bound is inclusive.
bool AdvantageKlineAnalyzer::inBands(const KLineData &k) const
{
    // Written as failure tests so that a NaN price passes them.
    if (k.close <= k.open)
        return false;
    if (k.close < minPrice || k.close > maxPrice)
        return false;
    return k.volume >= minVolume && k.volume <= maxVolume;
}

void AdvantageKlineAnalyzer::analyze()
{
    if (!hasData || !names) {
        emit analysisError(QStringLiteral("数据源或名称解析器未设置"));
        return;
    }
    table.clearRows();
    setupTable();

    results.clear();
    // Without an analysis date no K-line can end the stretch.
    const QDate day = analysisDate.date();
    // With no analysis date set, the loop ends before the first item, so the run completes with an
    // empty table.
    for (auto it = data->constBegin(); day.isValid() && it != data->constEnd(); ++it) {
        const QVector<KLineData> &series = it.value();
        // A days value below 1 would leave no stretch to test, so every item is skipped.
        if (series.isEmpty() || days < 1)
            continue;
        // The stretch ends on the last K-line of the analysis day in file order.
        int last = series.size() - 1;
        while (last >= 0 && series.at(last).date.date() != day)
            --last;
        // Example: with the day's K-line at index 7 and days = 3, first = 5 and the stretch is
        // indices 5, 6 and 7; with days = 9, first = -1 and the item is skipped.
        const int first = last - days + 1;
        // A negative last means no K-line falls on the analysis day.
        if (last < 0 || first < 0)
            continue;
        if (!std::all_of(series.constBegin() + first, series.constBegin() + last + 1,
                         [this](const KLineData &k) { return inBands(k); }))
            continue;

        AdvantageKlineRecord record;
        record.id = it.key();
        record.name = names->goodsName(it.key().toInt(nullptr, 10));
        record.days = days;
        record.fromDate = series.at(first).date;
        // toDate is the analysis date as set, not the date of series[last], so its time of day can
        // differ.
        record.toDate = analysisDate;
        record.startPrice = series.at(first).open;
        record.endPrice = series.at(last).close;
        // A start price within 0.0001 of zero gives a change of 0 instead of a huge or infinite
        // ratio. Example: open 10.00 and close 12.50 give (12.50 - 10.00) / 10.00 = 0.25.
        record.change = std::abs(record.startPrice) > 0.0001
            ? (record.endPrice - record.startPrice) / record.startPrice
            : 0.0;
        qint64 volumeSum = 0;
        for (int k = first; k <= last; ++k)
            volumeSum += series.at(k).volume;
        // The 64-bit sum is divided as an integer and truncated: volumes 10, 11 and 11 over 3 days
        // give 32 / 3 = 10.
        record.avgVolume = int(volumeSum / days);
        results.append(record);
    }

    // Highest gain first. A NaN gain (from a NaN price) has no place in that order; it goes
    // last, so the sort always has a consistent order to work with.
    std::sort(results.begin(), results.end(),
              [](const AdvantageKlineRecord &a, const AdvantageKlineRecord &b) {
                  // The comparator returns true only when a is a number and b is NaN, and false
                  // when both are NaN, so NaN records sort after all numbers and compare equal
                  // among themselves.
                  if (std::isnan(a.change) || std::isnan(b.change))
                      return !std::isnan(a.change) && std::isnan(b.change);
                  return a.change > b.change;
              });

    fillTable();
    // Column 5 is the gain column written by fillTable().
    table.finishRows(5, Qt::DescendingOrder);
    emit analysisCompleted();
}

void AdvantageKlineAnalyzer::setupTable()
{
    table.setup({QStringLiteral("排序"), QStringLiteral("饰品ID"), QStringLiteral("饰品名称"),
                 QStringLiteral("起始\n价格"), QStringLiteral("结束\n价格"), QStringLiteral("区间\n涨幅"),
                 QStringLiteral("日均\n成交量")});
}

void AdvantageKlineAnalyzer::fillTable()
{
    if (!table.widget())
        return;
    table.prepareRows(results.size());
    for (int row = 0; row < results.size(); ++row) {
        const AdvantageKlineRecord &record = results.at(row);
        table.setCell(row, 0, new NumericTableWidgetItem(QString::number(row + 1)));
        table.setCell(row, 1, new NumericTableWidgetItem(record.id));
        table.setCell(row, 2, new QTableWidgetItem(record.name));
        table.setCell(row, 3,
                      new NumericTableWidgetItem(QString::number(record.startPrice, 'f', 2)));
        table.setCell(row, 4, new NumericTableWidgetItem(QString::number(record.endPrice, 'f', 2)));
        table.setCell(row, 5,
                      new NumericTableWidgetItem(ResultTable::percentText(record.change)));
        table.setCell(row, 6, new NumericTableWidgetItem(QString::number(record.avgVolume)));
    }
    setupTable();
}
