/*
 * Tests behaviour shared by all analyzers: how missing inputs are reported, the date cut of
 * IAnalyzer, who owns the result table and how it is set up, and the ResultTable and
 * NumericTableWidgetItem helpers that fill and sort it. Tests that apply to every screener are
 * data-driven over five kinds built by makeScreener, each paired with a callback to its own
 * setResultWidget. The date-cut tests go through ProbeAnalyzer, which only lifts the protected
 * cutSeries and filterSeries into reach. The ResultTable tests make calls in the order clearRows,
 * prepareRows, setCell for each cell, setup, then finishRows.
 */
#include "tests/support/TestMain.h"

#include "AnalyzerFixture.h"
#include "analysis/AccumulationAnalyzer.h"
#include "analysis/AdvantageKlineAnalyzer.h"
#include "analysis/CustomFilterAnalyzer.h"
#include "analysis/NumericTableWidgetItem.h"
#include "analysis/ResultTable.h"
#include "analysis/VolumeAnomalyAnalyzer.h"
#include "analysis/VolumeRankAnalyzer.h"

#include <QHeaderView>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace AnalyzerFixture;

namespace {

// Exposes the date cut of the frame.
class ProbeAnalyzer : public IAnalyzer
{
public:
    using IAnalyzer::cutSeries;
    using IAnalyzer::filterSeries;
    // Empty overrides only let the class be created; the tests use nothing but the two cut
    // methods.
    QString name() const override { return {}; }
    QString description() const override { return {}; }
    void analyze() override {}
    QTableWidget *resultWidget() override { return nullptr; }
};

// The screeners behind one face, so the shared behaviour is tested on each.
struct Screener
{
    std::unique_ptr<IAnalyzer> analyzer;
    // Calls setResultWidget on the concrete type captured in make; it may be called only while
    // analyzer still holds that object.
    std::function<void(QTableWidget *)> setResultWidget;
};

template<typename T>
Screener make()
{
    // The raw pointer goes into the lambda as well as the unique_ptr, so once analyzer is reset
    // the callback dangles.
    auto *analyzer = new T;
    return {std::unique_ptr<IAnalyzer>(analyzer),
            [analyzer](QTableWidget *table) { analyzer->setResultWidget(table); }};
}

Screener makeScreener(int kind)
{
    // Kinds 0 to 3 pick a screener, and any other value gives the custom one; the numbering must
    // match addScreenerRows and the kinds array in missingInputsAreReported_data.
    switch (kind) {
    case 0:
        return make<VolumeRankAnalyzer>();
    case 1:
        return make<AdvantageKlineAnalyzer>();
    case 2:
        return make<AccumulationAnalyzer>();
    case 3:
        return make<VolumeAnomalyAnalyzer>();
    default:
        return make<CustomFilterAnalyzer>();
    }
}

void addScreenerRows()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("volume rank") << 0;
    QTest::newRow("consecutive red") << 1;
    QTest::newRow("accumulation") << 2;
    QTest::newRow("volume anomaly") << 3;
    QTest::newRow("custom") << 4;
}

QList<QDateTime> datesOf(const QVector<KLineData> &series)
{
    QList<QDateTime> dates;
    for (const KLineData &k : series)
        dates << k.date;
    return dates;
}

// K-lines as comparable tuples, in a fixed order, to compare two cuts that may order ties apart.
QList<QPair<qint64, double>> contentOf(const QVector<KLineData> &series)
{
    QList<QPair<qint64, double>> content;
    for (const KLineData &k : series)
        content << qMakePair(k.date.toMSecsSinceEpoch(), k.close);
    // Pairs sort by time, then by close, so two cuts holding the same K-lines in different tie
    // orders compare equal.
    std::sort(content.begin(), content.end());
    return content;
}

} // namespace

