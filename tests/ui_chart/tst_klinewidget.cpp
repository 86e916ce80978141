/*
 * Drives a chart widget for daily price bars through its public surface and checks what it builds
 * and how it responds: two stacked panes for candles and volume on one date axis, a header of
 * labels for the last or hovered day, moving-average lines with a legend, a settings dialog for
 * their periods, a crosshair, and high and low markers. The helpers in the anonymous namespace
 * make dated bars, open a shown chart, and find its parts by object name. pixelGrid fixes the date
 * range so that a key maps to a known pixel column, and movePointer sends a mouse move straight to
 * the plot. Tests that use the modal settings dialog queue a zero-delay timer before the click, so
 * that the dialog can be filled in from inside its own event loop.
 */
#include "tests/support/TestMain.h"

#include "ui/KLineWidget.h"
#include "ui/MASettingsDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QTimer>

#include <qcustomplot.h>

#include <algorithm>
#include <functional>

// Lets QVector<KLineData> be a column type in the data-driven tests such as infoPanel_data.
Q_DECLARE_METATYPE(KLineData)

namespace {

// Day 0 of every generated series; keyOf turns its offsets into keys on the date axis.
const QDate firstDay(2024, 1, 1);
// The length of one day in seconds, the unit of the date axis keys; the tests build their offsets
// from it, for example 69120 s is 0.8 day and 51840 s is 0.6 day.
const double day = 86400;

// Builds one bar dated at midnight on firstDay plus dayOffset; the prices and volume are stored
// exactly as given.
KLineData makeBar(int dayOffset, double open, double high, double low, double close, qint64 volume)
{
    KLineData bar;
    bar.date = QDateTime(firstDay.addDays(dayOffset), QTime(0, 0));
    bar.open = open;
    bar.high = high;
    bar.low = low;
    bar.close = close;
    bar.volume = volume;
    return bar;
}

// A wavy, slowly rising daily series; bar i is dated firstDay + i.
QVector<KLineData> makeSeries(int count)
{
    QVector<KLineData> series;
    // The first bar opens at 100, and every later bar opens at the close of the bar before it.
    double previous = 100;
    for (int i = 0; i < count; ++i) {
        // Bar 0 closes at 100, and bar 7 closes at about 100 + 10·sin(1) + 0.35 ≈ 108.76; the sine
        // wave over a slow rise gives changing highs and lows in any window.
        const double close = 100 + 10 * std::sin(i / 7.0) + i * 0.05;
        // High and low sit 1 to 3 points above and 1 to 2 below the body, and the volume stays
        // between 100 and 599; for i = 0 this gives open 100, high 101, low 99, close 100 and
        // volume 100.
        series << makeBar(i, previous, qMax(previous, close) + 1 + (i % 3), qMin(previous, close) - 1 - (i % 2),
                          close, 100 + (i * 37) % 500);
        previous = close;
    }
    return series;
}

double keyOf(const KLineData &bar)
{
    // The chart's date axis uses seconds since the epoch as its key, so this is the key where a
    // bar's candle and volume bar are placed.
    return double(bar.date.toSecsSinceEpoch());
}

// Reaches into a built chart by the object names of its form and plot items.
struct Chart
{
    // Builds, shows and waits for the chart, so every axis rect has a real pixel size before a
    // test reads it or maps keys to pixels.
    explicit Chart(const QVector<KLineData> &series, const QString &name = QStringLiteral("AK-47 | 红线"))
        : widget(new KLineWidget(series, name))
    {
        widget->resize(1100, 750);
        widget->show();
        // A failing QVERIFY here only returns from the constructor, so the test then goes on with
        // plot possibly still null.
        QVERIFY(QTest::qWaitForWindowExposed(widget.data()));
        plot = widget->findChild<QCustomPlot *>(QStringLiteral("customPlot"));
    }
    // widget is a QPointer, so if the chart was already deleted (it sets WA_DeleteOnClose) data()
    // is null and this delete does nothing.
    ~Chart() { delete widget.data(); }

    // Axis rect 0 is the upper price pane and rect 1 the lower volume pane; an empty series builds
    // only one rect, so volumeRect() must not be used there.
    QCPAxisRect *priceRect() const { return plot->axisRect(0); }
    QCPAxisRect *volumeRect() const { return plot->axisRect(1); }
    QCPAxis *keyAxis() const { return priceRect()->axis(QCPAxis::atBottom); }
    QCPAxis *priceAxis() const { return priceRect()->axis(QCPAxis::atRight); }
    QCPAxis *volumeAxis() const { return volumeRect()->axis(QCPAxis::atRight); }
    template<class T>
    T *item(const char *name) const { return plot->findChild<T *>(QLatin1String(name)); }
    QCPItemText *text(const char *name) const { return item<QCPItemText>(name); }
    QCPItemStraightLine *line(const char *name) const { return item<QCPItemStraightLine>(name); }
    QString label(const char *name) const
    {
        // Assumes a QLabel with this name exists; a missing one crashes on the null pointer rather
        // than failing a compare.
        return widget->findChild<QLabel *>(QLatin1String(name))->text();
    }
    QStringList legend() const
    {
        QStringList texts;
        // Collects the legend texts in child order, which the tests compare by index against graph
        // order; labels waiting on deleteLater are still found, hence settleDeletions before
        // counting.
        for (QLabel *label : widget->findChild<QWidget *>(QStringLiteral("legendBox"))->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }
    QCPAbstractPlottable *plottable(const QString &name) const
    {
        // Matches on the plottable's name() rather than its object name, and returns the first
        // match, or null when none.
        for (int i = 0; i < plot->plottableCount(); ++i) {
            if (plot->plottable(i)->name() == name)
                return plot->plottable(i);
        }
        return nullptr;
    }
    // qobject_cast gives null if the named plottable is missing or of another type.
    QCPFinancial *candles() const { return qobject_cast<QCPFinancial *>(plottable(QStringLiteral("candles"))); }
    QCPBars *bars(const char *name) const { return qobject_cast<QCPBars *>(plottable(QLatin1String(name))); }

    void movePointer(const QPoint &pos) const
    {
        // A move with no buttons held, sent synchronously, so the widget's hover handling has run
        // before sendEvent returns.
        QMouseEvent event(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &event);
    }
    // Sets the dates in view so that one pixel is exactly 1/16 day and the pane starts two days
    // before the given key; returns the pixel column of a key offset from that key.
    std::function<int(double)> pixelGrid(double originKey) const
    {
        // Example: with a pane 800 px wide the range spans 800/16 = 50 days, and a key two days
        // past lower lands at left + 32.
        const int width = priceRect()->width();
        const double lower = originKey - 2 * day;
        // Setting the key axis also moves the volume pane's axis, as panesShareTheirDateRange
        // checks, so both panes share the grid.
        keyAxis()->setRange(lower, lower + width * day / 16);
        const int left = priceRect()->left();
        // Truncates towards lower, so any key inside a 5400-second slice maps to the same column;
        // moving one column left is how tests step just before a boundary.
        return [=](double key) { return left + int((key - lower) / (day / 16)); };
    }
    // Deletes every object queued with deleteLater, so findChildren no longer returns graphs or
    // labels the widget has dropped after a settings change.
    void settleDeletions() const { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QPointer<KLineWidget> widget;
    QCustomPlot *plot = nullptr;
};

// Reads the keys of the volume bars in the container's order, that is by ascending key.
QList<double> keysOf(const QCPBars *bars)
{
    QList<double> keys;
    for (auto it = bars->data()->constBegin(); it != bars->data()->constEnd(); ++it)
        keys << it->key;
    return keys;
}

// Runs the chart's settings dialog, fills its fields with the given texts and confirms it.
void acceptSettings(KLineWidget *widget, const QStringList &fields, QStringList *shownFields = nullptr)
{
    // Capturing by reference holds because click() does not return until the dialog has closed and
    // this lambda has run. A failing check inside returns only from the lambda.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<MASettingsDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        const QList<QLineEdit *> edits = dialog->findChildren<QLineEdit *>();
        QCOMPARE(edits.size(), 5);
        for (int i = 0; i < edits.size(); ++i) {
            if (shownFields)
                *shownFields << edits.at(i)->text();
            edits.at(i)->setText(fields.value(i));
        }
        // Confirming is what makes the widget take the new periods;
        // settingsDialogRejectedKeepsPeriods shows that closing without it keeps the old ones.
        dialog->findChild<QPushButton *>(QStringLiteral("BtnConfirm"))->click();
    });
    // Opens the dialog and blocks in its event loop until the queued lambda confirms it.
    widget->findChild<QPushButton *>(QStringLiteral("btnMASettings"))->click();
}

} // namespace

