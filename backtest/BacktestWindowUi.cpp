/*
 * Builds the backtest window's widget tree by hand. setupUi makes the central widget, then the
 * title bar, the control panel with its buy-side and sell-side grids, the start button and
 * selection label, the four-figure report, the trade table and the progress bar; it then sets
 * every text and connects slots by object name. Small helpers in the anonymous namespace create
 * each widget under its parent with its object name, and give the input controls a shared minimum
 * height. The steps depend on their order: each one parents its widgets to a container that an
 * earlier step made, and retranslateUi touches every member, so it runs last.
 */
#include "backtest/BacktestWindowUi.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Shared by every spin box and date edit so that the input controls line up at one height in the
// grids.
constexpr int ControlMinHeight = 30;

// Creates a T under `parent`, so Qt's parent tree owns it, and names it. The name is read as
// Latin-1, and both connectSlotsByName and the style sheets find widgets by it.
template <typename T>
T *named(QWidget *parent, const char *name)
{
    auto *widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The range clamps any value set later, so a hold of 200 days given to holdDaysSpinBox (1 to 90)
// becomes 90.
QSpinBox *spinBox(QWidget *parent, const char *name, int minimum, int maximum)
{
    auto *box = named<QSpinBox>(parent, name);
    box->setMinimumHeight(ControlMinHeight);
    box->setRange(minimum, maximum);
    return box;
}

// Two decimals, as a QDoubleSpinBox shows by default.
QDoubleSpinBox *doubleSpinBox(QWidget *parent, const char *name, double minimum, double maximum)
{
    auto *box = named<QDoubleSpinBox>(parent, name);
    box->setMinimumHeight(ControlMinHeight);
    // Decimals are set before the range because QDoubleSpinBox rounds its bounds to the current
    // decimals; a bound such as 99.99 survives at two.
    box->setDecimals(2);
    box->setRange(minimum, maximum);
    return box;
}

// Dates read as the main window's date box and the trade table write them.
QDateEdit *dateEdit(QWidget *parent, const char *name)
{
    auto *edit = named<QDateEdit>(parent, name);
    edit->setMinimumHeight(ControlMinHeight);
    edit->setMinimumWidth(125);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

QPushButton *titleButton(QWidget *parent, const char *name)
{
    auto *button = named<QPushButton>(parent, name);
    // Fixed at 30 by 30 so that the three buttons fit inside the 35-pixel title bar.
    button->setFixedSize(30, 30);
    button->setFlat(true);
    button->setAutoDefault(true);
    return button;
}

// One dashboard figure: its title over its value, both centred.
QVBoxLayout *dashboard(QWidget *parent, const char *layoutName, const char *titleName,
                       const char *valueName, QLabel **title, QLabel **value)
{
    // The layout is made without a parent and is owned once setupReport adds it to midLayout.
    auto *layout = new QVBoxLayout();
    layout->setObjectName(QString::fromLatin1(layoutName));
    *title = named<QLabel>(parent, titleName);
    (*title)->setAlignment(Qt::AlignCenter);
    *value = named<QLabel>(parent, valueName);
    (*value)->setAlignment(Qt::AlignCenter);
    QFont font = (*value)->font();
    font.setPointSize(16);
    font.setBold(true);
    (*value)->setFont(font);
    layout->addWidget(*title);
    layout->addWidget(*value);
    return layout;
}

} // namespace

namespace Ui {

// Keeps a name the caller already gave the window and names it only otherwise; the size is just
// the starting one.
void BacktestWindow::setupUi(QMainWindow *window)
{
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("BacktestWindow"));
    window->resize(1200, 800);

    centralwidget = named<QWidget>(window, "centralwidget");
    mainLayout = new QVBoxLayout(centralwidget);
    mainLayout->setObjectName(QStringLiteral("mainLayout"));
    // With no spacing and no margins, the title bar sits flush against the top and sides of the
    // window.
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);

    // The title bar is added first, so it stays above all the content.
    setupTitleBar();
    mainLayout->addWidget(titleBar);

    contentWidget = named<QWidget>(centralwidget, "contentWidget");
    contentLayout = new QVBoxLayout(contentWidget);
    contentLayout->setObjectName(QStringLiteral("contentLayout"));
    contentLayout->setSpacing(15);
    contentLayout->setContentsMargins(15, 15, 15, 15);

    topPanel = named<QGroupBox>(contentWidget, "topPanel");
    // Row 0 of this grid holds the buy side in column 0 and the sell side in column 1. Row 1 puts
    // the start button under the buy side and the selection label under the sell side.
    topGridLayout = new QGridLayout(topPanel);
    topGridLayout->setObjectName(QStringLiteral("topGridLayout"));
    // Both steps parent their groups to topPanel, so they must run after it exists.
    setupBuySide();
    setupSellSide();
    topGridLayout->addWidget(leftGroup, 0, 0);
    topGridLayout->addWidget(rightGroup, 0, 1);

    btnStartBacktest = named<QPushButton>(topPanel, "btnStartBacktest");
    btnStartBacktest->setMinimumHeight(45);
    QFont startFont = btnStartBacktest->font();
    startFont.setPointSize(11);
    startFont.setBold(true);
    btnStartBacktest->setFont(startFont);
    topGridLayout->addWidget(btnStartBacktest, 1, 0);

    lblSelectedId = named<QLabel>(topPanel, "lblSelectedId");
    lblSelectedId->setAlignment(Qt::AlignCenter);
    // The label's text can be selected with the mouse, and links in it can be activated by mouse
    // or keyboard.
    lblSelectedId->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                           | Qt::LinksAccessibleByKeyboard);
    lblSelectedId->setStyleSheet(
        QStringLiteral("background-color: #f5f5f5; border-radius: 4px; color: #666;"));
    topGridLayout->addWidget(lblSelectedId, 1, 1);
    contentLayout->addWidget(topPanel);

    // setupReport parents its panel to contentWidget, so it runs after that widget is made; the
    // panel sits between the controls and the table.
    setupReport();
    contentLayout->addWidget(midPanel);
    tableWidget = named<QTableWidget>(contentWidget, "tableWidget");
    contentLayout->addWidget(tableWidget);
    progressBar = named<QProgressBar>(contentWidget, "progressBar");
    // Starts at 0 with its text shown, so the format that retranslateUi sets is visible before any
    // run.
    progressBar->setValue(0);
    progressBar->setTextVisible(true);
    contentLayout->addWidget(progressBar);

    mainLayout->addWidget(contentWidget);
    window->setCentralWidget(centralwidget);

    // retranslateUi writes through every member pointer, so it needs all setup steps finished;
    // connectSlotsByName then links slots that are named after these object names.
    retranslateUi(window);
    QMetaObject::connectSlotsByName(window);
}

