/*
 * Builds an id-keyed hash from an item list once, so a name lookup by id does not scan the list.
 */
#include "data/GoodsNameResolver.h"

GoodsNameResolver::GoodsNameResolver(const QList<GoodsInfo> &goods)
{
    goodsById.reserve(goods.size());
    for (const GoodsInfo &info : goods)
        goodsById.insert(info.id, info); // the last entry of an id wins
}

QString GoodsNameResolver::goodsName(int id) const
{
    const auto it = goodsById.constFind(id);
    if (it != goodsById.constEnd())
        return it->name;
    // An unknown id gives placeholder text that still shows the id.
    return QStringLiteral("未知饰品[%1]").arg(id);
}
