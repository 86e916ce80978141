/*
 * Connects the search box to a whole-market search, the result table and the search history popup.
 * Each text change reaches search(), which either restores the table's earlier headers on an empty
 * text or asks ItemSearch for hits and rebuilds the table through fillTable(). replacedHeaders
 * carries the replaced view's headers across, so that clearing the search can put them back.
 * Finished edits go into SearchHistory. A left click on the box opens the popup, and the popup's
 * pick and delete signals come back here. The box's event filter prepares the search index on
 * focus-in and hides the popup on focus-out.
 */
#include "ui/SearchController.h"

#include "analysis/NameColumnFit.h"
#include "analysis/NumericTableWidgetItem.h"
#include "analysis/ResultTable.h"
#include "ui/SearchHistoryPopup.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>

namespace {

QTableWidgetItem *centred(QTableWidgetItem *item)
{
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

SearchController::SearchController(QLineEdit *box, QTableWidget *resultTable,
                                   const KLineDataMap *allData, ResolverSource resolverSource,
                                   QWidget *popupParent, QObject *parent)
    : QObject(parent)
    , searchBox(box)
    , table(resultTable)
    , data(allData)
    , resolver(std::move(resolverSource))
    , historyPopup(new SearchHistoryPopup(popupParent))
{
    // The history is loaded before any signal is connected, so the first click into the box can
    // already offer earlier texts.
    searchHistory.load();
    historyPopup->hide();

    searchBox->installEventFilter(this);
    connect(searchBox, &QLineEdit::textChanged, this, &SearchController::search);
    // Return, or the box losing the focus: a text is recorded also when the user clicks away.
    connect(searchBox, &QLineEdit::editingFinished, this,
            [this] { addSearchHistory(searchBox->text()); });
    connect(historyPopup, &SearchHistoryPopup::entryPicked, this, [this](const QString &text) {
        searchBox->setText(text); // runs the search
        historyPopup->hide();
    });
    connect(historyPopup, &SearchHistoryPopup::entryDeleted, this,
            &SearchController::deleteHistoryEntry);
}

void SearchController::search(const QString &text)
{
    if (historyPopup->isVisible())
        historyPopup->hide();

    // A text of only spaces counts as empty and clears the table as well.
    if (text.trimmed().isEmpty()) {
        // Clearing the table drops its header labels too; the columns keep the headers of
        // what the search replaced, so they do not read "1 3 4 5".
        const QStringList headers = headersOf(table) == searchHeaders() ? replacedHeaders : headersOf(table);
        table->clear();
        table->setRowCount(0);
        table->setColumnCount(headers.size());
        table->setHorizontalHeaderLabels(headers);
        emit statusMessage(QStringLiteral("搜索已清空，请重新点击下方[应用筛选]以加载分析结果。"), 3, 30000);
        return;
    }

    // The resolver source may be empty or may return null; find() then gets a null resolver.
    const QVector<SearchHit> hits = itemSearch.find(*data, resolver ? resolver() : nullptr, text);
    fillTable(hits);
    emit statusMessage(QStringLiteral("全局搜索完成，为您找到 %1 个相关饰品。").arg(hits.size()), 2, 3000);
}

QStringList SearchController::searchHeaders()
{
    return {QStringLiteral("序号"), QStringLiteral("饰品ID"), QStringLiteral("饰品名称"),
            QStringLiteral("最新价格"), QStringLiteral("今日成交量")};
}

QStringList SearchController::headersOf(const QTableWidget *table)
{
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem *item = table->horizontalHeaderItem(column);
        // A column without a header item counts as an empty label, so the list keeps one entry per
        // column for the comparisons.
        headers << (item ? item->text() : QString());
    }
    return headers;
}

void SearchController::fillTable(const QVector<SearchHit> &hits)
{
    // Only headers that are not the search's own are stored. Two searches in a row would otherwise
    // record the search headers and lose the analysis columns they replaced.
    const QStringList before = headersOf(table);
    if (before != searchHeaders())
        replacedHeaders = before; // an analysis' or the favorites' columns
    table->clear();
    // With sorting on, each setItem can move its row. A later setItem for the same row index would
    // then land in another row.
    table->setSortingEnabled(false);
    table->setRowCount(0);
    table->setColumnCount(5);
    table->setHorizontalHeaderLabels(searchHeaders());
    NameColumnFit *fit = NameColumnFit::install(table, ResultTable::NameColumn);
    fit->setFiguresFollowContents(false); // sized once, below, not at every row

    table->setRowCount(hits.size());
    for (int row = 0; row < hits.size(); ++row) {
        const SearchHit &hit = hits.at(row);
        // A negative lastClose means the item has no price. Both the price cell and the volume
        // cell then show "-".
        const bool hasPrice = hit.lastClose >= 0.0;
        table->setItem(row, 0, centred(new NumericTableWidgetItem(QString::number(row + 1))));
        table->setItem(row, 1, centred(new NumericTableWidgetItem(hit.id)));
        table->setItem(row, 2, centred(new QTableWidgetItem(hit.name)));
        table->setItem(row, 3, centred(new NumericTableWidgetItem(
                                   hasPrice ? QString::number(hit.lastClose, 'f', 2) : QStringLiteral("-"))));
        table->setItem(row, 4, centred(new NumericTableWidgetItem(
                                   hasPrice ? QString::number(hit.lastVolume) : QStringLiteral("-"))));
    }
    // Sorting comes back only after every row is complete, so the table is sorted once by its
    // current sort column.
    table->setSortingEnabled(true);
    fit->setFiguresFollowContents(true);
}

void SearchController::addSearchHistory(const QString &text)
{
    // The save state is checked only when add() returns true.
    if (searchHistory.add(text))
        reportHistorySaveFailure();
}

void SearchController::reportHistorySaveFailure()
{
    if (searchHistory.saveFailed())
        emit statusMessage(QStringLiteral("搜索历史无法保存到 config.ini"), 0, 8000);
}

void SearchController::refreshSearchHistoryList()
{
    // With an empty history a click into the box shows nothing.
    if (searchHistory.isEmpty())
        return;
    historyPopup->showEntries(searchHistory.entries(), searchBox);
}

void SearchController::deleteHistoryEntry(const QString &text)
{
    // Removing an entry saves as well, so a failed save is reported here too.
    searchHistory.remove(text);
    reportHistorySaveFailure();
    if (searchHistory.isEmpty())
        historyPopup->hide();
    else
        refreshSearchHistoryList();
    // The box gets the focus back after the click on a row's delete button.
    searchBox->setFocus();
}

bool SearchController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == searchBox) {
        // The box takes the focus before the first keystroke: build the name table then, not
        // inside that keystroke.
        if (event->type() == QEvent::FocusIn)
            itemSearch.prepare(*data, resolver ? resolver() : nullptr);
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            refreshSearchHistoryList();
        else if (event->type() == QEvent::FocusOut && historyPopup->isVisible())
            historyPopup->hide();
    }
    return QObject::eventFilter(watched, event); // neither event is consumed
}
