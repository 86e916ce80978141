#include "analysis/VolumeRankAnalyzer.h"

#include "analysis/NumericTableWidgetItem.h"
#include "data/GoodsNameResolver.h"

#include <QTableWidget>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace {

// An item and the latest K-line of its cut series, when the cut kept any.
struct LatestKLine
{
    const QString *key = nullptr;
    const QVector<KLineData> *series = nullptr;
    bool found = false;
    KLineData kline;
};

} // namespace

VolumeRankAnalyzer::VolumeRankAnalyzer(QObject *parent)
    : IAnalyzer(parent)
{
}

void VolumeRankAnalyzer::setResultWidget(QTableWidget *widget)
{
    table.hand(widget, [this] { setupTable(); });
}

QTableWidget *VolumeRankAnalyzer::resultWidget()
{
    return table.getOrCreate([this] { setupTable(); });
}

QString VolumeRankAnalyzer::name() const
{
    return QStringLiteral("成交量排名分析器");
}

QString VolumeRankAnalyzer::description() const
{
    return QStringLiteral("分析最新交易日所有饰品的成交量排名，筛选活跃交易品种");
}

void VolumeRankAnalyzer::analyze()
{
    if (!hasData || !names) {
        emit analysisError(QStringLiteral("数据源或名称解析器未设置"));
        return;
    }
    table.clearRows();

    results.clear();
    // The date cut reads every K-line of the market (it checks each series' order), which makes
    // it the bulk of a run: the items are cut on all cores, then judged in hash order.
    QVector<LatestKLine> latest;
    latest.reserve(data->size());
    for (auto it = data->constBegin(); it != data->constEnd(); ++it) {
        if (!it.value().isEmpty())
            latest.append({&it.key(), &it.value(), false, {}});
    }
    QtConcurrent::blockingMap(latest, [this](LatestKLine &item) {
        const KLineSpan series = cutSeries(*item.series);
        if (!series.isEmpty()) {
            item.found = true;
            item.kline = series.last();
        }
    });
    for (const LatestKLine &item : qAsConst(latest)) {
        if (!item.found)
            continue;
        const KLineData &kline = item.kline;
        // The limits see the full 64-bit volume; a NaN close fails neither price test.
        if (kline.volume < minVolume || kline.volume > maxVolume || kline.close < minPrice
            || kline.close > maxPrice)
            continue;
        results.append({*item.key, QString(), int(kline.volume), kline.close, kline.date});
    }

    std::sort(results.begin(), results.end(),
              [](const VolumeRankRecord &a, const VolumeRankRecord &b) {
                  return a.volume > b.volume;
              });
    if (results.size() > topN)
        results.erase(results.begin() + topN, results.end());
    // Only the records kept are named; the ranking never looks at names.
    for (VolumeRankRecord &record : results)
        record.name = names->goodsName(record.id.toInt(nullptr, 10));

    fillTable();
    table.finishRows(3, Qt::DescendingOrder);
    emit analysisCompleted();
}

void VolumeRankAnalyzer::setupTable()
{
    table.setup({QStringLiteral("排名"), QStringLiteral("饰品ID"), QStringLiteral("饰品名称"),
                 QStringLiteral("成交量"), QStringLiteral("最新价格")});
}

void VolumeRankAnalyzer::fillTable()
{
    if (!table.widget())
        return;
    table.prepareRows(results.size());
    table.setRows(results.size(), [this](int row, QTableWidgetItem **cells) {
        const VolumeRankRecord &record = results.at(row);
        cells[0] = new NumericTableWidgetItem(QString::number(row + 1));
        cells[1] = new NumericTableWidgetItem(record.id);
        cells[2] = new QTableWidgetItem(record.name);
        cells[3] = new NumericTableWidgetItem(QString::number(record.volume));
        cells[4] = new NumericTableWidgetItem(QString::number(record.price, 'f', 2));
    });
    setupTable();
}
