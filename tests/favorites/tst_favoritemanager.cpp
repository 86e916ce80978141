/*
 * Tests the store that keeps favorites, keyed by string id with a price and a time, in a JSON
 * array file, and the device id that names that file by default. Before each test, init() makes a
 * new temporary folder, so storePath() points at a file that does not exist yet. Most tests build
 * a FavoriteManager on that path, change it, then read the file back with readFile(). Writing a
 * marker over the file first and checking it afterwards shows whether a call saved or not. The
 * device id tests check it is the SHA-1 hex of the machine id's hex, a '|' and the host name.
 */
#include "data/DeviceId.h"
#include "data/FavoriteManager.h"
#include "tests/support/TestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

class TestFavoriteManager : public QObject
{
    Q_OBJECT

private:
    // Returns a text no JSON save produces when the file cannot be opened, so a missing file never
    // matches an expected empty or marker content.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // Truncate matters: without it a shorter content would leave the tail of a longer old one
    // behind.
    static void writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // Lies in the per-test folder, so each test starts with no favorites file.
    QString storePath() const { return dir->filePath(QStringLiteral("favorites_test.json")); }

    // Reset in init(); the scoped pointer deletes the previous QTemporaryDir, which removes that
    // test's folder.
    QScopedPointer<QTemporaryDir> dir;

private slots:
    // Qt Test calls init() before every test function, including each data row of badFiles.
    void init() { dir.reset(new QTemporaryDir); }

    void deviceIdShape()
    {
        const QString id = deviceId();
        // Forty lowercase hex digits are the hex form of a 20-byte SHA-1 digest.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(id).hasMatch());
        QCOMPARE(deviceId(), id); // stable between calls on one machine
        // Ties deviceId() to deviceIdFor() on this machine's own id and host name.
        QCOMPARE(id, deviceIdFor(QSysInfo::machineUniqueId(), QSysInfo::machineHostName()));
    }

    void deviceIdOfEmptyMachineId()
    {
        // With an empty machine id, only the separator and the host are hashed: "|host-1".
        const QString expected = QString::fromLatin1(
            QCryptographicHash::hash("|host-1", QCryptographicHash::Sha1).toHex());
        QCOMPARE(deviceIdFor(QByteArray(), QStringLiteral("host-1")), expected);
        // The machine id enters as lowercase hex of its bytes.
        QCOMPARE(deviceIdFor("AB", QStringLiteral("h")),
                 QString::fromLatin1(QCryptographicHash::hash("4142|h", QCryptographicHash::Sha1).toHex()));
    }

    void firstStartCreatesEmptyFileNamedAfterDevice()
    {
        // This uses the real application data folder, so the file is removed before the test, so a
        // leftover cannot make it non-empty, and again afterwards.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        const QString expectedPath = folder + QStringLiteral("/favorites_%1.json").arg(deviceId());
        QFile::remove(expectedPath);

        // The default constructor derives the path from deviceId() and writes an empty array on
        // first start.
        FavoriteManager manager;
        QCOMPARE(manager.filePath(), expectedPath);
        QVERIFY(manager.favorites().isEmpty());
        const QJsonDocument document = QJsonDocument::fromJson(readFile(expectedPath));
        QVERIFY(document.isArray());
        QVERIFY(document.array().isEmpty());
        QFile::remove(expectedPath);
    }

