/*
 * Tests AccumulationAnalyzer through ScreenerFixture: each case builds a market around one golden
 * series for item 1001, runs the analyzer and checks the rows it writes. Every figure of the
 * golden row can be worked out by hand from the series. The data-driven cases change one value to
 * move a figure across a limit or to drop the row. Before each test, init sets a four-K-line box,
 * the end of the analysis day and a median-volume floor of 30.
 */
#include "tests/support/TestMain.h"

#include "AnalyzerFixture.h"
#include "analysis/AccumulationAnalyzer.h"

#include <QHeaderView>

#include <cmath>

using namespace AnalyzerFixture;

namespace {

const QString goldenId = QStringLiteral("1001");

// days = 4: one older K-line, a box of four (volumes 100, body tops up to 11, bottoms down to
// 10), the last day on the analysis day (volume 300, open 10, close 10.2) and a K-line after it.
QVector<KLineData> goldenSeries()
{
    const QDate day = analysisDay();
    return {kline(day.addDays(-5), 20, 20, 20, 20, 1),
            kline(day.addDays(-4), 10, 11, 10, 11, 100),
            kline(day.addDays(-3), 11, 11, 10.5, 10.5, 100),
            kline(day.addDays(-2), 10.5, 10.8, 10.5, 10.8, 100),
            kline(day.addDays(-1), 10.2, 10.6, 10.2, 10.6, 100),
            kline(day, 10, 10.3, 9.9, 10.2, 300),
            kline(day.addDays(1), 10, 10, 10, 10, 10)};
}

// Index of the analysis day's K-line in goldenSeries(); indices 1 to 4 form the box.
const int lastDay = 5;

} // namespace

// Private inheritance gives each test the fixture's market, table, names and analyzer, which
// init() resets.
class TestAccumulationAnalyzer : public QObject, private ScreenerFixture<AccumulationAnalyzer>
{
    Q_OBJECT

private slots:
    void init();
    void goldenRow();
    void singleFieldChanges_data();
    void singleFieldChanges();
    void boxVolumes_data();
    void boxVolumes();
    void boxWithoutPositiveBottomIsNotListed();
    void boxLengthBelowOne_data();
    void boxLengthBelowOne();
    void dateCut_data();
    void dateCut();
    void silentRunLeavesTheTable();
};

void TestAccumulationAnalyzer::init()
{
    resetScreener();
    analyzer->setAnalysisDate(analysisEnd());
    analyzer->setDays(4);
    analyzer->setMidVolume(30);
}

void TestAccumulationAnalyzer::goldenRow()
{
    market.insert(goldenId, goldenSeries());
    run(1);
    QCOMPARE(analyzer->name(), QStringLiteral("吸筹信号分析器 (对数收益率版)"));
    QCOMPARE(analyzer->description(), QStringLiteral("基于华尔街标准对数模型，检测极小波动率下的放量吸筹信号"));
    QCOMPARE(headers(&table), QStringList({"排序", "饰品ID", "饰品名称", "当前\n价格", "当天\n成交量",
                                           "平均\n倍数", "涨跌幅", "区间\n涨跌幅"}));
    // Multiple 300 / mean 100 = 3.00. Day move ln(10.2 / 10) = 1.98%. The box's max(open, close)
    // peaks at 11 and its min(open, close) falls to 10, so the range is ln(11 / 10) = 9.53%.
    QCOMPARE(rowTexts(&table, 0), QStringList({"1", "1001", "AK-47 | 红线 (久经沙场)", "10.20", "300",
                                               "3.00", "1.98%", "9.53%"}));
    // Sorted by column 5, the multiple, highest first.
    verifyFinishedTable(5, Qt::DescendingOrder);

    const AccumulationResult &result = analyzer->results().first();
    QCOMPARE(result.id, goldenId);
    QCOMPARE(result.name, QStringLiteral("AK-47 | 红线 (久经沙场)"));
    QCOMPARE(result.price, 10.2);
    QCOMPARE(result.volume, 300);
    QCOMPARE(result.multiple, 3.0);
    QCOMPARE(result.logReturn, std::log(10.2 / 10));
    QCOMPARE(result.amplitude, std::log(1.1));
    // The result keeps the last day's own date.
    QCOMPARE(result.date, goldenSeries().at(lastDay).date);
}

