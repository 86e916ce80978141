/*
 * Tests VolumeRankAnalyzer through the screener fixture. For each item it takes the latest K-line
 * up to the analysis end, keeps it when volume and close lie within the set limits, and ranks the
 * kept items by volume. Rows hold rank, id, name, volume and close, and a finished table is sorted
 * on volume descending. The tests pin inclusive limits, 64-bit volumes, how the date cut picks the
 * K-line, the ten-thousand row cap and the headers of an empty result.
 */
#include "tests/support/TestMain.h"

#include "AnalyzerFixture.h"
#include "analysis/VolumeRankAnalyzer.h"

#include <QHeaderView>

#include <cmath>

using namespace AnalyzerFixture;

namespace {

const QString goldenId = QStringLiteral("1001");

// Passes every test on the analysis day; one K-line after it must be ignored.
QVector<KLineData> goldenSeries()
{
    const QDate day = analysisDay();
    // The analysis-day K-line, volume 120 and close 35.50, is the one that counts; the later
    // volume of 999 would win if the cut failed.
    return {kline(day.addDays(-2), 33, 34, 32, 34, 60),
            kline(day.addDays(-1), 34, 35, 33, 33, 150),
            kline(day, 35, 36, 34.8, 35.5, 120),
            kline(day.addDays(1), 36, 41, 36, 40, 999)};
}

} // namespace

class TestVolumeRankAnalyzer : public QObject, private ScreenerFixture<VolumeRankAnalyzer>
{
    Q_OBJECT

private slots:
    void init();
    void goldenRow();
    void singleFieldChanges_data();
    void singleFieldChanges();
    void ranksByVolume();
    void dateCut_data();
    void dateCut();
    void keepsTopTenThousand();
    void emptyResultKeepsHeaders();
};

void TestVolumeRankAnalyzer::init()
{
    resetScreener();
    analyzer->setEndDate(analysisEnd());
}

void TestVolumeRankAnalyzer::goldenRow()
{
    market.insert(goldenId, goldenSeries());
    run(1);
    QCOMPARE(analyzer->name(), QStringLiteral("成交量排名分析器"));
    QCOMPARE(analyzer->description(), QStringLiteral("分析最新交易日所有饰品的成交量排名，筛选活跃交易品种"));
    QCOMPARE(headers(&table), QStringList({"排名", "饰品ID", "饰品名称", "成交量", "最新价格"}));
    QCOMPARE(rowTexts(&table, 0), QStringList({"1", "1001", "AK-47 | 红线 (久经沙场)", "120", "35.50"}));
    verifyFinishedTable(3, Qt::DescendingOrder);
}

void TestVolumeRankAnalyzer::singleFieldChanges_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("shown"); // volume and price of the row; empty: no row

    const QDate day = analysisDay();
    QTest::newRow("volume at the minimum") << "volume" << QVariant(100) << QStringList{"100", "35.50"};
    QTest::newRow("volume below the minimum") << "volume" << QVariant(99) << QStringList();
    QTest::newRow("volume at the maximum") << "volume" << QVariant(200) << QStringList{"200", "35.50"};
    QTest::newRow("volume above the maximum") << "volume" << QVariant(201) << QStringList();
    // Its low 32 bits equal 120, which is inside the limits; only the full 64-bit value is above
    // 200.
    QTest::newRow("volume whose low 32 bits would pass")
        << "volume" << QVariant((Q_INT64_C(1) << 32) + 120) << QStringList();
    QTest::newRow("close at the minimum") << "close" << QVariant(30.0) << QStringList{"120", "30.00"};
    QTest::newRow("close below the minimum") << "close" << QVariant(29.99) << QStringList();
    QTest::newRow("close at the maximum") << "close" << QVariant(40.0) << QStringList{"120", "40.00"};
    QTest::newRow("close above the maximum") << "close" << QVariant(40.01) << QStringList();
    QTest::newRow("close not a number") << "close" << QVariant(std::nan("")) << QStringList{"120", "nan"};
    QTest::newRow("low of zero is not tested") << "low" << QVariant(0.0) << QStringList{"120", "35.50"};
    QTest::newRow("stamped at the last second of the day")
        << "date" << QVariant(QDateTime(day, QTime(23, 59, 59))) << QStringList{"120", "35.50"};
    // At the next midnight the analysis-day K-line lies past the end. The day before, volume 150
    // and close 33.00, becomes the latest and still passes the limits.
    QTest::newRow("stamped at the next midnight: the day before counts")
        << "date" << QVariant(QDateTime(day.addDays(1), QTime(0, 0))) << QStringList{"150", "33.00"};
}

