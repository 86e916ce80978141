/*
 * Builds the market cache file one value at a time through a QDataStream on any device, so tests
 * control entry order, repeated keys and damage. The primitives write header, counts, keys and
 * K-lines; writeEntry and writeMarket chain them, entriesOf turns a map into an ordered entry
 * list, and marketFile and saveMarketFile send the whole market into memory or to disk.
 */
#include "tests/support/KlineCacheWriter.h"

#include <QBuffer>
#include <QSaveFile>
#include <QTimeZone>

#include <algorithm>
#include <limits>

KlineCacheWriter::KlineCacheWriter(QIODevice *device)
    : stream(device)
{
}

void KlineCacheWriter::writeHeader(qint32 magic, qint32 version)
{
    stream << magic << version;
}

void KlineCacheWriter::writeCount(quint32 count)
{
    stream << count;
}

void KlineCacheWriter::writeKey(const QString &key)
{
    // A null key is marked by the all-ones length, with no characters after it; an empty but
    // non-null key is written as length 0.
    if (key.isNull()) {
        stream << quint32(0xFFFFFFFFu);
        return;
    }
    // The length counts bytes, two per UTF-16 unit, so "ab" is written as 4 and then two 16-bit
    // values.
    stream << quint32(key.size() * 2);
    for (const QChar c : key)
        stream << quint16(c.unicode());
}

void KlineCacheWriter::writeKLine(const KLineData &line)
{
    const QDateTime &date = line.date;
    const QDate day = date.date();
    const QTime time = date.time();
    // An invalid day is written as the smallest qint64 and an invalid time as all ones, so damaged
    // or null dates can still be written.
    stream << qint64(day.isValid() ? day.toJulianDay() : std::numeric_limits<qint64>::min())
           << quint32(time.isValid() ? quint32(time.msecsSinceStartOfDay()) : 0xFFFFFFFFu)
           << qint8(date.timeSpec());
    // Only these two specs carry an extra field after the spec byte; local time and UTC end the
    // date there.
    if (date.timeSpec() == Qt::OffsetFromUTC)
        stream << qint32(date.offsetFromUtc());
    else if (date.timeSpec() == Qt::TimeZone)
        stream << date.timeZone();
    stream << line.open << line.high << line.low << line.close << line.volume;
}

void KlineCacheWriter::writeEntry(const QString &key, const QVector<KLineData> &lines)
{
    writeKey(key);
    writeCount(quint32(lines.size()));
    for (const KLineData &line : lines)
        writeKLine(line);
}

void KlineCacheWriter::writeRaw(const QByteArray &bytes)
{
    stream.writeRawData(bytes.constData(), bytes.size());
}

bool KlineCacheWriter::ok() const
{
    return stream.status() == QDataStream::Ok;
}

void KlineCacheWriter::writeMarket(const QVector<Entry> &entries)
{
    writeHeader();
    writeCount(quint32(entries.size()));
    for (const Entry &entry : entries)
        writeEntry(entry.first, entry.second);
}

QByteArray KlineCacheWriter::marketFile(const QVector<Entry> &entries)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    KlineCacheWriter(&buffer).writeMarket(entries);
    return bytes;
}

QVector<KlineCacheWriter::Entry> KlineCacheWriter::entriesOf(const KLineDataMap &map)
{
    QVector<Entry> entries;
    entries.reserve(map.size());
    // The multi-hash gives every value stored under a repeated key, which values() returns newest
    // first, so the reverse loop appends them oldest first.
    const QMultiHash<QString, QVector<KLineData>> multi(map);
    for (const QString &key : multi.uniqueKeys()) {
        const QList<QVector<KLineData>> series = multi.values(key); // newest first
        for (auto it = series.crbegin(); it != series.crend(); ++it)
            entries.append({key, *it});
    }
    // Numeric keys come first, ordered by value, then the rest by string: "10", "9", "abc" become
    // "9", "10", "abc". Sorting stably keeps the oldest-first order of a repeated key.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        bool aNumber = false;
        bool bNumber = false;
        const qlonglong aId = a.first.toLongLong(&aNumber);
        const qlonglong bId = b.first.toLongLong(&bNumber);
        if (aNumber && bNumber)
            return aId < bId;
        return aNumber != bNumber ? aNumber : a.first < b.first;
    });
    return entries;
}

bool KlineCacheWriter::saveMarketFile(const QString &path, const KLineDataMap &map)
{
    return saveMarketFile(path, entriesOf(map));
}

bool KlineCacheWriter::saveMarketFile(const QString &path, const QVector<Entry> &entries)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file; when the stream fails, commit is skipped and any
    // existing file at path is left as it was.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    KlineCacheWriter writer(&file);
    writer.writeMarket(entries);
    return writer.ok() && file.commit();
}
