/*
 * Trade-table cells compare by the number in their text, with percent and plus signs ignored; a
 * cell pair that is not two numbers compares as text.
 */
#include "backtest/BacktestSortItem.h"

namespace {

QString numberText(const QString &text)
{
    QString bare = text;
    bare.remove(QLatin1Char('%'));
    bare.remove(QLatin1Char('+'));
    // A lone dash becomes -999999, so a value still pending sorts below every real figure.
    if (bare == QLatin1String("-"))
        return QStringLiteral("-999999");
    return bare;
}

} // namespace

bool BacktestSortItem::operator<(const QTableWidgetItem &other) const
{
    bool thisIsNumber = false;
    bool otherIsNumber = false;
    const double a = numberText(text()).toDouble(&thisIsNumber);
    const double b = numberText(other.text()).toDouble(&otherIsNumber);
    // Both sides must parse. "12.50%" against "+3.00%" compares 12.5 with 3, while a date against
    // a number falls back to text order.
    if (thisIsNumber && otherIsNumber)
        return a < b;
    return text() < other.text();
}
