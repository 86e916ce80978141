/*
 * Builds a row of four statistic cards under a bold title: change, volatility, volume trend and
 * heat. The cards are filled once from the item's K-lines. The constructor has a fixed order:
 * setupUi() creates the frames, labels and empty sparkline layouts; then the sparklines go into
 * those layouts; then the window length is read from config.ini; then computeStats() and
 * updateCards() fill every card. Card styling comes from one style sheet, and its selectors match
 * the "class" and "trend" dynamic properties set on the frames and labels.
 */
#include "ui/MarketStatsWidget.h"

#include "data/ConfigPath.h"
#include "ui/ElidedLabel.h"
#include "ui/FallbackFont.h"
#include "ui/SparklineWidget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QColor riseColor(246, 70, 93);   // #F6465D
const QColor fallColor(46, 189, 133);  // #2EBD85
const QColor spreadColor(76, 132, 255);

void setTrend(QLabel *label, bool up)
{
    // The two values match the QLabel[trend="up"] and QLabel[trend="down"] selectors in setupUi's
    // style sheet, which give red for up and green for down.
    label->setProperty("trend", up ? QStringLiteral("up") : QStringLiteral("down"));
    // Property selectors of the style sheet only apply after a re-polish.
    label->style()->unpolish(label);
    label->style()->polish(label);
}

} // namespace

MarketStatsWidget::MarketStatsWidget(const QVector<KLineData> &series, const QString &name,
                                     QWidget *parent)
    : QWidget(parent)
    , bars(series)
    , itemName(name)
{
    setupUi();

    // The sparklines can only be added after setupUi(), because that is where their target layouts
    // are created.
    growthSpark = new SparklineWidget(this);
    volSpark = new SparklineWidget(this);
    trendSpark = new SparklineWidget(this);
    layoutSparkGrowth->addWidget(growthSpark);
    layoutSparkVol->addWidget(volSpark);
    layoutSparkTrend->addWidget(trendSpark);

    const QSettings settings(configPath(), QSettings::IniFormat);
    // The default of 7 applies when the key is absent. A non-numeric value converts to 0, which
    // MarketStats::compute then raises to at least 2.
    windowDays = settings.value(QStringLiteral("Accumulate/accumulate_Days"), 7).toInt();

    // Computing has to come first, because updateCards() reads both marketStats and the window
    // length that computeStats() corrects.
    computeStats();
    updateCards();
}

QFrame *MarketStatsWidget::addCard(const QString &frameName, const QString &layoutName,
                                   QLabel **title, const QString &titleName, QLabel **value,
                                   const QString &valueName)
{
    // Each card frame is a child of the widget and holds a vertical layout with an elided title
    // above a value label. The frame is returned so that the caller can append more rows to the
    // same layout.
    auto *frame = new QFrame(this);
    frame->setObjectName(frameName);
    auto *layout = new QVBoxLayout(frame);
    layout->setObjectName(layoutName);
    // Narrow cards keep their values whole: little margin, and the title gives way.
    layout->setContentsMargins(8, 8, 8, 8);
    *title = new ElidedLabel(frame);
    (*title)->setObjectName(titleName);
    layout->addWidget(*title);
    *value = new QLabel(frame);
    (*value)->setObjectName(valueName);
    layout->addWidget(*value);
    // Cards appear left to right in the order addCard is called: growth, volatility, trend, heat.
    horizontalLayoutCards->addWidget(frame);
    return frame;
}

