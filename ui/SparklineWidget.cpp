/*
 * Draws the stored values as an antialiased polyline and fills the area beneath it with a vertical
 * gradient. setData replaces the series and colour and schedules a repaint, and paintEvent
 * computes all geometry from the current widget size.
 */
#include "ui/SparklineWidget.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

SparklineWidget::SparklineWidget(QWidget *parent)
    : QWidget(parent)
{
}

void SparklineWidget::setData(const QVector<double> &newValues, const QColor &color)
{
    values = newValues;
    lineColor = color;
    update();
}

void SparklineWidget::paintEvent(QPaintEvent *)
{
    // With fewer than two points nothing is drawn; a single point would also make the x step below
    // divide by zero.
    if (values.size() < 2)
        return;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const auto range = std::minmax_element(values.constBegin(), values.constEnd());
    const double min = *range.first;
    double max = *range.second;
    // Without widening, max - min would be zero in the y formula below.
    if (qFuzzyCompare(min, max))
        max += 1.0; // a flat series: a flat line at the bottom margin

    const double w = width();
    const double h = height();
    QPainterPath path;
    for (int i = 0; i < values.size(); ++i) {
        // Example: w 100, h 50, values 0, 5, 10 give x 0, 50, 100 and y 45, 25, 5.
        const QPointF point(i * w / (values.size() - 1),
                            h - (0.1 * h + (values.at(i) - min) / (max - min) * 0.8 * h));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    painter.setPen(QPen(lineColor, 2));
    painter.drawPath(path);

    // The copy runs on to the bottom-right and bottom-left corners, so the fill covers everything
    // under the line.
    QPainterPath area = path;
    area.lineTo(w, h);
    area.lineTo(0, h);
    area.closeSubpath();
    QColor tint = lineColor.lighter(150);
    tint.setAlpha(80);
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, tint);
    gradient.setColorAt(1, Qt::transparent);
    painter.fillPath(area, gradient);
}
