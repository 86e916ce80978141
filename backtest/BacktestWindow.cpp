/*
 * Sets up a backtest of the accumulation screener with sell rules, runs it and shows its trades
 * and summary figures. The screener and sell controls are kept in config.ini through one table of
 * keys, loaded on opening and saved on each start and on close. A start reads the controls into
 * simulation parameters and runs the simulation one day at a time, serving events between days. It
 * then fills the trade table and the four figures. Selecting a row shows the item in a label, and
 * a left click on that label opens the item's page.
 */
#include "backtest/BacktestWindow.h"

#include "analysis/NameColumnFit.h"
#include "analysis/ResultTable.h"
#include "backtest/BacktestReport.h"
#include "backtest/BacktestSortItem.h"
#include "backtest/BacktestWindowUi.h"
#include "data/ConfigPath.h"
#include "data/ItemPage.h"
#include "data/ServiceSettings.h"
#include "platform/FramelessWindowAgent.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

// One numeric date format serves the stored settings and the table's date columns, so the stored
// dates read back whatever the locale.
const char DateFormat[] = "yyyy-MM-dd";
constexpr int NameColumn = 1; // the trade table's item name; its id rides along as user data
const QString noSelectionText = QStringLiteral("暂未选中饰品 (点击表格任意行触发)");
const QString noSelectionStyle = QStringLiteral("background-color: #f5f5f5; border-radius: 4px; color: #666;");
// Gains are drawn in red and losses in green, here as in gainStyle and lossStyle below.
const QColor red(200, 50, 50);
const QColor green(50, 150, 50);
// QProgressBar replaces %p with the percentage done.
const QString runningFormat = QStringLiteral("回测中 %p%");
const QString reportingFormat = QStringLiteral("回测完成！正在生成报告...");
const QString finishedFormat = QStringLiteral("回测完成");
const QString emptyRangeFormat = QStringLiteral("回测区间为空：开始日期晚于结束日期");
const QString gainStyle = QStringLiteral("color: red;");
const QString lossStyle = QStringLiteral("color: green;");
constexpr int MessageMs = 8000;

// The plus sign is added only above zero: 0.125 reads as "+" before percentText(0.125), and 0 has
// no sign.
QString signedPercent(double fraction)
{
    return (fraction > 0 ? QStringLiteral("+") : QString()) + ResultTable::percentText(fraction);
}

// A return figure in the colour of gain or loss. One that shows as zero is neither and takes
// the labels' default colour; so does a sum's rounding noise, which would read "+0.00%".
void showReturnFigure(QLabel *label, double fraction, bool signedText)
{
    // Anything closer to zero than 0.00005 counts as zero. For example, 0.00003 shows as zero in
    // the default colour.
    const double shown = std::abs(fraction) < 0.00005 ? 0.0 : fraction;
    label->setText(signedText ? signedPercent(shown) : ResultTable::percentText(shown));
    // An empty style sheet drops the gain or loss colour a previous run left on the label.
    label->setStyleSheet(shown > 0 ? gainStyle : shown < 0 ? lossStyle : QString());
}

// A control kept in config.ini: its key and what it shows while the key is absent.
struct StoredControl
{
    const char *key;
    QWidget *control;
    // The fallback's type suits its control: an int for spin boxes, a double for double spin
    // boxes, a bool for check boxes, a date text for date boxes.
    QVariant fallback;
};

