// The main window's opener of the backtest window.

#include "ui/MainWindow.h"

#include "backtest/BacktestWindow.h"

// One backtest window at a time: a second press raises it, and one is made anew after it was
// closed. It is lent the filtered market and the resolver of now; the resolver stays alive
// after reloads, since the main window keeps every resolver it made.
void MainWindow::on_pbt_backtest_clicked()
{
    if (filteredData.isEmpty() || !nameResolver)
        return;
    if (!backtestWindow) {
        backtestWindow = new BacktestWindow(&filteredData, nameResolver, this);
        backtestWindow->setAttribute(Qt::WA_DeleteOnClose);
        connect(backtestWindow, &BacktestWindow::settingsNotSaved, this, [this] {
            showStatusMessage(QStringLiteral("回测设置无法保存到 config.ini"), 0, 8000);
        });
        connect(backtestWindow, &BacktestWindow::statusMessage, this, &MainWindow::showStatusMessage);
    }
    backtestWindow->show();
    backtestWindow->raise();
    backtestWindow->activateWindow();
}
