/*
 * Finds, for each item of the data, the days in a window of the last periodDays calendar days
 * whose volume reaches `multiple` times the window's mean volume and whose change and amplitude
 * lie within the set ranges. analyze() resets the table, the results and the counters, cuts each
 * series, builds a window and calls detectAnomalies(), which uses volumeStats() for the mean. The
 * per-day records are collected into one list, sorted by ratio and written by fillTable(), one row
 * per record. The `levels` table decides each record's label and, in fillTable(), its cell colour.
 */
#include "analysis/VolumeAnomalyAnalyzer.h"

#include "analysis/NumericTableWidgetItem.h"
#include "data/GoodsNameResolver.h"

#include <QColor>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace {

// A severity level: the smallest ratio that reaches it, its label and its cell background.
struct Level
{
    double minRatio;
    const char *text;
    QColor background;
};

// First match wins; below the last, "正常" on the default background.
const Level levels[] = {
    {5.0, "高", QColor(255, 200, 200)},
    {3.0, "中", QColor(255, 255, 200)},
    {2.0, "低", QColor(200, 255, 200)},
};

// The levels run from the highest minRatio down, so the first match is the highest level reached.
// For example, a ratio of 3.4 fails 5.0 and matches 3.0, giving "中"; a ratio below 2.0 gives null.
const Level *levelOf(double ratio)
{
    for (const Level &level : levels) {
        if (ratio >= level.minRatio)
            return &level;
    }
    return nullptr;
}

// Inclusive at both ends; a NaN value fails both comparisons, so it lies outside every range.
bool within(double value, double min, double max)
{
    return min <= value && value <= max;
}

} // namespace

VolumeAnomalyAnalyzer::VolumeAnomalyAnalyzer(QObject *parent)
    : IAnalyzer(parent)
{
}

void VolumeAnomalyAnalyzer::setChangeRange(double min, double max)
{
    changeMin = min;
    changeMax = max;
}

void VolumeAnomalyAnalyzer::setAmplitudeRange(double min, double max)
{
    amplitudeMin = min;
    amplitudeMax = max;
}

void VolumeAnomalyAnalyzer::setResultWidget(QTableWidget *widget)
{
    resultTable.hand(widget, [this] { setupTable(); });
}

QTableWidget *VolumeAnomalyAnalyzer::resultWidget()
{
    return resultTable.getOrCreate([this] { setupTable(); });
}

QString VolumeAnomalyAnalyzer::name() const
{
    return QStringLiteral("成交量异动分析器");
}

QString VolumeAnomalyAnalyzer::description() const
{
    return QStringLiteral("分析最近%1天内成交量异常放大的交易日，找出所有异常日").arg(periodDays);
}

void VolumeAnomalyAnalyzer::analyze()
{
    // The run stops here before it touches the table or the results of the last run.
    if (!hasData || !names) {
        emit analysisError(QStringLiteral("数据源或名称解析器未设置"));
        return;
    }
    resultTable.clearRows();
    setupTable();

    summaries.clear();
    records.clear();
    statistics = RunStatistics();

    // With an end date every window ends there; otherwise at each series' last K-line.
    const DateBound runEnd(endDate);
    // Used only with a valid endDate; the window covers periodDays calendar days ending at endDate
    // inclusive. For example, 30 days ending Mar 31 starts on Mar 2.
    const DateBound runStart(endDate.addDays(1 - periodDays));
    // The fewest K-lines a window must hold: a third of the period, but at least 5. For example,
    // 30 days gives 10, and 12 days gives max(4, 5) = 5.
    const int minWindow = std::max(periodDays / 3, 5);
    for (auto it = data->constBegin(); it != data->constEnd(); ++it) {
        ++statistics.itemsSeen;
        const KLineSpan series = cutSeries(it.value());
        // This compares the whole cut series, not the window, against periodDays, so an item needs
        // at least periodDays K-lines overall.
        if (series.size() < periodDays) {
            ++statistics.itemsShortOfData;
            continue;
        }
        KLineSpan window;
        if (endDate.isValid()) {
            window = series.cut(runStart, runEnd);
        } else {
            const QDateTime end = series.last().date;
            window = series.cut(DateBound(end.addDays(1 - periodDays)), DateBound(end));
        }
        // A window counts calendar days, so gaps in trading can leave it with far fewer K-lines
        // than periodDays.
        if (window.size() < minWindow) {
            ++statistics.itemsShortOfData;
            continue;
        }
        VolumeAnomalySummary summary = detectAnomalies(it.key(), window);
        // Items without any anomaly day leave no trace but the counters.
        if (summary.anomalyCount > 0) {
            records.append(summary.records);
            ++statistics.itemsWithAnomalies;
            statistics.anomalyDays += summary.anomalyCount;
            summaries.append(std::move(summary));
        }
    }

    // The summaries are ordered by anomaly count, and ties are broken by the highest ratio; the
    // table reads only `records`.
    std::sort(summaries.begin(), summaries.end(),
              [](const VolumeAnomalySummary &a, const VolumeAnomalySummary &b) {
                  if (a.anomalyCount != b.anomalyCount)
                      return a.anomalyCount > b.anomalyCount;
                  return a.maxRatio > b.maxRatio;
              });
    // std::sort is not stable, so records with equal ratios come out in no fixed order.
    std::sort(records.begin(), records.end(),
              [](const VolumeAnomalyRecord &a, const VolumeAnomalyRecord &b) {
                  return a.ratio > b.ratio;
              });

    fillTable();
    // Sorted by rank descending on purpose: the largest ratio (rank 1) ends up at the bottom.
    resultTable.finishRows(0, Qt::DescendingOrder);
    emit analysisCompleted();
}

