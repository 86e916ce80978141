/*
 * Checks the binary K-line market loader. loadKlineCache() must read any sound file, and
 * loadKlineCacheInParallel() reads in batches on all cores but takes only some files. Files are
 * built by KlineCacheWriter into a byte array, or by hand with QDataStream for time zones, then
 * saved in a temporary folder under a fresh name each. A reader built on Qt's own stream operator
 * (loadKlineCacheWithQtStream) is the reference, and sameMap() compares dates, bits and duplicate
 * keys exactly. On failure a loader must leave the caller's map as it was, which a one-key
 * sentinel map shows; on success the map is replaced.
 */
#include "data/KlineCache.h"
#include "tests/support/FixtureFile.h"
#include "tests/support/KlineCacheWriter.h"
#include "tests/support/QtStreamKlineReader.h"
#include "tests/support/TestMain.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstring>

#include <sys/stat.h>

namespace {

KLineData kline(const QDateTime &date, double close, qint64 volume = 100)
{
    // Open, high and low are fixed offsets from the close, so one number describes a whole K-line:
    // close 10 gives open 9, high 12 and low 8.
    return {date, close - 1, close + 2, close - 2, close, volume};
}

QDateTime localDay(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::LocalTime);
}

QVector<KLineData> series(int first, int count)
{
    // Consecutive local midnights, starting `first` days after the base day, with close 10+i and
    // volume 100+i. For example, series(0, 3) gives closes 10, 11, 12 and volumes 100, 101, 102.
    QVector<KLineData> lines;
    for (int i = 0; i < count; ++i)
        lines << kline(localDay(2025, 1, 1).addDays(first + i), 10 + i, 100 + i);
    return lines;
}

bool sameBits(double a, double b)
{
    // Compares bytes, so a NaN equals itself and 0.0 differs from -0.0, both unlike ==.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// QDateTime's == compares instants only; a loaded K-line must also keep its timeSpec and zone.
bool sameKLine(const KLineData &a, const KLineData &b)
{
    return a.date == b.date && a.date.isValid() == b.date.isValid()
        && a.date.date() == b.date.date() && a.date.time() == b.date.time()
        && a.date.timeSpec() == b.date.timeSpec() && a.date.offsetFromUtc() == b.date.offsetFromUtc()
        && a.date.timeZone() == b.date.timeZone() && sameBits(a.open, b.open)
        && sameBits(a.high, b.high) && sameBits(a.low, b.low) && sameBits(a.close, b.close)
        && a.volume == b.volume;
}

bool sameSeries(const QVector<KLineData> &a, const QVector<KLineData> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameKLine);
}

// Equal keys, and under each key the same series in the same order.
bool sameMap(const QMultiHash<QString, QVector<KLineData>> &a,
             const QMultiHash<QString, QVector<KLineData>> &b)
{
    // With equal sizes, matching every key of a against b also rules out keys that only b holds.
    if (a.size() != b.size())
        return false;
    for (const QString &key : a.uniqueKeys()) {
        const QList<QVector<KLineData>> left = a.values(key);
        const QList<QVector<KLineData>> right = b.values(key);
        // values() lists a key's series newest first in both maps alike, so the order among
        // duplicates is compared too.
        if (!std::equal(left.begin(), left.end(), right.begin(), right.end(), sameSeries))
            return false;
    }
    return true;
}

// A market of several megabytes: the loader reads such files in batches, on all cores.
// Items alternate between local time, UTC and offsets from UTC (records of 53 and 57 bytes)
// and now and then mix local time with UTC; some keys come twice.
QVector<KlineCacheWriter::Entry> largeMarket(int items, int lines)
{
    QVector<KlineCacheWriter::Entry> entries;
    for (int item = 0; item < items; ++item) {
        QVector<KLineData> lineList = series(item % 11, lines);
        for (int i = 0; i < lineList.size(); ++i) {
            QDateTime &date = lineList[i].date;
            // Items with item % 3 == 1 are all UTC. Items with item % 15 == 0, local otherwise,
            // take UTC on even lines, mixing both specs. Items with item % 3 == 2 take an offset
            // of (item % 13 - 6) hours; for example, item 5 gets -1 hour.
            if (item % 3 == 1 || (item % 15 == 0 && i % 2 == 0))
                date = QDateTime(date.date(), QTime(8, 0), Qt::UTC);
            else if (item % 3 == 2)
                date = QDateTime(date.date(), QTime(9, 30), Qt::OffsetFromUTC, 3600 * (item % 13 - 6));
        }
        // Every 97th item, starting with item 0, gets the key "5", so a market of more than 97
        // items holds that key twice.
        entries.append({QString::number(item % 97 == 0 ? 5 : 10000 + item), lineList});
    }
    return entries;
}

