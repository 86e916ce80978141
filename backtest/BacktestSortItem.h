#pragma once

#include <QTableWidgetItem>

// A trade-table cell that sorts by its number: "%" and "+" are ignored, "-" (no value yet)
// sorts below every number, and texts that are not numbers (dates, names) compare as text.
class BacktestSortItem : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;

    bool operator<(const QTableWidgetItem &other) const override;
};
