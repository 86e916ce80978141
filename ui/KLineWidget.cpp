/*
 * Shows one item's price history in a window: a panel of one bar's values above a QCustomPlot
 * chart with a candlestick pane over a volume pane, moving-average lines and a row of average
 * values. The constructor builds the form and, when there are bars, fills the panel with the last
 * bar and calls plotChart, which draws at most the newest 300 bars, links the two key axes and
 * creates the overlay items. Pointer movement runs updateCrosshair, which snaps to the nearest
 * drawn bar through plottedKeys and refreshes the panel and averages. Each key-range change runs
 * updateVisibleMarkers, which refits the value axes and places the high and low markers.
 * rebuildMALines redraws the average lines whenever the periods change.
 */
#include "ui/KLineWidget.h"

#include "ui/ElidedLabel.h"
#include "ui/FallbackFont.h"
#include "ui/FlowLayout.h"
#include "ui/MASettingsDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <limits>

namespace {

// Only the newest bars up to this count are drawn; startIndex records the first drawn index into
// bars.
constexpr int maxPlottedBars = 300;
// The opening view shows this many of the newest bars, and the first value ranges are fitted to
// them.
constexpr int firstViewBars = 80;
constexpr double barWidth = 51840;     // 0.6 day in seconds
// Added on both sides of the opening key range so that the outermost candles are not cut off at
// the pane edges.
constexpr double viewPadding = 69120;  // 0.8 day in seconds
// Lows at or above this are ignored; kept as the screen's historical starting value.
constexpr double noLow = 9999999;

// A bar counts as rising when its close is at least its open; the same colour pair is used for
// candles and volume bars.
const QColor risingColor(251, 104, 136);
const QColor fallingColor(108, 211, 176);

// One of QCustomPlot's standard layers, drawn above the main one; the crosshair and tags live on
// it so they can be redrawn alone.
const QString overlayLayer = QStringLiteral("overlay");

// Plot keys are seconds since the epoch, the unit the date ticker reads, so widths and paddings
// above are in seconds as well.
double keyOf(const KLineData &bar)
{
    return double(bar.date.toSecsSinceEpoch());
}

// Fixed notation with two places, e.g. 12.5 becomes "12.50" and 3.14159 becomes "3.14".
QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

// The widgets of the form; the layouts are kept for the object names the style sheets use.
struct KLineWidget::Form
{
    QVBoxLayout *verticalLayout_main = nullptr;
    QWidget *topPanel = nullptr;
    QHBoxLayout *horizontalLayout_top = nullptr;
    QVBoxLayout *verticalLayout_left = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblPrice = nullptr;
    QLabel *lblChange = nullptr;
    QGridLayout *gridLayout_right = nullptr;
    QVBoxLayout *vboxVol = nullptr;
    QLabel *lblTitleVol = nullptr;
    QLabel *lblVol = nullptr;
    QVBoxLayout *vboxHigh = nullptr;
    QLabel *lblTitleHigh = nullptr;
    QLabel *lblHigh = nullptr;
    QVBoxLayout *vboxLow = nullptr;
    QLabel *lblTitleLow = nullptr;
    QLabel *lblLow = nullptr;
    QVBoxLayout *vboxOpen = nullptr;
    QLabel *lblTitleOpen = nullptr;
    QLabel *lblOpen = nullptr;
    QVBoxLayout *vboxClose = nullptr;
    QLabel *lblTitleClose = nullptr;
    QLabel *lblClose = nullptr;
    QVBoxLayout *vboxDate = nullptr;
    QLabel *lblTitleDate = nullptr;
    QLabel *lblDate = nullptr;
    QWidget *chartContainer = nullptr;
    QVBoxLayout *verticalLayout_chart = nullptr;
    QWidget *toolBar = nullptr;
    QHBoxLayout *horizontalLayout_tool = nullptr;
    QPushButton *btnMASettings = nullptr;
    // Child of chartContainer, so Qt's parent ownership deletes it with the form's widgets.
    QCustomPlot *customPlot = nullptr;
};

// The extremes of a stretch of bars, as the value ranges and the markers need them.
struct KLineWidget::Extremes
{
    // Starts at 0, and only a larger high replaces it, so a stretch with no bar in the key range
    // leaves 0, which callers read as "no high".
    double maxHigh = 0;
    double highKey = 0;
    // Only positive lows below this replace it, so it stays at noLow when the stretch has none.
    double minLow = noLow;
    double lowKey = 0;
    // Left at 0 when no bar is in range; applyValueRanges then keeps the volume axis as it was.
    qint64 maxVolume = 0;
};

// The series is copied into bars; every index used later (startIndex, plottedKeys, crosshair)
// refers to this copy.
KLineWidget::KLineWidget(const QVector<KLineData> &series, const QString &itemName, QWidget *parent)
    : QWidget(parent)
    , form(new Form)
    , bars(series)
{
    setupUi();
    // Closing the window deletes the widget, so each chart window is its own object with its own
    // data.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Set after setupUi because retranslateUi, called from it, writes a generic title and a
    // placeholder name that would otherwise stay.
    setWindowTitle(QStringLiteral("%1 - 历史行情深度分析").arg(itemName));
    form->lblName->setText(itemName);

    // Four default periods against five colours; colours are picked by graph count modulo the
    // colour count, so more periods reuse them in turn.
    maPeriods = {5, 10, 30, 60};
    maColors = {QColor(50, 50, 50), QColor(255, 140, 0), QColor(200, 0, 200), QColor(0, 150, 0),
                QColor(0, 100, 255)};

    // The legend row is made here, outside setupUi, and inserted at index 0 of the tool bar, ahead
    // of the spacer and button, with stretch 1 so it takes the spare width.
    legendBox = new QWidget(form->toolBar);
    legendBox->setObjectName(QStringLiteral("legendBox"));
    // Entries that do not fit beside each other go to a second row: their numbers stay whole.
    legendLayout = new FlowLayout(legendBox, 15, 2);
    legendLayout->setContentsMargins(0, 0, 0, 0);
    legendBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    form->horizontalLayout_tool->insertWidget(0, legendBox, 1);

    connect(form->btnMASettings, &QPushButton::clicked, this, &KLineWidget::onBtnMASettingsClicked);

    // plotChart is the only place that makes the chart and connects pointer handling, so an empty
    // series leaves the plot blank and the labels at their "--" placeholders.
    if (!bars.isEmpty()) {
        // For a single bar previousClose falls back to that bar's open, so the change shown is
        // close minus open.
        updateInfoPanel(bars.constLast(), previousClose(bars.size() - 1));
        plotChart();
    }
}

KLineWidget::~KLineWidget() = default;

// Builds the widget tree in the style of generated form code; each widget and layout gets an
// object name for style sheets.
void KLineWidget::setupUi()
{
    // A name the caller gave before setup is kept.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KLineWidget"));
    resize(536, 474);

    Form &f = *form;
    f.verticalLayout_main = new QVBoxLayout(this);
    f.verticalLayout_main->setObjectName(QStringLiteral("verticalLayout_main"));
    f.verticalLayout_main->setSpacing(0);
    f.verticalLayout_main->setContentsMargins(0, 0, 0, 0);

    f.topPanel = new QWidget(this);
    f.topPanel->setObjectName(QStringLiteral("topPanel"));
    f.topPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    f.horizontalLayout_top = new QHBoxLayout(f.topPanel);
    f.horizontalLayout_top->setObjectName(QStringLiteral("horizontalLayout_top"));
    f.horizontalLayout_top->setContentsMargins(6, 6, 6, 6);

    // Creates a named label parented to the given widget; the name is what the style sheets select
    // on.
    const auto makeLabel = [](QWidget *parent, const char *name) {
        auto *label = new QLabel(parent);
        label->setObjectName(QLatin1String(name));
        return label;
    };

    f.verticalLayout_left = new QVBoxLayout();
    f.verticalLayout_left->setObjectName(QStringLiteral("verticalLayout_left"));
    f.verticalLayout_left->setSpacing(5);
    // A long name gives way to the numbers beside it.
    f.lblName = new ElidedLabel(f.topPanel);
    f.lblName->setObjectName(QStringLiteral("lblName"));
    f.lblPrice = makeLabel(f.topPanel, "lblPrice");
    f.lblChange = makeLabel(f.topPanel, "lblChange");
    f.verticalLayout_left->addWidget(f.lblName);
    f.verticalLayout_left->addWidget(f.lblPrice);
    f.verticalLayout_left->addWidget(f.lblChange);
    // No stretch factors: a fixed share of the width cut names that would fit beside the
    // values. By size hints both sides get what they ask for, and only a name longer than the
    // room left beside the values gives way.
    f.horizontalLayout_top->addLayout(f.verticalLayout_left);

    f.gridLayout_right = new QGridLayout();
    f.gridLayout_right->setObjectName(QStringLiteral("gridLayout_right"));
    f.gridLayout_right->setSpacing(6);
    // Stacks a title label above a value label and places the pair in the grid: row 0 holds
    // volume, high and low, row 1 open, close and date. The pointers are taken by reference so the
    // Form fields receive the new widgets.
    const auto addValueColumn = [&](QVBoxLayout *&box, const char *boxName, QLabel *&title,
                                    const char *titleName, QLabel *&value, const char *valueName,
                                    int row, int column) {
        box = new QVBoxLayout();
        box->setObjectName(QLatin1String(boxName));
        title = makeLabel(f.topPanel, titleName);
        value = makeLabel(f.topPanel, valueName);
        box->addWidget(title);
        box->addWidget(value);
        f.gridLayout_right->addLayout(box, row, column);
    };
    addValueColumn(f.vboxVol, "vboxVol", f.lblTitleVol, "lblTitleVol", f.lblVol, "lblVol", 0, 0);
    addValueColumn(f.vboxHigh, "vboxHigh", f.lblTitleHigh, "lblTitleHigh", f.lblHigh, "lblHigh", 0, 1);
    addValueColumn(f.vboxLow, "vboxLow", f.lblTitleLow, "lblTitleLow", f.lblLow, "lblLow", 0, 2);
    addValueColumn(f.vboxOpen, "vboxOpen", f.lblTitleOpen, "lblTitleOpen", f.lblOpen, "lblOpen", 1, 0);
    addValueColumn(f.vboxClose, "vboxClose", f.lblTitleClose, "lblTitleClose", f.lblClose, "lblClose", 1, 1);
    addValueColumn(f.vboxDate, "vboxDate", f.lblTitleDate, "lblTitleDate", f.lblDate, "lblDate", 1, 2);
    f.horizontalLayout_top->addLayout(f.gridLayout_right);
    f.verticalLayout_main->addWidget(f.topPanel);

    f.chartContainer = new QWidget(this);
    f.chartContainer->setObjectName(QStringLiteral("chartContainer"));
    // Expanding vertically, so the chart takes all height the top panel does not ask for.
    f.chartContainer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    f.verticalLayout_chart = new QVBoxLayout(f.chartContainer);
    f.verticalLayout_chart->setObjectName(QStringLiteral("verticalLayout_chart"));
    f.verticalLayout_chart->setContentsMargins(6, 6, 6, 6);

    f.toolBar = new QWidget(f.chartContainer);
    f.toolBar->setObjectName(QStringLiteral("toolBar"));
    f.horizontalLayout_tool = new QHBoxLayout(f.toolBar);
    f.horizontalLayout_tool->setObjectName(QStringLiteral("horizontalLayout_tool"));
    f.horizontalLayout_tool->setContentsMargins(0, 0, 0, 5);
    // Pushes the settings button to the right end; the legend row is later inserted before this
    // spacer.
    f.horizontalLayout_tool->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    f.btnMASettings = new QPushButton(f.toolBar);
    f.btnMASettings->setObjectName(QStringLiteral("btnMASettings"));
    f.btnMASettings->setMinimumSize(0, 30);
    // The maximum width is Qt's widget size limit, so together with the minimum the button is held
    // at exactly 30 pixels high while its width stays free.
    f.btnMASettings->setMaximumSize(16777215, 30);
    f.horizontalLayout_tool->addWidget(f.btnMASettings);

    f.customPlot = new QCustomPlot(f.chartContainer);
    f.customPlot->setObjectName(QStringLiteral("customPlot"));
    // Tool bar and plot share the container's height in a 1 to 9 ratio.
    f.verticalLayout_chart->addWidget(f.toolBar, 1);
    f.verticalLayout_chart->addWidget(f.customPlot, 9);
    f.verticalLayout_main->addWidget(f.chartContainer);

    // Fills titles and "--" placeholders until real values arrive.
    retranslateUi();
}

void KLineWidget::retranslateUi()
{
    Form &f = *form;
    setWindowTitle(QStringLiteral("历史行情深度分析"));
    f.lblName->setText(QStringLiteral("饰品名称"));
    f.lblPrice->setText(QStringLiteral("--"));
    f.lblChange->setText(QStringLiteral("--"));
    f.lblTitleVol->setText(QStringLiteral("成交量"));
    f.lblVol->setText(QStringLiteral("--"));
    f.lblTitleHigh->setText(QStringLiteral("最高价"));
    f.lblHigh->setText(QStringLiteral("--"));
    f.lblTitleLow->setText(QStringLiteral("最低价"));
    f.lblLow->setText(QStringLiteral("--"));
    f.lblTitleOpen->setText(QStringLiteral("开盘价"));
    f.lblOpen->setText(QStringLiteral("--"));
    f.lblTitleClose->setText(QStringLiteral("收盘价"));
    f.lblClose->setText(QStringLiteral("--"));
    f.lblTitleDate->setText(QStringLiteral("数据日期"));
    f.lblDate->setText(QStringLiteral("--"));
    f.btnMASettings->setText(QStringLiteral("指标设置"));
}

// Needs a non-empty bars, since it reads keys.first() and keys.last(); it adds a second axis rect
// to the plot, so it is run once, from the constructor.
void KLineWidget::plotChart()
{
    QCustomPlot *plot = form->customPlot;

    // The plot's built-in axis rect becomes the price pane, and a new rect in layout row 1 becomes
    // the volume pane beneath it.
    priceRect = plot->axisRect(0);
    volumeRect = new QCPAxisRect(plot);
    plot->plotLayout()->addElement(1, 0, volumeRect);
    // The price pane gets three times the height of the volume pane.
    plot->plotLayout()->setRowStretchFactor(0, 3.0);
    plot->plotLayout()->setRowStretchFactor(1, 1.0);

    // The shared margin group gives both panes the same left and right margins, so their plot
    // areas line up for the linked key axes and for tags placed at the right edge.
    auto *marginGroup = new QCPMarginGroup(plot);
    priceRect->setMarginGroup(QCP::msLeft | QCP::msRight, marginGroup);
    volumeRect->setMarginGroup(QCP::msLeft | QCP::msRight, marginGroup);

    QCPAxis *priceKeyAxis = priceRect->axis(QCPAxis::atBottom);
    QCPAxis *priceValueAxis = priceRect->axis(QCPAxis::atRight);
    QCPAxis *volumeKeyAxis = volumeRect->axis(QCPAxis::atBottom);
    QCPAxis *volumeValueAxis = volumeRect->axis(QCPAxis::atRight);

    // Both key axes share one date ticker so their ticks fall together; only the lower pane prints
    // the dates.
    priceKeyAxis->setTickLabels(false);
    QSharedPointer<QCPAxisTickerDateTime> dateTicker(new QCPAxisTickerDateTime);
    dateTicker->setDateTimeFormat(QStringLiteral("MM-dd"));
    priceKeyAxis->setTicker(dateTicker);
    volumeKeyAxis->setTicker(dateTicker);

    for (QCPAxisRect *rect : {priceRect, volumeRect}) {
        QCPAxis *left = rect->axis(QCPAxis::atLeft);
        left->setVisible(false);
        left->grid()->setVisible(false);
        QCPAxis *right = rect->axis(QCPAxis::atRight);
        right->setVisible(true);
        right->setTickLabels(true);
        right->grid()->setVisible(true);
        // Five value ticks on the price pane and three on the shorter volume pane, rounded to
        // readable steps.
        right->ticker()->setTickCount(rect == priceRect ? 5 : 3);
        right->ticker()->setTickStepStrategy(QCPAxisTicker::tssReadability);
    }
    // A value label is centred on its tick: a tick on the pane's top edge needs half a label's
    // height above it, or its number is cut by the top of the plot.
    const int labelHeight = QFontMetrics(priceRect->axis(QCPAxis::atRight)->tickLabelFont()).height();
    // Half a label plus one pixel, rounded up: with a label 15 pixels high, (15 + 1) / 2 + 1 gives
    // 9; small fonts still get at least 5 pixels.
    const int halfLabel = (labelHeight + 1) / 2 + 1;
    priceRect->setMinimumMargins(QMargins(0, qMax(5, halfLabel), 25, 0));
    volumeRect->setMinimumMargins(QMargins(0, 0, 25, 0));

    auto *candles = new QCPFinancial(priceKeyAxis, priceValueAxis);
    candles->setName(QStringLiteral("candles"));
    candles->setChartStyle(QCPFinancial::csCandlestick);
    candles->setTwoColored(true);
    candles->setBrushPositive(risingColor);
    candles->setPenPositive(QPen(risingColor));
    candles->setBrushNegative(fallingColor);
    candles->setPenNegative(QPen(fallingColor));
    // Widths in plot coordinates, so candles and volume bars grow and shrink with zooming.
    candles->setWidthType(QCPFinancial::wtPlotCoords);
    candles->setWidth(barWidth);

    const auto makeVolumeBars = [&](const QColor &color, const QString &name) {
        auto *volumeBars = new QCPBars(volumeKeyAxis, volumeValueAxis);
        volumeBars->setName(name);
        volumeBars->setWidthType(QCPBars::wtPlotCoords);
        volumeBars->setWidth(barWidth);
        volumeBars->setPen(QPen(color));
        volumeBars->setBrush(color);
        return volumeBars;
    };
    QCPBars *risingVolume = makeVolumeBars(risingColor, QStringLiteral("risingVolume"));
    QCPBars *fallingVolume = makeVolumeBars(fallingColor, QStringLiteral("fallingVolume"));

    // With 450 bars startIndex is 150 and m is 300; with 50 bars startIndex is 0 and m is 50.
    const int n = bars.size();
    startIndex = qMax(0, n - maxPlottedBars);
    const int m = n - startIndex;
    QVector<double> keys, opens, highs, lows, closes;
    QVector<double> risingKeys, risingVolumes, fallingKeys, fallingVolumes;
    for (QVector<double> *column : {&keys, &opens, &highs, &lows, &closes})
        column->reserve(m);
    plottedKeys.clear();
    plottedKeys.reserve(m);
    for (int i = startIndex; i < n; ++i) {
        const KLineData &bar = bars.at(i);
        const double key = keyOf(bar);
        keys << key;
        opens << bar.open;
        highs << bar.high;
        lows << bar.low;
        closes << bar.close;
        // A bar whose close equals its open goes to the rising volume series, matching the rising
        // candle colour rule.
        if (bar.close >= bar.open) {
            risingKeys << key;
            risingVolumes << double(bar.volume);
        } else {
            fallingKeys << key;
            fallingVolumes << double(bar.volume);
        }
        // Stores the index into the whole bars vector, not into the drawn slice, so the crosshair
        // can read bars directly.
        plottedKeys.append({key, i});
    }
    // The false flag tells QCustomPlot the keys may be unsorted, so it sorts them itself.
    candles->setData(keys, opens, highs, lows, closes, false);
    risingVolume->setData(risingKeys, risingVolumes, false);
    fallingVolume->setData(fallingKeys, fallingVolumes, false);
    // updateCrosshair binary-searches this vector, which needs ascending keys; the stable sort
    // keeps bars with equal dates in series order.
    std::stable_sort(plottedKeys.begin(), plottedKeys.end(),
                     [](const PlottedKey &a, const PlottedKey &b) { return a.key < b.key; });

    plot->legend->setVisible(false);
    createOverlayItems();

    // Dragging or zooming either pane moves the other pane's key axis to the same range.
    connect(priceKeyAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), volumeKeyAxis,
            qOverload<const QCPRange &>(&QCPAxis::setRange));
    connect(volumeKeyAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), priceKeyAxis,
            qOverload<const QCPRange &>(&QCPAxis::setRange));
    // Every key-range change, including the opening one set below, refits the value axes and moves
    // the high and low markers.
    connect(priceKeyAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
            &KLineWidget::updateVisibleMarkers);

    // Only horizontal drag and zoom; value ranges are always computed by applyValueRanges.
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    for (QCPAxisRect *rect : {priceRect, volumeRect}) {
        rect->setRangeDrag(Qt::Horizontal);
        rect->setRangeZoom(Qt::Horizontal);
    }

    // With 300 drawn bars the view starts at keys index 220, the 80th bar from the end; with 80 or
    // fewer it starts at the first bar.
    const double firstKey = m > firstViewBars ? keys.at(m - firstViewBars) : keys.first();
    priceKeyAxis->setRange(firstKey - viewPadding, keys.last() + viewPadding);

    // Infinite bounds switch off scanExtremes' key filter, so the scan is chosen by index alone:
    // the newest 80 bars.
    const double everything = std::numeric_limits<double>::infinity();
    applyValueRanges(scanExtremes(qMax(0, n - firstViewBars), n - 1, -everything, everything));

    // Connected only after the overlay items exist, since the handler uses them.
    connect(plot, &QCustomPlot::mouseMove, this, &KLineWidget::updateCrosshair);

    // The theme styles the overlay items, so it follows createOverlayItems; rebuildMALines then
    // adds the average lines and replots.
    applyTheme();
    rebuildMALines();
}

