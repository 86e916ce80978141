#pragma once

#include "data/GoodsInfo.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// Writes goods_cache_clean.json fixtures in the file's usual shape; odd shapes are built as
// JSON by the tests and written with saveFixtureFile().
class GoodsCacheWriter
{
public:
    static QJsonObject itemObject(const GoodsInfo &info);
    // {"data": [{"id", "market_hash_name", "name"}, ...], "last_update": lastUpdate}
    static QByteArray document(const QList<GoodsInfo> &goods, const QString &lastUpdate);
    static bool save(const QString &path, const QList<GoodsInfo> &goods, const QString &lastUpdate);
};
