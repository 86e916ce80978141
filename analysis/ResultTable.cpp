#include "analysis/ResultTable.h"

#include "analysis/NameColumnFit.h"
#include "analysis/NumericTableWidgetItem.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVector>
#include <QtConcurrent/QtConcurrentMap>

#include <cmath>
#include <numeric>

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
    NameColumnFit::install(table, NameColumn);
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
    NameColumnFit *fit = NameColumnFit::install(table, NameColumn);
    const bool sized = fit->figuresFollowContents();
    fit->setFiguresFollowContents(false);
    table->setSortingEnabled(false);
    table->setRowCount(0);
    table->sortByColumn(-1, Qt::AscendingOrder);
    fit->setFiguresFollowContents(sized);
}

void ResultTable::prepareRows(int rows)
{
    // Sorting, and sections sized to their contents, go over every row (sizing up to a
    // thousand of them, for every column) on each change of sorting, rows or indicator. While
    // the rows are written both wait for finishRows(), which does each at most once.
    filling = true;
    NameColumnFit::install(table, NameColumn)->setFiguresFollowContents(false);
    table->setSortingEnabled(false);
    table->setRowCount(0);
    // The columns are this analyzer's before any cell is written: the table may still have
    // those of another analyzer, and changing the column count later would move every row.
    table->setColumnCount(columnCount);
    // Turning sorting on sorts at once, so it goes on while the table is empty and sorted by no
    // column: the cells then go in where they are written, and finishRows() sorts only rows
    // that are out of order.
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table->setSortingEnabled(true);
    table->setRowCount(rows);
}

void ResultTable::setCell(int row, int column, QTableWidgetItem *item)
{
    item->setTextAlignment(Qt::AlignCenter);
    // The model says a cell changed for every cell written; finishRows() says it once for all.
    const QSignalBlocker quiet(table->model());
    table->setItem(row, column, item);
}

void ResultTable::setRows(int rows, const std::function<void(int row, QTableWidgetItem **cells)> &makeRow)
{
    // Items belong to no table until they are set, so they are made on all cores; only setting
    // them is left to this thread.
    const int columns = columnCount;
    QVector<QTableWidgetItem *> cells(rows * columns, nullptr);
    QTableWidgetItem **first = cells.data();
    QVector<int> rowNumbers(rows);
    std::iota(rowNumbers.begin(), rowNumbers.end(), 0);
    QtConcurrent::blockingMap(rowNumbers, [&makeRow, first, columns](int row) {
        QTableWidgetItem **rowCells = first + qsizetype(row) * columns;
        makeRow(row, rowCells);
        for (int column = 0; column < columns; ++column) {
            if (rowCells[column])
                rowCells[column]->setTextAlignment(Qt::AlignCenter);
        }
    });
    const QSignalBlocker quiet(table->model()); // see setCell()
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (QTableWidgetItem *item = first[qsizetype(row) * columns + column])
                table->setItem(row, column, item);
        }
    }
}

void ResultTable::finishRows(int column, Qt::SortOrder order)
{
    if (!table)
        return;
    filling = false;
    if (table->rowCount() > 0) {
        QAbstractItemModel *model = table->model();
        if (model->columnCount() > 0)
            emit model->dataChanged(model->index(0, 0),
                                    model->index(model->rowCount() - 1, model->columnCount() - 1));
        // Sorting is on with no sort column (prepareRows()), so moving the indicator to `column`
        // sorts the rows by it, once. Rows written in that order already stay as they are: a
        // stable sort would not move them.
        QHeaderView *header = table->horizontalHeader();
        if (inOrder(column, order)) {
            const QSignalBlocker quiet(header);
            header->setSortIndicator(column, order);
        } else {
            header->setSortIndicator(column, order);
        }
        if (!table->isSortingEnabled()) // a table whose rows were not prepared: sorts now
            table->setSortingEnabled(true);
        NameColumnFit::install(table, NameColumn)->setFiguresFollowContents(true);
    } else {
        sortAndSize(0, Qt::AscendingOrder);
    }
}

bool ResultTable::inOrder(int column, Qt::SortOrder order) const
{
    // Only cells that all hold numbers compare as plain numbers, where being in order pairwise
    // means being in order.
    double previous = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        const auto *cell = dynamic_cast<const NumericTableWidgetItem *>(table->item(row, column));
        if (!cell || !cell->hasNumber() || std::isnan(cell->numberValue()))
            return false;
        const double value = cell->numberValue();
        if (row > 0 && (order == Qt::AscendingOrder ? value < previous : previous < value))
            return false;
        previous = value;
    }
    return true;
}

void ResultTable::sortAndSize(int column, Qt::SortOrder order)
{
    table->setSortingEnabled(true);
    table->sortByColumn(column, order);
    NameColumnFit::install(table, NameColumn)->setFiguresFollowContents(true);
}

QString ResultTable::percentText(double fraction)
{
    return QString::number(fraction * 100, 'f', 2) + QLatin1Char('%');
}