// Creates the crosshair lines, value tags and high/low markers once, hidden, so pointer handling
// only moves and shows them.
void KLineWidget::createOverlayItems()
{
    QCustomPlot *plot = form->customPlot;
    QCPAxis *priceKeyAxis = priceRect->axis(QCPAxis::atBottom);
    QCPAxis *priceValueAxis = priceRect->axis(QCPAxis::atRight);
    QCPAxis *volumeKeyAxis = volumeRect->axis(QCPAxis::atBottom);
    QCPAxis *volumeValueAxis = volumeRect->axis(QCPAxis::atRight);
    // Pointer movement redraws this layer alone, from its own buffer.
    plot->layer(overlayLayer)->setMode(QCPLayer::lmBuffered);

    const auto makeLine = [&](const char *name, QCPAxis *keyAxis, QCPAxis *valueAxis, QCPAxisRect *clip) {
        auto *line = new QCPItemStraightLine(plot);
        line->setObjectName(QLatin1String(name));
        line->setLayer(overlayLayer);
        // The vertical price line gets no axes: both its points receive the same key, which keeps
        // it vertical whatever the value coordinates are.
        if (keyAxis) {
            line->point1->setAxes(keyAxis, valueAxis);
            line->point2->setAxes(keyAxis, valueAxis);
        }
        // Each line is clipped to its own pane so that it never runs into the other one.
        line->setClipAxisRect(clip);
        line->setVisible(false);
        return line;
    };
    crossVLine = makeLine("crossVLine", nullptr, nullptr, priceRect);
    crossHLine = makeLine("crossHLine", priceKeyAxis, priceValueAxis, priceRect);
    volVLine = makeLine("volVLine", volumeKeyAxis, volumeValueAxis, volumeRect);
    volHLine = makeLine("volHLine", volumeKeyAxis, volumeValueAxis, volumeRect);

    const auto makeText = [&](const char *name, QCPAxis *keyAxis, QCPAxis *valueAxis) {
        auto *text = new QCPItemText(plot);
        text->setObjectName(QLatin1String(name));
        // Text items are not clipped, so a marker or tag near an edge can extend past its pane.
        text->setClipToAxisRect(false);
        text->position->setAxes(keyAxis, valueAxis);
        text->setVisible(false);
        return text;
    };
    const QFont markerFont = withCjkFallback(QFont(QStringLiteral("Microsoft YaHei"), 8));
    highMarker = makeText("highMarker", priceKeyAxis, priceValueAxis);
    highMarker->setFont(markerFont);
    lowMarker = makeText("lowMarker", priceKeyAxis, priceValueAxis);
    lowMarker->setFont(markerFont);

    // Fraction positions (ptAxisRectRatio) refer to the upper pane: every new position starts
    // on the plot's first axis rect, and setting its axes leaves that as it is.
    const auto makeTag = [&](const char *name, QCPAxisRect *rect, QCPItemPosition::PositionType typeX,
                             QCPItemPosition::PositionType typeY, Qt::Alignment alignment) {
        // A tag's position uses its pane's bottom and right axes for whichever coordinate is in
        // plot units.
        QCPItemText *tag = makeText(name, rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atRight));
        tag->setLayer(overlayLayer);
        tag->position->setTypeX(typeX);
        tag->position->setTypeY(typeY);
        tag->setPositionAlignment(alignment);
        tag->setPadding(QMargins(4, 2, 4, 2));
        return tag;
    };
    // Hangs below the upper pane's bottom edge, centred on the bar.
    dateTag = makeTag("dateTag", volumeRect, QCPItemPosition::ptPlotCoords, QCPItemPosition::ptAxisRectRatio,
                      Qt::AlignTop | Qt::AlignHCenter);
    // Start at the panes' right edge (the margin group lines both up), over the value axes.
    priceTag = makeTag("priceTag", priceRect, QCPItemPosition::ptAxisRectRatio, QCPItemPosition::ptPlotCoords,
                       Qt::AlignLeft | Qt::AlignVCenter);
    // The volume tag sits at the right edge with its y in volume units, beside the volume value
    // axis.
    volumeTag = makeTag("volumeTag", volumeRect, QCPItemPosition::ptAxisRectRatio, QCPItemPosition::ptPlotCoords,
                        Qt::AlignLeft | Qt::AlignVCenter);
}