    void addAndRemoveTwice()
    {
        FavoriteManager manager(storePath());
        const QDateTime before = QDateTime::currentDateTime();
        manager.addFavorite(QStringLiteral("101"), 12.5);
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(manager.isFavorite(QStringLiteral("101")));
        const QDateTime firstTime = manager.favorites().value(QStringLiteral("101")).favoriteTime;
        // The add time must fall between the two clock readings taken around the call; on failure
        // the message shows the stored time.
        QVERIFY2(before <= firstTime && firstTime <= after, qPrintable(firstTime.toString(Qt::ISODateWithMs)));

        // A second add keeps the first price and does not rewrite the file.
        const QByteArray marker("[ {\"id\": \"marker\"} ]");
        // Any later save would replace this marker with the manager's own array, so finding it
        // unchanged proves no save happened.
        writeFile(storePath(), marker);
        manager.addFavorite(QStringLiteral("101"), 99.0);
        QCOMPARE(manager.favorites().value(QStringLiteral("101")).favoritePrice, 12.5);
        QCOMPARE(manager.favorites().value(QStringLiteral("101")).favoriteTime, firstTime);
        QCOMPARE(readFile(storePath()), marker);

        // Neither does an empty id, nor removing an id that is not a favorite.
        manager.addFavorite(QString(), 1.0);
        manager.removeFavorite(QStringLiteral("999"));
        QCOMPARE(manager.favorites().size(), 1);
        QCOMPARE(readFile(storePath()), marker);

        // Removing the last favorite does save, writing an empty array.
        manager.removeFavorite(QStringLiteral("101"));
        QVERIFY(!manager.isFavorite(QStringLiteral("101")));
        QCOMPARE(QJsonDocument::fromJson(readFile(storePath())).array().size(), 0);

        writeFile(storePath(), marker);
        manager.removeFavorite(QStringLiteral("101")); // no favorites left: nothing to write
        QCOMPARE(readFile(storePath()), marker);
    }

    void roundTrip()
    {
        QHash<QString, FavoriteInfo> added; // each with its day, also when midnight falls between
        {
            // The inner scope ends the first manager before the file is read and a second manager
            // loads it.
            FavoriteManager manager(storePath());
            manager.addFavorite(QStringLiteral("7"), 100.0);
            manager.addFavorite(QStringLiteral("8"), 0.25);
            added = manager.favorites();
        }
        const QJsonArray stored = QJsonDocument::fromJson(readFile(storePath())).array();
        QCOMPARE(stored.size(), 2);
        for (const QJsonValue &value : stored) {
            const QJsonObject object = value.toObject();
            // QJsonObject::keys() returns keys in sorted order, so this demands exactly these
            // three keys and no others.
            QCOMPARE(object.keys(), QStringList({"favoritePrice", "favoriteTime", "id"}));
            const QDateTime time = added.value(object.value("id").toString()).favoriteTime;
            // Each stored time must be its own favorite's day in yyyy-MM-dd form, with no time of
            // day.
            QCOMPARE(object.value("favoriteTime").toString(), time.toString(QStringLiteral("yyyy-MM-dd")));
        }

        FavoriteManager reloaded(storePath());
        QCOMPARE(reloaded.favorites().size(), 2);
        QCOMPARE(reloaded.favorites().value(QStringLiteral("7")).favoritePrice, 100.0);
        QCOMPARE(reloaded.favorites().value(QStringLiteral("8")).favoritePrice, 0.25);
        // The file keeps only the day: midnight after a reload.
        QCOMPARE(reloaded.favorites().value(QStringLiteral("7")).favoriteTime,
                 QDateTime(added.value(QStringLiteral("7")).favoriteTime.date(), QTime(0, 0)));
    }

    void badFiles_data()
    {
        // Each row gives a file content and the sorted ids a manager must load from it.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("ids");

        QTest::newRow("not json") << QByteArray("this is { not json") << QStringList();
        QTest::newRow("object root") << QByteArray("{\"id\": \"5\"}") << QStringList();
        QTest::newRow("empty file") << QByteArray() << QStringList();
        // Only string ids are taken; the element with the number 5 as its id is dropped.
        QTest::newRow("numeric id dropped")
            << QByteArray("[{\"id\": 5, \"favoritePrice\": 1}, {\"id\": \"6\"}]") << QStringList({"6"});
        // Elements that are not objects are skipped, and so is an object whose id is an empty
        // string.
        QTest::newRow("non-objects skipped")
            << QByteArray("[1, \"x\", null, [], {\"id\": \"\"}, {\"id\": \"9\"}]") << QStringList({"9"});
        // Of two elements with the same id, the later one's price is the one kept.
        QTest::newRow("later duplicate wins")
            << QByteArray("[{\"id\": \"3\", \"favoritePrice\": 1}, {\"id\": \"3\", \"favoritePrice\": 2}]")
            << QStringList({"3"});
    }