class TestKLineWidget : public QObject
{
    Q_OBJECT

private slots:
    void composesTwoPanesOnASharedDateAxis();
    void firstView_data();
    void firstView();
    void coloursFollowEachDaysOwnOpenAndClose();
    void panesShareTheirDateRange();
    void emptySeriesShowsPlaceholdersAndTakesPeriods();
    void infoPanel_data();
    void infoPanel();
    void trendRepolishesOnlyOnChange();
    void movingAveragesUseTheWholeSeries();
    void movingAveragesForShortSeries();
    void settingsDialogChangesTheLines();
    void settingsDialogFields_data();
    void settingsDialogFields();
    void settingsDialogRejectedKeepsPeriods();
    void crosshairSnapsToNearestBar();
    void crosshairKeepsStateOutsideThePlottedBars();
    void crosshairOverVolumeAndOffThePanes();
    void crosshairOnSeriesOutOfDateOrder();
    void markersFollowTheVisibleDates();
    void markersAndRangesWithoutBarsInView();
    void topValueLabelIsWhole();
};

void TestKLineWidget::composesTwoPanesOnASharedDateAxis()
{
    Chart chart(makeSeries(120));
    // The window title is the item name followed by a fixed suffix, and the header label shows the
    // name unchanged, including its non-ASCII text.
    QCOMPARE(chart.widget->windowTitle(), QStringLiteral("AK-47 | 红线 - 历史行情深度分析"));
    QCOMPARE(chart.label("lblName"), QStringLiteral("AK-47 | 红线"));
    QVERIFY(chart.widget->testAttribute(Qt::WA_DeleteOnClose));

    QCOMPARE(chart.plot->axisRectCount(), 2);
    QCPLayoutGrid *layout = chart.plot->plotLayout();
    QCOMPARE(layout->element(1, 0), chart.volumeRect());
    // The price pane gets three times the height of the volume pane.
    QCOMPARE(layout->rowStretchFactors(), (QList<double>{3.0, 1.0}));
    // One margin group on both left and right sides of both panes keeps their plot areas the same
    // width, so a date lines up vertically across them.
    QCPMarginGroup *group = chart.priceRect()->marginGroup(QCP::msLeft);
    QVERIFY(group);
    QCOMPARE(chart.priceRect()->marginGroup(QCP::msRight), group);
    QCOMPARE(chart.volumeRect()->marginGroup(QCP::msLeft), group);
    QCOMPARE(chart.volumeRect()->marginGroup(QCP::msRight), group);

    QCPAxis *volumeKeyAxis = chart.volumeRect()->axis(QCPAxis::atBottom);
    // Both key axes share one ticker object, so the dates are formatted alike, but only the lower
    // axis shows its tick labels.
    QCOMPARE(chart.keyAxis()->ticker(), volumeKeyAxis->ticker());
    auto dates = chart.keyAxis()->ticker().dynamicCast<QCPAxisTickerDateTime>();
    QVERIFY(dates);
    QCOMPARE(dates->dateTimeFormat(), QStringLiteral("MM-dd"));
    QVERIFY(!chart.keyAxis()->tickLabels());
    QVERIFY(volumeKeyAxis->tickLabels());

    for (QCPAxisRect *rect : {chart.priceRect(), chart.volumeRect()}) {
        QVERIFY(!rect->axis(QCPAxis::atLeft)->visible());
        QVERIFY(rect->axis(QCPAxis::atRight)->visible());
        QVERIFY(rect->axis(QCPAxis::atRight)->grid()->visible());
        // Dragging and zooming act on dates only; the value ranges are set by the widget from the
        // bars in view, as markersFollowTheVisibleDates checks.
        QCOMPARE(rect->rangeDrag(), Qt::Horizontal);
        QCOMPARE(rect->rangeZoom(), Qt::Horizontal);
    }
    QCOMPARE(chart.priceAxis()->ticker()->tickCount(), 5);
    QCOMPARE(chart.volumeAxis()->ticker()->tickCount(), 3);
    QCOMPARE(chart.priceRect()->minimumMargins().right(), 25);
    QVERIFY(chart.priceRect()->minimumMargins().top() >= 5); // room for the top value label
    QCOMPARE(chart.volumeRect()->minimumMargins(), QMargins(0, 0, 25, 0));
    QVERIFY(!chart.plot->legend->visible());

    QCPLayer *overlay = chart.plot->layer(QStringLiteral("overlay"));
    // Crosshair lines and tags live on a buffered layer, so redrawing them need not redraw the
    // candles; the crosshair tests count that no full replot happens.
    QCOMPARE(overlay->mode(), QCPLayer::lmBuffered);
    for (const char *name : {"crossVLine", "crossHLine", "volVLine", "volHLine"}) {
        QCOMPARE(chart.line(name)->layer(), overlay);
        QVERIFY(!chart.line(name)->visible());
    }
    for (const char *name : {"dateTag", "priceTag", "volumeTag"}) {
        QCOMPARE(chart.text(name)->layer(), overlay);
        QVERIFY(!chart.text(name)->visible());
    }
    // The high marker belongs with the plotted data rather than with the crosshair overlay.
    QCOMPARE(chart.text("highMarker")->layer()->name(), QStringLiteral("main"));
}

