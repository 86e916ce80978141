/*
 * Tests the custom filter analyzer and the formula evaluator under it. Each test builds a market
 * map of candle series and a list of conditions, which are formulas or field/operator rows. It
 * hands them to one shared analyzer through run(), then reads the completion and error signals and
 * the rows left in the shared result table. Helpers make candles with fixed dates and a known
 * item, 100, whose indicator values are worked out in the data rows. A few tests drive
 * FormulaEvaluator directly, to check that each item starts afresh and that refused formulas hold
 * no memory.
 */
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestMain.h"

#include "analysis/CustomFilterAnalyzer.h"
#include "analysis/NumericTableWidgetItem.h"
#include "analysis/formula/FormulaEvaluator.h"
#include "data/GoodsNameResolver.h"

#include <QHeaderView>
#include <QPointer>
#include <QSignalSpy>
#include <QTableWidget>

#include <cmath>
#include <limits>
#include <tuple>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TREVANO_ASAN
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TREVANO_ASAN
#endif
#endif

namespace {

// Used both as an input close, to spoil indicators and comparisons, and as an expected value;
// sameValue() matches a NaN expectation only with a NaN result.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Closes with constant-spread candles; the open equals the close unless given.
QVector<KLineData> makeSeries(const QVector<double> &closes, const QVector<qint64> &volumes)
{
    // Volumes must hold at least closes.size() entries, since each index is read with at().
    QVector<KLineData> series;
    for (int i = 0; i < closes.size(); ++i) {
        KLineData k;
        // Dates run one day apart from the first of January, so the series is in ascending date
        // order; for example, i = 2 gives January 3.
        k.date = QDateTime(QDate(2026, 1, 1).addDays(i), QTime(0, 0));
        k.open = closes.at(i);
        k.close = closes.at(i);
        // High and low sit 0.5 either side of the close, so a close of 10 gives a high of 10.5 and
        // a low of 9.5.
        k.high = closes.at(i) + 0.5;
        k.low = closes.at(i) - 0.5;
        k.volume = volumes.at(i);
        series.append(k);
    }
    return series;
}

// The closes of the items that one evaluator judges in turn, the other prices fixed.
const QVector<double> closesInTurn = {5, -3, 0, 2.5, -0.5};

// Twenty-five closes; the indicator rows use prefixes of 15, 19 and 20 closes as well as the whole
// list.
const QVector<double> mixedCloses = {10, 10.5, 10.2, 10.8, 11.0, 10.7, 10.9, 11.4, 11.1, 10.6, 10.9, 11.3, 11.8,
                                     11.5, 11.9, 12.4, 12.1, 11.7, 12.0, 12.6, 12.3, 12.9, 13.1, 12.8, 13.4};

// Volumes start at 100 and rise by 7 a day, so 25 days end at 100 + 7 * 24 = 268, which is item
// 100's V.
QVector<qint64> risingVolumes(int n)
{
    QVector<qint64> volumes;
    // Every day after the first closes above the one before in a rising series, so OBV adds each
    // of these volumes except the first.
    for (int i = 0; i < n; ++i)
        volumes.append(100 + 7 * i);
    return volumes;
}

// Item 100: the mixed series whose last candle is open 13, close 13.4, high 13.6, low 12.85,
// volume 268. Its indicators are those of the "mixed25" row below.
QVector<KLineData> item100()
{
    // Item 100 starts as the plain mixed series and then gets its own last candle.
    QVector<KLineData> series = makeSeries(mixedCloses, risingVolumes(25));
    KLineData &last = series.last();
    // Only open, high and low change, so the close of 13.4 and the volume of 268 stay. The
    // indicators therefore equal the mixed25 row, while O, H and L differ from the values
    // makeSeries would give (13.4, 13.9, 12.9).
    last.open = 13.0;
    last.high = 13.6;
    last.low = 12.85;
    return series;
}

// A one-candle series whose high and low are the larger and smaller of open and close; candle(2.0,
// 1.0, 50) gives high 2 and low 1.
KLineData candle(double open, double close, qint64 volume)
{
    KLineData k;
    k.date = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    k.open = open;
    k.close = close;
    k.high = qMax(open, close);
    k.low = qMin(open, close);
    k.volume = volume;
    return k;
}

// Four listable items of distinct volumes (200: 500, 100: 268, 400: 50, 500: 20) and one
// whose last open is 0.
KLineDataMap fixtureMarket()
{
    // Item 300 has an open of 0 and no name in fixtureGoods; it appears in no expected result
    // list, while the other four are listed by an empty rule. Expected lists come in descending
    // volume order: 200, 100, 400, 500.
    KLineDataMap market;
    market.insert(QStringLiteral("100"), item100());
    market.insert(QStringLiteral("200"), makeSeries(QVector<double>(20, 10.0), QVector<qint64>(20, 500)));
    market.insert(QStringLiteral("300"), {candle(0.0, 5.0, 1000)});
    market.insert(QStringLiteral("400"), {candle(2.0, 1.0, 50)});
    // A NaN close makes every comparison on C false, yet a formula whose value is NaN still lists
    // the item, as the "NaN passes" row shows.
    market.insert(QStringLiteral("500"), {candle(5.0, NaN, 20)});
    return market;
}

// Names exist for 100, 200, 400 and 500 only; any other ID, such as 900, is shown with a
// placeholder name.
QList<GoodsInfo> fixtureGoods()
{
    QList<GoodsInfo> goods;
    // The names are UTF-8 byte literals with non-ASCII text, hence fromUtf8 below.
    for (const auto &entry : {std::make_pair(100, "AK-47 | 红线 (久经沙场)"), std::make_pair(200, "印花 | 冠军"),
                              std::make_pair(400, "命悬一线武器箱"), std::make_pair(500, "格洛克 18 型 | 水灵")}) {
        GoodsInfo info;
        info.id = entry.first;
        info.name = QString::fromUtf8(entry.second);
        goods.append(info);
    }
    return goods;
}

// Reads the ID column, column 1, which is hidden in the view, row by row in display order, so a
// comparison checks both which items matched and how they were sorted.
QStringList idColumn(const QTableWidget &table)
{
    QStringList ids;
    for (int r = 0; r < table.rowCount(); ++r)
        ids << table.item(r, 1)->text();
    return ids;
}

// NaN is matched only by NaN; otherwise the tolerance is relative. An expected value of 1118
// allows about 1.1e-6, and one of 0.2 allows 1e-9.
bool sameValue(double actual, double expected)
{
    if (std::isnan(expected))
        return std::isnan(actual);
    return std::abs(actual - expected) <= 1e-9 * qMax(1.0, std::abs(expected));
}

FilterCondition formula(const QString &text)
{
    return FilterCondition::fromFormula(text);
}

FilterCondition row(int field, int op, double value, double maxValue = 0.0)
{
    return FilterCondition::fromRow(field, op, value, maxValue);
}

} // namespace

// Lets QList<FilterCondition> be a QTest data column.
Q_DECLARE_METATYPE(QList<FilterCondition>)

class TestCustomFilterAnalyzer : public QObject
{
    Q_OBJECT

private:
    // Runs the analyzer over a data set into its own table; returns the error text or empty.
    struct Run
    {
        bool completed = false;
        QString error;
    };

    // The analyzer keeps the pointer to market, so the map must outlive analyze(). The spies are
    // made before the call and read right after it returns, so only signals emitted during
    // analyze() are counted.
    Run run(const KLineDataMap &market, const QList<FilterCondition> &conditions)
    {
        analyzer.setDataSource(&market);
        analyzer.setNameResolver(&names);
        analyzer.setResultWidget(&table);
        analyzer.setConditions(conditions);
        QSignalSpy completed(&analyzer, &IAnalyzer::analysisCompleted);
        QSignalSpy failed(&analyzer, &IAnalyzer::analysisError);
        analyzer.analyze();
        Run result;
        // A run counts as completed only on exactly one completion signal; the error is the first
        // argument of the first error signal.
        result.completed = completed.count() == 1;
        if (!failed.isEmpty())
            result.error = failed.first().first().toString();
        // Exactly one of the two signals ends every run.
        if (completed.count() + failed.count() != 1)
            qWarning("run ended with %d completions and %d errors", completed.count(), failed.count());
        return result;
    }

