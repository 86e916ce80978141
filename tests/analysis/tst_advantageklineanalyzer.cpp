/*
 * Tests the screener that lists goods whose last n K-lines up to the analysis date are all red. It
 * runs the screener through ScreenerFixture on a five-K-line golden series and on variants that
 * change one field of it. init resets the fixture before every test and sets three days, a minimum
 * price of 11 and a minimum volume of 100, so each case changes only what it needs. The checks
 * cover the listed row's start price (open of the first stretch K-line), end price (close of the
 * last), gain and mean volume, the bounds on price and volume, how the stretch is counted, and the
 * ranking by gain.
 */
#include "tests/support/TestMain.h"

#include "AnalyzerFixture.h"
#include "analysis/AdvantageKlineAnalyzer.h"

#include <QHeaderView>

#include <cmath>

using namespace AnalyzerFixture;

namespace {

// Id under which each test files its series; column 1 of the row shows it back.
const QString goldenId = QStringLiteral("1001");

// Three red K-lines ending on the analysis day (opens 10, 11, 12, closes 11, 12, 13), a green
// one before them and a green one after the day.
QVector<KLineData> goldenSeries()
{
    const QDate day = analysisDay();
    // With three days the stretch is day-2..day: start 10, end 13, gain (13-10)/10 = 30%, mean
    // volume (100+100+101)/3 = 100.33 shown as 100. The green day-3 K-line sits just before the
    // stretch, and the day+1 K-line lies past the analysis date, so the cut drops it.
    return {kline(day.addDays(-3), 10, 10, 9, 9.5, 100),
            kline(day.addDays(-2), 10, 11, 10, 11, 100),
            kline(day.addDays(-1), 11, 12, 11, 12, 100),
            kline(day, 12, 13, 12, 13, 101),
            kline(day.addDays(1), 13, 13, 12, 12.5, 100)};
}

} // namespace

class TestAdvantageKlineAnalyzer : public QObject, private ScreenerFixture<AdvantageKlineAnalyzer>
{
    Q_OBJECT

private slots:
    void init();
    void goldenRow();
    void singleFieldChanges_data();
    void singleFieldChanges();
    void stretchLength_data();
    void stretchLength();
    void stretchCountsKLinesNotCalendarDays();
    void noAnalysisDateFindsNothing();
    void ordersByGainWithNotANumberLast();
};

void TestAdvantageKlineAnalyzer::init()
{
    // The fixture is reset before the settings, so no market data or rows carry over from the
    // previous test.
    resetScreener();
    analyzer->setAnalysisDate(analysisEnd());
    analyzer->setDays(3);
    analyzer->setMinPrice(11.0);
    analyzer->setMinVolume(100);
}

void TestAdvantageKlineAnalyzer::goldenRow()
{
    market.insert(goldenId, goldenSeries());
    // run takes the number of rows the test expects.
    run(1);
    QCOMPARE(analyzer->name(), QStringLiteral("强势连红K筛选器 (无缺口版)"));
    QCOMPARE(analyzer->description(),
             QStringLiteral("从选定日期开始，向前连续 n 天红K，满足条件并计算区间涨幅。"));
    QCOMPARE(headers(&table),
             QStringList({"排序", "饰品ID", "饰品名称", "起始\n价格", "结束\n价格", "区间\n涨幅", "日均\n成交量"}));
    QCOMPARE(rowTexts(&table, 0),
             QStringList({"1", "1001", "AK-47 | 红线 (久经沙场)", "10.00", "13.00", "30.00%", "100"}));
    // Column 5 holds the gain, and the finished table is expected sorted on it in descending
    // order.
    verifyFinishedTable(5, Qt::DescendingOrder);
}

void TestAdvantageKlineAnalyzer::singleFieldChanges_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("shown"); // start, end, gain, mean volume; empty: no row

    const QDate day = analysisDay();
    const QStringList golden = {"10.00", "13.00", "30.00%", "100"};
    // A close equal to its open is not red, so one flat K-line in the stretch lists nothing.
    QTest::newRow("middle close equal to its open") << 2 << "close" << QVariant(11.0) << QStringList();
    // The first close of 11 in the golden series equals the minimum and passes, so the minimum is
    // inclusive, while 10.99 fails.
    QTest::newRow("first close below the minimum price") << 1 << "close" << QVariant(10.99) << QStringList();
    QTest::newRow("first volume below the minimum") << 1 << "volume" << QVariant(99) << QStringList();
    // The gain here is (9999999 - 10) / 10 = 999998.9, shown as 99999890.00%.
    QTest::newRow("last close at the seven-nines cap")
        << 3 << "close" << QVariant(9999999.0) << QStringList{"10.00", "9999999.00", "99999890.00%", "100"};
    QTest::newRow("last close above the seven-nines cap") << 3 << "close" << QVariant(9999999.01) << QStringList();
    // Mean volume (100 + 100 + 99999999) / 3 = 33333399.67, shown cut to 33333399.
    QTest::newRow("last volume at the maximum")
        << 3 << "volume" << QVariant(99999999) << QStringList{"10.00", "13.00", "30.00%", "33333399"};
    QTest::newRow("last volume above the maximum") << 3 << "volume" << QVariant(100000000) << QStringList();
    // 2^32 + 101 is rejected although its low 32 bits alone are 101, so the volume bound is
    // checked at full width.
    QTest::newRow("last volume whose low 32 bits would pass")
        << 3 << "volume" << QVariant((Q_INT64_C(1) << 32) + 101) << QStringList();
    // A zero start price yields a 0.00% gain rather than a division by zero.
    QTest::newRow("first open of zero: no gain")
        << 1 << "open" << QVariant(0.0) << QStringList{"0.00", "13.00", "0.00%", "100"};
    // A NaN start price also yields a 0.00% gain, while the price column shows nan.
    QTest::newRow("first open not a number")
        << 1 << "open" << QVariant(std::nan("")) << QStringList{"nan", "13.00", "0.00%", "100"};
    // A NaN end price carries through to the gain, which shows as nan%.
    QTest::newRow("last close not a number")
        << 3 << "close" << QVariant(std::nan("")) << QStringList{"10.00", "nan", "nan%", "100"};
    // Index 0 is the green day-3 K-line outside the stretch, so its zero volume is never checked.
    QTest::newRow("K-line before the stretch is not tested") << 0 << "volume" << QVariant(0) << golden;
    // Past the cut, the last K-line drops out; the stretch then ends on day-1 and reaches the
    // green day-3 K-line, so nothing is listed.
    QTest::newRow("last K-line moved to the next day")
        << 3 << "date" << QVariant(QDateTime(day.addDays(1), QTime(0, 0))) << QStringList();
    // Midnight at the start of the analysis day is still inside the cut.
    QTest::newRow("last K-line at the first second of the day")
        << 3 << "date" << QVariant(QDateTime(day, QTime(0, 0))) << golden;
    // Moved to 20:00 on the analysis day, the green K-line stays inside the cut and is later than
    // index 3, so the stretch ends on a green K-line.
    QTest::newRow("a later K-line of the same day ends the stretch")
        << 4 << "date" << QVariant(QDateTime(day, QTime(20, 0))) << QStringList();
}