void TestKLineWidget::firstView_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("plotted");
    QTest::addColumn<int>("firstInView");

    // The chart shows at most the last 80 bars and plots at most the last 300; for 301 bars, bar 0
    // is dropped and the first view starts at bar 301 − 80 = 221.
    QTest::newRow("1 bar") << 1 << 1 << 0;
    QTest::newRow("80 bars: all in view") << 80 << 80 << 0;
    QTest::newRow("81 bars: the last 80 in view") << 81 << 81 << 1;
    QTest::newRow("300 bars: all plotted") << 300 << 300 << 220;
    QTest::newRow("301 bars: the last 300 plotted") << 301 << 300 << 221;
}

void TestKLineWidget::firstView()
{
    QFETCH(int, count);
    QFETCH(int, plotted);
    QFETCH(int, firstInView);
    const QVector<KLineData> series = makeSeries(count);
    Chart chart(series);

    QCOMPARE(chart.candles()->data()->size(), plotted);
    QCOMPARE(chart.bars("risingVolume")->data()->size() + chart.bars("fallingVolume")->data()->size(), plotted);
    // The first plotted candle is the bar at count − plotted, showing that the plotted bars are
    // the latest ones.
    QCOMPARE(chart.candles()->data()->constBegin()->key, keyOf(series.at(count - plotted)));

    const QCPRange view = chart.keyAxis()->range();
    // The view extends 69120 s, that is 0.8 day, beyond the first and last bars in view, so the
    // outer candles are drawn whole.
    QCOMPARE(view.lower, keyOf(series.at(firstInView)) - 69120);
    QCOMPARE(view.upper, keyOf(series.last()) + 69120);
    QCOMPARE(chart.volumeRect()->axis(QCPAxis::atBottom)->range(), view);

    double maxHigh = 0, minLow = 9999999;
    qint64 maxVolume = 0;
    for (int i = firstInView; i < count; ++i) {
        maxHigh = qMax(maxHigh, series.at(i).high);
        minLow = qMin(minLow, series.at(i).low);
        maxVolume = qMax(maxVolume, series.at(i).volume);
    }
    // The price range pads the spread of the bars in view by a tenth on each side, while the
    // volume range starts at 0 and leaves a tenth of the highest volume above it.
    const double pad = (maxHigh - minLow) * 0.1;
    QCOMPARE(chart.priceAxis()->range().lower, minLow - pad);
    QCOMPARE(chart.priceAxis()->range().upper, maxHigh + pad);
    QCOMPARE(chart.volumeAxis()->range().lower, 0.0);
    QCOMPARE(chart.volumeAxis()->range().upper, maxVolume * 1.1);

    // The header shows the last day against the day before (or its own open when alone).
    const double previous = count > 1 ? series.at(count - 2).close : series.last().open;
    QCOMPARE(chart.label("lblPrice"), QString::number(series.last().close, 'f', 2));
    // Only the sign of the change is checked here; infoPanel checks the exact text.
    QCOMPARE(chart.label("lblChange").startsWith(QLatin1Char('-')), series.last().close < previous);
}

void TestKLineWidget::coloursFollowEachDaysOwnOpenAndClose()
{
    const QVector<KLineData> series = {
        makeBar(0, 10, 12, 9, 11, 100),   // rising
        makeBar(1, 11, 12, 9, 10, 200),   // falling
        makeBar(2, 10, 11, 9, 10, 300),   // unchanged counts as rising
        makeBar(3, 5, 7, 4, 6, 400),      // below the day before, yet rising on its own
    };
    Chart chart(series);

    // Rising days are drawn in this pink and falling days in this green, for candles and volume
    // bars alike.
    const QColor rising(251, 104, 136), falling(108, 211, 176);
    QCPFinancial *candles = chart.candles();
    QCOMPARE(candles->chartStyle(), QCPFinancial::csCandlestick);
    QVERIFY(candles->twoColored());
    QCOMPARE(candles->brushPositive().color(), rising);
    QCOMPARE(candles->penPositive().color(), rising);
    QCOMPARE(candles->brushNegative().color(), falling);
    QCOMPARE(candles->penNegative().color(), falling);
    // Candles and volume bars are 0.6 day wide (51840 s), leaving gaps between days.
    QCOMPARE(candles->width(), 51840.0);

    QCPBars *up = chart.bars("risingVolume");
    QCPBars *down = chart.bars("fallingVolume");
    QCOMPARE(up->brush().color(), rising);
    QCOMPARE(down->brush().color(), falling);
    QCOMPARE(up->width(), 51840.0);
    // Bars 0, 2 and 3 close at or above their own open and so go to the rising set, whatever the
    // day before did; bar 1 alone is falling.
    QCOMPARE(keysOf(up), (QList<double>{keyOf(series[0]), keyOf(series[2]), keyOf(series[3])}));
    QCOMPARE(keysOf(down), QList<double>{keyOf(series[1])});
    // A volume bar's height is the day's volume, here bar 1's 200.
    QCOMPARE(down->data()->constBegin()->value, 200.0);
}

void TestKLineWidget::panesShareTheirDateRange()
{
    Chart chart(makeSeries(200));
    QCPAxis *volumeKeyAxis = chart.volumeRect()->axis(QCPAxis::atBottom);

    const QCPRange dragged(chart.keyAxis()->range().lower - 10 * day, chart.keyAxis()->range().upper - 10 * day);
    // A change on either key axis is mirrored to the other, whichever pane the user drags or zooms
    // in.
    volumeKeyAxis->setRange(dragged);
    QCOMPARE(chart.keyAxis()->range(), dragged);

    const QCPRange zoomed(dragged.lower + 20 * day, dragged.upper);
    chart.keyAxis()->setRange(zoomed);
    QCOMPARE(volumeKeyAxis->range(), zoomed);
}

