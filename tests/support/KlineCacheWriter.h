#pragma once

#include "data/KLineData.h"

#include <QByteArray>
#include <QDataStream>
#include <QPair>
#include <QVector>

class QIODevice;

// Writes kline_cache.bin byte for byte, value by value, so that fixtures can keep the
// entry order, repeat keys, use every timeSpec and be damaged on purpose. Qt's container
// operator is never used: it would reorder the entries.
class KlineCacheWriter
{
public:
    static constexpr qint32 Magic = 0x4B4C494E; // "KLIN"
    static constexpr qint32 Version = 1;

    using Entry = QPair<QString, QVector<KLineData>>;

    explicit KlineCacheWriter(QIODevice *device);

    void writeHeader(qint32 magic = Magic, qint32 version = Version);
    void writeCount(quint32 count);          // an item count or a K-line count
    void writeKey(const QString &key);       // length in bytes, then UTF-16 big-endian
    void writeKLine(const KLineData &line);  // in the timeSpec of its date
    void writeEntry(const QString &key, const QVector<KLineData> &lines);
    void writeRaw(const QByteArray &bytes);
    // Header, item count, then the entries in the order given.
    void writeMarket(const QVector<Entry> &entries);
    bool ok() const;

    static QByteArray marketFile(const QVector<Entry> &entries);
    // The entries of `map` sorted by key (numerically when the keys are numbers), so the same
    // map always gives the same bytes. A key held twice is written oldest first, so that a
    // reader finds the same series under it.
    static QVector<Entry> entriesOf(const KLineDataMap &map);
    static bool saveMarketFile(const QString &path, const KLineDataMap &map);
    static bool saveMarketFile(const QString &path, const QVector<Entry> &entries);

private:
    QDataStream stream;
};
