/*
 * Tests VolumeAnomalyAnalyzer through the shared screener fixture. K-line series go into the
 * fixture's market, run executes the analyzer with an expected row count, and the result table's
 * headers, texts and colours are compared. A day is listed when its volume divided by the mean
 * volume of the window's days reaches the multiple, and it also passes the volume, price, change
 * and amplitude limits. Each such day becomes its own row. The golden series fixes one full row,
 * and the other tests move single fields, levels, window lengths and series lengths around it.
 */
#include "tests/support/TestMain.h"

#include "AnalyzerFixture.h"
#include "analysis/VolumeAnomalyAnalyzer.h"

#include <QHeaderView>

#include <cmath>

using namespace AnalyzerFixture;

namespace {

const QString goldenId = QStringLiteral("1001");
// Indices into goldenSeries: 7 is the day of volume 560, and 9 is the last day up to the analysis
// day, whose close is the current price.
const int anomalyDay = 7;
const int lastDay = 9;

// periodDays = 7: the window runs from 23:59:59 six days before the analysis day, so it holds
// the K-lines of the last six days. Volumes 80 except one day of 560: mean 160, ratio 3.5.
// The anomaly day moves from 8 to 9 (change and amplitude 12.5 %).
QVector<KLineData> goldenSeries()
{
    const QDate day = analysisDay();
    QVector<KLineData> series;
    for (int i = 9; i >= 6; --i)
        series << kline(day.addDays(-i), 10, 10, 10, 10, 5000); // before the window
    for (int i = 5; i >= 0; --i)
        series << kline(day.addDays(-i), 10, 10, 10, 10, 80);
    // Replaces the K-line of two days before. Open 8, close 9 and high 9 over low 8 give a change
    // and an amplitude of 1 / 8 = 12.5 %.
    series[anomalyDay] = kline(day.addDays(-2), 8, 9, 8, 9, 560);
    series[lastDay].close = 12.34;
    // Its large volume would swamp the mean if the cut after the analysis day failed.
    series << kline(day.addDays(1), 10, 10, 10, 10, 100000); // after the analysis date
    return series;
}

// Flat K-lines with the given volumes on the last days up to the analysis day, after `older`
// K-lines long before; with periodDays = volumes + 1 the window holds exactly the given days.
QVector<KLineData> windowSeries(const QList<qint64> &volumes, int older = 1)
{
    const QDate day = analysisDay();
    QVector<KLineData> series;
    // Old K-lines far before the window add to the series length without entering the mean.
    for (int i = 0; i < older; ++i)
        series << kline(day.addDays(-200 + i), 10, 10, 10, 10, 1);
    // With ten volumes, entry i lands at day i - 9, so the last entry is the analysis day itself.
    for (int i = 0; i < volumes.size(); ++i)
        series << kline(day.addDays(i - volumes.size() + 1), 10, 10, 10, 10, volumes.at(i));
    return series;
}

} // namespace

class TestVolumeAnomalyAnalyzer : public QObject, private ScreenerFixture<VolumeAnomalyAnalyzer>
{
    Q_OBJECT

private slots:
    void init();
    void goldenRow();
    void singleFieldChanges_data();
    void singleFieldChanges();
    void levels_data();
    void levels();
    void windowLength_data();
    void windowLength();
    void shortSeriesYieldsNothing();
    void twoAnomalyDaysOfOneItem();
    void emptyResultKeepsHeaders();
};

void TestVolumeAnomalyAnalyzer::init()
{
    // Each test starts from a fresh screener with the analysis end and a 7-day period; tests that
    // need other settings change them after this.
    resetScreener();
    analyzer->setEndDate(analysisEnd());
    analyzer->setPeriodDays(7);
}

void TestVolumeAnomalyAnalyzer::goldenRow()
{
    market.insert(goldenId, goldenSeries());
    run(1);
    QCOMPARE(analyzer->name(), QStringLiteral("成交量异动分析器"));
    QCOMPARE(analyzer->description(), QStringLiteral("分析最近7天内成交量异常放大的交易日，找出所有异常日"));
    QCOMPARE(headers(&table),
             QStringList({"排序", "饰品ID", "饰品名称", "当前\n价格", "异常\n日期", "距今\n天数", "异常日\n成交量",
                          "成交量\n倍数", "异常\n等级", "当日\n涨幅", "当日\n振幅", "分析\n周期", "周期内\n异常数"}));
    QCOMPARE(rowTexts(&table, 0),
             QStringList({"1", "1001", "AK-47 | 红线 (久经沙场)", "12.34", "2026-03-08", "2", "560", "3.50",
                          "中", "12.50%", "12.50%", "7天", "1"}));
    // The 3.50 ratio lies between 3 and 5, the middle level, which colours its cell pale yellow.
    QCOMPARE(table.item(0, 8)->background().color(), QColor(255, 255, 200));
    verifyFinishedTable(0, Qt::DescendingOrder);
}