void TestKLineWidget::emptySeriesShowsPlaceholdersAndTakesPeriods()
{
    Chart chart({}, QStringLiteral("空白饰品"));
    QCOMPARE(chart.label("lblName"), QStringLiteral("空白饰品"));
    for (const char *name : {"lblPrice", "lblChange", "lblVol", "lblHigh", "lblLow", "lblOpen", "lblClose", "lblDate"})
        QCOMPARE(chart.label(name), QStringLiteral("--"));
    // With no bars only one axis rect is built and nothing is plotted, so Chart's volume helpers
    // must not be used in this test.
    QCOMPARE(chart.plot->axisRectCount(), 1);
    QCOMPARE(chart.plot->plottableCount(), 0);
    QCOMPARE(chart.plot->itemCount(), 0);

    // Accepting the dialog without panes must not draw into a pane that does not exist.
    acceptSettings(chart.widget, {QStringLiteral("7"), QString(), QStringLiteral("21")});
    // No graphs are drawn, since there is no price pane for them to go in.
    QCOMPARE(chart.plot->graphCount(), 0);
    chart.settleDeletions();
    QVERIFY(chart.legend().isEmpty());

    QStringList shown;
    // Reopening the dialog shows the periods accepted above, so an empty chart still keeps what it
    // was given.
    acceptSettings(chart.widget, {}, &shown);
    QCOMPARE(shown, (QStringList{QStringLiteral("7"), QString(), QStringLiteral("21"), QString(), QString()}));

    // The pointer over an empty plot changes nothing.
    chart.movePointer(chart.priceRect()->rect().center());
    // The header keeps its placeholders because there is no bar to snap to.
    QCOMPARE(chart.label("lblPrice"), QStringLiteral("--"));
}

void TestKLineWidget::infoPanel_data()
{
    QTest::addColumn<QVector<KLineData>>("series");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("trend");

    // The change is measured from the day before's close: (10.5 − 10) / 10 = +5.00%, and the trend
    // property tells the style sheet which colour to use.
    QTest::newRow("rise") << QVector<KLineData>{makeBar(0, 9, 10, 9, 10, 5), makeBar(1, 10, 11, 10, 10.5, 1234)}
                          << "10.50" << "+5.00%" << "up";
    // A close equal to the day before's gives 0.00% with no sign, yet its trend is still up.
    QTest::newRow("unchanged") << QVector<KLineData>{makeBar(0, 9, 10, 9, 10, 5), makeBar(1, 11, 11, 10, 10, 1234)}
                               << "10.00" << "0.00%" << "up";
    QTest::newRow("fall") << QVector<KLineData>{makeBar(0, 9, 10, 9, 10, 5), makeBar(1, 10, 10, 8, 9, 1234)}
                          << "9.00" << "-10.00%" << "down";
    // With a previous close of 0 no percentage can be computed, and the label shows +0.00% with an
    // up trend.
    QTest::newRow("previous close 0") << QVector<KLineData>{makeBar(0, 0, 0, 0, 0, 5), makeBar(1, 4, 5, 3, 5, 1234)}
                                      << "5.00" << "+0.00%" << "up";
    // A single bar is measured against its own open: (6 − 8) / 8 = −25.00%.
    QTest::newRow("single bar against its own open") << QVector<KLineData>{makeBar(0, 8, 8.5, 5.5, 6, 1234)}
                                                     << "6.00" << "-25.00%" << "down";
}

void TestKLineWidget::infoPanel()
{
    QFETCH(QVector<KLineData>, series);
    QFETCH(QString, price);
    QFETCH(QString, change);
    QFETCH(QString, trend);
    Chart chart(series);
    const KLineData &last = series.last();

    QCOMPARE(chart.label("lblPrice"), price);
    QCOMPARE(chart.label("lblChange"), change);
    QCOMPARE(chart.widget->findChild<QLabel *>(QStringLiteral("lblPrice"))->property("trend").toString(), trend);
    QCOMPARE(chart.widget->findChild<QLabel *>(QStringLiteral("lblChange"))->property("trend").toString(), trend);
    // Volume is shown as a whole number, and prices with two decimals.
    QCOMPARE(chart.label("lblVol"), QStringLiteral("1234"));
    QCOMPARE(chart.label("lblHigh"), QString::number(last.high, 'f', 2));
    QCOMPARE(chart.label("lblLow"), QString::number(last.low, 'f', 2));
    QCOMPARE(chart.label("lblOpen"), QString::number(last.open, 'f', 2));
    QCOMPARE(chart.label("lblClose"), price);
    QCOMPARE(chart.label("lblDate"), last.date.toString(QStringLiteral("yyyy-MM-dd")));
}

void TestKLineWidget::trendRepolishesOnlyOnChange()
{
    struct CountingStyle : QProxyStyle
    {
        // Counts every polish, so the test can tell when the widget asks for a new style after its
        // trend property changes.
        void polish(QWidget *widget) override
        {
            ++polished;
            QProxyStyle::polish(widget);
        }
        int polished = 0;
    };

    // Days 1 and 2 rise, day 3 is unchanged (still "up"), day 4 falls.
    const QVector<KLineData> series = {makeBar(0, 10, 11, 9, 10, 1), makeBar(1, 10, 12, 9, 11, 1),
                                       makeBar(2, 11, 13, 10, 12, 1), makeBar(3, 12, 13, 11, 12, 1),
                                       makeBar(4, 12, 13, 10, 11, 1)};
    // Declared before the chart, so it is destroyed after the chart and the label never points at
    // a dead style.
    CountingStyle style; // outlives the chart that uses it
    Chart chart(series);
    auto *price = chart.widget->findChild<QLabel *>(QStringLiteral("lblPrice"));
    price->setStyle(&style);
    // setStyle itself polishes the label, so the count starts from zero only after it.
    style.polished = 0;
    // Bar 0 sits 32 columns into the pane, and every later bar 16 columns further on, so each
    // pointer position below lands on its bar's key.
    const auto column = chart.pixelGrid(keyOf(series[0]));
    const int y = chart.priceRect()->rect().center().y();
    QCOMPARE(price->property("trend").toString(), QStringLiteral("down")); // the last day falls

    // Hovering day 1 switches the trend from down to up, which needs one repolish.
    chart.movePointer(QPoint(column(keyOf(series[1])), y));
    QCOMPARE(price->property("trend").toString(), QStringLiteral("up"));
    QCOMPARE(style.polished, 1);
    // Days 2 and 3 are both up, so the header text changes but the trend does not, and no repolish
    // follows.
    for (int i : {2, 3}) {
        chart.movePointer(QPoint(column(keyOf(series[i])), y));
        QCOMPARE(chart.label("lblDate"), series[i].date.toString(QStringLiteral("yyyy-MM-dd")));
    }
    QCOMPARE(style.polished, 1);
    // Day 4 falls, so the trend changes back and a second repolish is counted.
    chart.movePointer(QPoint(column(keyOf(series[4])), y));
    QCOMPARE(price->property("trend").toString(), QStringLiteral("down"));
    QCOMPARE(style.polished, 2);
}