void TestAdvantageKlineAnalyzer::singleFieldChanges()
{
    QFETCH(int, index);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QStringList, shown);

    runChanged(goldenSeries(), index, field, value, shown, 3);
}

void TestAdvantageKlineAnalyzer::stretchLength_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("listed");
    QTest::newRow("exactly as many K-lines as days") << 3 << true;
    QTest::newRow("one K-line short") << 4 << false;
    QTest::newRow("zero days") << 0 << false;
    QTest::newRow("negative days") << -1 << false;
}

void TestAdvantageKlineAnalyzer::stretchLength()
{
    QFETCH(int, days);
    QFETCH(bool, listed);
    // mid(1, 3) keeps only the three red K-lines, day-2 through day.
    market.insert(goldenId, goldenSeries().mid(1, 3));
    analyzer->setDays(days);
    // Only days equal to 3 finds a row; 4 needs one K-line more, and zero or negative days list
    // nothing.
    run(listed ? 1 : 0);
}

void TestAdvantageKlineAnalyzer::stretchCountsKLinesNotCalendarDays()
{
    const QDate day = analysisDay();
    // The K-lines are five days apart, yet they are three consecutive K-lines, so the stretch
    // holds.
    market.insert(goldenId, {kline(day.addDays(-10), 10, 11, 10, 11, 100),
                             kline(day.addDays(-5), 11, 12, 11, 12, 100),
                             kline(day, 12, 13, 12, 13, 100)});
    run(1);
    // Gain (13 - 10) / 10 = 30%, the same as in the golden series.
    QCOMPARE(table.item(0, 5)->text(), QStringLiteral("30.00%"));
}

void TestAdvantageKlineAnalyzer::noAnalysisDateFindsNothing()
{
    analyzer->setAnalysisDate(QDateTime());
    QVector<KLineData> series = goldenSeries();
    // With no analysis date, even a K-line that has no date of its own is not matched.
    series.last().date = QDateTime(); // not even a K-line without a date
    market.insert(goldenId, series);
    run(0);
    // The columns stay set up when no row is found: seven, as in goldenRow's headers.
    QCOMPARE(table.columnCount(), 7);
}

void TestAdvantageKlineAnalyzer::ordersByGainWithNotANumberLast()
{
    const QDate day = analysisDay();
    // Every stretch has the same opens, so only the last close sets the gain: 12.5 gives 25%, 15
    // gives 50%, 14 gives 40%.
    const auto stretch = [day](double lastClose) {
        return QVector<KLineData>{kline(day.addDays(-2), 10, 11, 10, 11, 100),
                                  kline(day.addDays(-1), 11, 12, 11, 12, 100),
                                  kline(day, 12, 13, 12, lastClose, 100)};
    };
    market.insert(QStringLiteral("1001"), stretch(12.5));
    market.insert(QStringLiteral("1002"), stretch(std::nan("")));
    market.insert(QStringLiteral("1003"), stretch(15));
    market.insert(QStringLiteral("1004"), stretch(14));
    // The NaN stretch is still listed, so all four rows appear.
    run(4);
    // Ranks are looked up by id, so the test does not depend on the order of the table's rows.
    QMap<QString, QString> rankOf;
    for (int row = 0; row < table.rowCount(); ++row)
        rankOf.insert(table.item(row, 1)->text(), table.item(row, 0)->text());
    QCOMPARE(rankOf.value("1003"), QStringLiteral("1"));
    QCOMPARE(rankOf.value("1004"), QStringLiteral("2"));
    QCOMPARE(rankOf.value("1001"), QStringLiteral("3"));
    // The NaN gain ranks after every number.
    QCOMPARE(rankOf.value("1002"), QStringLiteral("4"));
}

TREVANO_TEST_MAIN(TestAdvantageKlineAnalyzer)
#include "tst_advantageklineanalyzer.moc"
