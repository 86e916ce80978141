#include "ui/ItemSearch.h"

#include "data/GoodsNameResolver.h"

QString ItemSearch::normalize(const QString &text)
{
    QString normalized = text.toLower();
    normalized.remove(QLatin1Char(' '));
    normalized.remove(QLatin1Char('-'));
    return normalized;
}

void ItemSearch::rebuild(const KLineDataMap &data, const GoodsNameResolver *resolver)
{
    entries.clear();
    entries.reserve(data.size());
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        const int id = it.key().toInt(nullptr, 10);
        const QString name = resolver ? resolver->goodsName(id)
                                      : QStringLiteral("未知饰品[%1]").arg(id);
        // Taken from this entry's own series: a key read twice from the market file is held
        // twice, each with its own K-lines.
        const bool hasBars = !it->isEmpty();
        entries.append({it.key(), name, normalize(name), hasBars ? it->constLast().close : -1.0,
                        hasBars ? it->constLast().volume : 0});
    }
    indexedResolver = resolver;
    indexedSize = data.size();
}

void ItemSearch::prepare(const KLineDataMap &data, const GoodsNameResolver *resolver)
{
    // Every load of the market makes a new name table, so the table and the item count
    // tell when the kept names are out of date.
    if (resolver != indexedResolver || data.size() != indexedSize)
        rebuild(data, resolver);
}

QVector<SearchHit> ItemSearch::find(const KLineDataMap &data, const GoodsNameResolver *resolver,
                                    const QString &text, int limit)
{
    prepare(data, resolver);

    const QString keyword = normalize(text);
    QVector<SearchHit> hits;
    for (const Entry &entry : qAsConst(entries)) {
        if (!entry.normalized.contains(keyword) && !entry.id.contains(keyword))
            continue;
        hits.append({entry.id, entry.name, entry.lastClose, entry.lastVolume});
        if (hits.size() >= limit)
            break;
    }
    return hits;
}