class TestAnalyzerFrame : public QObject
{
    Q_OBJECT

private slots:
    void missingInputsAreReported_data();
    void missingInputsAreReported();
    void dateCutBoundaries();
    void dateCutOrder();
    void spanCutMatchesCopyingCut_data();
    void spanCutMatchesCopyingCut();
    void resultTableOwnership_data();
    void resultTableOwnership();
    void runEndedAfterClearingLeavesTableSetUp();
    void rowsFillTableSetUpForAnotherAnalyzer_data();
    void rowsFillTableSetUpForAnotherAnalyzer();
    void finishedRowsAreSorted_data();
    void finishedRowsAreSorted();
    void numericComparison_data();
    void numericComparison();
    void numericComparisonAgreesWithToDouble();
    void numericCellsSortATable();
};

void TestAnalyzerFrame::missingInputsAreReported_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("setup");
    const char *kinds[] = {"volume rank", "consecutive red", "accumulation", "volume anomaly",
                           "custom"};
    // Five kinds times three setups give fifteen rows.
    for (int kind = 0; kind < 5; ++kind) {
        for (const char *setup : {"nothing set", "map empty when set", "no resolver"})
            QTest::addRow("%s, %s", kinds[kind], setup) << kind << QString::fromLatin1(setup);
    }
}

void TestAnalyzerFrame::missingInputsAreReported()
{
    QFETCH(int, kind);
    QFETCH(QString, setup);

    Screener screener = makeScreener(kind);
    IAnalyzer *analyzer = screener.analyzer.get();
    QTableWidget table;
    screener.setResultWidget(&table);
    // A row written before the run shows that a failing run leaves the table untouched.
    table.setRowCount(1);
    table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("earlier row")));

    KLineDataMap market;
    const GoodsNameResolver names = resolver();
    // In "nothing set" neither input is given; "no resolver" gives only a data source that already
    // holds data.
    if (setup == QLatin1String("map empty when set")) {
        analyzer->setDataSource(&market);
        analyzer->setNameResolver(&names);
        // Filled after it was handed over: still counts as empty.
        market.insert(QStringLiteral("1001"), {kline(analysisDay(), 10, 11, 9, 10.5, 100)});
    } else if (setup == QLatin1String("no resolver")) {
        market.insert(QStringLiteral("1001"), {kline(analysisDay(), 10, 11, 9, 10.5, 100)});
        analyzer->setDataSource(&market);
    }

    QSignalSpy completed(analyzer, &IAnalyzer::analysisCompleted);
    QSignalSpy failed(analyzer, &IAnalyzer::analysisError);
    analyzer->analyze();

    // Each setup must fail exactly once, with the same message, and never report completion.
    QCOMPARE(completed.count(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("数据源或名称解析器未设置"));
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.item(0, 0)->text(), QStringLiteral("earlier row"));
}

void TestAnalyzerFrame::dateCutBoundaries()
{
    const QDate day = analysisDay();
    // Both edges of the analysis day, and midnight of the next day.
    const QVector<KLineData> series = {
        kline(QDateTime(day, QTime(0, 0)), 1, 1, 1, 1, 1),
        kline(QDateTime(day, QTime(23, 59, 59)), 2, 2, 2, 2, 2),
        kline(QDateTime(day.addDays(1), QTime(0, 0)), 3, 3, 3, 3, 3),
    };
    ProbeAnalyzer probe;
    QCOMPARE(probe.filterSeries(series).size(), 3); // the cut is off until an end date is set

    // The end bound keeps 23:59:59 of the day and drops the next day's midnight.
    probe.setEndDate(analysisEnd(day));
    const QVector<KLineData> cut = probe.filterSeries(series);
    QCOMPARE(datesOf(cut), datesOf(series.mid(0, 2)));
    // cutSeries returns something that must be turned into a vector with toVector; it keeps the
    // same two K-lines as filterSeries.
    QCOMPARE(probe.cutSeries(series).toVector().size(), 2);
}

void TestAnalyzerFrame::dateCutOrder()
{
    const QDate day = analysisDay();
    QVector<KLineData> descending;
    for (int i = 0; i < 5; ++i)
        descending << kline(day.addDays(-i), 1, 1, 1, 1, i);

    ProbeAnalyzer probe;
    // With no end date, the K-lines come back in the order given.
    QCOMPARE(datesOf(probe.filterSeries(descending)), datesOf(descending));

    probe.setEndDate(analysisEnd(day));
    QList<QDateTime> ascending = datesOf(descending);
    std::reverse(ascending.begin(), ascending.end());
    // With an end date, both cuts return the K-lines in ascending date order, even from descending
    // input.
    QCOMPARE(datesOf(probe.filterSeries(descending)), ascending);
    QCOMPARE(datesOf(probe.cutSeries(descending).toVector()), ascending);
}

