/*
 * Declares the form class, which holds a raw pointer to every widget and layout of the backtest
 * window. The pointers start null and are filled by setupUi, which must run before any other use.
 * The widgets belong to Qt's parent tree under the window, not to this class, which has no
 * destructor of its own.
 */
#pragma once

class QCheckBox;
class QDateEdit;
class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace Ui {

// The backtest window's form, written by hand in the shape uic would generate. The style
// sheets select widgets by these object names, so every name here is part of the contract.
class BacktestWindow
{
public:
    // Root of the whole tree; the window owns it once setupUi hands it to setCentralWidget.
    QWidget *centralwidget = nullptr;
    QVBoxLayout *mainLayout = nullptr;
    QFrame *titleBar = nullptr;
    QHBoxLayout *titleLayout = nullptr;
    QLabel *titleLabel = nullptr;
    QPushButton *pbt_minimize = nullptr;
    QPushButton *pbt_maximize = nullptr;
    QPushButton *pbt_close = nullptr;
    QWidget *contentWidget = nullptr;
    QVBoxLayout *contentLayout = nullptr;
    QGroupBox *topPanel = nullptr;
    QGridLayout *topGridLayout = nullptr;

    // Buy side: the accumulation screener's parameters.
    QGroupBox *leftGroup = nullptr;
    // Two label-control pairs per row, over five rows.
    QGridLayout *leftGrid = nullptr;
    QLabel *label_1 = nullptr;
    QSpinBox *accMinVolume = nullptr;
    QLabel *label_2 = nullptr;
    QSpinBox *accMaxVolume = nullptr;
    QLabel *label_3 = nullptr;
    QDoubleSpinBox *accMinPrice = nullptr;
    QLabel *label_4 = nullptr;
    QDoubleSpinBox *accMaxPrice = nullptr;
    QLabel *label_5 = nullptr;
    QSpinBox *accHistoryDays = nullptr;
    QLabel *label_6 = nullptr;
    QDoubleSpinBox *accVolMultiple = nullptr;
    QLabel *label_7 = nullptr;
    QDoubleSpinBox *accPriceChange = nullptr;
    QLabel *label_8 = nullptr;
    QSpinBox *accHistoryVolThresh = nullptr;
    QLabel *label_9 = nullptr;
    QDoubleSpinBox *accBoxAmp = nullptr;

    // Sell side: the date range and the exit rules.
    QGroupBox *rightGroup = nullptr;
    // Three pairs per row; the panic boxes span columns 3 to 5.
    QGridLayout *rightGrid = nullptr;
    QLabel *label_10 = nullptr;
    QDateEdit *startDateEdit = nullptr;
    QLabel *label_11 = nullptr;
    QDateEdit *endDateEdit = nullptr;
    QLabel *label_12 = nullptr;
    QSpinBox *holdDaysSpinBox = nullptr;
    QCheckBox *chkTakeProfit = nullptr;
    QDoubleSpinBox *takeProfitSpinBox = nullptr;
    QCheckBox *chkStopLoss = nullptr;
    QDoubleSpinBox *stopLossSpinBox = nullptr;
    QCheckBox *chkTrailingStop = nullptr;
    QDoubleSpinBox *trailingStopSpinBox = nullptr;
    QCheckBox *chkMaStop = nullptr;
    QSpinBox *maPeriodSpinBox = nullptr;
    QCheckBox *chkPanicDump = nullptr;
    // Holds the panic drop and volume boxes side by side in one grid span.
    QHBoxLayout *panicLayout = nullptr;
    QDoubleSpinBox *panicDropSpinBox = nullptr;
    QDoubleSpinBox *panicVolSpinBox = nullptr;
    QCheckBox *chkSurgeSell = nullptr;
    QDoubleSpinBox *surgeRatioSpinBox = nullptr;

    QPushButton *btnStartBacktest = nullptr;
    QLabel *lblSelectedId = nullptr;

    // The report: four figures over the trade table.
    QGroupBox *midPanel = nullptr;
    QHBoxLayout *midLayout = nullptr;
    QVBoxLayout *dash1 = nullptr;
    QLabel *title1 = nullptr;
    QLabel *lblTotalTrades = nullptr;
    QVBoxLayout *dash2 = nullptr;
    QLabel *title2 = nullptr;
    QLabel *lblWinRate = nullptr;
    QVBoxLayout *dash3 = nullptr;
    QLabel *title3 = nullptr;
    QLabel *lblAvgReturn = nullptr;
    QVBoxLayout *dash4 = nullptr;
    QLabel *title4 = nullptr;
    QLabel *lblMaxDrawdown = nullptr;
    // Created empty here; the form sets no columns or rows.
    QTableWidget *tableWidget = nullptr;
    QProgressBar *progressBar = nullptr;

    // Builds and names every widget, then calls retranslateUi and connects slots by name.
    void setupUi(QMainWindow *window);
    // Only sets texts, and dereferences every member, so setupUi must have run first.
    void retranslateUi(QMainWindow *window);

private:
    // Each helper parents its widgets to a container made earlier in setupUi, so they must run in
    // setupUi's order.
    void setupTitleBar();
    void setupBuySide();
    void setupSellSide();
    void setupReport();
};

} // namespace Ui
