/*
 * Builds goods cache JSON from a list of GoodsInfo. Each item becomes an object with id, name and
 * market_hash_name, the list goes under data beside last_update, and save writes the indented text
 * through saveFixtureFile.
 */
#include "tests/support/GoodsCacheWriter.h"

#include "tests/support/FixtureFile.h"

#include <QJsonArray>
#include <QJsonDocument>

QJsonObject GoodsCacheWriter::itemObject(const GoodsInfo &info)
{
    return QJsonObject{{QStringLiteral("id"), info.id},
                       {QStringLiteral("name"), info.name},
                       {QStringLiteral("market_hash_name"), info.marketHashName}};
}

QByteArray GoodsCacheWriter::document(const QList<GoodsInfo> &goods, const QString &lastUpdate)
{
    QJsonArray data;
    for (const GoodsInfo &info : goods)
        data.append(itemObject(info));
    const QJsonObject root{{QStringLiteral("last_update"), lastUpdate},
                           {QStringLiteral("data"), data}};
    // QJsonObject keeps its keys sorted, so data is written before last_update.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool GoodsCacheWriter::save(const QString &path, const QList<GoodsInfo> &goods,
                            const QString &lastUpdate)
{
    return saveFixtureFile(path, document(goods, lastUpdate));
}