void TestAnalyzerFrame::spanCutMatchesCopyingCut_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<Qt::TimeSpec>("timeSpec");
    QTest::addColumn<bool>("endValid");
    for (const char *shape : {"in order", "shuffled", "in order with repeated days"}) {
        // Each shape is tried with local time, with UTC and with no end date.
        QTest::addRow("%s, local", shape) << QString::fromLatin1(shape) << Qt::LocalTime << true;
        QTest::addRow("%s, UTC", shape) << QString::fromLatin1(shape) << Qt::UTC << true;
        QTest::addRow("%s, no end", shape) << QString::fromLatin1(shape) << Qt::LocalTime << false;
    }
}

// The cut that avoids copies must keep exactly the K-lines of the copying cut, in date order,
// whatever the order and the timeSpec of the series.
void TestAnalyzerFrame::spanCutMatchesCopyingCut()
{
    QFETCH(QString, shape);
    QFETCH(Qt::TimeSpec, timeSpec);
    QFETCH(bool, endValid);

    // A fixed seed makes the shuffle repeat from run to run.
    QRandomGenerator random(7);
    QVector<KLineData> series;
    const QDateTime first(analysisDay().addDays(-40), QTime(6, 0), timeSpec);
    for (int i = 0; i < 80; ++i) {
        // With repeated days, pairs of K-lines share a day, i / 2, at different hours.
        const int day = shape.contains(QLatin1String("repeated")) ? i / 2 : i;
        // Times run from 06:00 to 10:00, adding 0 to 4 hours from i % 5; the close and volume are
        // i, so the K-lines differ in content.
        series << kline(first.addSecs(qint64(day) * 86400 + 3600 * (i % 5)), 1, 1, 1, i, i);
    }
    if (shape == QLatin1String("shuffled"))
        std::shuffle(series.begin(), series.end(), random);

    ProbeAnalyzer probe;
    probe.setEndDate(endValid ? analysisEnd() : QDateTime());
    const QVector<KLineData> copied = probe.filterSeries(series);
    const QVector<KLineData> spanned = probe.cutSeries(series).toVector();

    // The span cut must come back sorted by date even from the shuffled input.
    QVERIFY(std::is_sorted(spanned.begin(), spanned.end(),
                           [](const KLineData &a, const KLineData &b) { return a.date < b.date; }));
    QCOMPARE(contentOf(spanned), contentOf(copied));
    // In order, the days run from -40 to +39 and the end keeps days -40 to 0, which is 41 K-lines.
    // With repeated days the last day is -40 + 39 = -1, so all 80 are kept. With no end, nothing
    // is cut.
    QCOMPARE(spanned.size(), endValid ? (shape.contains(QLatin1String("repeated")) ? 80 : 41) : 80);
}

void TestAnalyzerFrame::resultTableOwnership_data()
{
    addScreenerRows();
}

