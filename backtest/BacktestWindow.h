#pragma once

#include "backtest/BacktestSimulation.h"
#include "backtest/BacktestTrade.h"
#include "data/KLineData.h"

#include <QItemSelection>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QUrl>

class BacktestReport;
class GoodsNameResolver;

namespace Ui {
class BacktestWindow;
}

// The backtest laboratory: the accumulation screener's parameters (buy side), the date range
// and exit rules (sell side), a start button, the four summary figures, the trade table and a
// progress bar, in a frameless window of its own. Its controls are kept in config.ini.
//
// It is lent the main window's filtered market and a name resolver; each run replays the
// market as it was when the run started. The run goes day by day on the GUI thread and lets
// the window breathe between days: a second start press meanwhile is ignored, and closing the
// window stops the run at the next day boundary. It closes with the window that opened it, so
// its settings are stored and its run stopped also when the program ends through that window.
class BacktestWindow : public QMainWindow
{
    Q_OBJECT

public:
    // `names` must outlive the window (the main window keeps every resolver it made).
    BacktestWindow(const KLineDataMap *data, const GoodsNameResolver *names, QWidget *parent = nullptr);
    ~BacktestWindow() override;

    const QList<BacktestTrade> &lastTrades() const { return trades; }
    bool isRunning() const { return running; }
    // What a start would run with: the controls turned into the simulation's parameters.
    BacktestSimulation::Parameters readParameters() const;

public slots:
    void onStartBacktestClicked();
    void onTableSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void onLabelClicked();

signals:
    // config.ini could not be written (a full disk, a read-only folder): the settings of this
    // close or run start are lost.
    void settingsNotSaved();
    // A message for the opener's status bar (levels as there).
    void statusMessage(const QString &text, int level, int ms);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setupFrame();
    void setupTable();
    void loadSettings();
    bool saveSettings();
    void showEmptyRange();
    void generateReport();
    void showFigures(const BacktestReport &report);
    void writeTradeRow(int row, const BacktestTrade &trade);
    void showNoSelection();

    Ui::BacktestWindow *ui = nullptr;
    const KLineDataMap *dataMap = nullptr;
    const GoodsNameResolver *nameResolver = nullptr;
    QList<BacktestTrade> trades;
    QString selectedGoodsId; // empty without a selection
    QUrl selectedUrl; // the selected item's page; empty without a selection or a configured site

    QUrl itemPageBase; // the item-price site; empty when not configured
    bool running = false;
    bool stopRequested = false;
};
