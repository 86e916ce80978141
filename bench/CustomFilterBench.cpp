/*
 * Benchmarks the custom-formula screener on the generated market. The first benchmark times
 * analyze() against a floor loop that sums every close, once with no result table and once filling
 * a QTableWidget. It reports per K-line and as a multiple of that floor. The second runs a list of
 * hostile formulas one by one, each in a fresh analyzer. For each it records the run time beyond
 * the first entry and the peak resident growth over the reading taken before the run, and prints
 * the first line of any analysisError.
 */
#include "Bench.h"
#include "BenchMarket.h"
#include "Memory.h"

#include "analysis/CustomFilterAnalyzer.h"
#include "data/GoodsNameResolver.h"

#include <QElapsedTimer>
#include <QTableWidget>

#include <malloc.h>

// The custom screen over a generated market: two formulas and two condition rows, all loose
// enough that most items are judged by all four. The indicators run over every K-line, so the
// yardstick is the memory floor, one read of every K-line's close.
TREVANO_BENCH(customfilter)
{
    QElapsedTimer timer;
    timer.start();
    const SampleMarket::Market market = benchMarket(options);
    const GoodsNameResolver names(market.goods);
    qint64 klines = 0;
    for (const QVector<KLineData> &series : market.data)
        klines += series.size();
    // The generation time covers only benchMarket, because the name resolver and the K-line count
    // are built after this reading is taken.
    Bench::report(QStringLiteral("market generated"), timer.elapsed() / 1000.0, QStringLiteral("s"));
    Bench::report(QStringLiteral("K-lines"), double(klines), QString());

    // Writing the sum into a volatile keeps the compiler from dropping the summing loop as unused.
    volatile double sink = 0;
    const qint64 floor = Bench::bestOf(3, [&] {
        double sum = 0;
        for (const QVector<KLineData> &series : market.data) {
            for (const KLineData &k : series)
                sum += k.close;
        }
        sink = sink + sum;
    });
    // Best floor nanoseconds over the K-line count; for example, 1,750,000 ns over 3,500,000
    // K-lines is 0.5 ns a K-line.
    Bench::report(QStringLiteral("floor: read every close"), double(floor) / klines, QStringLiteral("ns/K-line"));

    const QList<FilterCondition> rule = {
        FilterCondition::fromFormula(QStringLiteral("C > 0 and (MACD > -1000 or RSI < 30)")),
        FilterCondition::fromFormula(QStringLiteral("V >= 0 and UPPER >= LOWER - 1")),
        FilterCondition::fromRow(int(FilterField::RSI), int(FilterOperator::Between), 0, 100),
        FilterCondition::fromRow(int(FilterField::ChangePct), int(FilterOperator::Greater), -0.5),
    };
    // The same rule runs twice: without a table only the screening is timed, and with one the row
    // filling is included.
    for (bool withTable : {false, true}) {
        QTableWidget table;
        CustomFilterAnalyzer analyzer;
        analyzer.setDataSource(&market.data);
        analyzer.setNameResolver(&names);
        analyzer.setResultWidget(withTable ? &table : nullptr);
        analyzer.setConditions(rule);
        const qint64 ns = Bench::bestOf(3, [&] { analyzer.analyze(); });
        // rowCount is read after all three runs, so the label shows the row count of the last run.
        const QString what = withTable ? QStringLiteral("custom, table filled (%1 rows)").arg(table.rowCount())
                                       : QStringLiteral("custom, no table");
        Bench::report(what, double(ns) / klines, QStringLiteral("ns/K-line"));
        // The same best time divided by the floor; for example, 42 ms against 1.75 ms reads 24x.
        Bench::report(what + QStringLiteral(" / floor"), double(ns) / floor, QStringLiteral("x"));
    }
}

namespace {

// `part` `times` times, its %1 (if any) numbered from 0, then `tail`.
QString repeated(const QString &part, int times, const QString &tail)
{
    QString text;
    // For example, repeated("a%1;", 3, "T") gives "a0;a1;a2;T"; a part with no %1 is copied
    // unchanged each time.
    for (int i = 0; i < times; ++i)
        text += part.contains(QLatin1String("%1")) ? part.arg(i) : part;
    return text + tail;
}

} // namespace