VolumeAnomalySummary VolumeAnomalyAnalyzer::detectAnomalies(const QString &goodsId,
                                                            const KLineSpan &window)
{
    VolumeAnomalySummary summary;
    summary.goodsId = goodsId;
    // The name is looked up first, so even an empty summary carries it.
    summary.name = names->goodsName(goodsId.toInt(nullptr, 10));
    if (window.isEmpty())
        return summary;
    summary.klineCount = window.size();
    const KLineData &lastDay = window.last();

    // The item is dropped only when no close in the window reaches minPrice; a single day is
    // enough to keep it.
    if (std::none_of(window.begin(), window.end(),
                     [this](const KLineData &k) { return k.close >= minPrice; })) {
        ++statistics.itemsBelowMinPrice;
        return summary;
    }

    const VolumeStats stats = volumeStats(window);
    if (stats.volumes.isEmpty())
        return summary;

    for (int i = 0; i < window.size(); ++i) {
        const KLineData &k = window[i];
        // `volumes` holds one entry per K-line in window order, so index i matches window[i].
        const int volume = stats.volumes.at(i);
        if (volume < minVolume) {
            ++statistics.daysBelowMinVolume;
            continue;
        }
        // For example, a mean of 100 and a volume of 350 give a ratio of 3.5, which passes the
        // default multiple of 3.0 and is labelled "中". A zero mean gives a ratio of 0.
        const double ratio = stats.mean > 0 ? volume / stats.mean : 0.0;
        if (ratio < multiple)
            continue;
        double change = 0.0;
        double amplitude = 0.0;
        // When open is not positive, change and amplitude stay 0 and are still tested against the
        // ranges.
        if (k.open > 0) {
            change = (k.close - k.open) / k.open;
            amplitude = (k.high - k.low) / k.open;
        }
        const bool changeOk = within(change, changeMin, changeMax);
        const bool amplitudeOk = within(amplitude, amplitudeMin, amplitudeMax);
        if (!changeOk || !amplitudeOk) {
            // A day that fails both tests is counted in both counters.
            statistics.daysOutsideChange += changeOk ? 0 : 1;
            statistics.daysOutsideAmplitude += amplitudeOk ? 0 : 1;
            continue;
        }

        VolumeAnomalyRecord record;
        record.goodsId = goodsId;
        record.name = summary.name;
        // Every record of an item carries the same price: the close of the window's last K-line.
        record.currentPrice = lastDay.close;
        record.date = k.date;
        record.volume = volume;
        record.ratio = ratio;
        record.change = change;
        record.amplitude = amplitude;
        // The gap in calendar days between the two dates. For example, an anomaly on Mar 28 with a
        // last K-line on Mar 31 gives 3.
        record.daysAgo = int(k.date.date().daysTo(lastDay.date.date()));
        const Level *level = levelOf(ratio);
        record.level = level ? QString::fromUtf8(level->text) : QStringLiteral("正常");
        summary.records.append(record);
        ++summary.anomalyCount;
        if (ratio > summary.maxRatio)
            summary.maxRatio = ratio;
    }
    return summary;
}

