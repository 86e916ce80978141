#include "analysis/AccumulationAnalyzer.h"

#include "analysis/NumericTableWidgetItem.h"
#include "data/GoodsNameResolver.h"

#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double minimumPrice = 0.0001;

double bodyTop(const KLineData &k)
{
    return k.close > k.open ? k.close : k.open;
}

double bodyBottom(const KLineData &k)
{
    return k.close > k.open ? k.open : k.close;
}

} // namespace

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
    if (!silentMode) {
        table.clearRows();
        setupTable();
    }

    signalList.clear();
    const QDate lastDay = analysisDate.date();
    for (auto it = data->constBegin(); it != data->constEnd(); ++it) {
        KLineSpan series = cutSeries(it.value());
        // The series is taken to be in date order: it ends before the first K-line of a later
        // day.
        if (analysisDate.isValid())
            series = series.untilAfter(lastDay);
        AccumulationResult result;
        if (screen(it.key(), series, result))
            signalList.append(result);
    }

    std::sort(signalList.begin(), signalList.end(),
              [](const AccumulationResult &a, const AccumulationResult &b) {
                  return a.multiple > b.multiple;
              });

    if (!silentMode) {
        fillTable();
        table.finishRows(5, Qt::DescendingOrder);
    }
    emit analysisCompleted();
}

bool AccumulationAnalyzer::screen(const QString &id, const KLineSpan &series,
                                  AccumulationResult &result) const
{
    const int count = series.size();
    // An empty series has no last day, whatever the box length (a negative one included).
    if (count <= days || count == 0)
        return false;
    const KLineData &last = series.last();
    if (!(last.open > minimumPrice) || !(last.close > minimumPrice) || !(last.low > minimumPrice))
        return false;
    const int lastVolume = int(last.volume);
    if (lastVolume < minVolume || lastVolume > maxVolume || last.close < minPrice
        || last.close > maxPrice)
        return false;

    const VolumeStats stats = volumeStats(series);
    if (!stats.valid || stats.stddev > stats.mean)
        return false;
    if (days < 1)
        return false;

    // The box: the `days` K-lines just before the last day.
    double volumeSum = 0.0;
    double highestTop = 0.0;
    double lowestBottom = 9999999.0;
    bool hasBottom = false;
    for (int i = count - days - 1; i <= count - 2; ++i) {
        const KLineData &k = series[i];
        volumeSum += double(k.volume);
        highestTop = std::max(highestTop, bodyTop(k));
        const double bottom = bodyBottom(k);
        if (bottom > minimumPrice) {
            hasBottom = true;
            lowestBottom = std::min(lowestBottom, bottom);
        }
    }
    const double meanVolume = volumeSum / days;
    if (!(meanVolume > 0))
        return false;
    // A box without a single positive bottom has no amplitude at all: it would come out as a
    // huge negative number that passes any limit.
    if (!hasBottom)
        return false;
    const double amplitude = std::log(highestTop / lowestBottom);
    if (amplitude > boxAmplitude)
        return false;

    const double volumeMultiple = lastVolume / meanVolume;
    const double logReturn = std::abs(std::log(last.close / last.open));
    if (volumeMultiple < multiple || logReturn > priceChange)
        return false;

    result.id = id;
    result.name = names->goodsName(id.toInt(nullptr, 10));
    result.price = last.close;
    result.volume = lastVolume;
    result.multiple = volumeMultiple;
    result.logReturn = logReturn;
    result.amplitude = amplitude;
    result.date = last.date;
    return true;
}

AccumulationAnalyzer::VolumeStats AccumulationAnalyzer::volumeStats(const KLineSpan &series) const
{
    VolumeStats stats;
    const int count = series.size();
    if (count <= days || days < 1)
        return stats;

    std::vector<int> volumes;
    volumes.reserve(days);
    for (int i = count - days - 1; i <= count - 2; ++i)
        volumes.push_back(int(series[i].volume));
    std::sort(volumes.begin(), volumes.end());

    stats.median = volumes[volumes.size() / 2];
    if (stats.median < midVolume)
        return stats;

    qint64 sum = 0; // 32-bit volumes summed in 64 bits never overflow
    for (int v : volumes)
        sum += v;
    stats.mean = double(sum) / volumes.size();
    double squares = 0.0;
    for (int v : volumes)
        squares += (v - stats.mean) * (v - stats.mean);
    stats.stddev = std::sqrt(squares / volumes.size());
    stats.valid = true;
    return stats;
}

void AccumulationAnalyzer::setupTable()
{
    table.setup({QStringLiteral("排序"), QStringLiteral("饰品ID"), QStringLiteral("饰品名称"),
                 QStringLiteral("当前价格"), QStringLiteral("当天成交量"), QStringLiteral("平均倍数"),
                 QStringLiteral("涨跌幅"), QStringLiteral("区间涨跌幅")});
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
