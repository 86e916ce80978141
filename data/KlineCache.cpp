#include "data/KlineCache.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTimeZone>
#include <QtEndian>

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

    QDateTime dateTime(qint64 julianDay, quint32 msecs, qint8 timeSpec, qint32 offset)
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
        line.open = readDouble(body);
        line.high = readDouble(body + 8);
        line.low = readDouble(body + 16);
        line.close = readDouble(body + 24);
        line.volume = qFromBigEndian<qint64>(body + 32);
        series.append(line);
    }
    return true;
}

} // namespace

bool loadKlineCache(const QString &path, KLineDataMap &map)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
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