// Loading and saving walk this same list, so a key is always read from where it was written.
// Renaming a key here leaves the values stored under the old key unread. The default dates are
// built on each call, so they follow the calendar: six months back to today.
QVector<StoredControl> storedControls(const Ui::BacktestWindow &ui)
{
    const QDate today = QDate::currentDate();
    const auto day = [](const QDate &date) { return date.toString(QLatin1String(DateFormat)); };
    // A maximum of 0 means no upper limit; readParameters turns it into a huge cap.
    return {{"Accumulate/accumulate_MinVolume", ui.accMinVolume, 50},
            {"Accumulate/accumulate_MaxVolume", ui.accMaxVolume, 0},
            {"Accumulate/accumulate_MinPirce", ui.accMinPrice, 0.5},
            {"Accumulate/accumulate_MaxPirce", ui.accMaxPrice, 0.0},
            {"Accumulate/accumulate_Days", ui.accHistoryDays, 14},
            {"Accumulate/accumulate_Mutiple", ui.accVolMultiple, 2.0},
            {"Accumulate/accumulate_PriceChange", ui.accPriceChange, 3.0},
            {"Accumulate/accumulate_MidVolume", ui.accHistoryVolThresh, 30},
            {"Accumulate/accumulate_BoxAmplitude", ui.accBoxAmp, 15.0},
            {"BacktestSell/start_date", ui.startDateEdit, day(today.addMonths(-6))},
            {"BacktestSell/end_date", ui.endDateEdit, day(today)},
            {"BacktestSell/max_hold_days", ui.holdDaysSpinBox, 7},
            {"BacktestSell/use_take_profit", ui.chkTakeProfit, false},
            {"BacktestSell/take_profit_ratio", ui.takeProfitSpinBox, 15.0},
            {"BacktestSell/use_stop_loss", ui.chkStopLoss, false},
            {"BacktestSell/stop_loss_ratio", ui.stopLossSpinBox, -10.0},
            {"BacktestSell/use_trailing_stop", ui.chkTrailingStop, false},
            {"BacktestSell/trailing_stop_ratio", ui.trailingStopSpinBox, 8.0},
            {"BacktestSell/use_ma_stop", ui.chkMaStop, false},
            {"BacktestSell/ma_period", ui.maPeriodSpinBox, 20},
            {"BacktestSell/use_panic_dump", ui.chkPanicDump, false},
            {"BacktestSell/panic_drop_ratio", ui.panicDropSpinBox, 5.0},
            {"BacktestSell/panic_vol_multiple", ui.panicVolSpinBox, 3.0},
            {"BacktestSell/use_surge_sell", ui.chkSurgeSell, false},
            {"BacktestSell/surge_sell_ratio", ui.surgeRatioSpinBox, 20.0}};
}

// The value is converted to the control's own type, so a text in the file still fills a spin box.
// A control of any type not listed is left untouched.
void showStored(QWidget *control, const QVariant &value)
{
    if (auto *box = qobject_cast<QSpinBox *>(control)) {
        box->setValue(value.toInt());
    } else if (auto *box = qobject_cast<QDoubleSpinBox *>(control)) {
        box->setValue(value.toDouble());
    } else if (auto *check = qobject_cast<QCheckBox *>(control)) {
        check->setChecked(value.toBool());
    } else if (auto *edit = qobject_cast<QDateEdit *>(control)) {
        // An unreadable date leaves the box as it is.
        const QDate date = QDate::fromString(value.toString(), QLatin1String(DateFormat));
        if (date.isValid())
            edit->setDate(date);
    }
}

// Mirrors showStored: dates are written as text in DateFormat, which is the form showStored parses
// back.
QVariant valueToStore(const QWidget *control)
{
    if (auto *box = qobject_cast<const QSpinBox *>(control))
        return box->value();
    if (auto *box = qobject_cast<const QDoubleSpinBox *>(control))
        return box->value();
    if (auto *check = qobject_cast<const QCheckBox *>(control))
        return check->isChecked();
    if (auto *edit = qobject_cast<const QDateEdit *>(control))
        return edit->date().toString(QLatin1String(DateFormat));
    return QVariant();
}

} // namespace

// The item-page base is read once here, so the window keeps the address that was configured when
// it opened.
BacktestWindow::BacktestWindow(const KLineDataMap *data, const GoodsNameResolver *names,
                               QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::BacktestWindow)
    , dataMap(data)
    , nameResolver(names)
    , itemPageBase(ServiceSettings().url(QString::fromLatin1(ServiceSettings::ItemPageBaseUrl)))
{
    // The form must exist before the frame, the table and the stored values can use its widgets.
    ui->setupUi(this);
    setupFrame();
    setupTable();
    loadSettings();

    connect(ui->btnStartBacktest, &QPushButton::clicked, this, &BacktestWindow::onStartBacktestClicked);
    connect(ui->tableWidget->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BacktestWindow::onTableSelectionChanged);
    // A label has no click signal of its own, so its mouse releases are caught by this window's
    // event filter.
    ui->lblSelectedId->installEventFilter(this);
    // Watching the opener lets this window close itself when the opener closes.
    if (parent)
        parent->installEventFilter(this);
}

BacktestWindow::~BacktestWindow()
{
    delete ui;
    // eventFilter checks ui for null, so events that arrive while the children are being destroyed
    // leave the freed form alone.
    ui = nullptr;
}

void BacktestWindow::setupFrame()
{
    FramelessWindowAgent::install(this, ui->titleBar, ui->pbt_minimize, ui->pbt_maximize, ui->pbt_close);
}