KLineDataMap sentinelMap()
{
    // Key "999" is in no test file, so finding it afterwards proves the map was left alone.
    KLineDataMap map;
    map.insert(QStringLiteral("999"), series(0, 3));
    return map;
}

QByteArray fileWith(const std::function<void(KlineCacheWriter &)> &write)
{
    // The writer writes through the QBuffer straight into bytes, so the returned array holds all
    // that the callback wrote.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    KlineCacheWriter writer(&buffer);
    write(writer);
    return bytes;
}

// One item of one K-line in Qt::TimeZone, its zone written as `writeZone` writes it.
QByteArray fileInZone(const std::function<void(QDataStream &)> &writeZone)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Lays out the header, one item with key "1" and one K-line by hand: the day as a Julian day
    // number, the milliseconds of the day, then the spec byte.
    stream << KlineCacheWriter::Magic << KlineCacheWriter::Version << quint32(1) << QStringLiteral("1")
           << quint32(1) << qint64(QDate(2025, 6, 1).toJulianDay()) << quint32(0) << qint8(Qt::TimeZone);
    writeZone(stream);
    // Open 1.0, high 2.0, low 0.5, close 1.5 and volume 7 follow the zone; zoneNames() checks the
    // last two to prove the reader found the record's end.
    stream << 1.0 << 2.0 << 0.5 << 1.5 << qint64(7);
    return bytes;
}

} // namespace

using MarketEntries = QVector<KlineCacheWriter::Entry>;
Q_DECLARE_METATYPE(MarketEntries)

class TestKlineCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void header_data();
    void header();
    void damage_data();
    void damage();
    void agreesWithQtStream();
    void largeFilesAgreeWithQtStream_data();
    void largeFilesAgreeWithQtStream();
    void keyReadTwice();
    void timeSpecs();
    void zoneNames_data();
    void zoneNames();
    void fileOrderKept();
    void replacesMapOnSuccess();

private:
    QString write(const QByteArray &bytes);
    QTemporaryDir dir;
    int fileNumber = 0;
};

void TestKlineCache::initTestCase()
{
    QVERIFY(dir.isValid());
}

QString TestKlineCache::write(const QByteArray &bytes)
{
    // A fresh number per call gives every data row its own file.
    const QString path = dir.filePath(QStringLiteral("kline_cache_%1.bin").arg(++fileNumber));
    if (!saveFixtureFile(path, bytes))
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

void TestKlineCache::header_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loaded");

    const QByteArray header = fileWith([](KlineCacheWriter &w) { w.writeHeader(); });
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("magic only") << header.left(4) << false;
    QTest::newRow("seven bytes") << header.left(7) << false;
    QTest::newRow("wrong magic")
        << fileWith([](KlineCacheWriter &w) { w.writeHeader(0x4B4C494F, 1); w.writeCount(0); })
        << false;
    QTest::newRow("version 2")
        << fileWith([](KlineCacheWriter &w) { w.writeHeader(KlineCacheWriter::Magic, 2); w.writeCount(0); })
        << false;
    // A header with no item count after it loads as an empty market.
    QTest::newRow("header, nothing after") << header << true;
    QTest::newRow("zero items") << fileWith([](KlineCacheWriter &w) { w.writeHeader(); w.writeCount(0); })
                                << true;
}

void TestKlineCache::header()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loaded);

    KLineDataMap map = sentinelMap();
    QCOMPARE(loadKlineCache(write(bytes), map), loaded);
    // Success replaces the sentinel with the empty market; failure must leave it untouched.
    if (loaded)
        QVERIFY(map.isEmpty());
    else
        QVERIFY(sameMap(map, sentinelMap()));
}

