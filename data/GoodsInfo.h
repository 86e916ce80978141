#pragma once

#include <QString>

// One entry of goods_cache_clean.json.
struct GoodsInfo
{
    int id = 0;
    QString marketHashName;
    QString name;
};
Q_DECLARE_TYPEINFO(GoodsInfo, Q_MOVABLE_TYPE);