void BacktestWindow::setupTable()
{
    QTableWidget *table = ui->tableWidget;
    table->setShowGrid(false);
    table->setFocusPolicy(Qt::NoFocus);
    // Rows are 45 pixels high.
    table->verticalHeader()->setDefaultSectionSize(45);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    table->viewport()->setBackgroundRole(QPalette::Base);

    // writeTradeRow fills these ten columns in this order.
    table->setColumnCount(10);
    table->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("饰品名称"),
                                      QStringLiteral("买入日期"), QStringLiteral("买入价"),
                                      QStringLiteral("卖出日期"), QStringLiteral("卖出价"),
                                      QStringLiteral("期间最高收益"), QStringLiteral("期间最大亏损"),
                                      QStringLiteral("平仓原因"), QStringLiteral("最终净收益")});
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);

    NameColumnFit::install(table, NameColumn);
    // When the first report switches sorting on, the trades stay in the order of entry.
    table->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
}

void BacktestWindow::loadSettings()
{
    // Each load or save opens the ini file at configPath() afresh.
    QSettings settings(configPath(), QSettings::IniFormat);
    // A missing key shows the control's fallback.
    for (const StoredControl &stored : storedControls(*ui))
        showStored(stored.control, settings.value(QString::fromLatin1(stored.key), stored.fallback));
}

// The Accumulate group is the main window's screener group too: the screener uses the
// backtest's values from then on.
bool BacktestWindow::saveSettings()
{
    QSettings settings(configPath(), QSettings::IniFormat);
    for (const StoredControl &stored : storedControls(*ui))
        settings.setValue(QString::fromLatin1(stored.key), valueToStore(stored.control));
    // sync writes the file now, so status() can report whether the write failed.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    // Others are told that saving failed. The caller of a run ignores the result, so the backtest
    // goes ahead anyway.
    emit settingsNotSaved();
    return false;
}

// Percent spin boxes become fractions: take profit 15.0 gives 0.15, and stop loss -10.0 gives
// -0.10.
BacktestSimulation::Parameters BacktestWindow::readParameters() const
{
    BacktestSimulation::Parameters parameters;
    parameters.startDay = ui->startDateEdit->date();
    parameters.endDay = ui->endDateEdit->date();

    AccumulationScreen &screen = parameters.screen;
    screen.days = ui->accHistoryDays->value();
    screen.multiple = ui->accVolMultiple->value();
    screen.minVolume = ui->accMinVolume->value();
    // 0 means no upper limit.
    screen.maxVolume = ui->accMaxVolume->value() <= 0 ? 99999999 : ui->accMaxVolume->value();
    screen.minPrice = ui->accMinPrice->value();
    // As with volume, a maximum price of 0 or less lifts the cap.
    screen.maxPrice = ui->accMaxPrice->value() <= 0 ? 99999999.0 : ui->accMaxPrice->value();
    screen.midVolume = ui->accHistoryVolThresh->value();
    // A price change of 3.0 % becomes 0.03, and a box amplitude of 15.0 % becomes 0.15.
    screen.priceChange = ui->accPriceChange->value() / 100.0;
    screen.boxAmplitude = ui->accBoxAmp->value() / 100.0;

    ExitRules &exits = parameters.exits;
    exits.maxHoldDays = ui->holdDaysSpinBox->value();
    exits.useTakeProfit = ui->chkTakeProfit->isChecked();
    exits.takeProfit = ui->takeProfitSpinBox->value() / 100.0;
    exits.useStopLoss = ui->chkStopLoss->isChecked();
    exits.stopLoss = ui->stopLossSpinBox->value() / 100.0;
    exits.useTrailingStop = ui->chkTrailingStop->isChecked();
    exits.trailingStop = ui->trailingStopSpinBox->value() / 100.0;
    exits.useMaStop = ui->chkMaStop->isChecked();
    exits.maPeriod = ui->maPeriodSpinBox->value();
    exits.usePanicDump = ui->chkPanicDump->isChecked();
    exits.panicDrop = ui->panicDropSpinBox->value() / 100.0;
    // The panic volume multiple stays a plain factor and is not divided by 100.
    exits.panicVolumeMultiple = ui->panicVolSpinBox->value();
    // The panic rule looks back over the screener's box, not a setting of its own.
    exits.panicLookback = screen.days;
    exits.useSurgeSell = ui->chkSurgeSell->isChecked();
    exits.surgeRatio = ui->surgeRatioSpinBox->value() / 100.0;
    return parameters;
}

