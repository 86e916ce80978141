#pragma once

#include "data/KLineData.h"

#include <QString>
#include <QVector>

class GoodsNameResolver;

// One item found by the search box.
struct SearchHit
{
    QString id;             // the market key
    QString name;           // the display name as resolved
    double lastClose = -1.0; // close of the item's last K-line; -1 without K-lines
    qint64 lastVolume = 0;   // volume of that K-line
};

// Finds items of the whole market by name or id. Upper and lower case, blanks and hyphens make
// no difference in names ("AK-47", "ak 47" and "ak47" are one search); ids are matched as
// they are written.
//
// The normalised names are kept between searches, since the search runs on every keystroke;
// they are built again when the market or the name table changes.
class ItemSearch
{
public:
    static constexpr int MaxHits = 1000;

    // Lower case, without " " and "-" (other whitespace stays).
    static QString normalize(const QString &text);

    // The hits in the market's iteration order, at most `limit`. An empty keyword (a text of
    // hyphens) matches every item.
    QVector<SearchHit> find(const KLineDataMap &data, const GoodsNameResolver *resolver,
                            const QString &text, int limit = MaxHits);

    // Builds the kept names now when they are out of date, so that the next find() is quick.
    void prepare(const KLineDataMap &data, const GoodsNameResolver *resolver);

    // Forgets the kept names; the next search builds them again.
    void invalidate() { entries.clear(); indexedResolver = nullptr; indexedSize = -1; }

private:
    struct Entry
    {
        QString id;
        QString name;
        QString normalized;
        double lastClose;
        qint64 lastVolume;
    };

    void rebuild(const KLineDataMap &data, const GoodsNameResolver *resolver);

    QVector<Entry> entries;
    const GoodsNameResolver *indexedResolver = nullptr;
    int indexedSize = -1;
};