void BacktestWindow::setupTitleBar()
{
    // Parented to centralwidget, which setupUi creates before it calls this.
    titleBar = named<QFrame>(centralwidget, "titleBar");
    titleBar->setFixedHeight(35);
    // The #titleBar selector paints only this frame, not the label and buttons inside it.
    titleBar->setStyleSheet(QStringLiteral(
        "QFrame#titleBar { background-color: #f8f9fa; border-bottom: 1px solid #e9ecef; }"));
    titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setObjectName(QStringLiteral("titleLayout"));
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(15, 0, 5, 0);
    titleLabel = named<QLabel>(titleBar, "titleLabel");
    titleLayout->addWidget(titleLabel);
    // The expanding spacer pushes the three buttons to the right edge, after the title.
    titleLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pbt_minimize = titleButton(titleBar, "pbt_minimize");
    pbt_maximize = titleButton(titleBar, "pbt_maximize");
    pbt_close = titleButton(titleBar, "pbt_close");
    pbt_close->setCursor(Qt::PointingHandCursor);
    pbt_close->setStyleSheet(QString());
    titleLayout->addWidget(pbt_minimize);
    titleLayout->addWidget(pbt_maximize);
    titleLayout->addWidget(pbt_close);
}

void BacktestWindow::setupBuySide()
{
    leftGroup = named<QGroupBox>(topPanel, "leftGroup");
    leftGrid = new QGridLayout(leftGroup);
    leftGrid->setObjectName(QStringLiteral("leftGrid"));
    // Places a label at `column` and its control at `column + 1`. `label` is taken by reference so
    // that the member pointer gets filled in.
    const auto add = [this](QLabel *&label, const char *labelName, QWidget *control, int row,
                            int column) {
        label = named<QLabel>(leftGroup, labelName);
        leftGrid->addWidget(label, row, column);
        leftGrid->addWidget(control, row, column + 1);
    };
    // Two pairs per row, in columns 0-1 and 2-3, over rows 0 to 3; the ninth field, accBoxAmp,
    // sits alone in row 4.
    accMinVolume = spinBox(leftGroup, "accMinVolume", 0, 9999999);
    add(label_1, "label_1", accMinVolume, 0, 0);
    accMaxVolume = spinBox(leftGroup, "accMaxVolume", 0, 99999999);
    add(label_2, "label_2", accMaxVolume, 0, 2);
    accMinPrice = doubleSpinBox(leftGroup, "accMinPrice", 0.0, 99999.0);
    add(label_3, "label_3", accMinPrice, 1, 0);
    accMaxPrice = doubleSpinBox(leftGroup, "accMaxPrice", 0.0, 99999.0);
    add(label_4, "label_4", accMaxPrice, 1, 2);
    accHistoryDays = spinBox(leftGroup, "accHistoryDays", 2, 365);
    add(label_5, "label_5", accHistoryDays, 2, 0);
    accVolMultiple = doubleSpinBox(leftGroup, "accVolMultiple", 0.0, 99.99);
    add(label_6, "label_6", accVolMultiple, 2, 2);
    accPriceChange = doubleSpinBox(leftGroup, "accPriceChange", 0.0, 99999.0);
    add(label_7, "label_7", accPriceChange, 3, 0);
    accHistoryVolThresh = spinBox(leftGroup, "accHistoryVolThresh", 0, 999999);
    add(label_8, "label_8", accHistoryVolThresh, 3, 2);
    accBoxAmp = doubleSpinBox(leftGroup, "accBoxAmp", 0.0, 999.0);
    add(label_9, "label_9", accBoxAmp, 4, 0);
}