void TestAnalyzerFrame::resultTableOwnership()
{
    QFETCH(int, kind);

    // A table made on demand belongs to the analyzer and is set up at once.
    Screener screener = makeScreener(kind);
    QPointer<QTableWidget> created = screener.analyzer->resultWidget();
    QVERIFY(created);
    // No parent, so nothing but the analyzer deletes it.
    QVERIFY(!created->parent());
    // A second request returns the same table instead of making another.
    QCOMPARE(screener.analyzer->resultWidget(), created.data());
    QVERIFY(created->columnCount() > 2);
    // Column 1 is hidden in every screener's setup.
    QVERIFY(created->isColumnHidden(1));
    // The names are in column 2, which takes the room the figures leave.
    QCOMPARE(created->horizontalHeaderItem(ResultTable::NameColumn)->text(), QStringLiteral("饰品名称"));
    QCOMPARE(created->horizontalHeader()->sectionResizeMode(ResultTable::NameColumn), QHeaderView::Interactive);

    // Handed back to it: kept, still its own, still set up.
    screener.setResultWidget(created);
    QVERIFY(created);
    // After its columns are wiped, handing the table back runs the setup again.
    created->setColumnCount(0);
    screener.setResultWidget(created);
    QVERIFY(created);
    QVERIFY(created->columnCount() > 2);
    QCOMPARE(screener.analyzer->resultWidget(), created.data());

    // No table: the own one goes, and the next request makes a new one.
    screener.setResultWidget(nullptr);
    // The QPointer turning null shows the own table was deleted.
    QVERIFY(!created);
    QPointer<QTableWidget> second = screener.analyzer->resultWidget();
    QVERIFY(second);

    // A table of someone else's replaces the own one and outlives the analyzer.
    QTableWidget handed;
    screener.setResultWidget(&handed);
    // Handing over a foreign table deletes the own table made just before.
    QVERIFY(!second);
    QCOMPARE(screener.analyzer->resultWidget(), &handed);
    QVERIFY(handed.isColumnHidden(1));
    QTableWidget other;
    screener.setResultWidget(&other);
    // Once the analyzer is gone, both foreign tables still exist; equal column counts show the
    // second got the same setup as the first.
    screener.analyzer.reset();
    QCOMPARE(handed.columnCount(), other.columnCount());

    // An own table dies with the analyzer.
    Screener owner = makeScreener(kind);
    QPointer<QTableWidget> owned = owner.analyzer->resultWidget();
    owner.analyzer.reset();
    // The QPointer turning null shows the own table was deleted along with the analyzer.
    QVERIFY(!owned);
}

// A run that stops with an error after it cleared the table (the custom screener's formula
// errors do) leaves an empty table that is set up as usual, not one waiting for its rows.
void TestAnalyzerFrame::runEndedAfterClearingLeavesTableSetUp()
{
    QTableWidget table;
    ResultTable result;
    const QStringList labels = {"a", "b", "c"};
    // hand takes the table together with the callback that sets it up.
    result.hand(&table, [&] { result.setup(labels); });
    table.setRowCount(3);

    result.clearRows();
    QCOMPARE(table.rowCount(), 0);
    // Clearing turns sorting off; with it on, QTableWidget re-sorts as items are set, which would
    // move rows while they are filled.
    QVERIFY(!table.isSortingEnabled());
    // The setup turns sorting back on, puts the indicator on column 0 and sizes column 0 to its
    // contents.
    result.setup(labels);
    QVERIFY(table.isSortingEnabled());
    QCOMPARE(table.horizontalHeader()->sortIndicatorSection(), 0);
    QCOMPARE(table.horizontalHeader()->sectionResizeMode(0), QHeaderView::ResizeToContents);
}

// The main window hands one table to every analyzer, so a run starts on a table that has the
// columns of whichever analyzer was set up last.
void TestAnalyzerFrame::rowsFillTableSetUpForAnotherAnalyzer_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("otherColumns");
    QTest::newRow("fewer columns before") << 6 << 3;
    QTest::newRow("more columns before") << 3 << 6;
}

void TestAnalyzerFrame::rowsFillTableSetUpForAnotherAnalyzer()
{
    QFETCH(int, columns);
    QFETCH(int, otherColumns);
    auto labels = [](int count) {
        QStringList labels;
        for (int column = 0; column < count; ++column)
            labels << QString::number(column);
        return labels;
    };
    QTableWidget table;
    ResultTable result;
    ResultTable other;
    result.hand(&table, [&] { result.setup(labels(columns)); });
    // other is handed the shared table last, so the fill starts on a table that has otherColumns
    // columns.
    other.hand(&table, [&] { other.setup(labels(otherColumns)); });

    const int rows = 4;
    result.clearRows();
    result.prepareRows(rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            result.setCell(row, column, new NumericTableWidgetItem(QString::number(row * 100 + column)));
    }
    result.setup(labels(columns));
    // Column 0 holds 0, 100, 200, 300, already ascending, so sorting leaves the rows where they
    // were written.
    result.finishRows(0, Qt::AscendingOrder);

    // The table ends with result's column count whether it had fewer or more columns before.
    QCOMPARE(table.columnCount(), columns);
    QCOMPARE(table.rowCount(), rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            QTableWidgetItem *cell = table.item(row, column);
            QVERIFY2(cell, qPrintable(QStringLiteral("cell %1,%2 missing").arg(row).arg(column)));
            QCOMPARE(cell->text(), QString::number(row * 100 + column));
        }
    }
}

