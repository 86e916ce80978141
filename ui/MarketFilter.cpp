/*
 * Narrows a K-line map by item name. Some categories filter by wear and one by sticker finish; any
 * other case returns the map unchanged. Each name comes from a GoodsNameResolver, keyed by the map
 * key read as an int. A name matches when it contains any of the selected options.
 */
#include "ui/MarketFilter.h"

#include "data/GoodsNameResolver.h"

#include <functional>

QString MarketFilter::noLimitOption()
{
    return QStringLiteral("不限");
}

QStringList MarketFilter::wearOptions()
{
    return {noLimitOption(), QStringLiteral("崭新出厂"), QStringLiteral("略有磨损"),
            QStringLiteral("久经沙场"), QStringLiteral("破损不堪"), QStringLiteral("战痕累累")};
}

QStringList MarketFilter::stickerTypeOptions()
{
    return {noLimitOption(), QStringLiteral("普通"), QStringLiteral("闪耀"),
            QStringLiteral("全息"), QStringLiteral("闪亮"), QStringLiteral("金色")};
}

bool MarketFilter::usesWearFilter(int categoryId)
{
    // Categories 1, 3 and 4 use the wear list; category 2 uses the sticker list.
    return categoryId == 1 || categoryId == 3 || categoryId == 4;
}

bool MarketFilter::usesStickerTypeFilter(int categoryId)
{
    return categoryId == 2;
}

bool MarketFilter::matchesWear(const QString &name, const QStringList &wears)
{
    for (const QString &wear : wears) {
        if (name.contains(wear))
            return true;
    }
    return false;
}

bool MarketFilter::matchesStickerType(const QString &name, const QStringList &types)
{
    static const QStringList finishes = {QStringLiteral("闪耀"), QStringLiteral("全息"),
                                         QStringLiteral("闪亮"), QStringLiteral("金色")};
    static const QString plain = QStringLiteral("普通");
    for (const QString &type : types) {
        // The plain type matches names that contain none of the four finishes; any other type
        // matches by substring.
        if (type == plain ? !matchesWear(name, finishes) : name.contains(type))
            return true;
    }
    return false;
}

KLineDataMap MarketFilter::apply(const KLineDataMap &base, int categoryId,
                                 const QStringList &wears, const QStringList &stickerTypes,
                                 const GoodsNameResolver *resolver)
{
    std::function<bool(const QString &)> keep;
    // With no resolver or an empty selection, base is returned whole. The lambdas capture the
    // lists by reference, which holds because keep is used only within this call.
    if (resolver && usesWearFilter(categoryId) && !wears.isEmpty())
        keep = [&](const QString &name) { return matchesWear(name, wears); };
    else if (resolver && usesStickerTypeFilter(categoryId) && !stickerTypes.isEmpty())
        keep = [&](const QString &name) { return matchesStickerType(name, stickerTypes); };
    else
        return base;

    KLineDataMap kept;
    for (auto it = base.cbegin(); it != base.cend(); ++it) {
        // toInt yields 0 for a key that isn't a number.
        if (keep(resolver->goodsName(it.key().toInt())))
            kept.insert(it.key(), it.value());
    }
    return kept;
}

QString MarketFilter::buttonText(const QString &title, const QStringList &selected)
{
    // An empty selection shows the no-limit option, one choice shows itself alone, and two or more
    // show the count; for example, three picks give 多选(3).
    if (selected.isEmpty())
        return QStringLiteral("  %1: %2").arg(title, noLimitOption());
    if (selected.size() == 1)
        return QStringLiteral("  ") + selected.first();
    return QStringLiteral("  %1: 多选(%2)").arg(title).arg(selected.size());
}
