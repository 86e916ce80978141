#include "data/KlineCache.h"

#include <QFile>
#include <QHash>
#include <QThread>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QStringList>
#include <QTimeZone>
#include <QtEndian>

#include <atomic>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr qint32 marketFileMagic = 0x4B4C494E; // "KLIN"
constexpr qint32 marketFileVersion = 1;

// Smallest possible sizes on disk; a count that the bytes left cannot hold is damage.
constexpr qint64 minimumEntrySize = 4 + 4;           // key length, K-line count
constexpr qint64 recordHeadSize = 8 + 4 + 1;         // Julian day, msecs, timeSpec
constexpr qint64 recordBodySize = 4 * 8 + 8;         // four prices, volume
constexpr qint64 minimumRecordSize = recordHeadSize + recordBodySize;

constexpr int msecsPerDay = 24 * 60 * 60 * 1000;
constexpr quint32 nullStringLength = 0xFFFFFFFFu;

// Sequential big-endian reads through a buffer of our own: QDataStream's per-value device
// reads would cost more than everything else in the loader together.
class BufferedReader
{
public:
    explicit BufferedReader(QFile &file)
        : file(file), buffer(bufferSize), fileSize(file.size())
    {
    }

    // Bytes not yet consumed, buffered or still in the file.
    qint64 remaining() const { return qint64(end - pos) + (fileSize - file.pos()); }

    // A pointer to the next `size` bytes (size <= bufferSize), or null at the end of the data.
    const uchar *take(qint64 size)
    {
        if (end - pos < size && !refill(size))
            return nullptr;
        const uchar *data = pos;
        pos += size;
        return data;
    }

    template<typename T>
    bool readBigEndian(T &value)
    {
        const uchar *data = take(sizeof(T));
        if (!data)
            return false;
        value = qFromBigEndian<T>(data);
        return true;
    }

    bool readRaw(uchar *out, qint64 size)
    {
        const qint64 buffered = qMin<qint64>(end - pos, size);
        std::memcpy(out, pos, size_t(buffered));
        pos += buffered;
        size -= buffered;
        return size == 0 || file.read(reinterpret_cast<char *>(out + buffered), size) == size;
    }

private:
    static constexpr qint64 bufferSize = 256 * 1024;

    bool refill(qint64 wanted)
    {
        const qint64 kept = end - pos;
        std::memmove(buffer.data(), pos, size_t(kept));
        pos = buffer.data();
        end = pos + kept;
        const qint64 got = file.read(reinterpret_cast<char *>(end), bufferSize - kept);
        if (got > 0)
            end += got;
        return end - pos >= wanted;
    }

    QFile &file;
    std::vector<uchar> buffer;
    uchar *pos = buffer.data();
    uchar *end = buffer.data();
    const qint64 fileSize;
};

// The dates of one market repeat from item to item, and building a local-time QDateTime is
// by far the most expensive step of a record. Equal stored values always give equal
// QDateTimes, so the built ones are kept in a small direct-mapped table.
class DateTimeCache
{
public:
    DateTimeCache() : table(slotCount) {}

    const QDateTime &dateTime(qint64 julianDay, quint32 msecs, qint8 timeSpec, qint32 offset)
    {
        Slot &slot = table[(quint64(julianDay) ^ (msecs >> 10) ^ quint32(offset)) & (slotCount - 1)];
        if (!slot.used || slot.julianDay != julianDay || slot.msecs != msecs
            || slot.timeSpec != timeSpec || slot.offset != offset) {
            slot = {julianDay, msecs, offset, timeSpec, true, build(julianDay, msecs, timeSpec, offset, {})};
        }
        return slot.value;
    }

    // Qt looks a zone's name up as a file under the system's zone folder, so a name read from
    // the market file is used only when Qt lists it as a zone: any other name ("../../etc/passwd",
    // a FIFO) gives an invalid date-time, as a name Qt does not find always did. `fields` is the
    // zone's stream form: its name, or "OffsetFromUtc" and the fields of a zone of the writer's
    // own making. Checking a name costs far more than a record, hence one look-up per form.
    QTimeZone zone(const QStringList &fields)
    {
        auto it = zones.constFind(fields);
        if (it == zones.cend())
            it = zones.insert(fields, makeZone(fields));
        return *it;
    }

