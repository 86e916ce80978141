#pragma once

#include <QColor>
#include <QVector>
#include <QWidget>

// A small line chart without axes: the values spread over the width, 10 % of the height kept
// free above and below, the area under the line filled with a fading tint of its colour.
class SparklineWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SparklineWidget(QWidget *parent = nullptr);

    void setData(const QVector<double> &values, const QColor &color);

    const QVector<double> &data() const { return values; }
    QColor color() const { return lineColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVector<double> values;
    QColor lineColor;
};