void TestKLineWidget::movingAveragesUseTheWholeSeries()
{
    const QVector<KLineData> series = makeSeries(400);
    Chart chart(series);
    // Mean of the closes of the period bars ending at index; index − period + 1 must be at least
    // 0.
    const auto average = [&](int index, int period) {
        double sum = 0;
        for (int i = index - period + 1; i <= index; ++i)
            sum += series.at(i).close;
        return sum / period;
    };

    QCOMPARE(chart.plot->graphCount(), 4);
    const QList<int> periods{5, 10, 30, 60};
    // The default lines are MA5, MA10, MA30 and MA60 in these colours, each drawn with a 1.5-px
    // pen against the price axis.
    const QList<QColor> colours{QColor(50, 50, 50), QColor(255, 140, 0), QColor(200, 0, 200), QColor(0, 150, 0)};
    const QStringList legend = chart.legend();
    QCOMPARE(legend.size(), 4);
    for (int g = 0; g < 4; ++g) {
        QCPGraph *graph = chart.plot->graph(g);
        QCOMPARE(graph->name(), QStringLiteral("MA%1").arg(periods[g]));
        QCOMPARE(graph->pen().color(), colours[g]);
        QCOMPARE(graph->pen().widthF(), 1.5);
        QCOMPARE(graph->valueAxis(), chart.priceAxis());
        // 300 bars are plotted from index 100; the earlier bars feed the sums.
        QCOMPARE(graph->data()->size(), 300);
        // The first plotted average at bar 100 already has a value for every period, because its
        // sums reach back into bars 41 to 99, which are not plotted.
        QCOMPARE(graph->data()->constBegin()->key, keyOf(series.at(100)));
        QCOMPARE(graph->data()->constBegin()->value, average(100, periods[g]));
        QCOMPARE((graph->data()->constEnd() - 1)->value, average(399, periods[g]));
        // Each legend entry is the line's colour, its name and its value at the last bar, with two
        // decimals.
        QCOMPARE(legend[g], QStringLiteral("<font color='%1'>\u2014 MA%2:</font> %3")
                                .arg(colours[g].name())
                                .arg(periods[g])
                                .arg(QString::number(average(399, periods[g]), 'f', 2)));
    }
}

void TestKLineWidget::movingAveragesForShortSeries()
{
    const QVector<KLineData> series = makeSeries(20);
    Chart chart(series);
    QCOMPARE(chart.plot->graphCount(), 4);
    // With 20 bars, a period of p gives 20 − p + 1 points: 16 for MA5, 11 for MA10, and none for
    // 30 or 60.
    QCOMPARE(chart.plot->graph(0)->data()->size(), 16); // MA5 only from the 5th bar
    QCOMPARE(chart.plot->graph(0)->data()->constBegin()->key, keyOf(series.at(4)));
    QCOMPARE(chart.plot->graph(1)->data()->size(), 11);
    QCOMPARE(chart.plot->graph(2)->data()->size(), 0);
    QCOMPARE(chart.plot->graph(3)->data()->size(), 0);
    const QStringList legend = chart.legend();
    // A line with no points still gets a legend entry, its value shown as "--".
    QCOMPARE(legend.value(2), QStringLiteral("<font color='#c800c8'>\u2014 MA30:</font> --"));
    QCOMPARE(legend.value(3), QStringLiteral("<font color='#009600'>\u2014 MA60:</font> --"));
}

void TestKLineWidget::settingsDialogChangesTheLines()
{
    const QVector<KLineData> series = makeSeries(50);
    Chart chart(series);

    QStringList shown;
    acceptSettings(chart.widget, {QStringLiteral("5"), QString(), QStringLiteral("20")}, &shown);
    // The dialog has five fields; the default chart fills the first four and leaves the fifth
    // blank.
    QCOMPARE(shown, (QStringList{QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("30"),
                                 QStringLiteral("60"), QString()}));
    chart.settleDeletions();
    // Blank fields are dropped, leaving two lines, and the colours follow the remaining line's
    // position: MA20 is second and so takes the orange used for the second default line.
    QCOMPARE(chart.plot->graphCount(), 2);
    QCOMPARE(chart.plot->graph(0)->name(), QStringLiteral("MA5"));
    QCOMPARE(chart.plot->graph(1)->name(), QStringLiteral("MA20"));
    QCOMPARE(chart.plot->graph(1)->pen().color(), QColor(255, 140, 0));
    QCOMPARE(chart.legend().size(), 2);
    QVERIFY(chart.legend().at(1).startsWith(QStringLiteral("<font color='#ff8c00'>\u2014 MA20:</font> ")));

    // The same period twice: two lines in two colours; period 1 runs through the closes.
    acceptSettings(chart.widget, {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("7"),
                                  QStringLiteral("8"), QStringLiteral("9")});
    chart.settleDeletions();
    QCOMPARE(chart.plot->graphCount(), 5);
    // Two lines with the same period are both kept, each with the colour of its own slot; the
    // fifth slot's colour is blue.
    QCOMPARE(chart.plot->graph(1)->pen().color(), QColor(255, 140, 0));
    QCOMPARE(chart.plot->graph(4)->pen().color(), QColor(0, 100, 255));
    // A period of 1 averages a single close, so its last point equals the last close.
    QCOMPARE((chart.plot->graph(0)->data()->constEnd() - 1)->value, series.last().close);
    QCOMPARE(chart.legend().size(), 5);

    // All fields blank removes every line and every legend entry.
    acceptSettings(chart.widget, {});
    chart.settleDeletions();
    QCOMPARE(chart.plot->graphCount(), 0);
    QVERIFY(chart.legend().isEmpty());
}