    // Members are destroyed in reverse order, so the analyzer goes before the table it points to
    // and before the name resolver.
    GoodsNameResolver names{fixtureGoods()};
    QTableWidget table;
    CustomFilterAnalyzer analyzer;

private slots:
    // Runs before each test function. run() attaches the shared table again, so each test starts
    // from a table with no items and no rows.
    void init()
    {
        // Detaching the shared table first leaves the analyzer with a table of its own, as
        // tableOwnership shows, so clearing the shared one below is not seen by the analyzer.
        analyzer.setResultWidget(nullptr);
        table.clear();
        table.setRowCount(0);
    }

    void indicators_data()
    {
        // Ten values in the order shown in the next column's note; rows with too few closes expect
        // 0 for the parts they cannot compute.
        QTest::addColumn<QVector<double>>("closes");
        QTest::addColumn<QVector<double>>("expected"); // MA5 MA10 DIF DEA MACD UPPER MID LOWER RSI OBV

        // Index 12 is the thirteenth close, outside the last ten (indices 15 to 24), so MA5 and
        // MA10 stay finite.
        QVector<double> withNan = mixedCloses;
        withNan[12] = NaN;
        // With no closes or a single one, every indicator falls back to 0.
        QTest::newRow("empty") << QVector<double>() << QVector<double>(10, 0.0);
        QTest::newRow("one") << QVector<double>{10.0} << QVector<double>(10, 0.0);
        // Flat closes give equal moving averages, a zero MACD, bands that collapse onto the mean,
        // an RSI of 100 and an OBV of 0, since no close changes.
        QTest::newRow("flat20") << QVector<double>(20, 10.0)
                                << QVector<double>{10, 10, 0, 0, 0, 10, 10, 10, 100, 0};
        QVector<double> rising;
        for (int i = 1; i <= 15; ++i)
            rising << i;
        // RSI is 0 with 14 closes and computed with 15. OBV is 13 * 100 + 7 * (1 + ... + 13) =
        // 1937. MA5 is the mean of 10 to 14, which is 12, and MA10 the mean of 5 to 14, which is
        // 9.5.
        QTest::newRow("rising14") << rising.mid(0, 14)
                                  << QVector<double>{12.0, 9.5, 3.0306842369932845, 2.0565879685620017,
                                                     1.9481925368625657, 0, 0, 0, 0, 1937};
        // The fifteenth close adds its volume of 100 + 7 * 14 = 198 to OBV, giving 2135.
        QTest::newRow("rising15") << rising
                                  << QVector<double>{13.0, 10.5, 3.274697848295528, 2.300209944508707,
                                                     1.9489758075736416, 0, 0, 0, 100, 2135};
        QTest::newRow("mixed15") << mixedCloses.mid(0, 15)
                                 << QVector<double>{11.48, 11.21, 0.40214382559026873, 0.29139439159218933,
                                                    0.2214988679961588, 0, 0, 0, 67.92452830188677, 617};
        // Nineteen closes still leave the bands at 0; they appear with twenty, as the next row
        // shows.
        QTest::newRow("mixed19") << mixedCloses.mid(0, 19)
                                 << QVector<double>{12.02, 11.62, 0.48039829127615086, 0.40318861169775627,
                                                    0.15441935915678917, 0, 0, 0, 64.06628503810933, 617};
        // MID is the mean of the twenty closes; UPPER and LOWER lie the same distance, about
        // 1.4087, either side of it.
        QTest::newRow("mixed20") << mixedCloses.mid(0, 20)
                                 << QVector<double>{12.16, 11.82, 0.5259288374285056, 0.42773665684390616,
                                                    0.19638436116919888, 12.678687332235226, 11.27,
                                                    9.861312667764773, 67.99038245572794, 850};
        QTest::newRow("mixed25") << mixedCloses
                                 << QVector<double>{12.9, 12.53, 0.672761194706144, 0.557815034276303,
                                                    0.22989232085968214, 13.483815354989536, 11.87,
                                                    10.256184645010466, 69.0716347985328, 1118};
        // A NaN close spoils every sum over it; OBV neither adds nor subtracts around it.
        QTest::newRow("nan25") << withNan
                               << QVector<double>{12.9, 12.53, NaN, NaN, NaN, NaN, NaN, NaN, NaN, 1125};
    }

    // Calls computeIndicators directly on a series whose volumes match the closes in length.
    void indicators()
    {
        QFETCH(QVector<double>, closes);
        QFETCH(QVector<double>, expected);
        // Volumes come from risingVolumes, so the OBV values in the data rows are sums of 100 + 7i
        // terms.
        const IndicatorValues v = analyzer.computeIndicators(makeSeries(closes, risingVolumes(closes.size())));
        const double actual[] = {v.ma5, v.ma10, v.dif, v.dea, v.macd, v.upper, v.mid, v.lower, v.rsi, v.obv};
        const char *names[] = {"MA5", "MA10", "DIF", "DEA", "MACD", "UPPER", "MID", "LOWER", "RSI", "OBV"};
        // Each indicator is checked by name and printed with 17 significant digits, so a mismatch
        // shows the full double.
        for (int i = 0; i < 10; ++i) {
            QVERIFY2(sameValue(actual[i], expected.at(i)),
                     qPrintable(QStringLiteral("%1: %2, expected %3")
                                    .arg(QLatin1String(names[i]))
                                    .arg(actual[i], 0, 'g', 17)
                                    .arg(expected.at(i), 0, 'g', 17)));
        }
    }