// Runs a whole backtest inside this call and keeps the window responsive by serving events after
// each simulated day.
void BacktestWindow::onStartBacktestClicked()
{
    // Input is served between simulated days; a press then must not start a run inside the run.
    if (running)
        return;
    // Without market data nothing happens, and the settings are not saved either.
    if (!dataMap || dataMap->isEmpty())
        return;
    // Saved before the run starts, so the screener group the main window shares gets the values
    // the run uses.
    saveSettings();
    const BacktestSimulation::Parameters parameters = readParameters();
    // Earlier results are cleared before the range check, so an empty range shows no old trades.
    trades.clear();
    ui->tableWidget->setRowCount(0);
    if (parameters.startDay > parameters.endDay) {
        showEmptyRange();
        return;
    }

    // The market as it is now: the main window may reload or re-filter during the run.
    BacktestSimulation simulation(*dataMap, nameResolver, parameters);
    // Qt draws a 0..0 range as an endless busy bar without text: the bar counts to 1 at least.
    ui->progressBar->setFormat(runningFormat);
    // For example, with the start equal to the end and a hold of 0, dayCount is 0 and the bar
    // still runs from 0 to 1.
    ui->progressBar->setRange(0, std::max(1, simulation.dayCount()));
    ui->progressBar->setValue(0);

    running = true;
    stopRequested = false;
    // The guard becomes null if the window is deleted while events are served.
    const QPointer<BacktestWindow> alive(this);
    int done = 0;
    while (!simulation.isFinished()) {
        simulation.runDay();
        ui->progressBar->setValue(++done);
        // Painting, the close button and other windows run here. The running flag turns away a
        // second start.
        QCoreApplication::processEvents();
        // Closed (or even deleted) meanwhile: stop here and touch nothing of the window.
        if (!alive)
            return;
        // closeEvent sets this flag, so the run stops at the day boundary after the close.
        if (stopRequested) {
            running = false;
            return;
        }
    }
    running = false;
    // The trades are copied out before the simulation goes out of scope at the end of this method.
    trades = simulation.trades();
    // The bar is set to full explicitly whatever count done reached.
    ui->progressBar->setValue(ui->progressBar->maximum());
    ui->progressBar->setFormat(reportingFormat);
    // The report is written without a return to the event loop: paint the text now or never.
    ui->progressBar->repaint();
    generateReport();
    ui->progressBar->setFormat(finishedFormat);
}

// No day to buy on: the zero figures come with the reason, not as a finished run.
void BacktestWindow::showEmptyRange()
{
    // Empty trades make generateReport show zero figures and clear the selection label.
    generateReport();
    ui->progressBar->setRange(0, 1);
    ui->progressBar->setValue(0);
    ui->progressBar->setFormat(emptyRangeFormat);
}

// Fills in each trade's extremes in place, writes one row per trade and shows the summary over the
// closed trades.
void BacktestWindow::generateReport()
{
    QTableWidget *table = ui->tableWidget;
    if (trades.isEmpty()) {
        showFigures(BacktestReport());
        showNoSelection();
        return;
    }

    // With sorting on, setItem could move the row being written, and later cells would land in the
    // wrong row.
    table->setSortingEnabled(false);
    table->setRowCount(trades.size());
    for (int row = 0; row < trades.size(); ++row) {
        // The extremes go into the window's copy of the trades, so the figures below and the rows
        // see the same values.
        BacktestReport::setExtremes(trades[row]);
        writeTradeRow(row, trades.at(row));
    }

    showFigures(BacktestReport::of(trades));
    // Turning sorting back on sorts by the current indicator, which is the entry number column
    // ascending until the user picks another.
    table->setSortingEnabled(true);
}

// Without a closed trade every figure reads 0, in the default colour.
void BacktestWindow::showFigures(const BacktestReport &report)
{
    // The win rate has neither sign nor colour; the average return is signed and the worst return
    // is not.
    ui->lblTotalTrades->setText(QString::number(report.closedCount));
    ui->lblWinRate->setText(ResultTable::percentText(report.winRate));
    showReturnFigure(ui->lblAvgReturn, report.averageReturn, true);
    showReturnFigure(ui->lblMaxDrawdown, report.worstReturn, false);
}