// Rows written already in the sort order are left in place; any other rows are sorted as
// ever, and the finished table sorts again when its indicator moves.
void TestAnalyzerFrame::finishedRowsAreSorted_data()
{
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("in order, descending") << QStringList{"30", "20", "20", "5"} << int(Qt::DescendingOrder)
                                          << QStringList{"30", "20", "20", "5"};
    QTest::newRow("out of order, descending") << QStringList{"20", "30", "5", "7"} << int(Qt::DescendingOrder)
                                              << QStringList{"30", "20", "7", "5"};
    QTest::newRow("in order, ascending") << QStringList{"-1.5", "0", "2.25"} << int(Qt::AscendingOrder)
                                         << QStringList{"-1.5", "0", "2.25"};
    QTest::newRow("out of order, ascending") << QStringList{"2", "1", "3"} << int(Qt::AscendingOrder)
                                             << QStringList{"1", "2", "3"};
    // "abc" is not a number, so it compares as text and sorts above "10" and "9", which puts it
    // first in descending order.
    QTest::newRow("text among numbers") << QStringList{"9", "abc", "10"} << int(Qt::DescendingOrder)
                                        << QStringList{"abc", "10", "9"};
}

void TestAnalyzerFrame::finishedRowsAreSorted()
{
    QFETCH(QStringList, written);
    QFETCH(int, order);
    QFETCH(QStringList, shown);
    QTableWidget table;
    ResultTable result;
    const QStringList labels = {"rank", "id", "value"};
    result.hand(&table, [&] { result.setup(labels); });
    // The spy shows whether attached views are told about the cells that were written.
    QSignalSpy changed(table.model(), &QAbstractItemModel::dataChanged);

    result.clearRows();
    result.prepareRows(written.size());
    for (int row = 0; row < written.size(); ++row) {
        result.setCell(row, 0, new NumericTableWidgetItem(QString::number(row + 1)));
        result.setCell(row, 1, new NumericTableWidgetItem(QString::number(100 + row)));
        result.setCell(row, 2, new NumericTableWidgetItem(written.at(row)));
    }
    result.setup(labels);
    // Sorts on column 2, the written values.
    result.finishRows(2, Qt::SortOrder(order));

    auto column = [&table](int column) {
        QStringList texts;
        for (int row = 0; row < table.rowCount(); ++row)
            texts << table.item(row, column)->text();
        return texts;
    };
    QCOMPARE(column(2), shown);
    QVERIFY(table.isSortingEnabled());
    QCOMPARE(table.horizontalHeader()->sortIndicatorSection(), 2);
    QCOMPARE(int(table.horizontalHeader()->sortIndicatorOrder()), order);
    // Views hear that the written cells changed.
    QVERIFY(!changed.isEmpty());
    // Argument 1 of dataChanged is the bottom-right index; the last signal must reach the last row
    // and the last column.
    const QModelIndex last = changed.last().at(1).value<QModelIndex>();
    QCOMPARE(last.row(), written.size() - 1);
    QCOMPARE(last.column(), labels.size() - 1);

    // Moving the sort indicator re-sorts the rows by rank, descending, which shows that sorting
    // stayed on after finishing.
    table.horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    QStringList ranks = column(0);
    QVERIFY(std::is_sorted(ranks.begin(), ranks.end(),
                           [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); }));
}