void TestVolumeRankAnalyzer::singleFieldChanges()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QStringList, shown);

    // Bounds around the golden row's 120 and 35.50, with each data row probing one edge.
    analyzer->setMinVolume(100);
    analyzer->setMaxVolume(200);
    analyzer->setMinPrice(30.0);
    analyzer->setMaxPrice(40.0);
    // Index 2 is the analysis-day K-line of goldenSeries.
    runChanged(goldenSeries(), 2, field, value, shown, 3);
}

void TestVolumeRankAnalyzer::ranksByVolume()
{
    const QDate day = analysisDay();
    market.insert(QStringLiteral("1001"), {kline(day, 10, 10, 10, 10, 80)});
    market.insert(QStringLiteral("1002"), {kline(day, 20, 20, 20, 20, 120)});
    market.insert(QStringLiteral("1003"), {kline(day, 30, 30, 30, 30, 10)}); // below 50
    run(2);
    // Higher volume ranks first, so item 1002 with 120 is rank 1, ahead of 1001 with 80.
    QCOMPARE(rowTexts(&table, 0), QStringList({"1", "1002", "AWP | 二西莫夫 (战痕累累)", "120", "20.00"}));
    QCOMPARE(rowTexts(&table, 1), QStringList({"2", "1001", "AK-47 | 红线 (久经沙场)", "80", "10.00"}));
}

void TestVolumeRankAnalyzer::dateCut_data()
{
    QTest::addColumn<bool>("endDateSet");
    QTest::addColumn<QVector<KLineData>>("series");
    QTest::addColumn<QString>("volume"); // empty: no row

    const QDate day = analysisDay();
    QTest::newRow("only after the analysis day")
        << true << QVector<KLineData>{kline(day.addDays(1), 1, 1, 1, 1, 100)} << QString();
    // The K-line dated on the analysis day wins over both the earlier one listed after it and the
    // later one past the end.
    QTest::newRow("out of file order: the latest up to the day counts")
        << true
        << QVector<KLineData>{kline(day, 1, 1, 1, 1, 300), kline(day.addDays(-1), 1, 1, 1, 1, 200),
                              kline(day.addDays(3), 1, 1, 1, 1, 400)}
        << "300";
    QTest::newRow("no end date: the last in file order counts")
        << false
        << QVector<KLineData>{kline(day, 1, 1, 1, 1, 300), kline(day.addDays(-1), 1, 1, 1, 1, 200)}
        << "200";
    QTest::newRow("dated in UTC: compared as instants")
        << true
        << QVector<KLineData>{kline(QDateTime(day, QTime(15, 0), Qt::UTC), 1, 1, 1, 1, 300),
                              kline(QDateTime(day, QTime(16, 0), Qt::UTC), 1, 1, 1, 1, 400)}
        << "300"; // 16:00 UTC is 00:00 of the next day in Shanghai
}

void TestVolumeRankAnalyzer::dateCut()
{
    QFETCH(bool, endDateSet);
    QFETCH(QVector<KLineData>, series);
    QFETCH(QString, volume);

    // The replacement analyzer is built without setEndDate and is not the one bound to the table,
    // so the result widget is set again below.
    if (!endDateSet)
        analyzer.reset(new VolumeRankAnalyzer);
    analyzer->setResultWidget(&table);
    market.insert(goldenId, series);
    run(volume.isEmpty() ? 0 : 1);
    if (!volume.isEmpty())
        QCOMPARE(table.item(0, 3)->text(), volume);
}

void TestVolumeRankAnalyzer::keepsTopTenThousand()
{
    // 10001 items with volumes 100 to 10100, one more than the cap.
    for (int i = 0; i <= 10000; ++i)
        market.insert(QString::number(5000 + i), {kline(analysisDay(), 1, 1, 1, 1, 100 + i)});
    run(10000);
    QCOMPARE(table.item(0, 3)->text(), QStringLiteral("10100"));
    QCOMPARE(table.item(9999, 3)->text(), QStringLiteral("101")); // 100 was the smallest: dropped
    // Row 0 is id 15000, the largest volume. With no name for it, the placeholder carries the id
    // in brackets.
    QCOMPARE(table.item(0, 2)->text(), QStringLiteral("未知饰品[15000]"));
}

void TestVolumeRankAnalyzer::emptyResultKeepsHeaders()
{
    // A volume of 1 falls below the default least volume, so the run yields no rows.
    market.insert(goldenId, {kline(analysisDay(), 1, 1, 1, 1, 1)});
    run(0);
    QCOMPARE(table.columnCount(), 5);
    QCOMPARE(headers(&table).at(4), QStringLiteral("最新价格"));
    // Even with no rows, the name column is left interactive and the price column content-sized.
    QCOMPARE(table.horizontalHeader()->sectionResizeMode(2), QHeaderView::Interactive); // the name
    QCOMPARE(table.horizontalHeader()->sectionResizeMode(4), QHeaderView::ResizeToContents);
}

TREVANO_TEST_MAIN(TestVolumeRankAnalyzer)
#include "tst_volumerankanalyzer.moc"