void TestKLineWidget::settingsDialogFields_data()
{
    QTest::addColumn<QVector<int>>("given");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QVector<int>>("returned");

    const QString blank;
    QTest::newRow("starting periods") << QVector<int>{5, 10, 30, 60} << QStringList()
                                      << QStringList{"5", "10", "30", "60", blank} << QVector<int>{5, 10, 30, 60, 0};
    // Periods below 1 show as blank, and periods after the fifth are dropped.
    QTest::newRow("zero, negative and a sixth period") << QVector<int>{0, -3, 7, 8, 9, 10} << QStringList()
                                                      << QStringList{blank, blank, "7", "8", "9"}
                                                      << QVector<int>{0, 0, 7, 8, 9};
    // Text that was pasted in is read leniently: surrounding spaces are trimmed, and blank, zero
    // or non-numeric text gives 0.
    QTest::newRow("padded, blank and zero text") << QVector<int>{} << QStringList{" 20 ", "", "0", "abc", "999"}
                                                 << QStringList{blank, blank, blank, blank, blank}
                                                 << QVector<int>{20, 0, 0, 0, 999};
}

void TestKLineWidget::settingsDialogFields()
{
    QFETCH(QVector<int>, given);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, shown);
    QFETCH(QVector<int>, returned);

    MASettingsDialog dialog(given, false);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("均线参数设置"));
    const QList<QLineEdit *> edits = dialog.findChildren<QLineEdit *>();
    QCOMPARE(edits.size(), 5);
    QStringList texts;
    for (QLineEdit *edit : edits) {
        texts << edit->text();
        QCOMPARE(edit->placeholderText(), QStringLiteral("留空不显示"));
    }
    QCOMPARE(texts, shown);
    for (int i = 0; i < typed.size(); ++i)
        edits.at(i)->setText(typed.at(i)); // as if pasted: the validator is not asked
    QCOMPARE(dialog.periods(), returned);

    QVERIFY(dialog.styleSheet().contains(QStringLiteral("background-color: #FFFFFF")));
    // The second constructor argument picks the dark look, checked here by the background colour
    // in the style sheet.
    MASettingsDialog dark(given, true);
    QVERIFY(dark.styleSheet().contains(QStringLiteral("background-color: #2B2B2B")));
}

void TestKLineWidget::settingsDialogRejectedKeepsPeriods()
{
    Chart chart(makeSeries(50));
    // Edits the first field, then closes the dialog without confirming, so the chart must keep its
    // four default lines.
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        dialog->findChildren<QLineEdit *>().first()->setText(QStringLiteral("3"));
        dialog->close();
    });
    chart.widget->findChild<QPushButton *>(QStringLiteral("btnMASettings"))->click();
    QCOMPARE(chart.plot->graphCount(), 4);
    QCOMPARE(chart.plot->graph(0)->name(), QStringLiteral("MA5"));
}

