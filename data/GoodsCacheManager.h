#pragma once

#include "data/GoodsInfo.h"

#include <QList>
#include <QObject>
#include <QString>

// Reads the item-name file goods_cache_clean.json from the working directory the program
// was started in.
class GoodsCacheManager : public QObject
{
    Q_OBJECT

public:
    explicit GoodsCacheManager(QObject *parent = nullptr);

    // Appends every entry of the file's "data" array to `goods` and sets `lastUpdate` from
    // "last_update". False when the file is missing, not JSON, not an object or has no
    // "data" array; `goods` is then unchanged (`lastUpdate` is set whenever the root is an
    // object).
    bool loadGoodsCache(QList<GoodsInfo> &goods, QString &lastUpdate) const;

private:
    const QString cacheFilePath;
};
