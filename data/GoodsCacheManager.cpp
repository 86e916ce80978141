/*
 * Loads item ids and names from a JSON cache file. Its path is fixed at construction to the
 * working directory of that moment. The file must hold an object with a "data" array, and each
 * element becomes one GoodsInfo appended to the caller's list.
 */
#include "data/GoodsCacheManager.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

GoodsCacheManager::GoodsCacheManager(QObject *parent)
    : QObject(parent), cacheFilePath(QDir::currentPath() + QStringLiteral("/goods_cache_clean.json"))
{
}

bool GoodsCacheManager::loadGoodsCache(QList<GoodsInfo> &goods, QString &lastUpdate) const
{
    QFile file(cacheFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;

    const QJsonObject root = document.object();
    lastUpdate = root.value(QLatin1String("last_update")).toString();
    const QJsonValue data = root.value(QLatin1String("data"));
    if (!data.isArray())
        return false;

    const QJsonArray items = data.toArray();
    // Reserves room for the existing entries plus the new ones, because goods is appended to, not
    // replaced.
    goods.reserve(goods.size() + items.size());
    for (const QJsonValue &value : items) {
        // Elements that are not objects are not skipped: each gives an entry with id 0 and empty
        // names.
        const QJsonObject item = value.toObject();
        GoodsInfo info;
        info.id = item.value(QLatin1String("id")).toInt(); // 0 unless an integral number
        info.name = item.value(QLatin1String("name")).toString();
        info.marketHashName = item.value(QLatin1String("market_hash_name")).toString();
        goods.append(info);
    }
    return true;
}
