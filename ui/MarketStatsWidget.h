#pragma once

#include "data/KLineData.h"
#include "ui/MarketStats.h"

#include <QString>
#include <QVector>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class SparklineWidget;

// The four statistics cards shown beside the K-line chart of the selected item: change, volatility
// and volume trend (each with a sparkline) and market heat, over the accumulation screener's box
// length (Accumulate/accumulate_Days in config.ini). Filled once at construction; another item
// gets a new widget.
class MarketStatsWidget : public QWidget
{
    Q_OBJECT

public:
    MarketStatsWidget(const QVector<KLineData> &bars, const QString &itemName,
                      QWidget *parent = nullptr);

    const MarketStats &stats() const { return marketStats; }
    QString name() const { return itemName; }

private:
    void setupUi();
    void retranslateUi();
    void computeStats();
    void updateCards();
    QFrame *addCard(const QString &frameName, const QString &layoutName, QLabel **title,
                    const QString &titleName, QLabel **value, const QString &valueName);

    QVector<KLineData> bars;
    QString itemName;
    int windowDays = 7;
    MarketStats marketStats;

    QVBoxLayout *verticalLayout = nullptr;
    QLabel *lblMainTitle = nullptr;
    QHBoxLayout *horizontalLayoutCards = nullptr;
    QFrame *frameGrowth = nullptr;
    QLabel *lblTitleGrowth = nullptr;
    QLabel *lblGrowthValue = nullptr;
    QVBoxLayout *layoutSparkGrowth = nullptr;
    QFrame *frameVol = nullptr;
    QLabel *lblTitleVol = nullptr;
    QLabel *lblVolValue = nullptr;
    QVBoxLayout *layoutSparkVol = nullptr;
    QFrame *frameTrend = nullptr;
    QLabel *lblTitleTrend = nullptr;
    QLabel *lblTrendValue = nullptr;
    QVBoxLayout *layoutSparkTrend = nullptr;
    QFrame *frameHot = nullptr;
    QLabel *lblTitleHot = nullptr;
    QLabel *lblHotStars = nullptr;

    SparklineWidget *growthSpark = nullptr;
    SparklineWidget *volSpark = nullptr;
    SparklineWidget *trendSpark = nullptr;
};
