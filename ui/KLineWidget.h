#pragma once

#include "data/KLineData.h"

#include <QColor>
#include <QList>
#include <QVector>
#include <QWidget>

#include <memory>

class QCPAxisRect;
class QCPGraph;
class QCPItemStraightLine;
class QCPItemText;
class FlowLayout;
class QLabel;
class QMouseEvent;

// The chart of one item: a header with the values of one day, candles with moving averages
// over volume bars, a crosshair that follows the pointer and labels at the highest high and
// lowest low in view. The series is fixed for the widget's life; another item means another
// widget. Deletes itself on close so a free-standing window frees itself.
class KLineWidget : public QWidget
{
    Q_OBJECT

public:
    KLineWidget(const QVector<KLineData> &bars, const QString &itemName, QWidget *parent = nullptr);
    ~KLineWidget() override;

private slots:
    void onBtnMASettingsClicked();
    void updateVisibleMarkers();

private:
    struct Form;

    void setupUi();
    void retranslateUi();
    void plotChart();
    void applyTheme();
    void rebuildMALines();
    void updateMALegend(int index);
    void updateInfoPanel(const KLineData &bar, double prevClose);
    void updateCrosshair(QMouseEvent *event);

    struct Extremes;

    void createOverlayItems();
    Extremes scanExtremes(int first, int last, double lower, double upper) const;
    void applyValueRanges(const Extremes &extremes);
    void placeMarker(QCPItemText *marker, double key, double value, double lower, double upper);
    // Puts a crosshair tag at (x, y) in its position's coordinates, moved left or right as far
    // as needed to keep it whole inside the chart.
    void placeTag(QCPItemText *tag, double x, double y);
    void showLastBar();
    double movingAverage(int index, int period) const;
    double previousClose(int index) const;

    std::unique_ptr<Form> form;
    QVector<KLineData> bars;
    int startIndex = 0;
    QVector<int> maPeriods;
    QList<QCPGraph *> maGraphs;
    QCPAxisRect *priceRect = nullptr;
    QCPAxisRect *volumeRect = nullptr;
    QCPItemStraightLine *crossVLine = nullptr;
    QCPItemStraightLine *crossHLine = nullptr;
    QCPItemStraightLine *volVLine = nullptr;
    QCPItemStraightLine *volHLine = nullptr;
    QCPItemText *volumeTag = nullptr;
    QCPItemText *highMarker = nullptr;
    QCPItemText *lowMarker = nullptr;
    QCPItemText *dateTag = nullptr;
    QCPItemText *priceTag = nullptr;
    QWidget *legendBox = nullptr;
    FlowLayout *legendLayout = nullptr;
    QList<QLabel *> legendLabels;
    QList<QColor> maColors;

    // The crosshair snaps to the nearest plotted bar in time. The series keeps the file's
    // order, which need not be ascending, so the plotted keys are held sorted together with
    // the index of their bar.
    struct PlottedKey
    {
        double key;
        int index;
    };
    QVector<PlottedKey> plottedKeys;
};
