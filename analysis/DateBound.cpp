/*
 * Holds a bound as given, local and UTC, returning whichever form matches a sample's timeSpec.
 */
#include "analysis/DateBound.h"

DateBound::DateBound(const QDateTime &at)
    : given(at)
{
    // Invalid input leaves local invalid, so isValid() is false.
    if (!at.isValid())
        return;
    local = at.toLocalTime();
    utc = at.toUTC();
}

const QDateTime &DateBound::matching(const QDateTime &sample) const
{
    switch (sample.timeSpec()) {
    case Qt::LocalTime:
        return local;
    case Qt::UTC:
        return utc;
    default:
        return given;
    }
}