void TestAccumulationAnalyzer::singleFieldChanges_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("shown"); // price to amplitude; empty: no row

    // The golden figures from price to range; rows that keep them show that a change had no
    // effect.
    const QStringList golden = {"10.20", "300", "3.00", "1.98%", "9.53%"};
    QTest::newRow("last volume above the maximum") << lastDay << "volume" << QVariant(301) << QStringList();
    QTest::newRow("last volume below the minimum") << lastDay << "volume" << QVariant(299) << QStringList();
    QTest::newRow("last volume judged by its low 32 bits")
        << lastDay << "volume" << QVariant((Q_INT64_C(1) << 32) + 300) << golden;
    QTest::newRow("last close below the minimum") << lastDay << "close" << QVariant(10.19) << QStringList();
    QTest::newRow("last close above the maximum") << lastDay << "close" << QVariant(10.21) << QStringList();
    QTest::newRow("last close not a number") << lastDay << "close" << QVariant(std::nan("")) << QStringList();
    QTest::newRow("last open not a number") << lastDay << "open" << QVariant(std::nan("")) << QStringList();
    // An open of 0.0001 sits at the price floor and drops the row, as a zero low does.
    QTest::newRow("last open at the price floor") << lastDay << "open" << QVariant(0.0001) << QStringList();
    QTest::newRow("last low of zero") << lastDay << "low" << QVariant(0.0) << QStringList();
    QTest::newRow("last high is not tested") << lastDay << "high" << QVariant(0.0) << golden;
    // This open makes the move ln(1.0295) = 2.91%, still listed; with 1.0305 the move is 3.00% and
    // the row goes, so the limit lies between.
    QTest::newRow("day move within the limit")
        << lastDay << "open" << QVariant(10.2 / 1.0295) << QStringList{"10.20", "300", "3.00", "2.91%", "9.53%"};
    QTest::newRow("day move over the limit") << lastDay << "open" << QVariant(10.2 / 1.0305) << QStringList();
    // Volumes 101, 100, 100, 100 give mean 100.25 and multiple 300 / 100.25 ≈ 2.99, under the 3.0
    // set in the test.
    QTest::newRow("box mean raised: multiple below 3") << 1 << "volume" << QVariant(101) << QStringList();
    // 2^32 + 100 in the box raises the mean to about 2^32 / 4, so the multiple falls far below 3.
    QTest::newRow("box volume counted with all 64 bits in the mean")
        << 3 << "volume" << QVariant((Q_INT64_C(1) << 32) + 100) << QStringList();
    // A top of 11.6 gives ln(1.16) = 14.84%; 11.7 gives ln(1.17) = 15.70% and drops the row, so
    // the range limit lies between.
    QTest::newRow("box top within the amplitude limit")
        << 1 << "close" << QVariant(11.6) << QStringList{"10.20", "300", "3.00", "1.98%", "14.84%"};
    QTest::newRow("box top over the amplitude limit") << 1 << "close" << QVariant(11.7) << QStringList();
    // The zero close gives that K-line a bottom of 0, which is skipped; the bottom stays 10 from
    // index 1.
    QTest::newRow("box bottom of zero is passed over") << 2 << "close" << QVariant(0.0) << golden;
    // Index 1 then adds no bottom, so the bottom becomes 10.2 from index 4 and the range is ln(11
    // / 10.2) = 7.55%.
    QTest::newRow("box close not a number")
        << 1 << "close" << QVariant(std::nan("")) << QStringList{"10.20", "300", "3.00", "1.98%", "7.55%"};
    QTest::newRow("K-line before the box is not tested") << 0 << "close" << QVariant(0.0) << golden;
}

void TestAccumulationAnalyzer::singleFieldChanges()
{
    QFETCH(int, index);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QStringList, shown);

    // Every limit at the golden row's own value: the golden row passes each of them by equality.
    analyzer->setMinVolume(300);
    analyzer->setMaxVolume(300);
    analyzer->setMinPrice(10.2);
    analyzer->setMaxPrice(10.2);
    analyzer->setMultiple(3.0);
    // Compared from column 3 on: price, volume, multiple, day move and range.
    runChanged(goldenSeries(), index, field, value, shown, 3);
}

void TestAccumulationAnalyzer::boxVolumes_data()
{
    QTest::addColumn<QList<int>>("volumes");
    QTest::addColumn<int>("midVolume");
    QTest::addColumn<bool>("listed");
    // Median of 10, 20, 30, 40 is 30 (the upper middle); mean 25, deviation 11.2.
    QTest::newRow("median at the floor") << QList<int>{40, 10, 30, 20} << 30 << true;
    QTest::newRow("median below the floor") << QList<int>{40, 10, 30, 20} << 31 << false;
    // Mean 25, deviation 41.6: more uneven than the mean allows.
    QTest::newRow("deviation above the mean") << QList<int>{1, 1, 97, 1} << 1 << false;
}

void TestAccumulationAnalyzer::boxVolumes()
{
    QFETCH(QList<int>, volumes);
    QFETCH(int, midVolume);
    QFETCH(bool, listed);

    QVector<KLineData> series = goldenSeries();
    // Replaces the four box volumes, indices 1 to 4.
    for (int i = 0; i < volumes.size(); ++i)
        series[1 + i].volume = volumes.at(i);
    series[lastDay].volume = 75; // three times the mean of 25
    market.insert(goldenId, series);
    analyzer->setMidVolume(midVolume);
    run(listed ? 1 : 0);
}

