/*
 * Sets up the main window's form with a SelectionPanel over a generated market, fills the result
 * table with one row per item (rank, id, name) and steps the selection down one row at a time.
 * Each step's showNext is timed. The KLineWidget and MarketStatsWidget children of the two card
 * frames are counted before and after it, and the median time and the average count per step are
 * reported.
 */
#include "Bench.h"
#include "BenchMarket.h"

#include "app/StyleSheetLoader.h"
#include "data/FavoriteManager.h"
#include "data/GoodsNameResolver.h"
#include "ui/KLineWidget.h"
#include "ui/MainWindowUi.h"
#include "ui/MarketStatsWidget.h"
#include "ui/SelectionPanel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Counts only direct children whose class is or derives from `type`.
int countChildren(QObject *parent, const QMetaObject &type)
{
    int n = 0;
    for (QObject *child : parent->children())
        n += child->metaObject()->inherits(&type) ? 1 : 0;
    return n;
}

} // namespace

// One step to the next row of the result table: the K-line chart and the market statistics of
// a --days long item are built anew. Also counts how many of each a step builds (should be 1).
TREVANO_BENCH(selection)
{
    initTrevanoResources();
    const SampleMarket::Market market = benchMarket(options, 60);
    const GoodsNameResolver names(market.goods);

    QMainWindow window;
    Ui::MainWindow form;
    form.setupUi(&window);
    window.resize(1300, 800);
    window.show();

    QTemporaryDir dir;
    FavoriteManager favorites(dir.filePath(QStringLiteral("favorites.json")));
    SelectionPanel panel(&form, &favorites, &market.data, [&names] { return &names; }, QUrl());

    QTableWidget *table = form.tableWidget;
    table->setColumnCount(3);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    int row = 0;
    for (auto it = market.data.constBegin(); it != market.data.constEnd(); ++it, ++row) {
        table->insertRow(row);
        table->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        table->setItem(row, 1, new QTableWidgetItem(it.key()));
        table->setItem(row, 2, new QTableWidgetItem(names.goodsName(it.key().toInt())));
    }
    // Starts at row 0 so each showNext moves one row on; with N rows the loop makes N - 1 steps.
    table->selectRow(0);
    QCoreApplication::processEvents();

    QVector<double> samples;
    int charts = 0;
    int stats = 0;
    QElapsedTimer timer;
    for (int step = 1; step < table->rowCount(); ++step) {
        // Widgets handed to deleteLater by the previous step stay children until this flush, so
        // the before-count holds only live ones and the difference counts what the step built.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int chartsBefore = countChildren(form.frame_card_4, KLineWidget::staticMetaObject);
        const int statsBefore = countChildren(form.frame_card_5, MarketStatsWidget::staticMetaObject);
        timer.start();
        panel.showNext();
        samples << timer.nsecsElapsed() / 1e6;
        charts += countChildren(form.frame_card_4, KLineWidget::staticMetaObject) - chartsBefore;
        stats += countChildren(form.frame_card_5, MarketStatsWidget::staticMetaObject) - statsBefore;
        QCoreApplication::processEvents(); // lay out and paint, as the user would see it
    }
    // Median after sorting: with 59 samples, index 29.
    std::sort(samples.begin(), samples.end());
    const int steps = samples.size();
    Bench::report(QStringLiteral("selection change, %1 K-lines (median of %2)").arg(options.days).arg(steps),
                  samples.at(steps / 2), QStringLiteral("ms"));
    // E.g. 59 charts built over 59 steps gives 1.0.
    Bench::report(QStringLiteral("charts built per selection change"), double(charts) / steps,
                  QStringLiteral("(target 1)"));
    Bench::report(QStringLiteral("statistics built per selection change"), double(stats) / steps,
                  QStringLiteral("(target 1)"));
}