void TestKLineWidget::crosshairSnapsToNearestBar()
{
    const QVector<KLineData> series = makeSeries(100);
    Chart chart(series);
    // Bar 20 sits 32 columns into the pane and every later bar 16 columns further on, so columns
    // near bars 30 to 41 stay inside the pane.
    const auto column = chart.pixelGrid(keyOf(series.at(20)));
    // Hovering must redraw only the overlay layer; a full replot would emit afterReplot, and its
    // count is checked as zero at the end.
    QSignalSpy fullReplots(chart.plot, &QCustomPlot::afterReplot);
    const QRect price = chart.priceRect()->rect();
    const int y = price.center().y();

    // A quarter day after bar 30: bar 30.
    chart.movePointer(QPoint(column(keyOf(series.at(30)) + day / 4), y));
    QCPItemText *dateTag = chart.text("dateTag");
    QVERIFY(dateTag->visible());
    QCOMPARE(dateTag->text(), series.at(30).date.toString(QStringLiteral("yyyy-MM-dd")));
    // The date tag stands on the snapped bar's key at y = 1 in axis-rect ratio, that is at the
    // pane's bottom edge, hanging down below it.
    QCOMPARE(dateTag->position->coords(), QPointF(keyOf(series.at(30)), 1));
    QCOMPARE(dateTag->position->typeY(), QCPItemPosition::ptAxisRectRatio);
    QCOMPARE(dateTag->positionAlignment(), Qt::AlignTop | Qt::AlignHCenter);
    QCOMPARE(chart.line("crossVLine")->point1->coords().x(), keyOf(series.at(30)));
    QVERIFY(chart.line("crossVLine")->visible());
    QVERIFY(chart.line("volVLine")->visible());
    QCOMPARE(chart.line("volVLine")->point1->coords().x(), keyOf(series.at(30)));
    QVERIFY(chart.line("crossHLine")->visible());
    QVERIFY(!chart.line("volHLine")->visible());
    QVERIFY(!chart.text("volumeTag")->visible());

    // The horizontal line and price tag follow the pointer's own height rather than the bar's
    // close.
    const double value = chart.priceAxis()->pixelToCoord(y);
    QCPItemText *priceTag = chart.text("priceTag");
    QVERIFY(priceTag->visible());
    QCOMPARE(priceTag->text(), QString::number(value, 'f', 2));
    // At the pane's right edge, or as far left of it as keeps the tag inside the chart.
    QCOMPARE(priceTag->position->coords().y(), value);
    QVERIFY(priceTag->position->coords().x() <= 1);
    QVERIFY(priceTag->right->pixelPosition().x() <= chart.plot->width());
    QCOMPARE(priceTag->positionAlignment(), Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(chart.line("crossHLine")->point1->coords().y(), value);

    QCOMPARE(chart.label("lblDate"), series.at(30).date.toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(chart.label("lblClose"), QString::number(series.at(30).close, 'f', 2));
    // The header's change for a hovered day is measured from the close of the bar before it, with
    // a plus sign only above zero.
    const double change = (series.at(30).close - series.at(29).close) / series.at(29).close * 100;
    QCOMPARE(chart.label("lblChange"), (change > 0 ? QStringLiteral("+") : QString()) + QString::number(change, 'f', 2) + "%");
    // MA5 at bar 30 averages bars 26 to 30.
    const auto ma5 = (series.at(26).close + series.at(27).close + series.at(28).close + series.at(29).close
                      + series.at(30).close) / 5;
    QVERIFY(chart.legend().at(0).endsWith(QStringLiteral(" ") + QString::number(ma5, 'f', 2)));
    QVERIFY(chart.legend().at(3).endsWith(QStringLiteral(" --"))); // bar 30 is before MA60's first value

    // Exactly half-way between bars 40 and 41: the later one.
    chart.movePointer(QPoint(column(keyOf(series.at(40)) + day / 2), y));
    QCOMPARE(dateTag->text(), series.at(41).date.toString(QStringLiteral("yyyy-MM-dd")));
    // Just before half-way: the earlier one.
    chart.movePointer(QPoint(column(keyOf(series.at(40)) + day / 2) - 1, y));
    QCOMPARE(dateTag->text(), series.at(40).date.toString(QStringLiteral("yyyy-MM-dd")));

    QCOMPARE(fullReplots.count(), 0);
}

void TestKLineWidget::crosshairKeepsStateOutsideThePlottedBars()
{
    const QVector<KLineData> series = makeSeries(400);
    Chart chart(series);
    const int y = chart.priceRect()->rect().center().y();

    // Left of, and exactly on, the first plotted bar (index 100): nothing changes.
    const auto column = chart.pixelGrid(keyOf(series.at(100)));
    // On the first plotted bar itself, as well as left of it, the crosshair stays hidden and the
    // header keeps the last day.
    chart.movePointer(QPoint(column(keyOf(series.at(100))), y));
    QVERIFY(!chart.text("dateTag")->visible());
    QCOMPARE(chart.label("lblDate"), series.last().date.toString(QStringLiteral("yyyy-MM-dd")));
    chart.movePointer(QPoint(column(keyOf(series.at(100)) - day), y));
    QVERIFY(!chart.line("crossVLine")->visible());

    chart.movePointer(QPoint(column(keyOf(series.at(101))), y));
    QCOMPARE(chart.label("lblDate"), series.at(101).date.toString(QStringLiteral("yyyy-MM-dd")));
    // MA60 at bar 101 is fed by the bars before the plotted ones.
    QVERIFY(!chart.legend().at(3).endsWith(QStringLiteral(" --")));

    // Right of the last bar: the previous state stays.
    const auto lastColumn = chart.pixelGrid(keyOf(series.last()) - 10 * day);
    // Past the last bar the crosshair and header keep showing bar 101 from the move before.
    chart.movePointer(QPoint(lastColumn(keyOf(series.last()) + day), y));
    QCOMPARE(chart.label("lblDate"), series.at(101).date.toString(QStringLiteral("yyyy-MM-dd")));
    QVERIFY(chart.text("dateTag")->visible());
}

void TestKLineWidget::crosshairOverVolumeAndOffThePanes()
{
    const QVector<KLineData> series = makeSeries(100);
    Chart chart(series);
    QSignalSpy fullReplots(chart.plot, &QCustomPlot::afterReplot);
    const auto column = chart.pixelGrid(keyOf(series.at(50)));
    const int x = column(keyOf(series.at(60)));

    const QRect volume = chart.volumeRect()->rect();
    // Over the volume pane the vertical lines appear in both panes, but the horizontal line and
    // value tag appear only in the volume pane.
    chart.movePointer(QPoint(x, volume.center().y()));
    const double volumeValue = chart.volumeAxis()->pixelToCoord(volume.center().y());
    QVERIFY(chart.line("crossVLine")->visible());
    QVERIFY(chart.line("volVLine")->visible());
    QVERIFY(!chart.line("crossHLine")->visible());
    QVERIFY(!chart.text("priceTag")->visible());
    QVERIFY(chart.line("volHLine")->visible());
    QCOMPARE(chart.line("volHLine")->point1->coords().y(), volumeValue);
    QCPItemText *volumeTag = chart.text("volumeTag");
    QVERIFY(volumeTag->visible());
    // The volume tag shows whole units and sits at the volume pane's right edge, x = 1 in
    // axis-rect ratio.
    QCOMPARE(volumeTag->text(), QString::number(volumeValue, 'f', 0));
    QCOMPARE(volumeTag->position->coords(), QPointF(1, volumeValue));
    QCOMPARE(chart.label("lblDate"), series.at(60).date.toString(QStringLiteral("yyyy-MM-dd")));

    // Over the price axis, right of the upper pane: everything hides, the header shows the last day.
    const QRect price = chart.priceRect()->rect();
    // Five pixels right of the price pane is over its axis and so outside both panes, which hides
    // every crosshair part and returns the header to the last day.
    chart.movePointer(QPoint(price.right() + 5, price.center().y()));
    for (const char *name : {"crossVLine", "crossHLine", "volVLine", "volHLine"})
        QVERIFY2(!chart.line(name)->visible(), name);
    for (const char *name : {"dateTag", "priceTag", "volumeTag"})
        QVERIFY2(!chart.text(name)->visible(), name);
    QCOMPARE(chart.label("lblDate"), series.last().date.toString(QStringLiteral("yyyy-MM-dd")));

    // The gap between the panes behaves the same.
    chart.movePointer(QPoint(x, price.center().y()));
    QVERIFY(chart.text("dateTag")->visible());
    // Checks there is a gap between the panes, so the next move really lands in it.
    QVERIFY(price.bottom() + 1 < volume.top());
    chart.movePointer(QPoint(x, price.bottom() + 1));
    QVERIFY(!chart.text("dateTag")->visible());
    QCOMPARE(chart.label("lblDate"), series.last().date.toString(QStringLiteral("yyyy-MM-dd")));

    QCOMPARE(fullReplots.count(), 0);
}

void TestKLineWidget::crosshairOnSeriesOutOfDateOrder()
{
    // Newest first, with one day out of place: the crosshair still names the bar under it.
    QVector<KLineData> series;
    // Offsets 29 down to 0, so series index j holds day 29 − j; the swap then exchanges days 26
    // and 12 at indexes 3 and 17.
    for (int i = 29; i >= 0; --i)
        series << makeBar(i, 10 + i, 12 + i, 9 + i, 11 + i, 100 + i);
    std::swap(series[3], series[17]);
    Chart chart(series);
    // Day 0 sits 32 columns into the pane, so every date up to day 29 falls inside it.
    const auto column = chart.pixelGrid(double(QDateTime(firstDay, QTime(0, 0)).toSecsSinceEpoch()));
    const int y = chart.priceRect()->rect().center().y();

    for (int dayOffset : {1, 12, 26, 29}) {
        const QDateTime date(firstDay.addDays(dayOffset), QTime(0, 0));
        // An eighth of a day before each date is nearer to that bar than to any other, so the snap
        // must pick it whatever its position in the vector.
        chart.movePointer(QPoint(column(double(date.toSecsSinceEpoch()) - day / 8), y));
        QCOMPARE(chart.text("dateTag")->text(), date.toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(chart.label("lblDate"), date.toString(QStringLiteral("yyyy-MM-dd")));
        // Day d closes at 11 + d, which identifies the bar whose data the header shows.
        QCOMPARE(chart.label("lblClose"), QString::number(11 + dayOffset, 'f', 2));
        QCOMPARE(chart.line("crossVLine")->point1->coords().x(), double(date.toSecsSinceEpoch()));
    }
}

void TestKLineWidget::markersFollowTheVisibleDates()
{
    QVector<KLineData> series;
    for (int i = 0; i < 40; ++i)
        series << makeBar(i, 20, 25, 15, 21, 100);
    // The left half's highest bar, used once the view is narrowed to bars 0 to 20.
    series[5].high = 40;     // highest, left part
    series[30].high = 50;    // highest overall, right part
    // A later equal high, so the marker must keep the first bar that reaches the maximum.
    series[33].high = 50;    // the same high later: the marker keeps the earlier one
    // A low of 0 is skipped, so bar 9's 3 is the lowest low.
    series[8].low = 0;       // a low of 0 is ignored
    series[9].low = 3;
    series[10].volume = 900;
    for (int i = 35; i < 40; ++i)
        series[i] = makeBar(i, 20, 20, 20, 20, 100);
    Chart chart(series);
    QCPItemText *high = chart.text("highMarker");
    QCPItemText *low = chart.text("lowMarker");

    // The first view spans all 40 bars: the highest is in the right half.
    QVERIFY(high->visible());
    QCOMPARE(high->position->coords(), QPointF(keyOf(series[30]), 50));
    // In the right half of the view the high marker sits left of its bar with the arrow pointing
    // right; in the left half it sits right of its bar with the arrow pointing left, as the low
    // marker does here.
    QCOMPARE(high->text(), QStringLiteral("50.00 \u2192"));
    QCOMPARE(high->positionAlignment(), Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(low->position->coords(), QPointF(keyOf(series[9]), 3));
    QCOMPARE(low->text(), QStringLiteral("\u2190 3.00"));
    QCOMPARE(low->positionAlignment(), Qt::AlignLeft | Qt::AlignVCenter);

    // Dragging to bars 0 to 20 (both ends included).
    chart.keyAxis()->setRange(keyOf(series[0]), keyOf(series[20]));
    QCOMPARE(high->position->coords(), QPointF(keyOf(series[5]), 40));
    QCOMPARE(high->text(), QStringLiteral("\u2190 40.00"));
    // In bars 0 to 20 the low is 3 and the high 40, so the pad is (40 − 3) × 0.1 = 3.7.
    QCOMPARE(chart.priceAxis()->range().lower, 3 - 3.7);
    QCOMPARE(chart.priceAxis()->range().upper, 40 + 3.7);
    // Bar 10's volume of 900 is the highest in view.
    QCOMPARE(chart.volumeAxis()->range().upper, 900 * 1.1);

    // Bars 12 to 20, dragged in the lower pane: equal highs and lows, the earliest is marked.
    chart.volumeRect()->axis(QCPAxis::atBottom)->setRange(keyOf(series[12]), keyOf(series[20]));
    QCOMPARE(high->position->coords(), QPointF(keyOf(series[12]), 25));
    QCOMPARE(low->position->coords(), QPointF(keyOf(series[12]), 15));
    // Every bar from 12 to 20 spans 15 to 25, so the pad is 1 and the markers go on bar 12, the
    // first of the equal bars.
    QCOMPARE(chart.priceAxis()->range().lower, 15 - 1.0);
    QCOMPARE(chart.priceAxis()->range().upper, 25 + 1.0);
    QCOMPARE(chart.volumeAxis()->range().upper, 100 * 1.1);

    // Flat bars 35 to 39: no spread, so the pad is a tenth of the low.
    chart.keyAxis()->setRange(keyOf(series[35]), keyOf(series[39]));
    // With no spread the pad is a tenth of the low: 20 × 0.1 = 2.
    QCOMPARE(chart.priceAxis()->range().lower, 20 - 2.0);
    QCOMPARE(chart.priceAxis()->range().upper, 20 + 2.0);
}

void TestKLineWidget::markersAndRangesWithoutBarsInView()
{
    Chart chart(makeSeries(30));
    const QCPRange priceRange = chart.priceAxis()->range();
    const QCPRange volumeRange = chart.volumeAxis()->range();
    // Five days past the last bar, so the view holds no bars.
    const double beyond = keyOf(makeSeries(30).last()) + 5 * day;
    chart.keyAxis()->setRange(beyond, beyond + 10 * day);
    QVERIFY(!chart.text("highMarker")->visible());
    QVERIFY(!chart.text("lowMarker")->visible());
    // With nothing in view both value ranges keep what they last held, and both markers hide.
    QCOMPARE(chart.priceAxis()->range(), priceRange);
    QCOMPARE(chart.volumeAxis()->range(), volumeRange);
}

void TestKLineWidget::topValueLabelIsWhole()
{
    // Lows of 380 and one high whose padded range ends at 420.01: the top tick, 420, sits on
    // the pane's top edge.
    QVector<KLineData> series;
    // The padded upper bound is high + (high − 380) × 0.1 = 1.1 × high − 38, so this high, about
    // 416.37, makes it exactly 420.01.
    const double high = (420.01 + 38.0) / 1.1;
    for (int i = 0; i < 20; ++i)
        series << makeBar(i, 390, i == 10 ? high : 400, 380, 395, 100);
    Chart chart(series);
    QCOMPARE(chart.priceAxis()->range().upper, 420.01);
    // Ticks are computed only when the plot is drawn, so the tick vector is empty before this.
    chart.plot->replot(); // makes the ticks

    const QVector<double> ticks = chart.priceAxis()->tickVector();
    QVERIFY(!ticks.isEmpty());
    const double top = *std::max_element(ticks.cbegin(), ticks.cend());
    // The highest tick, 420, lies 0.01 below the top of the range, so it is drawn at the very top
    // of the pane.
    QCOMPARE(top, 420.0);
    // Drawn centred on its tick, the label must not reach above the plot.
    const double y = chart.priceAxis()->coordToPixel(top);
    const int height = QFontMetrics(chart.priceAxis()->tickLabelFont()).height();
    // Half the label's height must fit between the top tick and the top of the plot widget, which
    // the top margin of at least 5 px checked earlier is there for.
    QVERIFY2(y - height / 2.0 >= 0, qPrintable(QStringLiteral("tick at %1 px, label %2 px high").arg(y).arg(height)));
}

TREVANO_TEST_MAIN(TestKLineWidget)
#include "tst_klinewidget.moc"