void BacktestWindow::setupSellSide()
{
    rightGroup = named<QGroupBox>(topPanel, "rightGroup");
    rightGrid = new QGridLayout(rightGroup);
    rightGrid->setObjectName(QStringLiteral("rightGrid"));
    // Unlike the buy side, the caller makes each first widget, because some of them are check
    // boxes rather than labels.
    const auto addPair = [this](QWidget *first, QWidget *second, int row, int column) {
        rightGrid->addWidget(first, row, column);
        rightGrid->addWidget(second, row, column + 1);
    };

    // Three pairs per row, in columns 0-1, 2-3 and 4-5: the dates and the hold limit in row 0, and
    // three exit ratios in row 1.
    label_10 = named<QLabel>(rightGroup, "label_10");
    startDateEdit = dateEdit(rightGroup, "startDateEdit");
    addPair(label_10, startDateEdit, 0, 0);
    label_11 = named<QLabel>(rightGroup, "label_11");
    endDateEdit = dateEdit(rightGroup, "endDateEdit");
    addPair(label_11, endDateEdit, 0, 2);
    label_12 = named<QLabel>(rightGroup, "label_12");
    holdDaysSpinBox = spinBox(rightGroup, "holdDaysSpinBox", 1, 90);
    addPair(label_12, holdDaysSpinBox, 0, 4);

    chkTakeProfit = named<QCheckBox>(rightGroup, "chkTakeProfit");
    takeProfitSpinBox = doubleSpinBox(rightGroup, "takeProfitSpinBox", 0.0, 99999.0);
    addPair(chkTakeProfit, takeProfitSpinBox, 1, 0);
    chkStopLoss = named<QCheckBox>(rightGroup, "chkStopLoss");
    // The range of -99 to 0 keeps the stop-loss figure at 0 or below, the sign the exit rules
    // expect of it.
    stopLossSpinBox = doubleSpinBox(rightGroup, "stopLossSpinBox", -99.0, 0.0);
    addPair(chkStopLoss, stopLossSpinBox, 1, 2);
    chkTrailingStop = named<QCheckBox>(rightGroup, "chkTrailingStop");
    trailingStopSpinBox = doubleSpinBox(rightGroup, "trailingStopSpinBox", 0.0, 9999.0);
    addPair(chkTrailingStop, trailingStopSpinBox, 1, 4);

    chkMaStop = named<QCheckBox>(rightGroup, "chkMaStop");
    maPeriodSpinBox = spinBox(rightGroup, "maPeriodSpinBox", 2, 120);
    addPair(chkMaStop, maPeriodSpinBox, 2, 0);
    chkPanicDump = named<QCheckBox>(rightGroup, "chkPanicDump");
    // The panic check box has column 2 to itself; its two boxes share one layout that spans
    // columns 3 to 5 of the same row.
    rightGrid->addWidget(chkPanicDump, 2, 2);
    panicLayout = new QHBoxLayout();
    panicLayout->setObjectName(QStringLiteral("panicLayout"));
    panicDropSpinBox = doubleSpinBox(rightGroup, "panicDropSpinBox", 0.0, 999.0);
    panicVolSpinBox = doubleSpinBox(rightGroup, "panicVolSpinBox", 0.0, 9999.0);
    panicLayout->addWidget(panicDropSpinBox);
    panicLayout->addWidget(panicVolSpinBox);
    rightGrid->addLayout(panicLayout, 2, 3, 1, 3);

    chkSurgeSell = named<QCheckBox>(rightGroup, "chkSurgeSell");
    surgeRatioSpinBox = doubleSpinBox(rightGroup, "surgeRatioSpinBox", 0.0, 99999.0);
    addPair(chkSurgeSell, surgeRatioSpinBox, 3, 0);
}

