#include "analysis/KLineSpan.h"

#include "analysis/DateBound.h"

#include <algorithm>

namespace {

bool earlier(const KLineData &a, const KLineData &b)
{
    return a.date < b.date;
}

// Asks for the memory of a K-line some way ahead of `k` in [k, last). The scans below make an
// out-of-line call per K-line, which keeps the processor from running far enough ahead to hide
// the memory latency on its own; the hint brings them closer to a plain read of the series.
inline void prefetchAhead(const KLineData *k, const KLineData *last)
{
#if defined(__GNUC__) || defined(__clang__)
    constexpr int ahead = 12; // K-lines, about nine cache lines
    if (last - k > ahead)
        __builtin_prefetch(k + ahead);
#else
    Q_UNUSED(k)
    Q_UNUSED(last)
#endif
}

bool inDateOrder(const KLineData *first, const KLineData *last)
{
    if (last - first < 2)
        return true;
    for (const KLineData *k = first + 1; k < last; ++k) {
        prefetchAhead(k, last);
        if (k->date < k[-1].date)
            return false;
    }
    return true;
}

} // namespace

KLineSpan KLineSpan::whole(const QVector<KLineData> &series)
{
    return whole(series.constData(), series.size());
}

KLineSpan KLineSpan::whole(const KLineData *first, int count)
{
    KLineSpan span;
    span.view = first;
    span.count = count;
    return span;
}

KLineSpan KLineSpan::cut(const KLineData *first, const KLineData *last, const DateBound &from,
                         const DateBound &to)
{
    if (inDateOrder(first, last))
        return stretch(first, last, from, to);

    KLineSpan span;
    span.inOrder = true;
    // Compare in the K-lines' own timeSpec (see DateBound).
    const QDateTime *lower = from.isValid() ? &from.matching(first->date) : nullptr;
    const QDateTime *upper = to.isValid() ? &to.matching(first->date) : nullptr;
    span.owned.reserve(int(last - first));
    for (const KLineData *k = first; k != last; ++k) {
        if (upper && *upper < k->date)
            continue;
        if (lower && k->date < *lower)
            continue;
        span.owned.append(*k);
    }
    std::sort(span.owned.begin(), span.owned.end(), earlier);
    span.view = span.owned.constData();
    span.count = span.owned.size();
    return span;
}

KLineSpan KLineSpan::cut(const DateBound &from, const DateBound &to) const
{
    if (!inOrder)
        return cut(begin(), end(), from, to);
    KLineSpan span = stretch(begin(), end(), from, to);
    span.owned = owned;
    return span;
}

KLineSpan KLineSpan::stretch(const KLineData *first, const KLineData *last, const DateBound &from,
                             const DateBound &to)
{
    KLineSpan span;
    span.inOrder = true;
    if (first == last)
        return span;
    // Compare in the K-lines' own timeSpec (see DateBound).
    if (from.isValid()) {
        const QDateTime &lower = from.matching(first->date);
        first = std::partition_point(first, last,
                                     [&lower](const KLineData &k) { return k.date < lower; });
    }
    if (to.isValid() && first != last) {
        const QDateTime &upper = to.matching(first->date);
        last = std::partition_point(first, last,
                                    [&upper](const KLineData &k) { return !(upper < k.date); });
    }
    span.view = first;
    span.count = int(last - first);
    return span;
}

KLineSpan KLineSpan::untilAfter(const QDate &day) const
{
    const KLineData *k = begin();
    for (; k < end(); ++k) {
        prefetchAhead(k, end());
        if (k->date.date() > day)
            break;
    }
    return left(int(k - begin()));
}

KLineSpan KLineSpan::left(int n) const
{
    KLineSpan span = *this;
    span.count = qBound(0, n, count);
    return span;
}

QVector<KLineData> KLineSpan::toVector() const
{
    QVector<KLineData> series;
    series.reserve(count);
    std::copy(begin(), end(), std::back_inserter(series));
    return series;
}
