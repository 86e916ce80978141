// Builds the K-line chart of a generated item in its own 1100 x 750 window, puts the
// crosshair on a bar and saves the window as a PNG; with a second path, also the
// moving-average settings dialog as the chart's button opens it:
//
//     xvfb-run -a build/tools/chartshot/chartshot chart.png [dialog.png]
//     QT_QPA_PLATFORM=offscreen build/tools/chartshot/chartshot chart.png
#include "ui/KLineWidget.h"
#include "ui/MASettingsDialog.h"

#if __has_include("app/StyleSheetLoader.h")
#include "app/StyleSheetLoader.h"
#define TREVANO_HAVE_STYLE_SHEETS 1
#endif

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QRandomGenerator>

#include <qcustomplot.h>

#include <cmath>
#include <cstdio>

namespace {

// A year of a mid-priced skin: a random walk with a slow swing, fixed seed.
QVector<KLineData> generatedSeries()
{
    QVector<KLineData> series;
    QRandomGenerator random(20261214);
    const QDate lastDay(2026, 12, 13);
    double close = 86.0;
    for (int i = 0; i < 365; ++i) {
        KLineData bar;
        bar.date = QDateTime(lastDay.addDays(i - 364), QTime(0, 0));
        bar.open = close * (1 + (random.generateDouble() - 0.5) * 0.01);
        const double drift = 0.0012 * std::sin(i / 40.0);
        close = qMax(5.0, bar.open * (1 + drift + (random.generateDouble() - 0.5) * 0.05));
        bar.close = close;
        bar.high = qMax(bar.open, bar.close) * (1 + random.generateDouble() * 0.02);
        bar.low = qMin(bar.open, bar.close) * (1 - random.generateDouble() * 0.02);
        bar.volume = 40 + qint64(random.bounded(260) * (1 + std::fabs(bar.close - bar.open) / bar.open * 20));
        series << bar;
    }
    return series;
}

void waitForEvents(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("chart.png");
#ifdef TREVANO_HAVE_STYLE_SHEETS
    initTrevanoResources();
    loadAppStyleSheet();
#endif

    const QVector<KLineData> series = generatedSeries();
    auto *chart = new KLineWidget(series, QStringLiteral("AK-47 | 红线 (久经沙场)"));
    chart->resize(1100, 750);
    chart->show();
    waitForEvents(300);

    // The pointer over the twelfth bar from the end, in the upper third of the price pane.
    auto *plot = chart->findChild<QCustomPlot *>(QStringLiteral("customPlot"));
    QCPAxisRect *priceRect = plot->axisRect(0);
    const KLineData &bar = series.at(series.size() - 12);
    const QPoint pointer(int(priceRect->axis(QCPAxis::atBottom)->coordToPixel(bar.date.toSecsSinceEpoch())),
                         priceRect->top() + priceRect->height() / 3);
    QMouseEvent move(QEvent::MouseMove, pointer, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &move);
    waitForEvents(100);

    if (!chart->grab().save(output)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    std::printf("%s\n", qPrintable(output));

    if (argc > 2) {
        const QString dialogOutput = QString::fromLocal8Bit(argv[2]);
        auto *dialog = new MASettingsDialog({5, 10, 30, 60}, false, chart);
        dialog->show();
        waitForEvents(200);
        if (!dialog->grab().save(dialogOutput)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(dialogOutput));
            return 1;
        }
        std::printf("%s\n", qPrintable(dialogOutput));
    }
    delete chart;
    return 0;
}