void BacktestWindow::setupReport()
{
    midPanel = named<QGroupBox>(contentWidget, "midPanel");
    midLayout = new QHBoxLayout(midPanel);
    midLayout->setObjectName(QStringLiteral("midLayout"));
    // Four figures from left to right in a fixed order: total trades, win rate, average return and
    // maximum drawdown, each a title label over a value label.
    dash1 = dashboard(midPanel, "dash1", "title1", "lblTotalTrades", &title1, &lblTotalTrades);
    dash2 = dashboard(midPanel, "dash2", "title2", "lblWinRate", &title2, &lblWinRate);
    dash3 = dashboard(midPanel, "dash3", "title3", "lblAvgReturn", &title3, &lblAvgReturn);
    dash4 = dashboard(midPanel, "dash4", "title4", "lblMaxDrawdown", &title4, &lblMaxDrawdown);
    for (QVBoxLayout *column : {dash1, dash2, dash3, dash4})
        midLayout->addLayout(column);
}

void BacktestWindow::retranslateUi(QMainWindow *window)
{
    window->setWindowTitle(QStringLiteral("量化策略回测实验室"));
    titleLabel->setText(QStringLiteral("吸筹回测"));
    pbt_minimize->setText(QStringLiteral("－"));
    pbt_maximize->setText(QStringLiteral("□"));
    pbt_close->setText(QStringLiteral("×"));
    topPanel->setTitle(QStringLiteral("策略控制台"));

    leftGroup->setTitle(QStringLiteral("1. 吸筹信号检测参数 (买入条件)"));
    label_1->setText(QStringLiteral("最低成交量:"));
    label_2->setText(QStringLiteral("最大量(0不限):"));
    label_3->setText(QStringLiteral("最低价格:"));
    label_4->setText(QStringLiteral("最高价(0不限):"));
    label_5->setText(QStringLiteral("背景分析天数:"));
    label_6->setText(QStringLiteral("吸筹放量倍数:"));
    label_7->setText(QStringLiteral("单日涨跌幅(%):"));
    label_8->setText(QStringLiteral("历史均量门槛:"));
    label_9->setText(QStringLiteral("背景箱体振幅(%):"));

    rightGroup->setTitle(QStringLiteral("2. 退出条件与回测区间 (卖出条件)"));
    label_10->setText(QStringLiteral("回测开始:"));
    label_11->setText(QStringLiteral("回测结束:"));
    label_12->setText(QStringLiteral("最大持仓(7+X):"));
    chkTakeProfit->setText(QStringLiteral("绝对止盈(%)"));
    chkStopLoss->setText(QStringLiteral("绝对止损(%)"));
    chkTrailingStop->setText(QStringLiteral("高点回撤(%)"));
    chkMaStop->setText(QStringLiteral("破均线(MA)"));
    chkPanicDump->setText(QStringLiteral("放量砸盘"));
    // The two panic boxes have no labels of their own, so a prefix and a suffix show which box is
    // the drop and which is the volume multiple.
    panicDropSpinBox->setPrefix(QStringLiteral("跌 "));
    panicDropSpinBox->setSuffix(QStringLiteral("%"));
    panicVolSpinBox->setPrefix(QStringLiteral("量 "));
    panicVolSpinBox->setSuffix(QStringLiteral("x"));
    chkSurgeSell->setText(QStringLiteral("单日暴涨(%)"));

    btnStartBacktest->setText(QStringLiteral("启动全市场参数回测"));
    lblSelectedId->setText(QStringLiteral("暂未选中饰品 (点击表格任意行触发)"));
    midPanel->setTitle(QStringLiteral("2. 核心量化报告 "));
    title1->setText(QStringLiteral("发车总次数"));
    // Each figure shows a placeholder until a run writes its value.
    lblTotalTrades->setText(QStringLiteral("--"));
    title2->setText(QStringLiteral("策略胜率"));
    lblWinRate->setText(QStringLiteral("--"));
    title3->setText(QStringLiteral("平均净收益"));
    lblAvgReturn->setText(QStringLiteral("--"));
    title4->setText(QStringLiteral("最大持仓回撤"));
    lblMaxDrawdown->setText(QStringLiteral("--"));
    // Set as the format, so it shows as the bar's text in place of a percentage until the format
    // changes.
    progressBar->setFormat(QStringLiteral("准备就绪"));
}

} // namespace Ui
