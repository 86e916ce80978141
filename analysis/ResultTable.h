#pragma once

#include <QPointer>
#include <QStringList>
#include <QTableWidget>

#include <functional>

// The result table of one analyzer: either one that the analyzer created itself and owns, or
// one that someone else handed over and owns. Also the table chores every screener shares.
class ResultTable
{
public:
    // Every result table has the item id in column 1 and its name in column 2.
    static constexpr int NameColumn = 2;

    ResultTable() = default;
    ResultTable(const ResultTable &) = delete;
    ResultTable &operator=(const ResultTable &) = delete;
    ~ResultTable(); // deletes an owned table

    QTableWidget *widget() const { return table; }

    // The table; when none is set, a new parentless one that this object owns, passed to
    // `setup` once.
    QTableWidget *getOrCreate(const std::function<void()> &setup);

    // Takes a table that its caller owns (null for none) and passes it to `setup`. An owned
    // table is deleted first, unless it is the one handed back, which stays owned.
    void hand(QTableWidget *given, const std::function<void()> &setup);

    // Column labels and the options every result table has; sorted by column 0 (during a run:
    // at its end), column 1 (the item id) hidden, the name column fitted into the room the
    // figures leave (NameColumnFit). Nothing happens while no table is set. Analyses with many
    // figure columns pass their longer labels on two lines, broken between words ("日均\n成交量"),
    // so that the figures rather than their titles set the columns' widths.
    void setup(const QStringList &headers);

    // Start of a run: sorting off, no rows, no sort indicator.
    void clearRows();

    // `rows` empty rows, ready to be written; sorting (by no column yet) and column sizing wait
    // for finishRows().
    void prepareRows(int rows);

    // Writes a cell, centred both ways; the table takes the item.
    void setCell(int row, int column, QTableWidgetItem *item);

    // Writes rows 0 to `rows` - 1 as setCell() writes cells. `makeRow` puts a new item (or
    // null) for each column of `row` into `cells`; it runs on several threads at once, so it
    // may only read what it shares.
    void setRows(int rows, const std::function<void(int row, QTableWidgetItem **cells)> &makeRow);

    // End of a run: sorting on and sorted by `column` (by column 0 when no row was written);
    // figure columns sized to their contents again. Rows written already in that order are not sorted
    // again.
    void finishRows(int column, Qt::SortOrder order);

    // A fraction as the tables show it: times 100, two decimals, then "%".
    static QString percentText(double fraction);

private:
    // True when every cell of `column` holds a number and the rows are in `order` by it.
    bool inOrder(int column, Qt::SortOrder order) const;
    // Sorting on, sorted by `column`, figure columns sized to their contents.
    void sortAndSize(int column, Qt::SortOrder order);

    QPointer<QTableWidget> table;
    bool owned = false;
    bool filling = false; // between prepareRows() and finishRows()
    int columnCount = 0;  // of the last setup()
};
