#pragma once

#include <QDateTime>

// A date-time bound held in local time and in UTC as well. Comparing two QDateTimes of the
// same timeSpec is a plain number comparison; comparing across timeSpecs converts the local one
// through the time-zone database on every call, which is hundreds of times slower. Picking the
// form that matches the K-lines keeps the hot loops cheap without changing any result, since
// date-times always compare as instants.
class DateBound
{
public:
    DateBound() = default;
    explicit DateBound(const QDateTime &at);

    bool isValid() const { return local.isValid(); }

    // The bound in the timeSpec of `sample` when one of its forms has it, else as given.
    const QDateTime &matching(const QDateTime &sample) const;

private:
    QDateTime given;
    QDateTime local;
    QDateTime utc;
};
