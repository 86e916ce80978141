#include "analysis/NumericTableWidgetItem.h"

namespace {

QStringRef numericPart(const QString &text)
{
    if (text.endsWith(QLatin1Char('%')))
        return text.leftRef(text.size() - 1);
    return QStringRef(&text);
}

} // namespace

NumericTableWidgetItem::NumericTableWidgetItem(const QString &text)
    : QTableWidgetItem(text)
{
}

bool NumericTableWidgetItem::operator<(const QTableWidgetItem &other) const
{
    const QString mine = text();
    const QString theirs = other.text();
    bool mineOk = false;
    bool theirsOk = false;
    const double a = numericPart(mine).toDouble(&mineOk);
    const double b = numericPart(theirs).toDouble(&theirsOk);
    if (mineOk && theirsOk)
        return a < b;
    return mine < theirs;
}
