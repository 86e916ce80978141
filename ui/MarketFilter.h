#pragma once

#include "data/KLineData.h"

#include <QStringList>

class GoodsNameResolver;

// The wear and sticker-type narrowing of the main window's market filters. Names are
// searched as they are (exact, case-sensitive substrings of the whole display name).
class MarketFilter
{
public:
    // Option texts in popup order; the first, "不限", stands for no filter.
    static QStringList wearOptions();
    static QStringList stickerTypeOptions();
    static QString noLimitOption();

    // Whether the category id (0 all, else ItemCategory + 1) is narrowed by wear or by
    // sticker type: weapons, knives and gloves by wear, stickers by type.
    static bool usesWearFilter(int categoryId);
    static bool usesStickerTypeFilter(int categoryId);

    static bool matchesWear(const QString &name, const QStringList &wears);
    // "普通" (plain) passes a name without any finish word; any other type must appear in it.
    static bool matchesStickerType(const QString &name, const QStringList &types);

    // The part of `base` that the filters leave for the category. A filter applies only to its
    // categories, only with a non-empty selection and only when names can be resolved;
    // otherwise the whole base set is left.
    static KLineDataMap apply(const KLineDataMap &base, int categoryId, const QStringList &wears,
                              const QStringList &stickerTypes, const GoodsNameResolver *resolver);

    // Text of a filter button: "  磨损: 不限", "  <the one option>" or "  磨损: 多选(n)".
    static QString buttonText(const QString &title, const QStringList &selected);
};