void TestKlineCache::damage_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QVector<KlineCacheWriter::Entry> entries{{QStringLiteral("101"), series(0, 4)},
                                                   {QStringLiteral("102"), series(0, 5)}};
    const QByteArray sound = KlineCacheWriter::marketFile(entries);
    QTest::newRow("cut inside the last K-line") << sound.left(sound.size() - 1);
    // 12 bytes of header and item count, then key "101" as a 4-byte length and 6 bytes of UTF-16,
    // a 4-byte K-line count and four 53-byte records, reach the second key. 5 more bytes stop
    // inside it.
    QTest::newRow("cut inside the second key") << sound.left(12 + 4 + 6 + 4 + 4 * 53 + 5);
    QTest::newRow("cut inside the item count") << sound.left(10);
    QTest::newRow("cut after a K-line count") << sound.left(12 + 4 + 6 + 4);
    QTest::newRow("odd key length") << fileWith([](KlineCacheWriter &w) {
        w.writeHeader();
        w.writeCount(1);
        w.writeCount(3);
        // Three bytes cannot be UTF-16 text, which needs an even length.
        w.writeRaw(QByteArray("\0" "1\0", 3));
        w.writeCount(0);
    });
    QTest::newRow("key longer than the file") << fileWith([](KlineCacheWriter &w) {
        w.writeHeader();
        w.writeCount(1);
        // The key length promises far more bytes than the 64 that follow.
        w.writeCount(0x7FFFFFF0);
        w.writeRaw(QByteArray(64, '\0'));
    });
    QTest::newRow("huge item count") << fileWith([&](KlineCacheWriter &w) {
        w.writeHeader();
        // The count claims far more items than the single entry written.
        w.writeCount(0xFFFFFFFFu);
        w.writeEntry(entries[0].first, entries[0].second);
    });
    QTest::newRow("item count one too many") << fileWith([&](KlineCacheWriter &w) {
        w.writeHeader();
        w.writeCount(3);
        for (const auto &entry : entries)
            w.writeEntry(entry.first, entry.second);
    });
    QTest::newRow("huge K-line count") << fileWith([&](KlineCacheWriter &w) {
        w.writeHeader();
        w.writeCount(1);
        w.writeKey(QStringLiteral("101"));
        w.writeCount(0x7FFFFFFF);
        for (const KLineData &line : entries[0].second)
            w.writeKLine(line);
    });
    QTest::newRow("K-line count one too many") << fileWith([&](KlineCacheWriter &w) {
        w.writeHeader();
        w.writeCount(1);
        w.writeKey(QStringLiteral("101"));
        w.writeCount(5);
        for (const KLineData &line : entries[0].second)
            w.writeKLine(line);
    });
    QTest::newRow("unknown timeSpec") << fileWith([&](KlineCacheWriter &w) {
        w.writeHeader();
        w.writeCount(1);
        w.writeKey(QStringLiteral("101"));
        w.writeCount(1);
        // The spec byte after the day and the milliseconds is 7, outside Qt::TimeSpec's values 0
        // to 3; zeros pad the rest of the record.
        w.writeRaw(QByteArray::fromHex("00000000002584D3" "00000000" "07") + QByteArray(40, '\0'));
    });
    const QByteArray large = KlineCacheWriter::marketFile(largeMarket(120, 1000));
    // Cutting near the end damages a batch read well after the first, so the parallel path must
    // fail as a whole.
    QTest::newRow("large file cut in a later batch") << large.left(large.size() - 100);
    QByteArray misframed = large;
    // Item 0 has key "5", so its first spec byte follows 12 bytes of header and count, 6 of key, 4
    // of K-line count and 12 of day and milliseconds. Marking it as an offset makes the reader
    // expect a 57-byte record where 53 bytes were written.
    misframed[12 + 4 + 2 + 4 + 12] = char(Qt::OffsetFromUTC); // item "5" claims 57-byte records
    QTest::newRow("large file with a record of the wrong size") << misframed;
    QTest::newRow("time zone cut short") << fileWith([&](KlineCacheWriter &w) {
        w.writeHeader();
        w.writeCount(1);
        w.writeKey(QStringLiteral("101"));
        w.writeCount(1);
        // The zone name's length prefix promises more bytes than the four that follow.
        w.writeRaw(QByteArray::fromHex("00000000002584D3" "00000000" "03" "00000020") + "Asia");
    });
}

