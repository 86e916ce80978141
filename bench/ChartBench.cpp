/*
 * Times the candlestick chart widget at three fixed series lengths. For each length it builds a
 * KLineWidget from a synthetic series and shows it. It then drives 1000 synthetic pointer moves
 * and 1000 direct replots, first bare and then with a synchronous paint after each step. A counter
 * hooked to afterReplot shows whether pointer moves caused any full replots. Each widget is
 * deleted before the next length, so only one chart is alive at a time.
 */
#include "Bench.h"

#include "ui/KLineWidget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QtTest>

#include <qcustomplot.h>

#include <cmath>

namespace {

QVector<KLineData> syntheticSeries(int count)
{
    QVector<KLineData> series;
    series.reserve(count);
    // The series always ends the day before a fixed anchor date, whatever its length, so every
    // length shares the same last bar.
    const QDateTime first(QDate(2024, 1, 1).addDays(-count), QTime(0, 0));
    double previous = 100;
    for (int i = 0; i < count; ++i) {
        KLineData bar;
        bar.date = first.addDays(i);
        // Each bar opens at the previous close, so the bodies join up; the first bar opens at 100.
        bar.open = previous;
        // Two sine waves keep the close within 100 ± 25 and give both slow swings and short
        // wiggles.
        bar.close = 100 + 20 * std::sin(i / 11.0) + 5 * std::sin(i / 2.3);
        // The high sits 1 to 3 above the body and the low 1 to 2 below it (i % 3 and i % 2 add the
        // extra), so high >= open, close >= low always holds.
        bar.high = qMax(bar.open, bar.close) + 1 + i % 3;
        bar.low = qMin(bar.open, bar.close) - 1 - i % 2;
        // The modulo keeps volume in 50..949.
        bar.volume = 50 + (i * 7919) % 900;
        previous = bar.close;
        series << bar;
    }
    return series;
}

// Sends plain pointer moves (no button) straight to the plot, as the window system would.
void movePointer(QCustomPlot *plot, const QPoint &pos)
{
    QMouseEvent event(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers synchronously, so the plot's handling of the move happens inside the
    // caller's timing.
    QCoreApplication::sendEvent(plot, &event);
}

double microsecondsPer(qint64 nanoseconds, int count)
{
    // For example, 2,000,000 ns over 1000 moves gives 2 µs a move.
    return double(nanoseconds) / 1000.0 / count;
}

} // namespace

// Build time of the chart for growing series, then the cost of a pointer move (which redraws
// only the overlay layer) against a full replot. --items and --days are not used: the series
// lengths are fixed.
TREVANO_BENCH(chart)
{
    Q_UNUSED(options)
    const int moves = 1000;
    // One chart first, so font and style set-up does not count against the first length.
    delete new KLineWidget(syntheticSeries(10), QStringLiteral("预热"));

    for (int length : {300, 5000, 50000}) {
        const QVector<KLineData> series = syntheticSeries(length);
        const QString prefix = QStringLiteral("chart %1 bars: ").arg(length);

        QElapsedTimer timer;
        timer.start();
        auto *widget = new KLineWidget(series, QStringLiteral("基准饰品"));
        Bench::report(prefix + QStringLiteral("build"), timer.nsecsElapsed() / 1e6, QStringLiteral("ms"));

        widget->resize(1100, 750);
        widget->show();
        if (!QTest::qWaitForWindowExposed(widget))
            qWarning("chart window was not exposed");
        auto *plot = widget->findChild<QCustomPlot *>(QStringLiteral("customPlot"));
        int fullReplots = 0;
        // Only replots after this connection are counted, so the build's own replots are excluded
        // from the pointer-move count.
        QObject::connect(plot, &QCustomPlot::afterReplot, plot, [&fullReplots] { ++fullReplots; });

        const QRect price = plot->axisRect(0)->rect();
        const QRect volume = plot->axisRect(1)->rect();
        const auto pointAt = [&](int i) {
            // x steps 7 px a point and wraps across the price pane's width. Every fourth point (i
            // % 4 == 3) lands in the volume pane, and y steps 13 px within the chosen pane. For
            // example, i = 3 gives price.left() + 21 and volume.top() + 39 (modulo the volume
            // pane's height).
            const int x = price.left() + (i * 7) % price.width();
            const QRect &pane = (i % 4 == 3) ? volume : price;
            return QPoint(x, pane.top() + (i * 13) % pane.height());
        };

        timer.restart();
        for (int i = 0; i < moves; ++i)
            movePointer(plot, pointAt(i));
        const qint64 moveTime = timer.nsecsElapsed();
        Bench::report(prefix + QStringLiteral("full replots during pointer moves"), fullReplots,
                      QStringLiteral("count"));

        timer.restart();
        for (int i = 0; i < moves; ++i)
            plot->replot();
        const qint64 replotTime = timer.nsecsElapsed();

        Bench::report(prefix + QStringLiteral("pointer move"), microsecondsPer(moveTime, moves), QStringLiteral("us"));
        Bench::report(prefix + QStringLiteral("full replot"), microsecondsPer(replotTime, moves), QStringLiteral("us"));
        // A ratio below 1 means a pointer move costs less than a full replot.
        Bench::report(prefix + QStringLiteral("move / replot"), double(moveTime) / double(replotTime),
                      QStringLiteral("ratio"));

        // The same again with the widget painted after every step, as on screen.
        timer.restart();
        for (int i = 0; i < moves; ++i) {
            movePointer(plot, pointAt(i));
            // repaint paints at once instead of queueing like update, so the paint cost falls
            // inside the timer.
            plot->repaint();
        }
        const qint64 paintedMoveTime = timer.nsecsElapsed();
        timer.restart();
        for (int i = 0; i < moves; ++i) {
            plot->replot();
            plot->repaint();
        }
        const qint64 paintedReplotTime = timer.nsecsElapsed();
        Bench::report(prefix + QStringLiteral("pointer move + paint"), microsecondsPer(paintedMoveTime, moves),
                      QStringLiteral("us"));
        Bench::report(prefix + QStringLiteral("full replot + paint"), microsecondsPer(paintedReplotTime, moves),
                      QStringLiteral("us"));

        delete widget;
    }
}
