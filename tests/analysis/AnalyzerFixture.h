#pragma once

#include "analysis/IAnalyzer.h"
#include "data/GoodsNameResolver.h"
#include "data/KLineData.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QStringList>
#include <QTableWidget>
#include <QTest>
#include <QVariant>

#include <memory>

Q_DECLARE_METATYPE(KLineData)

// Small in-memory markets for the screener tests. Dates are local time, as the market file's are.
namespace AnalyzerFixture {

inline QDate analysisDay()
{
    return QDate(2026, 3, 10);
}

// The analysis date as the main window hands it over: 23:59:59 local time of the chosen day.
inline QDateTime analysisEnd(const QDate &day = analysisDay())
{
    return QDateTime(day, QTime(23, 59, 59));
}

inline KLineData kline(const QDateTime &date, double open, double high, double low, double close,
                       qint64 volume)
{
    KLineData k;
    k.date = date;
    k.open = open;
    k.high = high;
    k.low = low;
    k.close = close;
    k.volume = volume;
    return k;
}

// The K-line of `day` at noon.
inline KLineData kline(const QDate &day, double open, double high, double low, double close,
                       qint64 volume)
{
    return kline(QDateTime(day, QTime(12, 0)), open, high, low, close, volume);
}

inline GoodsNameResolver resolver()
{
    return GoodsNameResolver({{1001, QStringLiteral("AK-47_Redline"), QStringLiteral("AK-47 | 红线 (久经沙场)")},
                              {1002, QStringLiteral("AWP_Asiimov"), QStringLiteral("AWP | 二西莫夫 (战痕累累)")},
                              {1003, QStringLiteral("Sticker"), QStringLiteral("印花 | 金色")}});
}

// Sets one field of a K-line by name: "open", "high", "low", "close", "volume" or "date".
inline void setField(KLineData &k, const QString &field, const QVariant &value)
{
    if (field == QLatin1String("open"))
        k.open = value.toDouble();
    else if (field == QLatin1String("high"))
        k.high = value.toDouble();
    else if (field == QLatin1String("low"))
        k.low = value.toDouble();
    else if (field == QLatin1String("close"))
        k.close = value.toDouble();
    else if (field == QLatin1String("volume"))
        k.volume = value.toLongLong();
    else if (field == QLatin1String("date"))
        k.date = value.toDateTime();
    else
        qFatal("unknown K-line field %s", qPrintable(field));
}

inline QStringList headers(const QTableWidget *table)
{
    QStringList labels;
    for (int column = 0; column < table->columnCount(); ++column)
        labels << table->horizontalHeaderItem(column)->text();
    return labels;
}

inline QStringList rowTexts(const QTableWidget *table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem *item = table->item(row, column);
        texts << (item ? item->text() : QStringLiteral("<none>"));
    }
    return texts;
}

// Every written cell of the table is centred both ways.
inline bool allCentred(const QTableWidget *table)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem *item = table->item(row, column);
            if (!item || item->textAlignment() != Qt::AlignCenter)
                return false;
        }
    }
    return true;
}

// The market, names and table of one screener's tests, and runs over them.
template<typename Analyzer>
class ScreenerFixture
{
protected:
    // A fresh analyzer writing into the emptied table, over an empty market.
    void resetScreener()
    {
        market.clear();
        table.clear();
        table.setRowCount(0);
        analyzer.reset(new Analyzer);
        analyzer->setResultWidget(&table);
    }

    // One run that must complete with `expectedRows` rows.
    void run(int expectedRows)
    {
        analyzer->setDataSource(&market);
        analyzer->setNameResolver(&names);
        QSignalSpy completed(analyzer.get(), &IAnalyzer::analysisCompleted);
        analyzer->analyze();
        QCOMPARE(completed.count(), 1);
        QCOMPARE(table.rowCount(), expectedRows);
    }

    // A run over `series` (as item 1001) with one field of one K-line changed: one row whose
    // texts from `firstColumn` on are `shown`, or no row when `shown` is empty.
    void runChanged(QVector<KLineData> series, int index, const QString &field,
                    const QVariant &value, const QStringList &shown, int firstColumn)
    {
        setField(series[index], field, value);
        market.insert(QStringLiteral("1001"), series);
        run(shown.isEmpty() ? 0 : 1);
        if (!shown.isEmpty())
            QCOMPARE(rowTexts(&table, 0).mid(firstColumn, shown.size()), shown);
    }

    // The shape every finished result table has: centred cells, the id column hidden, read-only
    // whole-row selection, no row header, figures sized to their contents and the name column
    // fitted into the rest, sorting on and sorted by `column` in `order`.
    void verifyFinishedTable(int column, Qt::SortOrder order)
    {
        QVERIFY(allCentred(&table));
        QVERIFY(table.isColumnHidden(1));
        QCOMPARE(table.editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(table.selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(table.alternatingRowColors());
        QVERIFY(table.verticalHeader()->isHidden());
        QHeaderView *header = table.horizontalHeader();
        QVERIFY(!header->stretchLastSection());
        for (int section = 0; section < header->count(); ++section) {
            QCOMPARE(header->sectionResizeMode(section),
                     section == 2 ? QHeaderView::Interactive : QHeaderView::ResizeToContents);
        }
        QCOMPARE(table.textElideMode(), Qt::ElideRight);
        QVERIFY(table.isSortingEnabled());
        QCOMPARE(table.horizontalHeader()->sortIndicatorSection(), column);
        QCOMPARE(table.horizontalHeader()->sortIndicatorOrder(), order);
    }

    KLineDataMap market;
    GoodsNameResolver names = resolver();
    QTableWidget table;
    std::unique_ptr<Analyzer> analyzer;
};

} // namespace AnalyzerFixture
