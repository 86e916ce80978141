#pragma once

#include "data/GoodsInfo.h"

#include <QHash>
#include <QList>

// Read-only id -> item table, rebuilt on every load of the market data.
class GoodsNameResolver
{
public:
    explicit GoodsNameResolver(const QList<GoodsInfo> &goods);

    // The display name, or "未知饰品[id]" for an id the table does not hold.
    QString goodsName(int id) const;

private:
    QHash<int, GoodsInfo> goodsById;
};