void TestKlineCache::damage()
{
    QFETCH(QByteArray, bytes);

    const QString path = write(bytes);
    KLineDataMap map = sentinelMap();
    // Both loaders must reject every row and leave the sentinel map untouched.
    QVERIFY(!loadKlineCache(path, map));
    QVERIFY(sameMap(map, sentinelMap()));
    QVERIFY(!loadKlineCacheInParallel(path, map));
    QVERIFY(sameMap(map, sentinelMap()));
}

// Every shape a sound file can take is read exactly as Qt's own container operator reads it.
void TestKlineCache::agreesWithQtStream()
{
    const QDateTime berlin(QDate(2025, 3, 30), QTime(12, 30), QTimeZone("Europe/Berlin"));
    // Covers UTC, offsets on both sides of UTC, a named zone, a zone built in place, an invalid
    // date-time, a date with a null time, the key "7" twice, an empty and a null key, an empty
    // series and days out of order.
    QVector<KlineCacheWriter::Entry> entries{
        {QStringLiteral("7"), series(0, 3)},
        {QStringLiteral("8"), {kline(QDateTime(QDate(2025, 2, 1), QTime(0, 0), Qt::UTC), 3.25),
                               kline(QDateTime(QDate(2025, 2, 2), QTime(8, 0), Qt::OffsetFromUTC, 28800), 3.5),
                               kline(QDateTime(QDate(2025, 2, 3), QTime(23, 59, 59, 999), Qt::OffsetFromUTC, -3600), 4),
                               kline(berlin, 4.5),
                               kline(QDateTime(QDate(2025, 2, 4), QTime(6, 0),
                                               QTimeZone("Trevano/Custom", 3600, QStringLiteral("Custom"),
                                                         QStringLiteral("CUS"), QLocale::China, QString())), 4.75),
                               kline(localDay(2025, 2, 5), 5)}},
        {QStringLiteral("9"), {kline(QDateTime(), 1), kline(QDateTime(QDate(2025, 1, 9), QTime()), 2)}},
        {QStringLiteral("7"), series(10, 2)},
        {QStringLiteral(""), series(5, 1)},
        {QString(), {}},
        {QStringLiteral("10"), {kline(localDay(2025, 3, 3), 9), kline(localDay(2025, 1, 1), 8)}},
    };
    // Many items over the same days, the case the loader's date cache is for.
    for (int item = 0; item < 50; ++item)
        entries.append({QString::number(1000 + item), series(item % 7, 40)});
    const QString path = write(KlineCacheWriter::marketFile(entries));

    KLineDataMap expected;
    QVERIFY(loadKlineCacheWithQtStream(path, expected));
    KLineDataMap loaded;
    QVERIFY(loadKlineCache(path, loaded));
    // Duplicate keys stay separate entries, so the count equals the number of entries written.
    QCOMPARE(loaded.size(), entries.size());
    QVERIFY(sameMap(loaded, expected));
}

void TestKlineCache::largeFilesAgreeWithQtStream_data()
{
    QTest::addColumn<MarketEntries>("entries");
    QTest::addColumn<bool>("quick"); // whether the quick path takes the file

    QTest::newRow("many batches") << largeMarket(200, 1000) << true;
    QVector<KlineCacheWriter::Entry> bigItem = largeMarket(20, 100);
    bigItem.insert(7, {QStringLiteral("77"), series(0, 200000)}); // more than a batch holds
    QTest::newRow("one item larger than a batch") << bigItem << true;
    QVector<KlineCacheWriter::Entry> zoned = largeMarket(200, 1000);
    // One K-line in a named zone makes the quick path refuse the whole file.
    zoned[150].second[700].date = QDateTime(QDate(2025, 6, 1), QTime(12, 0), QTimeZone("Asia/Tokyo"));
    QTest::newRow("a time zone in a later batch") << zoned << false;
    QVector<KlineCacheWriter::Entry> shifted = largeMarket(200, 1000);
    // Item 171 is local time throughout, so one OffsetFromUTC record gives it both 53- and 57-byte
    // records.
    shifted[171].second[3].date = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::OffsetFromUTC, 7200);
    QTest::newRow("an item mixing record sizes") << shifted << false;
}