VolumeAnomalyAnalyzer::VolumeStats VolumeAnomalyAnalyzer::volumeStats(const KLineSpan &window) const
{
    VolumeStats stats;
    if (window.isEmpty())
        return stats;
    stats.volumes.reserve(window.size());
    stats.dates.reserve(window.size());
    double sum = 0.0;
    for (const KLineData &k : window) {
        // The volume is cast to int; the sum, the mean and the records all use this value.
        const int volume = int(k.volume);
        stats.volumes.append(volume);
        stats.dates.append(k.date);
        sum += volume;
    }
    const int count = stats.volumes.size();
    // count is at least 1 here, because the empty window has already returned.
    stats.mean = sum / count;

    QVector<int> sorted = stats.volumes;
    std::sort(sorted.begin(), sorted.end());
    // With an even count this takes the upper of the two middle values. For example, four volumes
    // give index 2.
    stats.median = sorted.at(count / 2);

    double squares = 0.0;
    for (int volume : stats.volumes)
        squares += (volume - stats.mean) * (volume - stats.mean);
    // Population standard deviation: the squares are divided by count, not count - 1.
    stats.stdDev = std::sqrt(squares / count);
    return stats;
}

void VolumeAnomalyAnalyzer::setupTable()
{
    // The longer labels are split over two lines, so the figures rather than their titles set the
    // column widths.
    resultTable.setup({QStringLiteral("排序"), QStringLiteral("饰品ID"), QStringLiteral("饰品名称"),
                       QStringLiteral("当前\n价格"), QStringLiteral("异常\n日期"),
                       QStringLiteral("距今\n天数"), QStringLiteral("异常日\n成交量"),
                       QStringLiteral("成交量\n倍数"), QStringLiteral("异常\n等级"),
                       QStringLiteral("当日\n涨幅"), QStringLiteral("当日\n振幅"),
                       QStringLiteral("分析\n周期"), QStringLiteral("周期内\n异常数")});
}

void VolumeAnomalyAnalyzer::fillTable()
{
    if (!resultTable.widget())
        return;
    // The number of records per item, shown in the last column; it equals that item's
    // anomalyCount.
    QHash<QString, int> daysPerItem;
    for (const VolumeAnomalyRecord &record : qAsConst(records))
        ++daysPerItem[record.goodsId];

    // Rows follow the order of `records`, so rank row + 1 puts rank 1 on the largest ratio.
    resultTable.prepareRows(records.size());
    const QString period = QString::number(periodDays) + QStringLiteral("天");
    for (int row = 0; row < records.size(); ++row) {
        const VolumeAnomalyRecord &record = records.at(row);
        auto *levelItem = new QTableWidgetItem(record.level);
        // "正常" rows match no level and keep the default background.
        if (const Level *level = levelOf(record.ratio))
            levelItem->setBackground(level->background);

        resultTable.setCell(row, 0, new NumericTableWidgetItem(QString::number(row + 1)));
        resultTable.setCell(row, 1, new NumericTableWidgetItem(record.goodsId));
        resultTable.setCell(row, 2, new QTableWidgetItem(record.name));
        resultTable.setCell(row, 3,
                            new NumericTableWidgetItem(QString::number(record.currentPrice, 'f', 2)));
        resultTable.setCell(row, 4,
                            new QTableWidgetItem(record.date.toString(QStringLiteral("yyyy-MM-dd"))));
        resultTable.setCell(row, 5, new NumericTableWidgetItem(QString::number(record.daysAgo)));
        resultTable.setCell(row, 6, new NumericTableWidgetItem(QString::number(record.volume)));
        resultTable.setCell(row, 7, new NumericTableWidgetItem(QString::number(record.ratio, 'f', 2)));
        resultTable.setCell(row, 8, levelItem);
        resultTable.setCell(row, 9, new NumericTableWidgetItem(ResultTable::percentText(record.change)));
        resultTable.setCell(row, 10, new NumericTableWidgetItem(ResultTable::percentText(record.amplitude)));
        resultTable.setCell(row, 11, new QTableWidgetItem(period));
        resultTable.setCell(row, 12,
                            new NumericTableWidgetItem(QString::number(daysPerItem.value(record.goodsId))));
    }
    setupTable();
}