    void badFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, ids);

        writeFile(storePath(), content);
        FavoriteManager manager(storePath());
        // QHash keys come in no fixed order, so they are sorted before the comparison.
        QStringList loaded = manager.favorites().keys();
        loaded.sort();
        QCOMPARE(loaded, ids);
        if (QTest::currentDataTag() == QLatin1String("later duplicate wins"))
            QCOMPARE(manager.favorites().value(QStringLiteral("3")).favoritePrice, 2.0);

        // The next save replaces whatever was there with a well-formed array.
        manager.addFavorite(QStringLiteral("42"), 3.0);
        const QJsonDocument saved = QJsonDocument::fromJson(readFile(storePath()));
        QVERIFY(saved.isArray());
        // The saved array holds the loaded ids plus the new one, so the bad content did not
        // survive the save.
        QCOMPARE(saved.array().size(), ids.size() + 1);
    }

    void idOnlyElementSavesBackWithZeroPriceAndEmptyTime()
    {
        writeFile(storePath(), "[{\"id\": \"55\"}]");
        FavoriteManager manager(storePath());
        // An element with only an id loads with price 0 and an invalid time.
        const FavoriteInfo info = manager.favorites().value(QStringLiteral("55"));
        QCOMPARE(info.favoritePrice, 0.0);
        QVERIFY(!info.favoriteTime.isValid());

        manager.addFavorite(QStringLiteral("56"), 1.0);
        // Only the "55" element is checked; the save writes its invalid time as an empty string.
        for (const QJsonValue &value : QJsonDocument::fromJson(readFile(storePath())).array()) {
            const QJsonObject object = value.toObject();
            if (object.value("id").toString() == QLatin1String("55")) {
                QCOMPARE(object.value("favoritePrice").toDouble(), 0.0);
                QCOMPARE(object.value("favoriteTime").toString(), QString());
            }
        }
    }

    // A file that cannot be written (here a folder stands where it belongs) keeps the change
    // in memory and says so; a change that needs no writing succeeds.
    void unwritableFileIsSaid()
    {
        const QString blocked = dir->filePath(QStringLiteral("blocked.json"));
        // A folder at the file's path makes every save fail.
        QVERIFY(QDir().mkpath(blocked));
        FavoriteManager manager(blocked);
        // The add returns false because the save failed, yet the favorite stays in memory.
        QVERIFY(!manager.addFavorite(QStringLiteral("1"), 1.5));
        QVERIFY(manager.isFavorite(QStringLiteral("1")));
        QVERIFY(manager.addFavorite(QStringLiteral("1"), 2.0)); // already there: nothing to write
        QVERIFY(manager.removeFavorite(QStringLiteral("9")));  // not there: nothing to write
        // Removing likewise returns false but still drops the entry from memory.
        QVERIFY(!manager.removeFavorite(QStringLiteral("1")));
        QVERIFY(manager.favorites().isEmpty());
        // The failed saves left the folder in place rather than replacing it.
        QVERIFY(QFileInfo(blocked).isDir());

        // The same calls on a writable path return true.
        FavoriteManager writable(storePath());
        QVERIFY(writable.addFavorite(QStringLiteral("1"), 1.5));
        QVERIFY(writable.removeFavorite(QStringLiteral("1")));
    }

    void saveReplacesFileInsteadOfTruncatingIt()
    {
        FavoriteManager manager(storePath());
        manager.addFavorite(QStringLiteral("1"), 1.0);
        const QByteArray before = readFile(storePath());

        // A reader holding the old file keeps seeing it whole while the new content is written:
        // the save never truncates the file that holds the favorites.
        QFile old(storePath());
        // The handle is opened before the second save and read after it. It can still return the
        // first content only if the save put a new file in place of the old one rather than
        // rewriting the old one.
        QVERIFY(old.open(QIODevice::ReadOnly));
        manager.addFavorite(QStringLiteral("2"), 2.0);
        QCOMPARE(old.readAll(), before);
        QCOMPARE(QJsonDocument::fromJson(readFile(storePath())).array().size(), 2);

        // No temporary file is left beside it.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList({"favorites_test.json"}));
    }
};

TREVANO_TEST_MAIN(TestFavoriteManager)
#include "tst_favoritemanager.moc"