void TestKlineCache::largeFilesAgreeWithQtStream()
{
    QFETCH(MarketEntries, entries);
    QFETCH(bool, quick);
    const QString path = write(KlineCacheWriter::marketFile(entries));
    KLineDataMap expected;
    QVERIFY(loadKlineCacheWithQtStream(path, expected));

    KLineDataMap loaded;
    QVERIFY(loadKlineCache(path, loaded));
    QCOMPARE(loaded.size(), entries.size());
    QVERIFY(sameMap(loaded, expected));

    // The quick path alone reads what it takes exactly so, and leaves the rest untouched.
    KLineDataMap quickly = sentinelMap();
    // The quick loader returns false for a file it does not take and must then leave the sentinel
    // as it was.
    QCOMPARE(loadKlineCacheInParallel(path, quickly), quick);
    QVERIFY(sameMap(quickly, quick ? expected : sentinelMap()));
}

void TestKlineCache::keyReadTwice()
{
    const QVector<KLineData> first = series(0, 2);
    const QVector<KLineData> second = series(30, 3);
    KLineDataMap map;
    QVERIFY(loadKlineCache(write(KlineCacheWriter::marketFile({{QStringLiteral("7"), first},
                                                               {QStringLiteral("8"), series(0, 1)},
                                                               {QStringLiteral("7"), second}})),
                           map));
    QCOMPARE(map.size(), 3);
    // As a QMultiHash, the map gives values(), which lists every series under the key newest
    // first: the series read last comes first, the one read first comes last.
    const QList<QVector<KLineData>> underSeven = QMultiHash<QString, QVector<KLineData>>(map).values(QStringLiteral("7"));
    QCOMPARE(underSeven.size(), 2);
    QVERIFY(sameSeries(map.value(QStringLiteral("7")), second)); // a lookup finds the one read last
    QVERIFY(sameSeries(underSeven.last(), first));
}

void TestKlineCache::timeSpecs()
{
    const QDate day(2025, 6, 1);
    const QVector<KLineData> lines{
        kline(QDateTime(day, QTime(0, 0), Qt::LocalTime), 1),
        kline(QDateTime(day, QTime(0, 0), Qt::UTC), 2),
        kline(QDateTime(day, QTime(0, 0), Qt::OffsetFromUTC, 5 * 3600 + 1800), 3),
        kline(QDateTime(day, QTime(0, 0), QTimeZone("America/New_York")), 4),
    };
    KLineDataMap map;
    QVERIFY(loadKlineCache(write(KlineCacheWriter::marketFile({{QStringLiteral("1"), lines}})), map));
    const QVector<KLineData> read = map.value(QStringLiteral("1"));
    QCOMPARE(read.size(), 4);
    QCOMPARE(read[0].date.timeSpec(), Qt::LocalTime);
    // A local-time date-time is rebuilt for the same wall clock, so its instant equals local
    // midnight of that day.
    QCOMPARE(read[0].date.toMSecsSinceEpoch(), QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch());
    QCOMPARE(read[1].date.timeSpec(), Qt::UTC);
    QCOMPARE(read[2].date.timeSpec(), Qt::OffsetFromUTC);
    QCOMPARE(read[2].date.offsetFromUtc(), 5 * 3600 + 1800);
    // The offset is kept and the wall time stays 00:00, not shifted to UTC.
    QCOMPARE(read[2].date.time(), QTime(0, 0));
    QCOMPARE(read[3].date.timeSpec(), Qt::TimeZone);
    QCOMPARE(read[3].date.timeZone().id(), QByteArray("America/New_York"));
    QCOMPARE(read[3].date.date(), day);
    QCOMPARE(read[3].close, 4.0); // the record goes on correctly after the zone
}