// Hostile formulas over the whole market: how much longer a run takes than with "MACD > 0",
// and how much memory it needs beyond the market. Each ends well inside the limits (30 s and
// 256 MiB over 25,000 x 700), the ones that cannot finish with an error message.
TREVANO_BENCH(customfilter_limits)
{
    const SampleMarket::Market market = benchMarket(options);
    const GoodsNameResolver names(market.goods);

    // 1970 "w+" pieces plus a closing "w" give a sum over 1971 copies of the vector, in a formula
    // of about 4000 characters.
    const QString sumChain = QStringLiteral("var w[10000] := [1]; sum(")
        + repeated(QStringLiteral("w+"), 1970, QStringLiteral("w) > 0"));
    const QString products = QStringLiteral("var w[10000] := [1]; sum(")
        + repeated(QStringLiteral("(w*w)+"), 660, QStringLiteral("w) > 0"));
    // Declares 170 distinct vectors, a0 to a169, each of 10000 elements.
    const QString vectors = repeated(QStringLiteral("var a%1[10000] := [1]; "), 170, QStringLiteral("C > 0"));
    const QString definitions = repeated(QStringLiteral("var x%1 := %1; "), 220, QStringLiteral("C > 0"));
    const QList<QPair<QString, QString>> formulas = {
        {QStringLiteral("MACD > 0"), QStringLiteral("MACD > 0")},
        {QStringLiteral("vector arithmetic in a loop"),
         QStringLiteral("var w[10000]; for (var i := 0; i < 99999; i += 1) { w := w * w + w / (w + 1) }; w[0] > 0")},
        {QStringLiteral("100,000-element vector, looped"),
         QStringLiteral("var w[100000]; for (var i := 0; i < 99999; i += 1) { w += 1 }; w[0] > 0")},
        {QStringLiteral("99,999 plain iterations an item"),
         QStringLiteral("var n := 0; for (var i := 0; i < 99999; i += 1) { n += i }; n > 0")},
        {QStringLiteral("endless loop"), QStringLiteral("var i := 0; while (i >= 0) { i += 1 }; C > 0")},
        {QStringLiteral("largest vector summed"), QStringLiteral("var w[10000] := [1]; sum(w) > 0")},
        {QStringLiteral("200,000,000-element vector"), QStringLiteral("var w[200000000]; w[0] + C > 0")},
        {QStringLiteral("sum of a 4000-character vector chain"), sumChain},
        {QStringLiteral("sum of 660 vector products (most memory seen)"), products},
        {QStringLiteral("170 largest vectors"), vectors},
        {QStringLiteral("220 definitions"), definitions},
        {QStringLiteral("20,000 definitions"),
         repeated(QStringLiteral("var x%1 := %1; "), 20000, QStringLiteral("C > 0"))},
        {QStringLiteral("string doubled in a loop"),
         QStringLiteral("var s := 'x'; for (var i := 0; i < 40; i += 1) { s := s + s }; C > 0")},
    };

    // The first entry's time, for "MACD > 0", becomes the baseline that later run times are
    // measured against.
    qint64 baselineMs = 0;
    for (const auto &entry : formulas) {
        CustomFilterAnalyzer analyzer;
        analyzer.setDataSource(&market.data);
        analyzer.setNameResolver(&names);
        // Each formula is the analyzer's only condition, and each analyzer is new, so no state
        // from an earlier formula carries over.
        analyzer.setConditions({FilterCondition::fromFormula(entry.second)});
        QString error;
        // The lambda keeps the last error text; an empty string after the run means the formula
        // completed.
        QObject::connect(&analyzer, &IAnalyzer::analysisError, [&](const QString &text) { error = text; });
        // The heap's free pages go back first, so the peak measures what one run allocates,
        // not pages freed earlier.
        malloc_trim(0);
        // The peak is reset before the baseline RSS is read, so VmHWM afterwards covers only this
        // run. The reset's result is not checked here.
        Bench::resetPeakMemory();
        const qint64 marketKb = Bench::statusKilobytes("VmRSS");
        QElapsedTimer clock;
        clock.start();
        analyzer.analyze();
        const qint64 ms = clock.elapsed();
        const qint64 peak = Bench::statusKilobytes("VmHWM");
        if (baselineMs == 0)
            baselineMs = ms;
        const QString outcome = error.isEmpty() ? QStringLiteral("completed")
                                                : error.section(QLatin1Char('\n'), 0, 0);
        std::printf("%s: %s\n", qPrintable(entry.first), qPrintable(outcome));
        Bench::report(QStringLiteral("  run time beyond MACD > 0"), (ms - baselineMs) / 1000.0, QStringLiteral("s (goal <= 30)"));
        Bench::report(QStringLiteral("  peak memory beyond the market"), (peak - marketKb) / 1024.0, QStringLiteral("MiB (goal <= 256)"));
    }
}