    // Each variable's value on item 100's last day. "ma10" shows that names are matched in any
    // case, and "pi" is a constant the evaluator knows.
    void formulaVariables_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<double>("expected");
        QTest::newRow("O") << "O" << 13.0;
        QTest::newRow("C") << "C" << 13.4;
        QTest::newRow("H") << "H" << 13.6;
        QTest::newRow("L") << "L" << 12.85;
        QTest::newRow("V") << "V" << 268.0;
        QTest::newRow("MA5") << "MA5" << 12.9;
        QTest::newRow("MA10") << "MA10" << 12.53;
        QTest::newRow("DIF") << "DIF" << 0.672761194706144;
        QTest::newRow("DEA") << "DEA" << 0.557815034276303;
        QTest::newRow("MACD") << "MACD" << 0.22989232085968214;
        QTest::newRow("RSI") << "RSI" << 69.0716347985328;
        QTest::newRow("OBV") << "OBV" << 1118.0;
        QTest::newRow("UPPER") << "UPPER" << 13.483815354989536;
        QTest::newRow("MID") << "MID" << 11.87;
        QTest::newRow("LOWER") << "LOWER" << 10.256184645010466;
        QTest::newRow("lower case") << "ma10" << 12.53;
        QTest::newRow("constant") << "pi" << M_PI;
    }

    void formulaVariables()
    {
        QFETCH(QString, variable);
        QFETCH(double, expected);
        KLineDataMap market;
        market.insert(QStringLiteral("100"), item100());
        // The expected value is printed with 17 significant digits so it reads back as the same
        // double. For example, "abs(C - 13.4) < 0.000000001" lists item 100 only if C holds that
        // value.
        const QString text = QStringLiteral("abs(%1 - %2) < 0.000000001").arg(variable).arg(expected, 0, 'g', 17);
        const Run result = run(market, {formula(text)});
        QVERIFY(result.completed);
        QCOMPARE(idColumn(table), QStringList{QStringLiteral("100")});
    }

    // A price written in a formula is the price the market file holds: an item that closes at
    // exactly 1.93 is listed by "C >= 1.93".
    void pricesAsWritten_data()
    {
        // A one-candle item with an open of 1 and the given close.
        QTest::addColumn<double>("close");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.93 at least") << 1.93 << "C >= 1.93";
        QTest::newRow("1.93 equal") << 1.93 << "C == 1.93";
        QTest::newRow("8.556 at most") << 8.556 << "C <= 8.556";
        QTest::newRow("scientific") << 193.0 << "C == 1.93e2";
        // Literals written with many digits must read back as the same double the market holds.
        QTest::newRow("many digits") << 0.99999999999999989 << "C == 0.99999999999999989";
    }

    void pricesAsWritten()
    {
        QFETCH(double, close);
        QFETCH(QString, text);
        KLineDataMap market;
        market.insert(QStringLiteral("100"), {candle(1.0, close, 10)});
        const Run result = run(market, {formula(text)});
        QVERIFY(result.completed);
        QCOMPARE(idColumn(table), QStringList{QStringLiteral("100")});
    }

    // Each row names the items expected in the table, in display order.
    void formulas_data()
    {
        QTest::addColumn<QList<FilterCondition>>("conditions");
        QTest::addColumn<QStringList>("ids");
        // 200 (close 10) and 100 (close 13.4) pass; 400 (close 1) and 500 (close NaN) fail.
        QTest::newRow("pass and fail") << QList<FilterCondition>{formula("C > 5")} << QStringList{"200", "100"};
        QTest::newRow("keywords in any case") << QList<FilterCondition>{formula("c > 5 AND v > 300")}
                                              << QStringList{"200"};
        QTest::newRow("no match") << QList<FilterCondition>{formula("C > 100")} << QStringList{};
        // The two examples the dialog shows.
        QTest::newRow("example 1") << QList<FilterCondition>{formula("UPPER < C AND V > 500")} << QStringList{};
        QTest::newRow("example 2") << QList<FilterCondition>{formula("MACD > 0 AND DIF > 0")}
                                   << QStringList{"100"};
        // A formula whose value is NaN lists every item with an open, unlike any comparison with
        // NaN.
        QTest::newRow("NaN passes") << QList<FilterCondition>{formula("0/0")} << QStringList{"200", "100", "400", "500"};
        // C - C is 0 for a finite close, which fails, and NaN for item 500, which passes.
        QTest::newRow("zero fails, NaN close passes") << QList<FilterCondition>{formula("C - C")}
                                                       << QStringList{"500"};
        // Both conditions must hold: C > 5 leaves 200 and 100, and V < 300 then leaves only 100,
        // with V 268.
        QTest::newRow("two formulas joined by AND") << QList<FilterCondition>{formula("C > 5"), formula("V < 300")}
                                                    << QStringList{"100"};
        // Field 2 is the close, here compared with op 0 (greater) against 5.
        QTest::newRow("row and formula") << QList<FilterCondition>{row(2, 0, 5.0), formula("V < 300")}
                                         << QStringList{"100"};
        QTest::newRow("empty rule lists every item with an open") << QList<FilterCondition>{}
                                                                  << QStringList{"200", "100", "400", "500"};
        // A thousand passes stay well under the 100000-pass loop limit shown in the failing rows.
        QTest::newRow("bounded loop that finishes")
            << QList<FilterCondition>{formula("var n := 0; for (var i := 0; i < 1000; i += 1) { n += 1 }; n == 1000")}
            << QStringList{"200", "100", "400", "500"};
        // 10000 is the largest vector size accepted; [1] fills every element with 1, so the sum is
        // 10000.
        QTest::newRow("largest vector")
            << QList<FilterCondition>{formula("var w[10000] := [1]; sum(w) == 10000 and C > 5")}
            << QStringList{"200", "100"};
        // a[] gives a's size, 3, so w has 6 elements, each 1.
        QTest::newRow("vector sized by another")
            << QList<FilterCondition>{formula("var a[3] := {1, 2, 3}; var w[a[] * 2] := [1]; sum(w) == 6 and C > 5")}
            << QStringList{"200", "100"};
        QTest::newRow("constant with its value") << QList<FilterCondition>{formula("const var k := 5; C > k")}
                                                 << QStringList{"200", "100"};
        // "C > 5" plus 3995 spaces is exactly 4000 characters, the longest accepted; one more
        // space fails in failingFormulas.
        QTest::newRow("longest formula") << QList<FilterCondition>{formula("C > 5" + QString(3995, ' '))}
                                         << QStringList{"200", "100"};

        // Whole numbers beyond the engine's 64-bit integers, folded while compiling, computed from
        // V (268, 500, 50 or 20) while judging, and on each element of a vector.
        const QStringList everyItem{"200", "100", "400", "500"};
        // Adds one row per text, each expected to list all four listable items.
        const auto everyItemPasses = [&everyItem](const char *group, std::initializer_list<const char *> texts) {
            for (const char *text : texts)
                QTest::addRow("%s: %s", group, text) << QList<FilterCondition>{formula(text)} << everyItem;
        };
        everyItemPasses("whole numbers", {
            "trunc(1e20) == 1e20 and frac(1e20) == 0 and roundn(1e20, 2) == 1e20",
            "trunc(-V * 1e18) == -V * 1e18 and frac(V * 1e18) == 0",
            "roundn(V * 1e305, 2) == V * 1e305 and roundn(-V * 1e305, 2) == -V * 1e305",
            "var w[3] := {1e20, -2.5, V * 1e18}; sum(trunc(w)) == 1e20 - 2 + V * 1e18",
            "var w[3] := {1e20, -2.5, V * 1e18}; sum(frac(w)) == -0.5",
            "trunc(inf) == inf and trunc(-inf) == -inf and frac(inf) == 0",
            "trunc(-2.5) == -2 and frac(-2.5) == -0.5 and roundn(-2.25, 1) == -2.3",
            // Digits as the engine counts them: 0 to 16.
            "roundn(1.5, 1e10) == 1.5 and roundn(1.5, inf) == 1.5 and roundn(1.5, -1e10) == 2",
            "roundn(1.25, V * 1e10) == 1.25 and roundn(1234.5, -5) == 1235",
            "shl(1, 1e10) == inf and shr(1, 1e10) == 0 and shl(V, 3) == 8 * V"});
        // The evaluator's functions and round at the edges of the doubles; a negative number has
        // a root of odd degree.
        everyItemPasses("functions", {
            "round(0.49999999999999994) == 0 and roundn(0.49999999999999994, 0) == 0",
            "round(4503599627370497) == 4503599627370497 and round(-V - 0.5) == -V - 1",
            "round(2.5) == 3 and round(-2.5) == -3 and roundn(2.05, 1) == 2.1",
            "roundn(1.2345678901234567, 16) == 1.2345678901234567",
            "root(-8, 3) == -2 and root(-32, 5.9) == -2 and root(8, 3) == 2",
            "shl(4.9e-324, 1074) == 1 and shr(1e20, 1075) == 1e20 / 2^75 / 2^1000",
            "shl(0, 1e10) == 0 and shr(0, -1e10) == 0 and shr(V, -3) == 8 * V"});
        // Numbers are read as the nearest double, as the compiler reads them.
        everyItemPasses("numbers", {
            "1.93 == 193 / 100 and 8.556 == 8556 / 1000 and 1.93e2 == 193",
            "0.99999999999999989 < 1 and 0.99999999999999994 == 1 - 2^-53",
            "4.9e-324 > 0 and 4.9e-324 / 2 == 0 and 2.2250738585072014E-308 == 2^-1022",
            "1.7976931348623157e308 * 2 == inf and .5 == 1 / 2 and 5. == 5 and 15E-1 == 1.5",
            "0.1000000000000000055511151231257827021181583404541015625 == 1 / 10"});
        // A vector computed from a longer one and stored in a shorter one fills only the
        // elements it has; the longer one stays as it was. Once, these wrote past the end.
        const QList<QPair<const char *, int>> shorter = {
            {"w * 2", 20}, {"2 * w", 20}, {"w / 2", 5}, {"w + 1", 20}, {"w + w", 20}, {"w - w", 0},
            {"w * w", 10}, {"sqrt(w)", 10}, {"abs(w)", 10}, {"trunc(w)", 10}, {"w > 1", 0},
            {"-(w + 1)", -20}, {"(C > 0 ? w : w)", 10}, {"~{w + 1}", 20}};
        // u keeps 10 of w's 70 results. w * 2 gives 10 * 2 = 20, w / 2 gives 5, w - w gives 0 and
        // -(w + 1) gives -20, while w still sums to 70.
        for (const auto &expression : shorter) {
            const QString text = QStringLiteral("var w[70] := [1]; var u[10]; u := %1; sum(u) == %2 and sum(w) == 70")
                                     .arg(QLatin1String(expression.first))
                                     .arg(expression.second);
            QTest::newRow(qPrintable(QStringLiteral("vectors: ") + text)) << QList<FilterCondition>{formula(text)}
                                                                        << everyItem;
        }
        // A declaration's initialiser that starts with a vector is such an assignment too.
        everyItemPasses("vectors", {
            "var w[70] := [1]; var u[10] := w * 2; sum(u) == 20 and sum(w) == 70",
            "var w[70] := [1]; var u[10] := w + w; sum(u) == 20 and sum(w) == 70",
            "var w[70] := [1]; var u[10] := w > 0; sum(u) == 10 and sum(w) == 70",
            "var w[70] := [1]; var u[10]; sum(u := w + 1) == 20",
            "var w[10000] := [1]; var u[1] := w + V; u[0] == V + 1",
            // A longer vector takes as many as the shorter one has.
            "var w[3] := {1, 2, 3}; var u[5] := [7]; u := w * 2; sum(u) == 26"});
        // A conditional between vectors of one length gives the chosen one, whatever the items
        // judged before: each item checks its own value.
        everyItemPasses("vector conditionals", {
            "var w[3] := {1, 2, 3}; var u[3] := [5]; u := 2 * (C > 5 ? w : u); sum(u) == (C > 5 ? 12 : 30)",
            "var w[3] := {1, 2, 3}; var u[3] := [5]; u := (C > 5 ? w : u) + 1; sum(u) == (C > 5 ? 9 : 18)",
            "var w[3] := {1, 2, 3}; var u[3] := [5]; avg((C > 5 ? w : u)) == (C > 5 ? 2 : 5)",
            "var w[3] := {1, 2, 3}; var u[3] := [1]; u := (C > 0 ? (C > 11 ? w : u * 7) : u); "
            "sum(u) == (C > 11 ? 6 : (C > 0 ? 21 : 3))",
            "var w[3] := {1, 2, 3}; var u[3]; var k := 0; for (var i := 0; i < 2; i += 1) "
            "{ u := 1; u += (i > 0 ? w : u * 5); k += sum(u); }; k == 18 + 9"});
        // Declared vectors start each item as they were after compiling: none keeps what the
        // item before left past a shorter vector, or in itself for its own initialiser.
        everyItemPasses("declared vectors", {
            "var w[1] := {C}; var u[2] := w; u[1] += 1; u[1] == 1",
            "var w[3] := {V, 1, 2}; var u[5] := w * 2; u[4] += V; u[4] == V and u[0] == 2 * V",
            "var u[1] := u + 1; u[0] == 1",
            "var u[3] := u + V; sum(u) == 3 * V"});
        // A for-loop without a condition runs until its break or continue says otherwise, as in
        // C, also inside another loop; so does a loop whose condition is null.
        everyItemPasses("loops", {
            "var x := 0; for (var i := 0; ; i += 1) { x += 1; if (x > 2) break; }; x == 3",
            "for (var i := 0; ; i += 1) { if (i > 3) break; }; C > 5 or C <= 5 or C != C",
            "var x := 0; for (var i := 0; ; i += 1) { if (i < 5) continue; x := i; break; }; x == 5",
            "var x := 0; var n := 0; while (n < 3) { n += 1; for (var i := 0; ; i += 1) "
            "{ x += 1; if (i >= 1) break; }; }; x == 6",
            "var x := 0; for (var j := 0; j < 2; j += 1) { for (var i := 0; ; i += 1) { x += 1; break; }; }; x == 2",
            "var x := 0; while (null) { x += 1; if (x > 2) break; }; x == 3",
            "var x := 0; for (var i := 0; null; i += 1) { x += 1; if (x > 3) break; }; x == 4",
            "var x := 0; repeat x += 1; if (x > 0) break; until (null); x == 1"});
        // A NaN stays NaN, and equals nothing.
        for (const char *text : {"trunc(0/0) == trunc(0/0)", "frac(0/0) == frac(0/0)",
                                 "roundn(1.5, 0/0) == roundn(1.5, 0/0)", "roundn(0/0, 2) == roundn(0/0, 2)",
                                 "root(-16, 4) == root(-16, 4)", "shl(1, 0/0) == shl(1, 0/0)"}) {
            // A NaN is unequal to itself, so these formulas are false for every item and list
            // nothing. root(-16, 4), an even root of a negative, is NaN.
            QTest::addRow("NaN: %s", text) << QList<FilterCondition>{formula(text)} << QStringList{};
        }
    }

    // The error is checked before completion, so a failing row reports the engine's message.
    void formulas()
    {
        QFETCH(QList<FilterCondition>, conditions);
        QFETCH(QStringList, ids);
        const KLineDataMap market = fixtureMarket();
        const Run result = run(market, conditions);
        QCOMPARE(result.error, QString());
        QVERIFY(result.completed);
        QCOMPARE(idColumn(table), ids);
    }

    // Each row's error is the message followed by the failing formula in quotes on a new line.
    void failingFormulas_data()
    {
        QTest::addColumn<QList<FilterCondition>>("conditions");
        QTest::addColumn<QString>("error");
        // The first formula compiles; the second fails, and only its text is quoted.
        QTest::newRow("second of two does not compile")
            << QList<FilterCondition>{formula("C > 0"), formula("C > AND")}
            << QStringLiteral("公式语法错误，请检查变量名或符号: \n\"C > AND\"");
        QTest::newRow("unknown variable") << QList<FilterCondition>{formula("PRICE > 0")}
                                          << QStringLiteral("公式语法错误，请检查变量名或符号: \n\"PRICE > 0\"");
        const QString endless = QStringLiteral("var i := 0; while (i >= 0) { i += 1 }; C > 0");
        // The row condition comes first and holds for every item, yet the loop limit still stops
        // the whole run.
        QTest::newRow("endless loop")
            << QList<FilterCondition>{row(2, 0, 0.0), formula(endless)}
            << QStringLiteral("公式运行时间过长（循环超过 100000 次），已停止筛选: \n\"%1\"").arg(endless);
        const QString nested = QStringLiteral(
            "var n := 0; for (var i := 0; i < 1000; i += 1) { for (var j := 0; j < 1000; j += 1) { n += 1 } }; n > 0");
        // The outer loop runs 1000 times with 1000 inner passes each, 10^6 passes in all; counted
        // together they pass the 100000 limit.
        QTest::newRow("nested loops share one budget")
            << QList<FilterCondition>{formula(nested)}
            << QStringLiteral("公式运行时间过长（循环超过 100000 次），已停止筛选: \n\"%1\"").arg(nested);
        // V * 1000000 is at least 2e7 for the fixture's volumes, far past index 2.
        const QString outside = QStringLiteral("var w[3] := {1, 2, 3}; w[V * 1000000] > 0");
        QTest::newRow("index outside its vector")
            << QList<FilterCondition>{formula(outside)}
            << QStringLiteral("公式访问的数组下标越界，已停止筛选: \n\"%1\"").arg(outside);
        // A negative index, converted to an unsigned one by the engine and then refused.
        const QString negative = QStringLiteral("var w[3] := {1, 2, 3}; w[-C] > 0");
        // -C is -10 for item 200, for example.
        QTest::newRow("negative index")
            << QList<FilterCondition>{formula(negative)}
            << QStringLiteral("公式访问的数组下标越界，已停止筛选: \n\"%1\"").arg(negative);
        const QString hugeConstant = QStringLiteral("var w[3]; w[1e30] > 0");
        // A constant index this large is refused while compiling, with the syntax message, not the
        // runtime index message.
        QTest::newRow("huge constant index")
            << QList<FilterCondition>{formula(hugeConstant)}
            << QStringLiteral("公式语法错误，请检查变量名或符号: \n\"%1\"").arg(hugeConstant);
        // Indices that no integer holds are outside the vector too; none reads its first element.
        for (const char *text : {"var w[3] := {1, 2, 3}; w[V * 1e30] > 0", "var w[3] := {1, 2, 3}; w[-V * 1e30] > 0",
                                 "var w[3] := {1, 2, 3}; w[V * inf] > 0", "var w[3] := {1, 2, 3}; w[V * (0/0)] > 0"}) {
            // Each text is quoted in the message exactly as written.
            QTest::addRow("index: %s", text)
                << QList<FilterCondition>{formula(text)}
                << QStringLiteral("公式访问的数组下标越界，已停止筛选: \n\"%1\"").arg(QString::fromUtf8(text));
        }

        // Strings are no part of a formula: none of these reaches the engine's unchecked
        // string ranges, whose bounds computed from V once wrote into foreign memory.
        const QString syntax = QStringLiteral("公式语法错误，请检查变量名或符号: \n\"%1\"");
        // Every string formula fails to compile and gets the syntax message.
        for (const char *text : {"var s := 'abc'; s[V*10000000:V*10000000+8] := 'XXXXXXXX'; C > 0",
                                 "var s := 'abc'; var t := s[0:V*10]; t[]",
                                 "var s := 'abc'; s[V:V+2] := 'XY'; C > 0",
                                 "var s := 'abcdef'; s[1:2] == 'bc'",
                                 "var s := 'abcdef'; s[4:1] == 'edcb'",
                                 "var s := 'x'; for (var i := 0; i < 40; i += 1) { s := s + s }; C > 0",
                                 "'a' < 'b'"}) {
            // Same syntax message, quoting the text.
            QTest::addRow("string: %s", text) << QList<FilterCondition>{formula(text)}
                                              << syntax.arg(QString::fromUtf8(text));
        }

        // A number beyond the doubles, or too small to be anything but 0, is no number.
        for (const char *text : {"C > 1e400", "C > 1e-400", "C > 2e-324", "C > 1e5e3", "C > 1.2.3"}) {
            // 1e400 is too large for a double; 1e-400 and 2e-324 read as 0; 1e5e3 and 1.2.3 are
            // malformed.
            QTest::addRow("number: %s", text) << QList<FilterCondition>{formula(text)}
                                              << syntax.arg(QString::fromUtf8(text));
        }

        // A constant declared without its value once crashed the engine, also where a vector's
        // size is worked out on its own.
        for (const char *text : {"const var x", "const var x; C > 0", "CONST VAR x; C > 0", "const var x = 3; x",
                                 "const var x[3] := {1, 2, 3}; C > 0", "const var x {}; C > 0",
                                 "C > 0 and (const var x) == 0", "if (C > 0) { const var x; 1 } else 0",
                                 "var w[(const var q; 3)]; C > 0", "const var; C > 0", "const x := 1; C > 0",
                                 "const var C := 1; C > 0"}) {
            // Every form of a constant without a value, or written outside the "const var name :=
            // value" form, is a syntax error.
            QTest::addRow("constant: %s", text) << QList<FilterCondition>{formula(text)}
                                                << syntax.arg(QString::fromUtf8(text));
        }

        // Sizes outside 1 to 10000, sizes that are not whole numbers and sizes known only at run
        // time all get this message.
        const QString vectorSize = QStringLiteral("公式中的数组大小须为 1 到 10000 之间的整数，已停止筛选: \n\"%1\"");
        // Each text is quoted in the message; the message is the same whether the size is a
        // literal, an expression or a broken joiner.
        for (const char *text : {"var w[10001]; w[0] + C > 0",
                                 "var w[200000000]; w[0] + C > 0",
                                 "var w[10000000] := [1]; sum(w) > 0",
                                 "var w[100000]; for (var i := 0; i < 99999; i += 1) { w += 1 }; w[0] > 0",
                                 "var w[0]; C > 0",
                                 // No integer: these never reach the engine's conversions.
                                 "var w[inf]; C > 0",
                                 "var w[1e30]; C > 0",
                                 "var w[0/0]; C > 0",
                                 "var w[2.5]; C > 0",
                                 "var w[2 * (var q[inf]; 3)]; C > 0",
                                 // Sizes worked out from other vectors' sizes, or not at all.
                                 "var v[2]; var w[v[] * 1e20]; C > 0",
                                 "var a[2]; var w[a[] * 1e20]; C > 0",
                                 "var a[1]; var A[2]; var w[1 + (a[] - 1) * 1e20]; C > 0",
                                 "var n := 3; var w[0 * n + 1e20]; C > 0",
                                 "var w[C]; C > 0",
                                 // The engine reads a size up to the first ';' only...
                                 "var w[5; 1]; C > 0",
                                 "var w[1e20; 1]; C > 0",
                                 "var w[-1e20; 1]; C > 0",
                                 "var w[inf; 1]; C > 0",
                                 "var w[0/0; 1]; C > 0",
                                 // ...and its joiner of "[ * ]" can leave a ']' that closes a size.
                                 "var w[2 [*] for",
                                 "var w[1e20 inf [*] for"}) {
            // Each text is quoted in the message.
            QTest::addRow("vector: %s", text) << QList<FilterCondition>{formula(text)}
                                              << vectorSize.arg(QString::fromUtf8(text));
        }

        // A conditional between vectors of unequal length is refused, whatever uses it: its value
        // would read past the shorter one into what earlier evaluations left there.
        const QString unequal =
            QStringLiteral("公式中条件的两个分支是长度不同的数组（%1 与 %2 个元素），须长度相同，已停止筛选: \n\"%3\"");
        // The two counts are the branch lengths in the order written: "C > 0 ? w : u" gives 3 and
        // 10, and "C > 0 ? u : w" gives 10 and 3. The last row's condition is constant and is
        // still refused.
        const QList<std::tuple<const char *, int, int>> unequalBranches = {
            {"var w[3] := {1,2,3}; var u[10] := [5]; u := 2 * (C > 0 ? w : u); sum(u)", 3, 10},
            {"var w[3] := {1,2,3}; var u[10] := [5]; u := (C > 0 ? w : u) + 1; sum(u)", 3, 10},
            {"var w[3] := {1,2,3}; var u[10] := [5]; avg((C > 0 ? w : u))", 3, 10},
            {"var w[3] := {1,2,3}; var u[10] := [1]; u := (C > 0 ? (C > 5 ? w : u * 7) : u); sum(u)", 3, 10},
            {"var w[3] := {1,2,3}; var u[10] := [1]; u := (C > 0 ? w : u); sum(u)", 3, 10},
            {"var w[3] := {1,2,3}; var u[10] := [1]; u += (C > 0 ? u : w); sum(u)", 10, 3},
            {"var w[3] := {1,2,3}; var u[10] := [1]; sum(-(if (C > 0) u; else w;))", 10, 3},
            {"var w[3] := {1,2,3}; var u[10]; u := (1 > 0 ? w : u); sum(u)", 3, 10}};
        for (const auto &row : unequalBranches) {
            // The message gets both lengths and then the formula text.
            QTest::addRow("unequal branches: %s", std::get<0>(row))
                << QList<FilterCondition>{formula(std::get<0>(row))}
                << unequal.arg(std::get<1>(row)).arg(std::get<2>(row)).arg(QString::fromUtf8(std::get<0>(row)));
        }

        // A for-loop without a condition never ends without its break: for an item it does not
        // break for, the loop limit stops it; one with no break at all is refused, as an endless
        // while-loop is.
        const QString breaksForSome = QStringLiteral("for (var i := 0; ; i += 1) { if (C > 3) break; }; 1");
        // C > 3 breaks for items 200 and 100 but not for 400 (close 1) or 500 (close NaN), so
        // those hit the loop limit.
        QTest::newRow("loop without condition that breaks for some items")
            << QList<FilterCondition>{formula(breaksForSome)}
            << QStringLiteral("公式运行时间过长（循环超过 100000 次），已停止筛选: \n\"%1\"").arg(breaksForSome);
        // With no break anywhere, the formula is refused while compiling, with the syntax message.
        for (const char *text : {"var x := 0; for (var i := 0; ; i += 1) { x += 1 }; x > 0",
                                 "var x := 0; while (null) { x += 1 }; x > 0"}) {
            // Each text is quoted with the syntax message.
            QTest::addRow("endless: %s", text) << QList<FilterCondition>{formula(text)}
                                               << syntax.arg(QString::fromUtf8(text));
        }

        // Twenty thousand definitions once took a minute and a half to compile; only the
        // start of a long formula is shown.
        QString definitions;
        // Definitions are added until the text passes 4000 characters, so it is refused before
        // compiling.
        for (int i = 0; definitions.size() <= 4000; ++i)
            definitions += QStringLiteral("var x%1 := %1; ").arg(i);
        definitions += QStringLiteral("C > 0");
        // 4001 characters; the message quotes the first 200, "C > 5" and 195 spaces, followed by
        // an ellipsis.
        QTest::newRow("one character too long")
            << QList<FilterCondition>{formula(QStringLiteral("C > 5") + QString(3996, ' '))}
            << QStringLiteral("公式过长（超过 4000 个字符），已停止筛选: \n\"C > 5%1…\"").arg(QString(195, ' '));
        // The quoted part is the first 200 characters of the definitions.
        QTest::newRow("thousands of definitions")
            << QList<FilterCondition>{formula(definitions)}
            << QStringLiteral("公式过长（超过 4000 个字符），已停止筛选: \n\"%1…\"").arg(definitions.left(200));
    }

    // Every row must fail and must leave the table with no rows.
    void failingFormulas()
    {
        QFETCH(QList<FilterCondition>, conditions);
        QFETCH(QString, error);
        const KLineDataMap market = fixtureMarket();
        // A run with no conditions lists the four items first, so the zero-row check below shows
        // that the failing run cleared them.
        QVERIFY(run(market, {}).completed); // leaves rows that the failing run must clear
        QVERIFY(table.rowCount() > 0);

        const Run result = run(market, conditions);
        QVERIFY(!result.completed);
        QCOMPARE(result.error, error);
        QCOMPARE(table.rowCount(), 0);
    }

    // A run whose formulas take longer than the time budget stops, whether the time goes in
    // one evaluation's loop, over many items or in compiling.
    void timeBudget_data()
    {
        // The budget in milliseconds, the number of one-candle items and the formula.
        QTest::addColumn<qint64>("budgetMs");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("text");

        // About 5 x 10^9 operations, seconds for the one item: far beyond the budget.
        QTest::newRow("vector work in a loop")
            << qint64(50) << 1
            << QStringLiteral("var w[10000]; for (var i := 0; i < 99999; i += 1) { w := w * w + w / (w + 1) }; w[0] > 0");
        // Some ten microseconds an item without a loop, a quarter of a second over the items.
        QTest::newRow("between items")
            << qint64(20) << 5000
            << QStringLiteral("var w[10000] := [1]; sum(w * w + w * w + w * w + w * w + w * w + w * w) > 0");
        // A zero budget is exceeded before the formula is even compiled.
        QTest::newRow("no time left to compile") << qint64(0) << 1 << QStringLiteral("C > 0");
    }

    // Items are keyed from 1000 upward with distinct volumes.
    void timeBudget()
    {
        QFETCH(qint64, budgetMs);
        QFETCH(int, items);
        QFETCH(QString, text);
        KLineDataMap market;
        for (int i = 0; i < items; ++i)
            market.insert(QString::number(1000 + i), {candle(1.0, 2.0, 10 + i)});
        // The shared analyzer's budget is put back to 15000 before any check, so an early return
        // cannot leave later tests with a small budget.
        analyzer.setFormulaTimeBudget(budgetMs);
        const Run result = run(market, {formula(text)});
        analyzer.setFormulaTimeBudget(15000);
        QVERIFY(!result.completed);
        // The message gives the budget in whole seconds, rounded up: 50 ms gives (50 + 999) / 1000
        // = 1, and 0 ms gives 0.
        QCOMPARE(result.error, QStringLiteral("公式计算时间过长（超过 %1 秒），已停止筛选: \n\"%2\"")
                                   .arg((budgetMs + 999) / 1000)
                                   .arg(text));
        QCOMPARE(table.rowCount(), 0);
    }

    // A vector beyond the limit never reaches the allocator, so it cannot exhaust memory.
    // The address-space cap makes a regression a failure instead of a 16 GB allocation
    // (skipped under AddressSanitizer, which reserves far more address space than that).
    void hugeVectorIsRefused()
    {
        // The size asked for is far above the 10000 limit, so it must get the vector-size message.
        const KLineDataMap market = fixtureMarket();
        const QString text = QStringLiteral("var w[1999999999]; w[0] + C > 0"); // 16 GB
        const QString error = QStringLiteral("公式中的数组大小须为 1 到 10000 之间的整数，已停止筛选: \n\"%1\"");
#if !defined(Q_OS_LINUX) || defined(TREVANO_ASAN)
        const Run unlimited = run(market, {formula(text)});
        QVERIFY(!unlimited.completed);
        QCOMPARE(unlimited.error, error.arg(text));
#else
        // The soft address-space limit is lowered to 8 GiB (8 << 30 bytes), or kept lower if it
        // already is, so an allocation of this size fails instead of succeeding.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_AS, &saved), 0);
        rlimit limited = saved;
        limited.rlim_cur = rlim_t(8) << 30;
        if (saved.rlim_cur != RLIM_INFINITY && saved.rlim_cur < limited.rlim_cur)
            limited.rlim_cur = saved.rlim_cur;
        // The saved limit is restored before any check, so a failure cannot leave later tests
        // capped.
        QCOMPARE(setrlimit(RLIMIT_AS, &limited), 0);
        const Run result = run(market, {formula(text)});
        QCOMPARE(setrlimit(RLIMIT_AS, &saved), 0);
        QVERIFY(!result.completed);
        QCOMPARE(result.error, error.arg(text));
#endif
    }

    // A refused formula keeps no memory: a user who retries it over and over does not make the
    // program grow. The case of a multi-switch once kept what it had parsed when it was refused.
    void refusedFormulaKeepsNoMemory_data()
    {
        // Every text must fail to compile.
        QTest::addColumn<QString>("text");
        QString sums;
        // Builds "w*1+w*2+...+w*40": the first term has no leading plus sign.
        for (int i = 1; i <= 40; ++i)
            sums += QStringLiteral("%1w*%2").arg(i > 1 ? "+" : "").arg(i);
        for (const QString &text : {
                 QStringLiteral("[*]{case C > O:}"),
                 QStringLiteral("[*]{case C > O}"),
                 QStringLiteral("[*]{case C > O: C }"),
                 QStringLiteral("[*]{case C > O: C; case V > 0:}"),
                 QStringLiteral("[*]{case C > O: { C; V }}"),
                 QStringLiteral("var w[2000] := [1]; [*]{case sum(%1) > 0 :}").arg(sums),
                 QStringLiteral("switch { case C > O: }"),
                 QStringLiteral("C > AND"),
                 QStringLiteral("PRICE > 0"),
                 QStringLiteral("const var x; C > 0"),
                 QStringLiteral("var w[10001]; w[0] + C > 0"),
                 QStringLiteral("for (var i := 0; i < 3; i += 1) { C > "),
             }) {
            // Row names use the first 60 characters so the long sum row stays readable.
            QTest::newRow(qPrintable(text.left(60))) << text;
        }
    }

    void refusedFormulaKeepsNoMemory()
    {
        QFETCH(QString, text);
        // The evaluator reads the variables through these pointers; their values do not matter,
        // since every text is refused.
        double o = 1.0, c = 2.0, v = 3.0;
        // Each call makes a new evaluator and compiles the text the given number of times. It
        // returns false as soon as a compile gives a handle other than -1.
        const auto attempt = [&](int times) {
            FormulaEvaluator evaluator;
            evaluator.addVariable(QStringLiteral("O"), &o);
            evaluator.addVariable(QStringLiteral("C"), &c);
            evaluator.addVariable(QStringLiteral("V"), &v);
            for (int i = 0; i < times; ++i) {
                if (evaluator.compile(text) != -1)
                    return false;
            }
            return true;
        };
        // The first attempt is not counted, so memory the engine sets up once for the process does
        // not show up as a leak.
        QVERIFY(attempt(1)); // the engine's tables made once for the process
        // Live allocated blocks as AllocationCounter reports them; three more refusals must leave
        // the count unchanged.
        const qint64 before = AllocationCounter::liveBlocks();
        QVERIFY(attempt(3));
        QCOMPARE(AllocationCounter::liveBlocks() - before, qint64(0));
    }

    // One evaluator judges item after item, and each item's value is what a new evaluator gives
    // for that item alone: the variables a formula declares start each item afresh, however the
    // item before left them, and are shared by the passes of a loop within one item.
    void eachItemAsIfAlone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVector<double>>("expected"); // for each close of closesInTurn

        // Applies a function to each close of closesInTurn. For example, 3 * c gives {15, -9, 0,
        // 7.5, -1.5}.
        const auto each = [](double (*value)(double close)) {
            QVector<double> values;
            for (double close : closesInTurn)
                values << value(close);
            return values;
        };
        // Uses the formula text as the row name.
        const auto row = [](const char *text, const QVector<double> &expected) {
            QTest::newRow(text) << QString::fromUtf8(text) << expected;
        };
        // A vector declared from a shorter one is zero past it.
        row("var w[1] := {C}; var u[2] := w; u[1] += 1; u[1]", each([](double) { return 1.0; }));
        // w fills u[0] to u[2]; u[4] starts at 0 for every item, so adding C gives C.
        row("var w[3] := {C, O, H}; var u[5] := w; u[4] += C; u[4]", each([](double c) { return c; }));
        row("var w[3] := {C, O, H}; var u[5] := w * 2; u[4] += C; u[4]", each([](double c) { return c; }));
        // u holds {C, O, H, 0, C} with O = 1 and H = 2, so the sum is 2C + 3.
        row("var w[3] := {C, O, H}; var u[5] := w + 0; u[4] += C; sum(u)",
            each([](double c) { return 2 * c + 3; }));
        // An initialiser that reads its own vector reads zeros.
        row("var u[1] := u + 1; u[0]", each([](double) { return 1.0; }));
        // u reads as zeros in its own initialiser, so each element is C and the sum is 3C.
        row("var u[3] := u + C; sum(u)", each([](double c) { return 3 * c; }));
        row("var u[3] := [1 : u[2]]; u[2]", each([](double) { return 1.0; }));
        row("var u[2] := {u[0] + 1, 0}; u[0]", each([](double) { return 1.0; }));
        // Declarations without a value start afresh too.
        row("var x; x += C; x", each([](double c) { return c; }));
        // A vector initialised with null starts at zero for every item, so w[0] ends as C.
        row("var w[3] := null; w[0] += C; w[0]", each([](double c) { return c; }));
        // Within one item the passes of a loop share the variables.
        row("var u[2]; for (var i := 0; i < 3; i += 1) { u[1] += C }; u[1]",
            each([](double c) { return 3 * c; }));
        // Pass one leaves x = C, pass two 3C and pass three 3C + C + 3C = 7C, since u[0] takes the
        // x of each pass.
        row("var x := 0; for (var i := 0; i < 3; i += 1) { var u[2] := {x, 0}; u[1] += C; x += u[1] + u[0] }; x",
            each([](double c) { return 7 * c; }));
        // Closes 5 and 2.5 choose w, whose sum is 6; the other closes keep u's three 5s, whose sum
        // is 15.
        row("var w[3] := {1, 2, 3}; var u[3] := [5]; u := (C > 0 ? w : u); sum(u)",
            each([](double c) { return c > 0 ? 6.0 : 15.0; }));
    }

    // Each close is judged twice, by one evaluator compiled once and by a new evaluator compiled
    // for that close; both must give the expected value.
    void eachItemAsIfAlone()
    {
        QFETCH(QString, text);
        QFETCH(QVector<double>, expected);
        double o = 1.0, c = 0.0, h = 2.0;
        // Binds O, C and H by address, so changing c below changes what both evaluators read;
        // returns the compile handle.
        const auto bind = [&](FormulaEvaluator *evaluator) {
            evaluator->addVariable(QStringLiteral("O"), &o);
            evaluator->addVariable(QStringLiteral("C"), &c);
            evaluator->addVariable(QStringLiteral("H"), &h);
            return evaluator->compile(text);
        };
        // Compiled once and evaluated for every close, so any value kept from the item before
        // would show up here.
        FormulaEvaluator inTurn;
        const int handle = bind(&inTurn);
        QVERIFY(handle >= 0);
        // Must match the expected values produced by each() for the same closes.
        for (int i = 0; i < closesInTurn.size(); ++i) {
            c = closesInTurn.at(i);
            double value = NaN;
            QCOMPARE(inTurn.evaluate(handle, &value), FormulaEvaluator::Status::Ok);
            FormulaEvaluator alone;
            double aloneValue = NaN;
            // bind() compiles alone before evaluate() is called, using the same close c.
            QCOMPARE(alone.evaluate(bind(&alone), &aloneValue), FormulaEvaluator::Status::Ok);
            QVERIFY2(sameValue(value, expected.at(i)) && sameValue(aloneValue, expected.at(i)),
                     qPrintable(QStringLiteral("close %1: %2 in turn, %3 alone, %4 expected")
                                    .arg(c).arg(value).arg(aloneValue).arg(expected.at(i))));
        }
    }

    // Each row is run on item 100 alone and expects one row or none.
    void rows_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("op");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("maxValue");
        QTest::addColumn<bool>("matches");

        // Item 100's value of every field, in field order; no two are within 0.0001.
        const double x[FilterFieldCount] = {268, 13.0, 13.4, 13.6, 12.85, 0.4 / 13.0, 0.75 / 13.0,
                                            12.9, 12.53, 0.22989232085968214, 0.672761194706144,
                                            0.557815034276303, 69.0716347985328, 13.483815354989536,
                                            11.87, 10.256184645010466, 1118};
        // For each field: equal (op 2) holds, greater than x + 0.001 (op 0) fails and less than x
        // + 0.001 (op 1) holds.
        for (int f = 0; f < FilterFieldCount; ++f) {
            const QByteArray name = QByteArray::number(f);
            QTest::addRow("%s equal", name.constData()) << f << 2 << x[f] << 0.0 << true;
            QTest::addRow("%s greater than a larger value", name.constData()) << f << 0 << x[f] + 0.001 << 0.0 << false;
            QTest::addRow("%s less than a larger value", name.constData()) << f << 1 << x[f] + 0.001 << 0.0 << true;
        }
        QTest::newRow("greater") << 2 << 0 << 13.39 << 0.0 << true;
        QTest::newRow("less than itself") << 2 << 1 << 13.4 << 0.0 << false;
        // A difference of 5e-5 counts as equal and one of 2e-4 does not, which fits a tolerance of
        // 0.0001.
        QTest::newRow("equal within tolerance") << 2 << 2 << 13.40005 << 0.0 << true;
        QTest::newRow("equal outside tolerance") << 2 << 2 << 13.4002 << 0.0 << false;
        QTest::newRow("range includes lower bound") << 2 << 3 << 13.4 << 14.0 << true;
        QTest::newRow("range includes upper bound") << 2 << 3 << 13.0 << 13.4 << true;
        QTest::newRow("range below") << 2 << 3 << 13.5 << 14.0 << false;
        // A range whose minimum is above its maximum matches nothing.
        QTest::newRow("range reversed") << 2 << 3 << 14.0 << 13.0 << false;
        QTest::newRow("unknown operator") << 2 << 4 << 0.0 << 0.0 << false;
        // Fields run from 0 to 16, so 17 and -1 are outside them. The bound of -1e9 would pass
        // "greater" on any known field, so these rows fail only because the field is unknown.
        QTest::newRow("unknown field") << 17 << 0 << -1e9 << 0.0 << false;
        QTest::newRow("negative field") << -1 << 0 << -1e9 << 0.0 << false;
    }

    void rows()
    {
        QFETCH(int, field);
        QFETCH(int, op);
        QFETCH(double, value);
        QFETCH(double, maxValue);
        QFETCH(bool, matches);
        KLineDataMap market;
        market.insert(QStringLiteral("100"), item100());
        QVERIFY(run(market, {row(field, op, value, maxValue)}).completed);
        QCOMPARE(table.rowCount(), matches ? 1 : 0);
    }

    // A NaN close fails every operator, even the range from -1e9 to 1e9.
    void nanFailsEveryRow()
    {
        KLineDataMap market;
        market.insert(QStringLiteral("500"), {candle(5.0, NaN, 20)});
        for (int op = 0; op < FilterOperatorCount; ++op) {
            QVERIFY(run(market, {row(2, op, -1e9, 1e9)}).completed);
            QCOMPARE(table.rowCount(), 0);
        }
    }

    // Checks the headers, the sorting, each cell's text and alignment, and the item type of each
    // column.
    void tableRows()
    {
        const KLineDataMap market = fixtureMarket();
        QVERIFY(run(market, {}).completed);

        QCOMPARE(table.columnCount(), 6);
        QStringList headers;
        for (int c = 0; c < table.columnCount(); ++c)
            headers << table.horizontalHeaderItem(c)->text();
        QCOMPARE(headers, (QStringList{"序号", "饰品ID", "饰品名称", "最新价", "成交量", "当日涨跌幅"}));
        QVERIFY(table.isColumnHidden(1));
        QVERIFY(table.isSortingEnabled());
        // Rows are sorted by the volume column, 4, largest first.
        QCOMPARE(table.horizontalHeader()->sortIndicatorSection(), 4);
        QCOMPARE(table.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

        // The change is (C - O) / O: (13.4 - 13) / 13 gives 3.08% and (1 - 2) / 2 gives -50.00%.
        // Prices have two decimals, and a NaN close shows as "nan".
        const QStringList expected[] = {
            {"1", "200", "印花 | 冠军", "10.00", "500", "0.00%"},
            {"2", "100", "AK-47 | 红线 (久经沙场)", "13.40", "268", "3.08%"},
            {"3", "400", "命悬一线武器箱", "1.00", "50", "-50.00%"},
            {"4", "500", "格洛克 18 型 | 水灵", "nan", "20", "nan%"},
        };
        QCOMPARE(table.rowCount(), 4);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 6; ++c) {
                const QTableWidgetItem *item = table.item(r, c);
                QCOMPARE(item->text(), expected[r].at(c));
                QCOMPARE(item->textAlignment(), int(Qt::AlignCenter));
                // Every column except the name uses NumericTableWidgetItem, so it sorts by value
                // rather than by text.
                QCOMPARE(dynamic_cast<const NumericTableWidgetItem *>(item) != nullptr, c != 2);
            }
        }
    }

    // Both series under key 900 become rows, each with the placeholder name, which includes the
    // ID.
    void unknownNameAndDuplicateKeys()
    {
        KLineDataMap market;
        market.insert(QStringLiteral("900"), {candle(1.0, 2.0, 7)});
        // The market file may hold a key twice; the map then holds both series.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        market.insertMulti(QStringLiteral("900"), {candle(1.0, 3.0, 8)});
        QT_WARNING_POP
        QVERIFY(run(market, {}).completed);
        // Sorted by volume, the series with volume 8 comes before the one with volume 7.
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(table.item(0, 2)->text(), QStringLiteral("未知饰品[900]"));
        QCOMPARE(table.item(0, 4)->text(), QStringLiteral("8"));
    }

    // The table shows and sorts the whole 64-bit volume.
    void volumeAbove32Bits()
    {
        // 3000000000 is above the largest 32-bit int, 2147483647. It sorts first only if volumes
        // are compared as 64-bit values.
        KLineDataMap market;
        market.insert(QStringLiteral("1"), {candle(1.0, 1.0, 3000000000LL)});
        market.insert(QStringLiteral("2"), {candle(1.0, 1.0, 2147483647LL)});
        QVERIFY(run(market, {}).completed);
        QCOMPARE(idColumn(table), (QStringList{"1", "2"}));
        QCOMPARE(table.item(0, 4)->text(), QStringLiteral("3000000000"));
    }

    // Three set-ups that must all fail with the same message: nothing set, an empty data map, or
    // data without a name resolver.
    void missingSource_data()
    {
        QTest::addColumn<bool>("setData");
        QTest::addColumn<bool>("emptyData");
        QTest::addColumn<bool>("setNames");
        QTest::newRow("nothing set") << false << false << false;
        QTest::newRow("empty data") << true << true << true;
        QTest::newRow("no names") << true << false << false;
    }

    void missingSource()
    {
        QFETCH(bool, setData);
        QFETCH(bool, emptyData);
        QFETCH(bool, setNames);
        // A fresh analyzer, so nothing set on the shared one carries over.
        CustomFilterAnalyzer fresh;
        // Three rows that a failing run must leave in place.
        QTableWidget ownTable(3, 6);
        fresh.setResultWidget(&ownTable);
        KLineDataMap market = emptyData ? KLineDataMap() : fixtureMarket();
        if (setData)
            fresh.setDataSource(&market);
        if (setNames)
            fresh.setNameResolver(&names);
        // In the "empty data" row the map holds items by the time analyze() runs, yet the run
        // still fails; what counts is the map as it was when setDataSource was called.
        market = fixtureMarket(); // filling the map later does not count
        QSignalSpy completed(&fresh, &IAnalyzer::analysisCompleted);
        QSignalSpy failed(&fresh, &IAnalyzer::analysisError);
        fresh.analyze();
        QCOMPARE(completed.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("数据源或名称解析器未设置"));
        // A refused run leaves the handed table's rows untouched.
        QCOMPARE(ownTable.rowCount(), 3);
    }

    // The analyzer owns only tables it created itself; a table handed to it stays with the caller.
    void tableOwnership()
    {
        auto *fresh = new CustomFilterAnalyzer;
        // A new analyzer already has its own table with the six result columns.
        QPointer<QTableWidget> created = fresh->resultWidget();
        QVERIFY(created);
        QCOMPARE(fresh->resultWidget(), created.data());
        QCOMPARE(created->columnCount(), 6);
        // Passing null deletes the analyzer's own table and makes a new one.
        fresh->setResultWidget(nullptr);
        QVERIFY(created.isNull());
        QPointer<QTableWidget> second = fresh->resultWidget();
        QVERIFY(second);

        QTableWidget handed;
        // Handing over a table deletes the analyzer's own one.
        fresh->setResultWidget(&handed);
        QVERIFY(second.isNull());
        QCOMPARE(fresh->resultWidget(), &handed);
        // The analyzer has no parent, so it is deleted by hand here.
        delete fresh; // a handed-over table stays
        QCOMPARE(handed.columnCount(), 6);
    }
};

// The test class is declared in this .cpp with Q_OBJECT, so its moc output is included on the line
// below.
TREVANO_TEST_MAIN(TestCustomFilterAnalyzer)
#include "tst_customfilteranalyzer.moc"