// A zone's name is looked up only among the zones Qt lists, never as a path: a name that
// leads out of the zone folder, even to a sound zone file or to a FIFO that would block any
// reader, gives an invalid date-time and the rest of the file is read on.
void TestKlineCache::zoneNames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("offset"); // -1: the date-time is invalid

    // Parent steps placed before an absolute path, so a reader that joined the name to its zone
    // folder would end up at that path.
    const QString up = QStringLiteral("../../../../../../..");
    const QString outsideZone = dir.filePath(QStringLiteral("Tokyo"));
    // Copies a real zone file out of the system zone folder, and makes a FIFO beside it, only when
    // each is not already there.
    if (!QFile::exists(outsideZone) && !QFile::copy(QStringLiteral("/usr/share/zoneinfo/Asia/Tokyo"), outsideZone))
        qFatal("cannot copy a zone file");
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    if (!QFile::exists(fifo) && ::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
        qFatal("cannot make a FIFO");

    const auto named = [](const QString &name) {
        return fileInZone([name](QDataStream &s) { s << name; });
    };
    const auto custom = [](const QString &id, qint32 offset) {
        return fileInZone([=](QDataStream &s) {
            // A zone of fixed offset in the form QTimeZone's stream operator writes one: a marker,
            // the id, the offset, then the names, the country and the comment.
            s << QStringLiteral("OffsetFromUtc") << id << offset << QStringLiteral("Custom")
              << QStringLiteral("CUS") << qint32(QLocale::China) << QString();
        });
    };
    QTest::newRow("listed name") << named(QStringLiteral("Asia/Tokyo")) << 9 * 3600;
    QTest::newRow("offset name") << named(QStringLiteral("UTC+05:30")) << 5 * 3600 + 1800;
    QTest::newRow("unknown name") << named(QStringLiteral("Mars/Olympus")) << -1;
    QTest::newRow("empty name") << named(QString()) << -1;
    QTest::newRow("path to a zone file") << named(up + outsideZone) << -1;
    QTest::newRow("path to a FIFO") << named(up + fifo) << -1;
    QTest::newRow("path to a system file") << named(up + QStringLiteral("/etc/passwd")) << -1;
    // An unlisted id, even one shaped as a path, keeps the written 3600 s and is never opened. A
    // listed id such as Asia/Tokyo is replaced by the listed zone, giving 9 hours.
    QTest::newRow("zone of the writer's making") << custom(QStringLiteral("Trevano/Custom"), 3600) << 3600;
    QTest::newRow("writer's zone named by a path") << custom(up + outsideZone, 3600) << 3600;
    QTest::newRow("writer's zone with a listed name") << custom(QStringLiteral("Asia/Tokyo"), 3600) << 9 * 3600;
}

void TestKlineCache::zoneNames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, offset);

    KLineDataMap map;
    QVERIFY(loadKlineCache(write(bytes), map));
    const QVector<KLineData> read = map.value(QStringLiteral("1"));
    QCOMPARE(read.size(), 1);
    // An offset of -1 marks rows whose date-time must come back invalid; the close and volume
    // after it must still be read.
    QCOMPARE(read[0].date.isValid(), offset != -1);
    if (offset != -1)
        QCOMPARE(read[0].date.offsetFromUtc(), offset);
    QCOMPARE(read[0].close, 1.5);
    QCOMPARE(read[0].volume, qint64(7));
}

void TestKlineCache::fileOrderKept()
{
    // Out of order and with one day twice: the loader neither sorts nor removes duplicates.
    const QVector<KLineData> unordered{kline(localDay(2025, 5, 3), 3), kline(localDay(2025, 5, 1), 1),
                                       kline(localDay(2025, 5, 1), 1.5), kline(localDay(2025, 5, 2), 2)};
    KLineDataMap map;
    QVERIFY(loadKlineCache(write(KlineCacheWriter::marketFile({{QStringLiteral("5"), unordered}})), map));
    QVERIFY(sameSeries(map.value(QStringLiteral("5")), unordered));
}

void TestKlineCache::replacesMapOnSuccess()
{
    KLineDataMap map = sentinelMap();
    QVERIFY(loadKlineCache(write(KlineCacheWriter::marketFile({{QStringLiteral("1"), series(0, 2)}})), map));
    QCOMPARE(map.keys(), QStringList{QStringLiteral("1")});

    // A missing file fails and keeps the map from the previous successful load.
    QVERIFY(!loadKlineCache(dir.filePath(QStringLiteral("missing.bin")), map));
    QCOMPARE(map.keys(), QStringList{QStringLiteral("1")});
}

TREVANO_TEST_MAIN(TestKlineCache)
#include "tst_klinecache.moc"
