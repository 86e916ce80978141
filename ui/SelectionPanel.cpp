/*
 * Drives what follows a selection in the main window's result table: the label naming the selected
 * item, the favourite button, the embedded K-line chart and market-statistics panels, previous and
 * next stepping, a chart in a window of its own, and the favourites view.
 * onTableSelectionChanged() is the centre. It takes currentId from column 1 and the name from
 * column 2, builds the item page address, and rebuilds both panels. The selectionShows counter
 * lets showKLineForRow() and showRow() tell whether selecting a row has already rebuilt the panels
 * through that slot, so the panels are not built twice. Market data and names are looked up
 * through the stored pointer and resolver source at each use.
 */
#include "ui/SelectionPanel.h"

#include "analysis/NameColumnFit.h"
#include "analysis/NumericTableWidgetItem.h"
#include "analysis/ResultTable.h"
#include "data/FavoriteManager.h"
#include "data/GoodsNameResolver.h"
#include "data/ItemPage.h"
#include "ui/KLineWidget.h"
#include "ui/MainWindowUi.h"
#include "ui/MarketStatsWidget.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Display time passed with each status message of this panel.
constexpr int MessageMs = 8000;

const QString selectedLabelStyle = QStringLiteral(
    "QLabel { background-color: #E6F3FF; padding: 8px; border: 1px solid #B8D6F3; "
    "border-radius: 4px; color: #0066CC; font: 12px \"SimSun\", \"Noto Sans CJK SC\";}");

QTableWidgetItem *centredItem(QTableWidgetItem *item)
{
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

QTableWidgetItem *textCell(const QString &text)
{
    return centredItem(new QTableWidgetItem(text));
}

QTableWidgetItem *numberCell(const QString &text)
{
    return centredItem(new NumericTableWidgetItem(text));
}

} // namespace

SelectionPanel::SelectionPanel(Ui::MainWindow *form, FavoriteManager *favorites,
                               const KLineDataMap *allData, ResolverSource resolverSource,
                               const QUrl &pageBase, QObject *parent)
    : QObject(parent)
    , ui(form)
    , favoriteManager(favorites)
    , data(allData)
    , resolver(std::move(resolverSource))
    , itemPageBase(pageBase)
{
    setupResultTable();
    connect(ui->pbt_favorite, &QPushButton::clicked, this, &SelectionPanel::toggleFavorite);
    connect(ui->pbt_showmyfavorites, &QPushButton::clicked, this, &SelectionPanel::showFavorites);
    connect(ui->pbt_kline_prev, &QPushButton::clicked, this, &SelectionPanel::showPrevious);
    connect(ui->pbt_kline_next, &QPushButton::clicked, this, &SelectionPanel::showNext);
    connect(ui->pbt_kline_pop, &QPushButton::clicked, this, &SelectionPanel::popOutChart);
}

KLineWidget *SelectionPanel::klineWidget() const
{
    return chart;
}

MarketStatsWidget *SelectionPanel::marketStatsWidget() const
{
    return stats;
}

void SelectionPanel::setupResultTable()
{
    // Until a row is selected there is no currentId for the button to act on.
    ui->pbt_favorite->hide(); // the first selection shows it

    QTableWidget *table = ui->tableWidget;
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setShowGrid(false);
    table->setFocusPolicy(Qt::NoFocus);
    // Rows are 45 pixels high by default.
    table->verticalHeader()->setDefaultSectionSize(45);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    table->viewport()->setBackgroundRole(QPalette::Base);

    QLabel *label = ui->label_selected_id;
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                   | Qt::LinksAccessibleByKeyboard);
    // The label opens nothing itself; linkActivated is routed to onLabelClicked().
    label->setOpenExternalLinks(false);
    label->setCursor(Qt::PointingHandCursor);
    // The filter catches left-button releases on the label and opens the item page itself.
    label->installEventFilter(this);

    connect(label, &QLabel::linkActivated, this, &SelectionPanel::onLabelClicked);
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SelectionPanel::onTableSelectionChanged);
}

QString SelectionPanel::nameOf(const QString &id) const
{
    // Parsed as base 10; an ID that is not a number becomes 0.
    const int number = id.toInt(nullptr, 10);
    // Without a resolver source, or while it returns null, the name is a fixed text that carries
    // the number.
    if (const GoodsNameResolver *names = resolver ? resolver() : nullptr)
        return names->goodsName(number);
    return QStringLiteral("未知饰品[%1]").arg(number);
}