    // As QDataStream builds it: an out-of-range day or time is an invalid QDate or QTime.
    static QDateTime build(qint64 julianDay, quint32 msecs, qint8 timeSpec, qint32 offset,
                           const QTimeZone &zone)
    {
        const QDate date = QDate::fromJulianDay(julianDay);
        const QTime time = msecs < quint32(msecsPerDay) ? QTime::fromMSecsSinceStartOfDay(int(msecs))
                                                        : QTime();
        switch (timeSpec) {
        case Qt::OffsetFromUTC:
            return QDateTime(date, time, Qt::OffsetFromUTC, offset);
        case Qt::TimeZone:
            return QDateTime(date, time, zone);
        default:
            return QDateTime(date, time, Qt::TimeSpec(timeSpec));
        }
    }

private:
    static constexpr int slotCount = 4096; // over eleven years of consecutive days

    struct Slot
    {
        qint64 julianDay = 0;
        quint32 msecs = 0;
        qint32 offset = 0;
        qint8 timeSpec = 0;
        bool used = false;
        QDateTime value;
    };

    static QTimeZone makeZone(const QStringList &fields)
    {
        const bool custom = fields.size() == 7;
        const QByteArray id = fields[custom ? 1 : 0].toUtf8();
        if (QTimeZone::isTimeZoneIdAvailable(id))
            return QTimeZone(id);
        if (!custom)
            return QTimeZone();
        return QTimeZone(id, fields[2].toInt(), fields[3], fields[4],
                         QLocale::Country(fields[5].toInt()), fields[6]);
    }

    std::vector<Slot> table;
    QHash<QStringList, QTimeZone> zones;
};