// Uses the same light grey pens on all four visible axes and the same dashed pen on all four
// crosshair lines.
void KLineWidget::applyTheme()
{
    const QColor tickLabelColor(100, 100, 100);
    const QPen axisPen(QColor(220, 220, 220), 1);
    const QPen gridPen(QColor(240, 240, 240, 150), 1, Qt::SolidLine);
    for (QCPAxis *axis : {priceRect->axis(QCPAxis::atRight), priceRect->axis(QCPAxis::atBottom),
                          volumeRect->axis(QCPAxis::atRight), volumeRect->axis(QCPAxis::atBottom)}) {
        axis->setTickLabelColor(tickLabelColor);
        axis->setBasePen(axisPen);
        axis->setTickPen(axisPen);
        axis->setSubTickPen(Qt::NoPen);
        axis->grid()->setPen(gridPen);
        axis->grid()->setSubGridVisible(false);
    }

    const QPen crossPen(QColor(100, 100, 100, 120), 1, Qt::DashLine);
    for (QCPItemStraightLine *line : {crossVLine, crossHLine, volVLine, volHLine})
        line->setPen(crossPen);
    for (QCPItemText *marker : {highMarker, lowMarker}) {
        marker->setColor(QColor(100, 100, 100));
        marker->setBrush(Qt::NoBrush);
    }
    for (QCPItemText *tag : {dateTag, priceTag, volumeTag}) {
        tag->setBrush(QBrush(Qt::gray));
        tag->setColor(Qt::white);
        tag->setPen(Qt::NoPen);
    }
}