// Without a bottom above 0.0001 the box has no lowest price: not listed (it used to come out
// as a huge negative amplitude that passed every limit).
void TestAccumulationAnalyzer::boxWithoutPositiveBottomIsNotListed()
{
    // Each box open is 0.0001 and each close lies below it, so no bottom exceeds 0.0001.
    QVector<KLineData> series = goldenSeries();
    for (int i = 1; i < lastDay; ++i) {
        series[i].open = 0.0001;
        series[i].close = 0.00005;
    }
    market.insert(goldenId, series);
    run(0);
}

void TestAccumulationAnalyzer::boxLengthBelowOne_data()
{
    QTest::addColumn<int>("days");
    QTest::newRow("no box") << 0;
    QTest::newRow("negative box length") << -1; // a hand-edited settings file can hold it
}

// Without a box nothing is listed, and a series with no K-line up to the analysis day (or none
// at all) is passed over like any other: it has no last day to look at.
void TestAccumulationAnalyzer::boxLengthBelowOne()
{
    QFETCH(int, days);

    market.insert(goldenId, goldenSeries());
    // 1002's only K-line lies after the analysis day and 1003 has none; neither may stop the run.
    market.insert(QStringLiteral("1002"), {kline(analysisDay().addDays(1), 10, 10, 10, 10, 100)});
    market.insert(QStringLiteral("1003"), {});
    analyzer->setDays(days);
    run(0);
    QVERIFY(analyzer->results().isEmpty());
}

void TestAccumulationAnalyzer::dateCut_data()
{
    QTest::addColumn<QDateTime>("analysisDate");
    QTest::addColumn<int>("dropFront"); // K-lines taken off the front
    QTest::addColumn<int>("moveLast"); // index whose date moves to the next midnight, -1 none
    QTest::addColumn<bool>("listed");

    const QDate day = analysisDay();
    QTest::newRow("later K-lines are never seen") << analysisEnd() << 0 << -1 << true;
    // Midnight at the start of the day still takes in that day's noon K-line, so the cut goes by
    // calendar day, not by time.
    QTest::newRow("analysis date at the day's first second") << QDateTime(day, QTime(0, 0)) << 0 << -1 << true;
    // Dropping index 0 leaves exactly the box and the last day, which is still enough.
    QTest::newRow("box and last day exactly") << analysisEnd() << 1 << -1 << true;
    // Dropping two leaves three box K-lines, one short of the box.
    QTest::newRow("one K-line short of box and last day") << analysisEnd() << 2 << -1 << false;
    // Once the last day is dated past the day, index 4 becomes the last day, and it does not pass.
    QTest::newRow("last day moved to the next midnight") << analysisEnd() << 0 << lastDay << false;
    // Index 5 is still dated the analysis day, but the series stops at the first later K-line,
    // leaving index 3 as the last.
    QTest::newRow("a later K-line ends the series where it stands")
        << analysisEnd() << 0 << 4 << false;
    // Without a date the last K-line is index 6, with volume 10, which does not pass.
    QTest::newRow("no analysis date: the whole series") << QDateTime() << 0 << -1 << false;
}

void TestAccumulationAnalyzer::dateCut()
{
    QFETCH(QDateTime, analysisDate);
    QFETCH(int, dropFront);
    QFETCH(int, moveLast);
    QFETCH(bool, listed);

    QVector<KLineData> series = goldenSeries();
    if (moveLast >= 0)
        series[moveLast].date = QDateTime(analysisDay().addDays(1), QTime(0, 0));
    market.insert(goldenId, series.mid(dropFront));
    analyzer->setAnalysisDate(analysisDate);
    run(listed ? 1 : 0);
}

// Silent mode still produces results and the completion signal, but it leaves the table's headers
// and cells as they were.
void TestAccumulationAnalyzer::silentRunLeavesTheTable()
{
    market.insert(goldenId, goldenSeries());
    table.setColumnCount(2);
    table.setHorizontalHeaderLabels({"a", "b"});
    table.setRowCount(1);
    table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("kept")));
    analyzer->setSilentMode(true);

    analyzer->setDataSource(&market);
    analyzer->setNameResolver(&names);
    QSignalSpy completed(analyzer.get(), &IAnalyzer::analysisCompleted);
    analyzer->analyze();
    QCOMPARE(completed.count(), 1);
    QCOMPARE(analyzer->results().size(), 1);
    QCOMPARE(headers(&table), QStringList({"a", "b"}));
    QCOMPARE(table.item(0, 0)->text(), QStringLiteral("kept"));
}

TREVANO_TEST_MAIN(TestAccumulationAnalyzer)
#include "tst_accumulationanalyzer.moc"
