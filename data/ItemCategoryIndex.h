#pragma once

#include "data/ItemCategory.h"
#include "data/KLineData.h"

#include <QHash>
#include <QString>
#include <QStringList>

class GoodsNameResolver;

// Splits the market into one map per ItemCategory, deciding each item's kind from its
// display name. The maps share the series' storage with the indexed map.
class ItemCategoryIndex
{
public:
    ItemCategoryIndex() = default;

    // Not owned; must outlive the next build().
    void setNameResolver(const GoodsNameResolver *resolver);
    void build(const KLineDataMap &data);
    int classifyItem(const QString &key) const;

    // True when `text` contains one of `words`, ignoring letter case.
    static bool containsAny(const QString &text, const QStringList &words);

    const QHash<QString, int> &categoryOf() const { return categoryByKey; }
    const KLineDataMap &weaponMap() const { return weapons; }
    const KLineDataMap &knifeMap() const { return knives; }
    const KLineDataMap &glovesMap() const { return gloves; }
    const KLineDataMap &stickerMap() const { return stickers; }
    const KLineDataMap &boxMap() const { return boxes; }
    const KLineDataMap &otherMap() const { return others; }

private:
    KLineDataMap &mapOf(int category);

    const GoodsNameResolver *names = nullptr;
    QHash<QString, int> categoryByKey;
    KLineDataMap weapons;
    KLineDataMap knives;
    KLineDataMap gloves;
    KLineDataMap stickers;
    KLineDataMap boxes;
    KLineDataMap others;
};