const QVector<KLineData> *SelectionPanel::seriesOf(const QString &id) const
{
    const auto it = data->constFind(id);
    // Null when the map has no series for the ID; every caller checks for that before building a
    // panel.
    return it == data->constEnd() ? nullptr : &it.value();
}

QString SelectionPanel::idAt(int row) const
{
    // Column 1 holds the ID in the search and favourites tables filled in this program; a row
    // without that cell gives an empty ID.
    const QTableWidgetItem *item = ui->tableWidget->item(row, 1);
    return item ? item->text() : QString();
}

int SelectionPanel::firstSelectedRow() const
{
    const QModelIndexList rows = ui->tableWidget->selectionModel()->selectedRows(0);
    // -1 when nothing is selected; each caller checks for it before stepping or opening a chart.
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void SelectionPanel::onTableSelectionChanged(const QItemSelection &selected, const QItemSelection &)
{
    QLabel *label = ui->label_selected_id;
    if (selected.indexes().isEmpty()) {
        // The panels and the selected id stay; only the label forgets the item.
        label->clear();
        label->setStyleSheet(QString());
        label->setCursor(Qt::ArrowCursor);
        label->hide();
        // With pageUrl empty, a click on the hidden label's filter opens nothing.
        pageUrl.clear();
        return;
    }

    const int row = selected.indexes().constFirst().row();
    QString id;
    QString name;
    // A table without columns, or a row without an ID cell, falls through to the placeholder ID
    // and name below.
    if (ui->tableWidget->columnCount() > 0) {
        id = idAt(row);
        if (const QTableWidgetItem *item = ui->tableWidget->item(row, 2))
            name = item->text();
    }
    if (id.isEmpty()) {
        id = QStringLiteral("未知ID");
        name = QStringLiteral("未知饰品");
    }

    // A placeholder ID is stored too; toggleFavorite() then finds no series for it and reports
    // that.
    currentId = id;
    pageUrl = ItemPage::url(itemPageBase, id);

    label->setText(QStringLiteral("选中饰品: %1\n（点击跳转）").arg(name));
    label->setStyleSheet(selectedLabelStyle);
    label->setCursor(Qt::PointingHandCursor);
    // The form keeps the label to a button's height; its padded style needs a little more.
    label->setMaximumHeight(QWIDGETSIZE_MAX);
    label->show();

    ui->pbt_favorite->show();
    // Without a favourite manager the button always shows the not-favourite state.
    setFavoriteButton(favoriteManager && favoriteManager->isFavorite(id));

    // Counted before the panels are built, so a caller that selected the row can see that this
    // slot ran.
    ++selectionShows;
    showKLineForRow(row);
    showMarketStatsForRow(row);
}

void SelectionPanel::setFavoriteButton(bool favorite)
{
    ui->pbt_favorite->setText(favorite ? QStringLiteral("已收藏") : QStringLiteral("未收藏"));
    ui->pbt_favorite->setIcon(QIcon(favorite ? QStringLiteral(":/res/favorited.svg")
                                             : QStringLiteral(":/res/favorite.svg")));
    Ui::MainWindow::setPanelButtonWidth(ui->pbt_favorite);
}

void SelectionPanel::showKLineForRow(int row)
{
    QTableWidget *table = ui->tableWidget;
    if (row < 0 || row >= table->rowCount())
        return;
    // Example: showNext() on row 3 calls showRow(4). Row 4 is not selected, so selectRow(4) emits
    // selectionChanged. The slot raises selectionShows and builds both panels, and this call
    // returns. If the signal does not arrive, the chart is built below.
    if (!table->selectionModel()->isRowSelected(row, QModelIndex())) {
        const int before = selectionShows;
        table->selectRow(row);
        if (selectionShows != before)
            return; // the selection has just shown this row's panels
    }

    const QString id = idAt(row);
    const QVector<KLineData> *series = seriesOf(id);
    if (!series) {
        emit statusMessage(QStringLiteral("该饰品暂无 K 线数据"), 1, MessageMs);
        return;
    }
    if (chart) {
        ui->verticalLayout_kline->removeWidget(chart);
        // Removed from the layout first, so the new chart takes its place in the layout at once.
        chart->deleteLater(); // its own handler may still be on the stack
    }
    chart = new KLineWidget(*series, nameOf(id), ui->frame_card_4);
    ui->verticalLayout_kline->addWidget(chart);

    // With 10 rows, row 0 disables the previous button and row 9 disables the next button.
    ui->pbt_kline_prev->setEnabled(row > 0);
    ui->pbt_kline_next->setEnabled(row < table->rowCount() - 1);
}

void SelectionPanel::showMarketStatsForRow(int row)
{
    if (row < 0 || row >= ui->tableWidget->rowCount())
        return;
    const QString id = idAt(row);
    const QVector<KLineData> *series = seriesOf(id);
    if (!series)
        return;
    if (stats) {
        ui->verticalLayout_ai->removeWidget(stats);
        stats->deleteLater();
    }
    stats = new MarketStatsWidget(*series, nameOf(id), ui->frame_card_5);
    ui->verticalLayout_ai->addWidget(stats);
}

void SelectionPanel::showRow(int row)
{
    if (row < 0 || row >= ui->tableWidget->rowCount())
        return;
    const int before = selectionShows;
    showKLineForRow(row);
    // The statistics are rebuilt here only when the selection slot did not already do it.
    if (selectionShows == before)
        showMarketStatsForRow(row);
}

void SelectionPanel::showPrevious()
{
    const int row = firstSelectedRow();
    // Row 0 asks for row -1, which showRow() rejects.
    if (row >= 0)
        showRow(row - 1);
}

void SelectionPanel::showNext()
{
    const int row = firstSelectedRow();
    if (row >= 0)
        showRow(row + 1);
}

void SelectionPanel::popOutChart()
{
    const int row = firstSelectedRow();
    if (row < 0)
        return;
    const QString id = idAt(row);
    const QVector<KLineData> *series = seriesOf(id);
    if (!series)
        return;
    // A window of its own that frees itself when closed; the main window keeps no pointer.
    auto *window = new KLineWidget(*series, nameOf(id), nullptr);
    window->setWindowFlags(Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(1100, 750);
    window->show();
    window->raise();
    window->activateWindow();
}

void SelectionPanel::removePanels()
{
    // The pointers are cleared, so a later show does not remove a widget already queued for
    // deletion.
    if (chart) {
        ui->verticalLayout_kline->removeWidget(chart);
        chart->deleteLater();
        chart = nullptr;
    }
    if (stats) {
        ui->verticalLayout_ai->removeWidget(stats);
        stats->deleteLater();
        stats = nullptr;
    }
}

void SelectionPanel::toggleFavorite()
{
    // Without a favourite manager the button does nothing and reports nothing.
    if (!favoriteManager)
        return;
    if (currentId.isEmpty()) {
        emit statusMessage(QStringLiteral("请先选中一个饰品"), 3, MessageMs);
        return;
    }
    const QVector<KLineData> *series = seriesOf(currentId);
    if (!series) {
        emit statusMessage(QStringLiteral("未找到该饰品的K线数据"), 3, MessageMs);
        return;
    }
    // An empty series has no last close to store as the favourite price.
    if (series->isEmpty()) {
        emit statusMessage(QStringLiteral("该饰品无有效K线数据"), 3, MessageMs);
        return;
    }
    const bool wasFavorite = favoriteManager->isFavorite(currentId);
    // Adding records the latest close as the price the change column is later measured from.
    const bool saved = wasFavorite ? favoriteManager->removeFavorite(currentId)
                                   : favoriteManager->addFavorite(currentId, series->constLast().close);
    // The button shows the new state whatever `saved` is; a failed save is reported on the status
    // line.
    setFavoriteButton(!wasFavorite);
    if (!saved) {
        const QString file = QFileInfo(favoriteManager->filePath()).fileName();
        emit statusMessage(QStringLiteral("收藏无法保存到 %1").arg(file), 0, MessageMs);
    } else if (wasFavorite) {
        emit statusMessage(QStringLiteral("已取消收藏 %1").arg(currentId), 3, MessageMs);
    } else {
        emit statusMessage(QStringLiteral("已收藏饰品 %1").arg(currentId), 2, MessageMs);
    }
}

void SelectionPanel::showFavorites()
{
    if (!favoriteManager)
        return;
    QTableWidget *table = ui->tableWidget;
    // clear() drops the header labels as well, so they are set again just below.
    table->clear();
    // Sorting stays off while rows are inserted, so each setItem lands in the row it was meant
    // for.
    table->setSortingEnabled(false);
    // Two-line labels, as in the screeners' tables with many figures.
    const QStringList headers = {QStringLiteral("序号"),   QStringLiteral("ID"),
                                 QStringLiteral("名称"),   QStringLiteral("收藏价"),
                                 QStringLiteral("当前价"), QStringLiteral("涨跌幅\n(百分比)"),
                                 QStringLiteral("涨跌比"), QStringLiteral("收藏\n时间")};
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    table->setRowCount(0);
    NameColumnFit::install(table, ResultTable::NameColumn);

    const QHash<QString, FavoriteInfo> &favorites = favoriteManager->favorites();
    for (auto it = favorites.constBegin(); it != favorites.constEnd(); ++it) {
        const QVector<KLineData> *series = seriesOf(it.key());
        if (!series || series->isEmpty())
            continue; // not in the loaded market: left out of the view
        const double then = it->favoritePrice;
        const double now = series->constLast().close;
        const double change = now - then;
        // Saved at 10.00 and now at 12.50 gives a change of 2.50 and 25.00%. A saved price of 0
        // gives 0% rather than dividing by zero.
        const double percent = then > 0.0 ? change / then * 100.0 : 0.0;

        // Numbers follow the rows actually shown, so skipped favourites leave no gaps.
        const int row = table->rowCount();
        table->insertRow(row);
        table->setItem(row, 0, numberCell(QString::number(row + 1)));
        table->setItem(row, 1, numberCell(it.key()));
        table->setItem(row, 2, textCell(nameOf(it.key())));
        table->setItem(row, 3, numberCell(QString::number(then, 'f', 2)));
        table->setItem(row, 4, numberCell(QString::number(now, 'f', 2)));
        QTableWidgetItem *amount = numberCell(QString::number(change, 'f', 2));
        QTableWidgetItem *ratio = numberCell(QString::number(percent, 'f', 2) + QLatin1Char('%'));
        if (change != 0.0) {
            const QBrush brush(change > 0.0 ? Qt::red : Qt::green); // rises red, falls green
            amount->setForeground(brush);
            ratio->setForeground(brush);
        }
        table->setItem(row, 5, amount);
        table->setItem(row, 6, ratio);
        table->setItem(row, 7, textCell(it->favoriteTime.toString(QStringLiteral("yyyy-MM-dd"))));
    }

    // The count is of the rows shown, not of the favourites stored.
    emit statusMessage(QStringLiteral("已显示收藏列表，共 %1 条。").arg(table->rowCount()), 3, MessageMs);
    table->setSortingEnabled(true);
    emit favoritesShown();
}

void SelectionPanel::onLabelClicked()
{
    // Reached only through linkActivated; the filter below handles plain clicks.
    if (currentId.isEmpty()) {
        emit statusMessage(QStringLiteral("错误：没有选中的饰品ID"), 0, MessageMs);
        return;
    }
    const QString address = pageUrl.toString();
    // If no application takes the address, the status line and a warning box both tell the user.
    if (QDesktopServices::openUrl(pageUrl)) {
        emit statusMessage(QStringLiteral("正在打开浏览器: %1").arg(address), 3, MessageMs);
        return;
    }
    emit statusMessage(QStringLiteral("无法打开URL: %1").arg(address), 1, MessageMs);
    QMessageBox::warning(ui->tableWidget->window(), QStringLiteral("打开失败"),
                         QStringLiteral("无法打开浏览器，请检查默认浏览器设置。"), QMessageBox::Ok);
}

bool SelectionPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The event type first: the form is gone while the window's children are destroyed, and
    // the label still sends events through this filter then.
    if (event->type() == QEvent::MouseButtonRelease && watched == ui->label_selected_id
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // With no site base configured, a warning is shown instead. With a base but no selection,
        // nothing is opened.
        if (itemPageBase.isEmpty())
            emit statusMessage(ItemPage::siteNotSetWarning(), 1, MessageMs);
        else if (!pageUrl.isEmpty())
            QDesktopServices::openUrl(pageUrl);
        return true; // consumed, also without an address
    }
    return QObject::eventFilter(watched, event);
}