void TestVolumeAnomalyAnalyzer::singleFieldChanges_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("shown"); // date to amplitude; empty: no row

    const QDate day = analysisDay();
    // Golden texts from the date column to the amplitude column, for rows where the change leaves
    // them as they are.
    const QStringList golden = {"2026-03-08", "2", "560", "3.50", "中", "12.50%", "12.50%"};
    QTest::newRow("anomaly volume below the minimum") << anomalyDay << "volume" << QVariant(559) << QStringList();
    // Volume 81 on another window day makes the sum 961 and the mean 160.17. Then 560 / 160.17 =
    // 3.496, which falls under the multiple of 3.5.
    QTest::newRow("another day raises the mean") << 4 << "volume" << QVariant(81) << QStringList();
    QTest::newRow("day before the window does not count") << 3 << "volume" << QVariant(0) << golden;
    QTest::newRow("day after the analysis date does not count") << 10 << "volume" << QVariant(0) << golden;
    // A close of 9.01 gives a change of 1.01 / 8 = 12.625 %, above the 12.5 % limit; a close of
    // 7.99 gives a negative change, below 0.
    QTest::newRow("change above its range") << anomalyDay << "close" << QVariant(9.01) << QStringList();
    QTest::newRow("change below its range") << anomalyDay << "close" << QVariant(7.99) << QStringList();
    QTest::newRow("change not a number") << anomalyDay << "close" << QVariant(std::nan("")) << QStringList();
    QTest::newRow("amplitude above its range") << anomalyDay << "high" << QVariant(9.01) << QStringList();
    // With an open of 0 the change and amplitude are shown as 0.00 %, which still sits inside both
    // ranges.
    QTest::newRow("open of zero: no change, no amplitude")
        << anomalyDay << "open" << QVariant(0.0)
        << QStringList{"2026-03-08", "2", "560", "3.50", "中", "0.00%", "0.00%"};
    QTest::newRow("no close reaches the minimum price") << lastDay << "close" << QVariant(12.33) << QStringList();
    // Moved to 23:59:59 six days before, the anomaly is the window's first instant and still
    // counts, six days ago. One second earlier it drops out, and no other day stands out.
    QTest::newRow("anomaly at the window's first second")
        << anomalyDay << "date" << QVariant(QDateTime(day.addDays(-6), QTime(23, 59, 59)))
        << QStringList{"2026-03-04", "6", "560", "3.50", "中", "12.50%", "12.50%"};
    QTest::newRow("anomaly just before the window")
        << anomalyDay << "date" << QVariant(QDateTime(day.addDays(-6), QTime(23, 59, 58))) << QStringList();
}

void TestVolumeAnomalyAnalyzer::singleFieldChanges()
{
    QFETCH(int, index);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QStringList, shown);

    // Every limit at the golden row's own value: the golden row passes each of them by equality.
    analyzer->setMinVolume(560);
    analyzer->setMultiple(3.5);
    analyzer->setMinPrice(12.34);
    analyzer->setChangeRange(0.0, 0.125);
    analyzer->setAmplitudeRange(0.0, 0.125);
    runChanged(goldenSeries(), index, field, value, shown, 4);
}

void TestVolumeAnomalyAnalyzer::levels_data()
{
    QTest::addColumn<QList<qint64>>("volumes");
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QColor>("colour");
    // One day of V among nine of x: ratio 10V / (V + 9x).
    QTest::newRow("5.0 is high") << QList<qint64>{100, 100, 100, 100, 100, 100, 100, 100, 100, 900}
                                 << "5.00" << "高" << QColor(255, 200, 200);
    QTest::newRow("3.0 is middle") << QList<qint64>{70, 70, 70, 70, 70, 70, 70, 70, 70, 270}
                                   << "3.00" << "中" << QColor(255, 255, 200);
    QTest::newRow("2.0 is low") << QList<qint64>{100, 100, 100, 100, 100, 100, 100, 100, 100, 225}
                                << "2.00" << "低" << QColor(200, 255, 200);
    QTest::newRow("below 2.0 is normal") << QList<qint64>{100, 100, 100, 100, 100, 100, 100, 100, 100, 180}
                                         << "1.67" << "正常" << QColor();
}