void TestAnalyzerFrame::numericComparison_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("leftFirst");
    QTest::addColumn<bool>("rightFirst");
    QTest::newRow("integers") << "9" << "10" << true << false;
    QTest::newRow("percentages") << "9.00%" << "10.00%" << true << false;
    // The percent sign is stripped, so 10 compares above 9.
    QTest::newRow("percentage and number") << "10%" << "9" << false << true;
    QTest::newRow("negative") << "-5.5" << "3" << true << false;
    // 1e3 parses as 1000, which is above 999.
    QTest::newRow("exponent") << "1e3" << "999" << false << true;
    QTest::newRow("equal") << "5.00" << "5" << false << false;
    QTest::newRow("letters as text") << "abc" << "10" << false << true;
    // "12abc" does not parse, so it compares as text, and "1" comes before "9".
    QTest::newRow("number with letters as text") << "12abc" << "9" << true << false;
    QTest::newRow("empty as text") << "" << "10" << true << false;
    // A lone "%" does not parse either, and '%' comes before '5' as text.
    QTest::newRow("lone percent sign as text") << "%" << "5" << true << false;
}

void TestAnalyzerFrame::numericComparison()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(bool, leftFirst);
    QFETCH(bool, rightFirst);
    const NumericTableWidgetItem a(left);
    const NumericTableWidgetItem b(right);
    QCOMPARE(a < b, leftFirst);
    QCOMPARE(b < a, rightFirst);
    // The item keeps the base Type, so it counts as a plain QTableWidgetItem.
    QCOMPARE(a.type(), int(QTableWidgetItem::Type));
}

// Cells compare exactly as their texts' values from QString::toDouble, including decimals that
// are not exact in binary and texts just off the usual shapes.
void TestAnalyzerFrame::numericComparisonAgreesWithToDouble()
{
    // Texts at the edges of parsing: decimals that are not exact in binary, signs, spaces, leading
    // zeros, integers near 2^53 and "nan".
    QStringList texts = {"0.1", "0.10000000000000001", "0.09999999999999999", "-0", "0", "007",
                         "5.", ".5", "+5", " 5", "1e2", "100", "999999999999999", "1000000000000000",
                         "999999999999999.9", "9007199254740993", "123456789.012345", "-0.00", "nan"};
    QRandomGenerator random(11);
    for (int i = 0; i < 300; ++i) {
        const int decimals = random.bounded(7);
        // Values go up to 0.5 * 10^11 in size, with 0 to 6 decimals, each written plain and with
        // "%".
        const double value = (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(12));
        texts << QString::number(value, 'f', decimals) << QString::number(value, 'f', decimals) + "%";
    }
    for (const QString &left : texts) {
        // Each text is compared with one random text and with "0.1".
        for (const QString &right : {texts.at(random.bounded(texts.size())), texts.at(0)}) {
            QString a = left, b = right;
            if (a.endsWith('%'))
                a.chop(1);
            if (b.endsWith('%'))
                b.chop(1);
            bool okA = false, okB = false;
            const double x = a.toDouble(&okA);
            const double y = b.toDouble(&okB);
            // Expected order: with one trailing % stripped, compare by value if both texts parse,
            // otherwise compare the full original texts.
            const bool expected = okA && okB ? x < y : left < right;
            QVERIFY2((NumericTableWidgetItem(left) < NumericTableWidgetItem(right)) == expected,
                     qPrintable(left + " < " + right));
        }
    }
}

void TestAnalyzerFrame::numericCellsSortATable()
{
    QTableWidget table(4, 1);
    const QStringList texts = {"10.00%", "9.50%", "100.00%", "-1.00%"};
    for (int row = 0; row < texts.size(); ++row)
        table.setItem(row, 0, new NumericTableWidgetItem(texts.at(row)));
    table.sortItems(0, Qt::AscendingOrder);
    QStringList sorted;
    for (int row = 0; row < table.rowCount(); ++row)
        sorted << table.item(row, 0)->text();
    // Numeric order gives -1, 9.5, 10, 100, where text order would put "100.00%" before "9.50%".
    QCOMPARE(sorted, QStringList({"-1.00%", "9.50%", "10.00%", "100.00%"}));
}

TREVANO_TEST_MAIN(TestAnalyzerFrame)
#include "tst_analyzerframe.moc"
