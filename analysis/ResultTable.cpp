#include "analysis/ResultTable.h"

#include <QHeaderView>
#include <QTableWidget>

ResultTable::~ResultTable()
{
    if (owned)
        delete table.data(); // null when a parent it was put into has deleted it already
}

QTableWidget *ResultTable::getOrCreate(const std::function<void()> &setup)
{
    if (!table) {
        table = new QTableWidget;
        owned = true;
        setup();
    }
    return table;
}

void ResultTable::hand(QTableWidget *given, const std::function<void()> &setup)
{
    if (given != table) {
        if (owned)
            delete table.data();
        table = given;
        owned = false;
    }
    if (table)
        setup();
}

void ResultTable::setup(const QStringList &headers)
{
    columnCount = headers.size();
    if (!table)
        return;
    table->setColumnCount(columnCount);
    table->setHorizontalHeaderLabels(headers);
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnHidden(1, true);
    if (!filling)
        sortAndSize(0, Qt::AscendingOrder);
}

void ResultTable::clearRows()
{
    if (!table)
        return;
    // Sections sized to their contents would measure the old rows once more as sorting goes
    // off; they are sized again once the rows are gone.
    QHeaderView *header = table->horizontalHeader();
    const bool sized =
        header->count() > 0 && header->sectionResizeMode(0) == QHeaderView::ResizeToContents;
    if (sized)
        header->setSectionResizeMode(QHeaderView::Interactive);
    table->setSortingEnabled(false);
    table->setRowCount(0);
    table->sortByColumn(-1, Qt::AscendingOrder);
    if (sized)
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void ResultTable::prepareRows(int rows)
{
    // Sorting, and sections sized to their contents, go over every row (sizing up to a
    // thousand of them, for every column) on each change of sorting, rows or indicator. While
    // the rows are written both wait for finishRows(), which does each once.
    filling = true;
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->setSortingEnabled(false);
    table->setRowCount(0);
    // The columns are this analyzer's before any cell is written: the table may still have
    // those of another analyzer, and changing the column count later would move every row.
    table->setColumnCount(columnCount);
    table->setRowCount(rows);
}

void ResultTable::setCell(int row, int column, QTableWidgetItem *item)
{
    item->setTextAlignment(Qt::AlignCenter);
    table->setItem(row, column, item);
}

void ResultTable::finishRows(int column, Qt::SortOrder order)
{
    if (!table)
        return;
    filling = false;
    // Rows were written in rank order, which is also the order of column 0 ascending.
    if (table->rowCount() > 0) {
        // Sorting is off here, so the indicator moves to `column` without a sort; turning sorting
        // on then sorts the rows by it, once. (sortByColumn() would sort them once more, and
        // turning sorting on first would sort by the indicator that clearRows() cleared.)
        QHeaderView *header = table->horizontalHeader();
        header->setSortIndicator(column, order);
        table->setSortingEnabled(true);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
    } else {
        sortAndSize(0, Qt::AscendingOrder);
    }
}

void ResultTable::sortAndSize(int column, Qt::SortOrder order)
{
    table->setSortingEnabled(true);
    table->sortByColumn(column, order);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

QString ResultTable::percentText(double fraction)
{
    return QString::number(fraction * 100, 'f', 2) + QLatin1Char('%');
}