void TestVolumeAnomalyAnalyzer::levels()
{
    QFETCH(QList<qint64>, volumes);
    QFETCH(QString, ratio);
    QFETCH(QString, level);
    QFETCH(QColor, colour);

    market.insert(goldenId, windowSeries(volumes));
    // A periodDays one more than the number of volumes puts exactly these days in the window; the
    // single old K-line falls outside.
    analyzer->setPeriodDays(volumes.size() + 1);
    // A multiple of 1.5 keeps the 1.67 ratio listed, so the normal level with no background can be
    // checked.
    analyzer->setMultiple(1.5);
    run(1);
    QCOMPARE(table.item(0, 7)->text(), ratio);
    QCOMPARE(table.item(0, 8)->text(), level);
    if (colour.isValid())
        QCOMPARE(table.item(0, 8)->background().color(), colour);
    else
        QCOMPARE(table.item(0, 8)->background().style(), Qt::NoBrush);
    QCOMPARE(table.item(0, 11)->text(), QString::number(volumes.size() + 1) + QStringLiteral("天"));
}

void TestVolumeAnomalyAnalyzer::windowLength_data()
{
    QTest::addColumn<int>("periodDays");
    QTest::addColumn<int>("windowDays");
    QTest::addColumn<bool>("listed");
    // The days needed grow with the period: five for 7 and 15 days, ten for 30.
    QTest::newRow("7 days need 5") << 7 << 5 << true;
    QTest::newRow("7 days, 4 too few") << 7 << 4 << false;
    QTest::newRow("30 days need 10") << 30 << 10 << true;
    QTest::newRow("30 days, 9 too few") << 30 << 9 << false;
    QTest::newRow("15 days need 5") << 15 << 5 << true;
    QTest::newRow("15 days, 4 too few") << 15 << 4 << false;
}

void TestVolumeAnomalyAnalyzer::windowLength()
{
    QFETCH(int, periodDays);
    QFETCH(int, windowDays);
    QFETCH(bool, listed);

    QList<qint64> volumes;
    // Ratio example: five days of 100, 100, 100, 100 and 1000 have a mean of 280 and a ratio of
    // 3.57. With four days the ratio is 1000 / 325 = 3.08, still above 2, so only the day count
    // keeps that row out.
    for (int i = 1; i < windowDays; ++i)
        volumes << 100;
    volumes << 1000;
    market.insert(goldenId, windowSeries(volumes, periodDays)); // long enough before the cut
    analyzer->setPeriodDays(periodDays);
    analyzer->setMultiple(2.0);
    run(listed ? 1 : 0);
}

void TestVolumeAnomalyAnalyzer::shortSeriesYieldsNothing()
{
    // Six K-lines in all, every one inside a 7-day window that would be long enough.
    QVector<KLineData> series = goldenSeries().mid(4, 6);
    market.insert(goldenId, series);
    run(0);
    // Adding the K-line from six days before, outside the window, makes seven in all and lets the
    // same anomaly through. The series length is therefore checked apart from the window.
    market.insert(goldenId, goldenSeries().mid(3, 7));
    run(1);
}

void TestVolumeAnomalyAnalyzer::twoAnomalyDaysOfOneItem()
{
    // Ten days summing 3300 give a mean of 330. That makes 1000 / 330 = 3.03 eight days ago and
    // 1500 / 330 = 4.55 today. Item 1002 stays flat at ratio 1 and yields no row.
    market.insert(goldenId, windowSeries({100, 1000, 100, 100, 100, 100, 100, 100, 100, 1500}));
    market.insert(QStringLiteral("1002"), windowSeries({100, 100, 100, 100, 100, 100, 100, 100, 100, 100}));
    analyzer->setPeriodDays(11);
    analyzer->setMultiple(2.0);
    run(2);
    // Sorted by rank descending: the strongest day (rank 1) ends up last.
    QCOMPARE(rowTexts(&table, 0).mid(0, 8),
             QStringList({"2", "1001", "AK-47 | 红线 (久经沙场)", "10.00", "2026-03-02", "8", "1000", "3.03"}));
    QCOMPARE(rowTexts(&table, 1).mid(0, 8),
             QStringList({"1", "1001", "AK-47 | 红线 (久经沙场)", "10.00", "2026-03-10", "0", "1500", "4.55"}));
    // The last column counts the item's anomaly days in the period, so it is the same on both of
    // its rows.
    QCOMPARE(table.item(0, 12)->text(), QStringLiteral("2"));
    QCOMPARE(table.item(1, 12)->text(), QStringLiteral("2"));
}

void TestVolumeAnomalyAnalyzer::emptyResultKeepsHeaders()
{
    market.insert(goldenId, windowSeries({100, 100, 100, 100, 100, 100, 100, 100, 100, 100}));
    // Rows left over from before must be cleared by the empty run.
    table.setRowCount(3);
    run(0);
    QCOMPARE(table.columnCount(), 13);
    // With no rows the sort indicator stays on column 0 ascending, unlike the descending order
    // shown after a run that has rows.
    QCOMPARE(table.horizontalHeader()->sortIndicatorSection(), 0);
    QCOMPARE(table.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
}

TREVANO_TEST_MAIN(TestVolumeAnomalyAnalyzer)
#include "tst_volumeanomalyanalyzer.moc"