void MarketStatsWidget::setupUi()
{
    setObjectName(QStringLiteral("MarketStatsWidget"));
    resize(800, 130);
    setStyleSheet(QStringLiteral(
        "QWidget#MarketStatsWidget { background-color: #ffffff; }"
        "QFrame.DataCard { background-color: #fcfcfc; border-radius: 8px; border: 1px solid #f0f0f0; }"
        "QLabel { font-family: \"Microsoft YaHei\", \"Noto Sans CJK SC\"; }"
        "QLabel.CardTitle { color: #666666; font-size: 13px; }"
        "QLabel.CardValue { font-size: 22px; font-weight: bold; }"
        "QLabel[trend=\"up\"] { color: #F6465D; }"
        "QLabel[trend=\"down\"] { color: #2EBD85; }"
        "QLabel#lblVolValue { color: #333333; }"
        "QLabel#lblHotStars { color: #2E7CFF; font-size: 20px; }"));

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(6, 6, 6, 6);

    lblMainTitle = new QLabel(this);
    lblMainTitle->setObjectName(QStringLiteral("lblMainTitle"));
    QFont titleFont = withCjkFallback(QFont(QStringLiteral("Microsoft YaHei"), 12));
    titleFont.setBold(true);
    lblMainTitle->setFont(titleFont);
    verticalLayout->addWidget(lblMainTitle);

    horizontalLayoutCards = new QHBoxLayout;
    horizontalLayoutCards->setObjectName(QStringLiteral("horizontalLayoutCards"));
    horizontalLayoutCards->setSpacing(6);
    verticalLayout->addLayout(horizontalLayoutCards);

    // The cast is valid because addCard always gives a card a QVBoxLayout. The new layout sits
    // below the value label, where the sparkline goes.
    const auto addSparkLayout = [](QFrame *frame, const QString &name) {
        auto *layout = new QVBoxLayout;
        layout->setObjectName(name);
        static_cast<QVBoxLayout *>(frame->layout())->addLayout(layout);
        return layout;
    };
    frameGrowth = addCard(QStringLiteral("frameGrowth"), QStringLiteral("verticalLayout_2"),
                          &lblTitleGrowth, QStringLiteral("lblTitleGrowth"), &lblGrowthValue,
                          QStringLiteral("lblGrowthValue"));
    layoutSparkGrowth = addSparkLayout(frameGrowth, QStringLiteral("layoutSparkGrowth"));
    frameVol = addCard(QStringLiteral("frameVol"), QStringLiteral("verticalLayout_3"), &lblTitleVol,
                       QStringLiteral("lblTitleVol"), &lblVolValue, QStringLiteral("lblVolValue"));
    layoutSparkVol = addSparkLayout(frameVol, QStringLiteral("layoutSparkVol"));
    frameTrend = addCard(QStringLiteral("frameTrend"), QStringLiteral("verticalLayout_4"),
                         &lblTitleTrend, QStringLiteral("lblTitleTrend"), &lblTrendValue,
                         QStringLiteral("lblTrendValue"));
    layoutSparkTrend = addSparkLayout(frameTrend, QStringLiteral("layoutSparkTrend"));
    frameHot = addCard(QStringLiteral("frameHot"), QStringLiteral("verticalLayout_5"), &lblTitleHot,
                       QStringLiteral("lblTitleHot"), &lblHotStars, QStringLiteral("lblHotStars"));
    // Only the heat card has no sparkline, so the expanding spacer pushes its stars to the top,
    // level with the other values.
    frameHot->layout()->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // This sets placeholder texts ("--" and five empty stars) that updateCards() overwrites at the
    // end of construction.
    retranslateUi();
}

void MarketStatsWidget::retranslateUi()
{
    setWindowTitle(QStringLiteral("市场统计面板"));
    lblMainTitle->setText(QStringLiteral("量价数据速览"));
    lblTitleGrowth->setText(QStringLiteral("涨跌幅"));
    lblGrowthValue->setText(QStringLiteral("--"));
    lblTitleVol->setText(QStringLiteral("波动率"));
    lblVolValue->setText(QStringLiteral("--"));
    lblTitleTrend->setText(QStringLiteral("成交趋势"));
    lblTrendValue->setText(QStringLiteral("--"));
    lblTitleHot->setText(QStringLiteral("市场热度"));
    lblHotStars->setText(QStringLiteral("☆☆☆☆☆"));

    // The "class" property is what the QFrame.DataCard, QLabel.CardTitle and QLabel.CardValue
    // selectors match. The stars label has no CardValue class; the style sheet styles it by its
    // object name instead.
    for (QFrame *card : {frameGrowth, frameVol, frameTrend, frameHot})
        card->setProperty("class", QStringLiteral("DataCard"));
    for (QLabel *title : {lblTitleGrowth, lblTitleVol, lblTitleTrend, lblTitleHot})
        title->setProperty("class", QStringLiteral("CardTitle"));
    for (QLabel *value : {lblGrowthValue, lblVolValue, lblTrendValue})
        value->setProperty("class", QStringLiteral("CardValue"));
}

void MarketStatsWidget::computeStats()
{
    marketStats = MarketStats::compute(bars, windowDays);
    // The window length is replaced by the clamped one, so the titles show the window actually
    // used. For example, a configured 30 days with 10 K-lines gives "近10天". With fewer than two
    // K-lines, the window is 2 and every figure stays at its zero default.
    windowDays = marketStats.windowDays;
}

void MarketStatsWidget::updateCards()
{
    lblTitleGrowth->setText(QStringLiteral("涨跌幅(近%1天)").arg(windowDays));
    lblTitleVol->setText(QStringLiteral("波动率(近%1天)").arg(windowDays));
    lblTitleTrend->setText(QStringLiteral("成交趋势(近%1天)").arg(windowDays));
    lblTitleHot->setText(QStringLiteral("市场热度(近%1天)").arg(windowDays));

    lblGrowthValue->setText(marketStats.growthText());
    lblVolValue->setText(marketStats.volatilityText());
    // This is empty when fewer than two K-lines were available, because compute() then returns
    // before setting the trend.
    lblTrendValue->setText(marketStats.volumeTrend);
    setTrend(lblGrowthValue, marketStats.growthUp());
    setTrend(lblTrendValue, marketStats.trendUp());
    lblHotStars->setText(marketStats.heatStars());

    // The growth sparkline is red or green by the sign of the change. The volatility card plots
    // the same closes in blue. The trend card plots the volumes in green, whatever the trend is.
    growthSpark->setData(marketStats.windowCloses, marketStats.growthUp() ? riseColor : fallColor);
    volSpark->setData(marketStats.windowCloses, spreadColor);
    trendSpark->setData(marketStats.windowVolumes, fallColor);
}
