#pragma once

#include "data/KLineData.h"

class DateBound;

// A read-only run of K-lines in date order: either a stretch of a series that was already in
// order (no copy), or a sorted copy of the K-lines kept from one that was not. The screeners
// cut every series of the market on every run, and the market's series are almost always in
// order already, so copying and sorting each of them would cost more than the screening.
class KLineSpan
{
public:
    KLineSpan() = default;

    // The K-lines of `series` as stored, in file order (no date order implied).
    static KLineSpan whole(const QVector<KLineData> &series);
    // The `count` K-lines from `first`, as stored (no date order implied); they must outlive
    // the span.
    static KLineSpan whole(const KLineData *first, int count);

    // The K-lines of [first, last) dated not before `from` and not after `to` (an invalid bound
    // does not apply), sorted by date; K-lines of equal date may come in any order. A range
    // that is already in date order is returned as a view of itself.
    static KLineSpan cut(const KLineData *first, const KLineData *last, const DateBound &from,
                         const DateBound &to);

    // The same cut applied to the K-lines of this span.
    KLineSpan cut(const DateBound &from, const DateBound &to) const;

    // The leading K-lines up to the first one whose calendar date is after `day`.
    KLineSpan untilAfter(const QDate &day) const;

    // The first `n` K-lines.
    KLineSpan left(int n) const;

    const KLineData *begin() const { return data(); }
    const KLineData *end() const { return data() + count; }
    const KLineData &operator[](int i) const { return data()[i]; }
    const KLineData &last() const { return data()[count - 1]; }
    int size() const { return count; }
    bool isEmpty() const { return count == 0; }

    QVector<KLineData> toVector() const;

private:
    // The cut of a range known to be in date order: one stretch of it, found by bisection.
    static KLineSpan stretch(const KLineData *first, const KLineData *last, const DateBound &from,
                             const DateBound &to);

    const KLineData *data() const { return view; }

    // A sorted copy, when one had to be made, shared by every span cut from it; `view` points
    // into it or into the series.
    QVector<KLineData> owned;
    const KLineData *view = nullptr;
    int count = 0;
    bool inOrder = false;
};
