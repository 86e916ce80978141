#include "analysis/NumericTableWidgetItem.h"

namespace {

// Reads the plain decimals that fill the result tables ("120", "-3.25") without a full
// conversion: with at most 15 digits both the digits and the power of ten are exact doubles,
// so their quotient is rounded exactly as QString::toDouble rounds. Anything else is left to it.
bool readPlainDecimal(const QChar *text, int size, double &value)
{
    static const double powersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    int i = 0;
    const bool negative = size > 0 && text[0] == QLatin1Char('-');
    if (negative)
        ++i;
    qint64 digits = 0;
    int digitCount = 0;
    int decimals = -1; // digits after the point; -1 while no point was seen
    const int first = i;
    for (; i < size; ++i) {
        const ushort c = text[i].unicode();
        if (c >= '0' && c <= '9') {
            if (++digitCount > 15)
                return false;
            digits = digits * 10 + (c - '0');
            if (decimals >= 0)
                ++decimals;
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    // "5.", ".5" and leading zeros such as "007" are left to the full conversion.
    if (digitCount == 0 || decimals == 0 || text[first] == QLatin1Char('.'))
        return false;
    if (text[first] == QLatin1Char('0') && size > first + 1 && text[first + 1] != QLatin1Char('.'))
        return false;
    value = double(digits) / powersOfTen[decimals < 0 ? 0 : decimals];
    if (negative)
        value = -value;
    return true;
}

// The number a cell's text spells, a trailing "%" ignored.
bool numericValue(const QString &text, double &value)
{
    const int size = text.endsWith(QLatin1Char('%')) ? text.size() - 1 : text.size();
    if (readPlainDecimal(text.constData(), size, value))
        return true;
    bool ok = false;
    value = text.leftRef(size).toDouble(&ok);
    return ok;
}

} // namespace

NumericTableWidgetItem::NumericTableWidgetItem(const QString &text)
    : QTableWidgetItem(text)
{
    readNumber();
}

void NumericTableWidgetItem::setData(int role, const QVariant &value)
{
    QTableWidgetItem::setData(role, value);
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        readNumber();
}

void NumericTableWidgetItem::readNumber()
{
    isNumber = numericValue(text(), number);
}

bool NumericTableWidgetItem::operator<(const QTableWidgetItem &other) const
{
    if (const auto *numeric = dynamic_cast<const NumericTableWidgetItem *>(&other)) {
        if (isNumber && numeric->isNumber)
            return number < numeric->number;
        return text() < other.text();
    }
    const QString theirs = other.text();
    double b = 0;
    if (isNumber && numericValue(theirs, b))
        return number < b;
    return text() < theirs;
}