// Removes every average graph and legend label, then adds one graph and one label per positive
// period; called at plot creation and after the settings dialog.
void KLineWidget::rebuildMALines()
{
    QCustomPlot *plot = form->customPlot;
    // QCustomPlot deletes each removed graph, so maGraphs must be cleared before it is reused.
    for (QCPGraph *graph : qAsConst(maGraphs))
        plot->removeGraph(graph);
    maGraphs.clear();
    while (QLayoutItem *item = legendLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    legendLabels.clear();

    // Without data there is no upper pane: the periods are kept, nothing is drawn.
    if (!priceRect)
        return;

    const int n = bars.size();
    QCPAxis *keyAxis = priceRect->axis(QCPAxis::atBottom);
    QCPAxis *valueAxis = priceRect->axis(QCPAxis::atRight);
    for (int period : qAsConst(maPeriods)) {
        if (period <= 0)
            continue;
        // The colour index is the number of graphs already made, so skipped periods do not shift
        // colours: periods {5, 0, 10} give 5 the first colour and 10 the second, matching
        // updateMALegend's counter.
        const QColor color = maColors.at(maGraphs.size() % maColors.size());
        QCPGraph *graph = plot->addGraph(keyAxis, valueAxis);
        graph->setPen(QPen(color, 1.5, Qt::SolidLine));
        graph->setName(QStringLiteral("MA%1").arg(period));

        QVector<double> keys, values;
        // Starts at the first index with a full window and not before the drawn range; with
        // startIndex 150 and period 60 the first point averages bars 91 to 150.
        for (int i = qMax(startIndex, period - 1); i < n; ++i) {
            keys << keyOf(bars.at(i));
            values << movingAverage(i, period);
        }
        graph->setData(keys, values, false);
        maGraphs << graph;

        auto *label = new QLabel(legendBox);
        label->setTextFormat(Qt::RichText);
        label->setFont(withCjkFallback(QFont(QStringLiteral("Microsoft YaHei"), 10, QFont::Bold)));
        legendLayout->addWidget(label);
        legendLabels << label;
    }
    // Shows the values of the newest bar until the pointer enters a pane.
    if (n > 0)
        updateMALegend(n - 1);
    plot->replot();
}

// Counts only positive periods with k, so label k and colour k are those rebuildMALines gave the
// same period.
void KLineWidget::updateMALegend(int index)
{
    if (index < 0 || index >= bars.size())
        return;
    int k = 0;
    for (int period : qAsConst(maPeriods)) {
        if (period <= 0)
            continue;
        // Before a full window exists the average is taken as 0, and any value not above 0 is
        // written as "--".
        const double ma = index >= period - 1 ? movingAverage(index, period) : 0;
        if (k < legendLabels.size()) {
            const QString head = QStringLiteral("<font color='%1'>\u2014 MA%2:</font> ")
                                     .arg(maColors.at(k % maColors.size()).name())
                                     .arg(period);
            legendLabels.at(k)->setText(head + (ma > 0 ? twoDecimals(ma) : QStringLiteral("--")));
        }
        ++k;
    }
}

// Shows one bar's values; the change is measured against prevClose: a close of 11 after 10 gives
// "+10.00%", and a prevClose of 0 or below gives a percent of 0.
void KLineWidget::updateInfoPanel(const KLineData &bar, double prevClose)
{
    Form &f = *form;
    const double change = bar.close - prevClose;
    const double changePercent = prevClose > 0 ? change / prevClose * 100 : 0;
    f.lblPrice->setText(twoDecimals(bar.close));
    f.lblChange->setText((change > 0 ? QStringLiteral("+") : QString()) + twoDecimals(changePercent)
                         + QLatin1Char('%'));

    // A zero change counts as "up". The dynamic property is re-polished so style sheet rules keyed
    // on it apply again; this is done only when the trend changes, not on every pointer move.
    const QString trend = change < 0 ? QStringLiteral("down") : QStringLiteral("up");
    if (f.lblPrice->property("trend").toString() != trend) {
        for (QLabel *label : {f.lblPrice, f.lblChange}) {
            label->setProperty("trend", trend);
            label->style()->unpolish(label);
            label->style()->polish(label);
        }
    }

    f.lblVol->setText(QString::number(bar.volume));
    f.lblHigh->setText(twoDecimals(bar.high));
    f.lblLow->setText(twoDecimals(bar.low));
    f.lblOpen->setText(twoDecimals(bar.open));
    f.lblClose->setText(twoDecimals(bar.close));
    f.lblDate->setText(bar.date.toString(QStringLiteral("yyyy-MM-dd")));
}

// The dialog is modal; periods change and lines are redrawn only when it is accepted.
void KLineWidget::onBtnMASettingsClicked()
{
    MASettingsDialog dialog(maPeriods, false, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    maPeriods = dialog.periods();
    rebuildMALines();
}

// Maps the pointer through the price pane's key axis, which the volume pane's key axis mirrors,
// and snaps the vertical lines and date tag to the nearest drawn bar.
void KLineWidget::updateCrosshair(QMouseEvent *event)
{
    QCPAxis *priceKeyAxis = priceRect->axis(QCPAxis::atBottom);
    const QPoint pos = event->pos();
    const double x = priceKeyAxis->pixelToCoord(pos.x());
    const double y = priceRect->axis(QCPAxis::atRight)->pixelToCoord(pos.y());
    const bool inPrice = priceRect->rect().contains(pos);
    const bool inVolume = volumeRect->rect().contains(pos);

    // Outside both panes the crosshair and tags are hidden and the panel returns to the newest
    // bar; the high and low markers stay.
    if (!inPrice && !inVolume) {
        for (QCPAbstractItem *item : std::initializer_list<QCPAbstractItem *>{
                 crossVLine, crossHLine, volVLine, volHLine, dateTag, priceTag, volumeTag})
            item->setVisible(false);
        showLastBar();
    } else {
        // after is the first key not below x and before the one preceding it; the nearer wins,
        // ties going to after: with keys 100 and 200, x = 140 picks 100 and x = 150 picks 200. A
        // pointer before the first or past the last key changes nothing.
        const auto after = std::lower_bound(plottedKeys.cbegin(), plottedKeys.cend(), x,
                                            [](const PlottedKey &k, double value) { return k.key < value; });
        if (after != plottedKeys.cend() && after != plottedKeys.cbegin()) {
            const auto before = after - 1;
            const PlottedKey &nearest = (x - before->key < after->key - x) ? *before : *after;
            const int idx = nearest.index;
            const double kx = nearest.key;
            if (idx >= 0 && idx < bars.size()) {
                for (QCPItemStraightLine *line : {crossVLine, volVLine}) {
                    // The vertical lines use the bar's key, so they sit on the candle centre, not
                    // exactly under the pointer.
                    line->point1->setCoords(kx, 0);
                    line->point2->setCoords(kx, 1);
                    line->setVisible(true);
                }
                if (inPrice) {
                    // The horizontal line and value tag follow the pointer's own value, not the
                    // bar's prices.
                    crossHLine->point1->setCoords(0, y);
                    crossHLine->point2->setCoords(1, y);
                    crossHLine->setVisible(true);
                    priceTag->setText(twoDecimals(y));
                    // An x of 1 in axis-rect ratio is the pane's right edge, beside the value
                    // axis.
                    placeTag(priceTag, 1, y);
                    priceTag->setVisible(true);
                    volHLine->setVisible(false);
                    volumeTag->setVisible(false);
                } else {
                    crossHLine->setVisible(false);
                    priceTag->setVisible(false);
                    const double yv = volumeRect->axis(QCPAxis::atRight)->pixelToCoord(pos.y());
                    volHLine->point1->setCoords(0, yv);
                    volHLine->point2->setCoords(1, yv);
                    volHLine->setVisible(true);
                    // Volume is written with no decimals.
                    volumeTag->setText(QString::number(yv, 'f', 0));
                    placeTag(volumeTag, 1, yv);
                    volumeTag->setVisible(true);
                }
                dateTag->setText(bars.at(idx).date.toString(QStringLiteral("yyyy-MM-dd")));
                placeTag(dateTag, kx, 1);
                dateTag->setVisible(true);
                // The panel and averages follow the hovered bar; its change is against the close
                // of the bar before it in the series.
                updateInfoPanel(bars.at(idx), previousClose(idx));
                updateMALegend(idx);
            }
        }
    }
    // Only the overlay layer is redrawn; candles, bars and average lines are unchanged by pointer
    // movement.
    form->customPlot->layer(overlayLayer)->replot();
}

// Keeps a tag inside the plot widget horizontally: with left at -10 and width 60 in a 500 pixel
// wide plot it moves 10 pixels right; with left at 470 it moves 30 pixels left.
void KLineWidget::placeTag(QCPItemText *tag, double x, double y)
{
    tag->position->setCoords(x, y);
    // Where it would be drawn: the tag's own anchors measure its text and padding.
    const double left = tag->left->pixelPosition().x();
    const double width = tag->right->pixelPosition().x() - left;
    const double inside = qBound(0.0, left, form->customPlot->width() - width);
    if (inside == left)
        return;
    // Moved by as many pixels as it sticks out; QCustomPlot turns the pixel back into the
    // position's own kind of coordinate. y is set again as given: the way through pixels and
    // back may change its last digits.
    tag->position->setPixelPosition(tag->position->pixelPosition() + QPointF(inside - left, 0));
    tag->position->setCoords(tag->position->key(), y);
}

// Runs on every key-range change; considers only drawn bars whose key lies inside the visible
// range.
void KLineWidget::updateVisibleMarkers()
{
    if (!priceRect)
        return;
    const QCPRange range = priceRect->axis(QCPAxis::atBottom)->range();
    const Extremes extremes = scanExtremes(startIndex, bars.size() - 1, range.lower, range.upper);
    applyValueRanges(extremes);

    // With no bar in view the markers are hidden.
    if (extremes.maxHigh > 0)
        placeMarker(highMarker, extremes.highKey, extremes.maxHigh, range.lower, range.upper);
    else
        highMarker->setVisible(false);
    if (extremes.minLow < noLow)
        placeMarker(lowMarker, extremes.lowKey, extremes.minLow, range.lower, range.upper);
    else
        lowMarker->setVisible(false);
}

// Indices are inclusive, and a range with first after last returns the starting values. Strict
// comparisons mean the earliest bar with the extreme value supplies its key.
KLineWidget::Extremes KLineWidget::scanExtremes(int first, int last, double lower, double upper) const
{
    Extremes extremes;
    for (int i = first; i <= last; ++i) {
        const KLineData &bar = bars.at(i);
        const double key = keyOf(bar);
        if (key < lower || key > upper)
            continue;
        if (bar.high > extremes.maxHigh) {
            extremes.maxHigh = bar.high;
            extremes.highKey = key;
        }
        // Lows of 0 or below are skipped, so they neither set the axis nor get a marker.
        if (bar.low > 0 && bar.low < extremes.minLow) {
            extremes.minLow = bar.low;
            extremes.lowKey = key;
        }
        extremes.maxVolume = qMax(extremes.maxVolume, bar.volume);
    }
    return extremes;
}

// Pads the price range by a tenth of its span: highs up to 120 and lows down to 100 give 98 to
// 122. A flat stretch at 50 uses a tenth of the low instead and gives 45 to 55.
void KLineWidget::applyValueRanges(const Extremes &extremes)
{
    if (extremes.maxHigh > 0 && extremes.minLow < noLow) {
        double pad = (extremes.maxHigh - extremes.minLow) * 0.1;
        if (pad <= 0)
            pad = extremes.minLow * 0.1;
        priceRect->axis(QCPAxis::atRight)->setRange(extremes.minLow - pad, extremes.maxHigh + pad);
    }
    // Volume always starts at 0 and leaves a tenth above the tallest bar: a peak of 1000 gives 0
    // to 1100.
    if (extremes.maxVolume > 0)
        volumeRect->axis(QCPAxis::atRight)->setRange(0, extremes.maxVolume * 1.1);
}

// A point in the right half of the view gets its text on its left with the arrow pointing right at
// it; one in the left half the opposite, so the text leans toward the middle. With a view of 0 to
// 100, a key of 70 is in the right half.
void KLineWidget::placeMarker(QCPItemText *marker, double key, double value, double lower, double upper)
{
    marker->position->setCoords(key, value);
    if (key > lower + (upper - lower) * 0.5) {
        marker->setText(QStringLiteral("%1 \u2192").arg(twoDecimals(value)));
        marker->setPositionAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } else {
        marker->setText(QStringLiteral("\u2190 %1").arg(twoDecimals(value)));
        marker->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    marker->setVisible(true);
}

void KLineWidget::showLastBar()
{
    if (bars.isEmpty())
        return;
    const int last = bars.size() - 1;
    updateInfoPanel(bars.at(last), previousClose(last));
    updateMALegend(last);
}

// Plain mean of closes over period bars ending at index; callers ensure index is at least period -
// 1. Closes 10, 11 and 12 with period 3 give 11.
double KLineWidget::movingAverage(int index, int period) const
{
    double sum = 0;
    for (int i = index - period + 1; i <= index; ++i)
        sum += bars.at(i).close;
    return sum / period;
}

// The first bar has no predecessor, so its own open stands in for the previous close.
double KLineWidget::previousClose(int index) const
{
    return index > 0 ? bars.at(index - 1).close : bars.at(index).open;
}