void BacktestWindow::writeTradeRow(int row, const BacktestTrade &trade)
{
    QTableWidget *table = ui->tableWidget;
    // Every cell is a BacktestSortItem, so each column sorts by number where it can; the table
    // takes ownership of each item.
    const auto cell = [table, row](int column, const QString &text) {
        auto *item = new BacktestSortItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        table->setItem(row, column, item);
        return item;
    };
    const QString dash = QStringLiteral("-");
    // The entry number counts from 1 and sorts numerically.
    cell(0, QString::number(row + 1));
    // The item id rides in the name cell's user data, where the selection handler reads it back.
    cell(1, trade.name)->setData(Qt::UserRole, trade.goodsId);
    cell(2, trade.entryDate.toString(QLatin1String(DateFormat)));
    cell(3, QString::number(trade.entryPrice, 'f', 2));
    cell(4, trade.isOpen ? dash : trade.exitDate.toString(QLatin1String(DateFormat)));
    // An open trade's exit price shows a dash, which sorts below every price.
    cell(5, trade.isOpen ? dash : QString::number(trade.exitPrice, 'f', 2));
    cell(6, ResultTable::percentText(trade.maxGain))
        ->setForeground(trade.maxGain > 0 ? red : QColor(Qt::black));
    cell(7, ResultTable::percentText(trade.maxLoss))
        ->setForeground(trade.maxLoss < 0 ? green : QColor(Qt::black));
    if (trade.isOpen) {
        cell(8, QStringLiteral("持仓中"))->setForeground(QColor(Qt::blue));
        cell(9, dash);
    } else {
        cell(8, trade.exitReason);
        // A closed trade's return is red only above zero; otherwise it is green.
        cell(9, signedPercent(trade.finalReturn))->setForeground(trade.finalReturn > 0 ? red : green);
    }
}

// Clearing the id makes a later click on the label do nothing, and clearing the address keeps no
// stale page.
void BacktestWindow::showNoSelection()
{
    ui->lblSelectedId->setText(noSelectionText);
    ui->lblSelectedId->setStyleSheet(noSelectionStyle);
    ui->lblSelectedId->setCursor(Qt::ArrowCursor);
    selectedGoodsId.clear();
    selectedUrl.clear();
}

void BacktestWindow::onTableSelectionChanged(const QItemSelection &selected, const QItemSelection &)
{
    // An emptied selection, such as after a new run clears the table, resets the label.
    if (selected.indexes().isEmpty()) {
        showNoSelection();
        return;
    }
    // With whole-row selection, any selected index gives the row. The item is read by row in the
    // table as it is sorted now.
    const QTableWidgetItem *nameCell = ui->tableWidget->item(selected.indexes().first().row(), 1);
    if (!nameCell)
        return;
    const QString name = nameCell->text();
    const QString id = nameCell->data(Qt::UserRole).toString();
    // The id is kept even when no item page is configured, so a click can say why nothing opens.
    selectedGoodsId = id;
    // Without a configured item-price site there is no page to open.
    selectedUrl = ItemPage::url(itemPageBase, id);
    ui->lblSelectedId->setText(QStringLiteral("选定: %1 | 编号: %2\n(点击跳转)").arg(name, id));
    ui->lblSelectedId->setStyleSheet(QStringLiteral(
        "background-color: #E6F3FF; padding: 5px; border: 1px solid #B8D6F3; border-radius: 4px; "
        "color: #0066CC; font: bold 12px '微软雅黑';"));
    ui->lblSelectedId->setCursor(Qt::PointingHandCursor);
}

// The label offers "(点击跳转)" for every selected row: a click without a configured site says
// why nothing opens.
void BacktestWindow::onLabelClicked()
{
    // Nothing is selected, so there is nothing to open.
    if (selectedGoodsId.isEmpty())
        return;
    // An empty base address gives a warning in the status bar instead of a link that leads
    // nowhere.
    if (itemPageBase.isEmpty())
        emit statusMessage(ItemPage::siteNotSetWarning(), 1, MessageMs);
    else
        QDesktopServices::openUrl(selectedUrl);
}

// Serves two jobs: it closes along with the opener and turns a left click on the selection label
// into opening the item's page.
bool BacktestWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The opener's close (the program ending) closes this window the usual way.
    if (event->type() == QEvent::Close && watched == parent())
        close();
    // The event type first: the form is gone while the window's children are destroyed.
    if (event->type() == QEvent::MouseButtonRelease && ui && watched == ui->lblSelectedId
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && !selectedGoodsId.isEmpty()) {
        onLabelClicked();
        // The release is consumed, so the label does not also handle it.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void BacktestWindow::closeEvent(QCloseEvent *event)
{
    // Saving on close keeps the values the user changed without starting a run.
    saveSettings();
    // A run in progress ends at its next day boundary.
    stopRequested = true;
    QMainWindow::closeEvent(event);
}
