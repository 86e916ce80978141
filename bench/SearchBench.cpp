/*
 * Builds a sample market and a SearchController over a line edit and a table, then times three
 * things: building the name table alone, the first keystroke after the box takes focus, and four
 * kinds of query. Each query runs 21 times, and the median is reported with the row count of the
 * last run.
 */
#include "Bench.h"
#include "BenchMarket.h"

#include "data/GoodsNameResolver.h"
#include "ui/SearchController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>

namespace {

// Takes the samples by copy, so sorting leaves the caller's list alone; with 21 samples, index 10
// (the eleventh smallest) is the median.
double medianMs(QVector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.at(samples.size() / 2);
}

} // namespace

// From a text in the search box to the filled result table, over the whole market's names.
// The number of K-lines per item does not matter here: run with --items 25000 --days 30.
TREVANO_BENCH(search)
{
    const SampleMarket::Market market = benchMarket(options);
    const GoodsNameResolver names(market.goods);

    QWidget window;
    QLineEdit box(&window);
    QTableWidget table(&window);
    SearchController search(&box, &table, &market.data, [&names] { return &names; }, &window);

    QElapsedTimer timer;
    {
        // A separate ItemSearch, built and destroyed in this block, times the preparation by
        // itself.
        ItemSearch alone;
        timer.start();
        alone.prepare(market.data, &names);
        Bench::report(QStringLiteral("name table build (when the box takes the focus)"),
                      timer.nsecsElapsed() / 1e6, QStringLiteral("ms"));
    }

    window.show();
    QApplication::setActiveWindow(&window);
    box.setFocus(); // as a click into the box does before the first keystroke
    QCoreApplication::processEvents();
    timer.start();
    box.setText(QStringLiteral("a"));
    Bench::report(QStringLiteral("first keystroke (\"a\"), %1 rows").arg(table.rowCount()),
                  timer.nsecsElapsed() / 1e6, QStringLiteral("ms (target <= 20)"));

    // The first id of the market map; its number also looks up a name that should give few hits.
    const QString someId = market.data.constBegin().key();
    const QString oneName = names.goodsName(someId.toInt());
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("by name, capped at 1000 hits (\"印花\")"), QStringLiteral("印花")},
        {QStringLiteral("by name, few hits (\"%1\")").arg(oneName), oneName},
        {QStringLiteral("by name, no hit (\"不存在的饰品\")"), QStringLiteral("不存在的饰品")},
        {QStringLiteral("by id (\"%1\")").arg(someId), someId},
    };
    for (const auto &entry : cases) {
        QVector<double> samples;
        int rows = 0;
        for (int i = 0; i < 21; ++i) {
            // Each run starts from an empty box, so every setText puts in a different text.
            box.clear();
            timer.restart();
            box.setText(entry.second);
            samples << timer.nsecsElapsed() / 1e6;
            rows = table.rowCount();
        }
        Bench::report(QStringLiteral("search %1, %2 rows").arg(entry.first).arg(rows), medianMs(samples),
                      QStringLiteral("ms (target <= 20)"));
    }
}