double readDouble(const uchar *data)
{
    const quint64 bits = qFromBigEndian<quint64>(data);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The four prices and the volume that end every record; inline, as the quick path calls it once
// per record.
inline void readBody(const uchar *body, KLineData &line)
{
    line.open = readDouble(body);
    line.high = readDouble(body + 8);
    line.low = readDouble(body + 16);
    line.close = readDouble(body + 24);
    line.volume = qFromBigEndian<qint64>(body + 32);
}

bool readString(BufferedReader &in, QString &key)
{
    quint32 length;
    if (!in.readBigEndian(length))
        return false;
    if (length == nullStringLength) {
        key = QString();
        return true;
    }
    if (length % 2 != 0 || length > in.remaining())
        return false;
    key = QString(int(length / 2), Qt::Uninitialized);
    if (!in.readRaw(reinterpret_cast<uchar *>(key.data()), length))
        return false;
    qFromBigEndian<quint16>(key.constData(), key.size(), key.data());
    return true;
}

// Qt's stream form of a time zone, field by field; see DateTimeCache::zone.
bool readTimeZoneFields(BufferedReader &in, QStringList &fields)
{
    QString name;
    if (!readString(in, name))
        return false;
    fields = QStringList{name};
    if (name != QLatin1String("OffsetFromUtc"))
        return true;
    QString id, zoneName, abbreviation, comment;
    qint32 offset, country;
    if (!readString(in, id) || !in.readBigEndian(offset) || !readString(in, zoneName)
        || !readString(in, abbreviation) || !in.readBigEndian(country) || !readString(in, comment))
        return false;
    fields = QStringList{name, id, QString::number(offset), zoneName, abbreviation,
                         QString::number(country), comment};
    return true;
}

bool readDateTime(BufferedReader &in, DateTimeCache &cache, QDateTime &dateTime)
{
    const uchar *head = in.take(recordHeadSize);
    if (!head)
        return false;
    const qint64 julianDay = qFromBigEndian<qint64>(head);
    const quint32 msecs = qFromBigEndian<quint32>(head + 8);
    const qint8 timeSpec = qint8(head[12]);

    switch (timeSpec) {
    case Qt::LocalTime:
    case Qt::UTC:
        dateTime = cache.dateTime(julianDay, msecs, timeSpec, 0);
        return true;
    case Qt::OffsetFromUTC: {
        qint32 offset;
        if (!in.readBigEndian(offset))
            return false;
        dateTime = cache.dateTime(julianDay, msecs, timeSpec, offset);
        return true;
    }
    case Qt::TimeZone: {
        QStringList zoneFields;
        if (!readTimeZoneFields(in, zoneFields))
            return false;
        dateTime = DateTimeCache::build(julianDay, msecs, timeSpec, 0, cache.zone(zoneFields));
        return true;
    }
    default:
        return false; // no timeSpec Qt knows: the rest of the record cannot be located
    }
}

bool readSeries(BufferedReader &in, DateTimeCache &cache, QVector<KLineData> &series)
{
    quint32 count;
    if (!in.readBigEndian(count))
        return false;
    if (count > in.remaining() / minimumRecordSize
        || count > quint32(std::numeric_limits<int>::max() / int(sizeof(KLineData))))
        return false;
    series.reserve(int(count));

    KLineData line;
    for (quint32 i = 0; i < count; ++i) {
        if (!readDateTime(in, cache, line.date))
            return false;
        const uchar *body = in.take(recordBodySize);
        if (!body)
            return false;
        readBody(body, line);
        series.append(line);
    }
    return true;
}

// ---- The quick path: items found first, then parsed on all cores -------------------------
//
// With the usual time specs (local time and UTC: 53 bytes; an offset from UTC: 57 bytes) all
// records of an item have one size, so where each item ends follows from its count. The file
// is read in batches; the items of a batch are framed on this thread, parsed by the pool while
// this thread reads the next batch (and then helps), and put into the map in file order.
// Whatever this path does not expect (another timeSpec, a record size that changes inside an
// item, damage of any kind) sends the whole file to the plain reader below, which then decides
// exactly as it always has.

constexpr qint64 batchBytes = 4 * 1024 * 1024; // two of them: small beside the K-lines they become
constexpr int fixedRecordSize = int(minimumRecordSize);
constexpr int offsetRecordSize = fixedRecordSize + 4;

// A record's size on disk with this kind of date-time (Qt::TimeSpec); 0 for the kinds the
// quick path leaves to the plain reader.
int recordSizeOf(qint8 timeSpec)
{
    switch (timeSpec) {
    case Qt::LocalTime:
    case Qt::UTC:
        return fixedRecordSize;
    case Qt::OffsetFromUTC:
        return offsetRecordSize;
    default:
        return 0;
    }
}

struct FramedItem
{
    QString key;
    qint64 recordsAt = 0; // offset of the first record in the batch buffer
    int count = 0;
    int recordSize = 0;
    QVector<KLineData> series;
};

// Parses one framed item's records; false at a record of another size than the first's.
bool parseFramed(const uchar *records, FramedItem &item, DateTimeCache &cache)
{
    item.series.reserve(item.count);
    const bool withOffset = item.recordSize == offsetRecordSize;
    KLineData line;
    const uchar *p = records;
    for (int i = 0; i < item.count; ++i, p += item.recordSize) {
        const qint8 timeSpec = qint8(p[12]);
        if (recordSizeOf(timeSpec) != item.recordSize)
            return false;
        const qint64 julianDay = qFromBigEndian<qint64>(p);
        const quint32 msecs = qFromBigEndian<quint32>(p + 8);
        const qint32 offset = withOffset ? qFromBigEndian<qint32>(p + 13) : 0;
        line.date = cache.dateTime(julianDay, msecs, timeSpec, offset);
        readBody(p + item.recordSize - recordBodySize, line);
        item.series.append(line);
    }
    return true;
}

class ParallelReader
{
public:
    explicit ParallelReader(QFile &file)
        : file(file), fileSize(file.size()), caches(size_t(qMax(1, QThread::idealThreadCount())))
    {
    }

    // True with `entries` holding the whole market; false when the plain reader must decide.
    bool read(QMultiHash<QString, QVector<KLineData>> &entries)
    {
        uchar header[12];
        if (file.read(reinterpret_cast<char *>(header), 12) != 12)
            return false;
        if (qFromBigEndian<qint32>(header) != marketFileMagic
            || qFromBigEndian<qint32>(header + 4) != marketFileVersion)
            return false;
        quint32 left = qFromBigEndian<quint32>(header + 8);
        if (left > (fileSize - 12) / minimumEntrySize)
            return false;
        entries.reserve(int(qMin<quint32>(left, 1u << 24)));

        // Two buffers: the pool parses the items of one while this thread reads the next.
        Buffer buffers[2];
        buffers[0].bytes.resize(size_t(batchBytes));
        buffers[1].bytes.resize(size_t(batchBytes));
        int current = 0;
        if (!fill(buffers[current]))
            return false;
        while (left > 0) {
            Buffer &now = buffers[current];
            Buffer &next = buffers[1 - current];
            QVector<FramedItem> batch;
            qint64 pos = 0;
            qint64 itemSize = 0;
            while (left > 0 && frame(now, pos, batch, itemSize)) {
                pos += itemSize;
                --left;
            }
            if (batch.isEmpty()) {
                // One item larger than the buffer: make room for it, if the file holds it.
                if (itemSize <= qint64(now.bytes.size()) || itemSize > fileSize)
                    return false;
                now.bytes.resize(size_t(itemSize));
                if (!fill(now))
                    return false;
                continue;
            }

            // The pool's threads start on the batch; this thread reads the next one, then helps.
            Work work(batch, now.bytes.data(), int(caches.size()));
            QVector<QFuture<void>> helpers;
            for (size_t i = 1; i < caches.size(); ++i)
                helpers.append(QtConcurrent::run([&work, cache = &caches[i]] { work.drain(*cache); }));
            // What follows the framed items moves to the other buffer, which is then topped up.
            const qint64 tail = now.held - pos;
            if (qint64(next.bytes.size()) < tail)
                next.bytes.resize(size_t(tail));
            std::memcpy(next.bytes.data(), now.bytes.data() + pos, size_t(tail));
            next.held = tail;
            const bool filled = fill(next);
            work.drain(caches[0]);
            for (QFuture<void> &helper : helpers)
                helper.waitForFinished();
            if (!work.ok || !filled)
                return false;
            for (FramedItem &item : batch)
                entries.insert(item.key, std::move(item.series)); // a key read twice is held twice
            current = 1 - current;
        }
        return true;
    }

private:
    struct Buffer
    {
        std::vector<uchar> bytes;
        qint64 held = 0;
    };

    // A batch's items cut into chunks of about equal record counts; whoever is free takes the
    // next chunk, each thread with a date cache of its own.
    struct Work
    {
        Work(QVector<FramedItem> &items, const uchar *data, int threads)
            : items(items), data(data)
        {
            qint64 records = 0;
            for (const FramedItem &item : qAsConst(items))
                records += item.count;
            const qint64 perChunk = records / (4 * qint64(threads)) + 1;
            qint64 inChunk = 0;
            for (int i = 0; i < items.size(); ++i) {
                inChunk += items.at(i).count;
                if (inChunk >= perChunk || i == items.size() - 1) {
                    chunkEnds.append(i + 1);
                    inChunk = 0;
                }
            }
        }

        void drain(DateTimeCache &cache)
        {
            for (int chunk = next++; chunk < chunkEnds.size() && ok; chunk = next++) {
                for (int i = chunk == 0 ? 0 : chunkEnds.at(chunk - 1); i < chunkEnds.at(chunk); ++i) {
                    if (!parseFramed(data + items[i].recordsAt, items[i], cache)) {
                        ok = false;
                        return;
                    }
                }
            }
        }

        QVector<FramedItem> &items;
        const uchar *data;
        QVector<int> chunkEnds;
        std::atomic<int> next{0};
        std::atomic<bool> ok{true};
    };

    // Tops the buffer up from the file after what it already holds.
    bool fill(Buffer &buffer)
    {
        const qint64 room = qint64(buffer.bytes.size()) - buffer.held;
        if (room > 0 && file.pos() < fileSize) {
            const qint64 got = file.read(reinterpret_cast<char *>(buffer.bytes.data() + buffer.held), room);
            if (got < 0)
                return false;
            buffer.held += got;
        }
        return true;
    }

    // Frames the item at `pos` when the buffer holds all of it; `size` is its size, or the
    // size needed when the buffer is too short (0 while even its head is missing).
    bool frame(const Buffer &buffer, qint64 pos, QVector<FramedItem> &batch, qint64 &size) const
    {
        size = 0;
        const uchar *at = buffer.bytes.data() + pos;
        const qint64 available = buffer.held - pos;
        if (available < 4)
            return false;
        const quint32 keyLength = qFromBigEndian<quint32>(at);
        if (keyLength == nullStringLength || keyLength % 2 != 0 || keyLength > quint32(fileSize))
            return false;
        const qint64 head = 4 + qint64(keyLength) + 4;
        if (available < head)
            return false;
        const quint32 count = qFromBigEndian<quint32>(at + head - 4);
        int recordSize = fixedRecordSize; // of no account without records
        if (count > 0) {
            if (available < head + recordHeadSize)
                return false;
            recordSize = recordSizeOf(qint8(at[head + 12]));
        }
        if (recordSize == 0 || count > quint32(std::numeric_limits<int>::max() / int(sizeof(KLineData))))
            return false;
        size = head + qint64(count) * recordSize;
        if (size > fileSize || available < size)
            return false;

        FramedItem item;
        item.key = QString(int(keyLength / 2), Qt::Uninitialized);
        qFromBigEndian<quint16>(at + 4, int(keyLength / 2), item.key.data());
        item.recordsAt = pos + head;
        item.count = int(count);
        item.recordSize = recordSize;
        batch.append(std::move(item));
        return true;
    }

    QFile &file;
    const qint64 fileSize;
    std::vector<DateTimeCache> caches;
};

// The reader for every file: one record after the other on this thread.
bool readPlainly(QFile &file, KLineDataMap &map)
{
    BufferedReader in(file);

    qint32 magic = 0;
    qint32 version = 0;
    const bool headerRead = in.readBigEndian(magic) && in.readBigEndian(version);
    if (!headerRead || magic != marketFileMagic || version != marketFileVersion)
        return false;

    // Read into a map of our own so that a damaged file leaves the caller's data untouched.
    QMultiHash<QString, QVector<KLineData>> entries;
    quint32 count = 0; // the header alone is an empty market; a cut item count is damage
    if (in.remaining() > 0 && !in.readBigEndian(count))
        return false;
    if (count > in.remaining() / minimumEntrySize)
        return false;
    entries.reserve(int(qMin<quint32>(count, 1u << 24)));

    DateTimeCache cache;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        QVector<KLineData> series;
        if (!readString(in, key) || !readSeries(in, cache, series))
            return false;
        entries.insert(key, series); // a key read twice is held twice
    }
    map.swap(entries);
    return true;
}

// The quick path, into a map of our own: a file it does not take leaves the caller's map
// untouched, and its partial result is gone before the plain reader starts.
bool readQuickly(QFile &file, KLineDataMap &map)
{
    QMultiHash<QString, QVector<KLineData>> entries;
    if (!ParallelReader(file).read(entries))
        return false;
    map.swap(entries);
    return true;
}

} // namespace

bool loadKlineCacheInParallel(const QString &path, KLineDataMap &map)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && readQuickly(file, map);
}

bool loadKlineCache(const QString &path, KLineDataMap &map)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    // The plain reader starts over from the first byte of the same open file.
    return readQuickly(file, map) || (file.seek(0) && readPlainly(file, map));
}
