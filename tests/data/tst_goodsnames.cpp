/*
 * Checks GoodsCacheManager::loadGoodsCache against the shapes a goods name file can take, and
 * checks GoodsNameResolver's lookup. The loader reads goods_cache_clean.json from the working
 * directory, so the suite moves into a temporary folder for its run, and each test deletes the
 * file first. A load appends to the list it is given and reports success. The update text is
 * written only for some shapes, and a marker text shows whether it was touched.
 */
#include "data/GoodsCacheManager.h"
#include "data/GoodsNameResolver.h"
#include "tests/support/FixtureFile.h"
#include "tests/support/GoodsCacheWriter.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

// Lets QFETCH carry a list of GoodsInfo as a data column.
Q_DECLARE_METATYPE(QList<GoodsInfo>)

static bool operator==(const GoodsInfo &a, const GoodsInfo &b)
{
    // Gives QList's == a way to compare GoodsInfo, by the id and both names only.
    return a.id == b.id && a.name == b.name && a.marketHashName == b.marketHashName;
}

namespace {

const QString unchangedText = QStringLiteral("unchanged");

// QJsonDocument takes either an array or an object, so the root decides which constructor builds
// the text.
QByteArray json(const QJsonValue &root)
{
    return root.isArray() ? QJsonDocument(root.toArray()).toJson() : QJsonDocument(root.toObject()).toJson();
}

} // namespace

class TestGoodsNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void fileShapes_data();
    void fileShapes();
    void missingFile();
    void loadingTwiceAppends();
    void resolver();

private:
    QTemporaryDir dir;
    QString previousDir;
    QString filePath() const { return dir.filePath(QStringLiteral("goods_cache_clean.json")); }
};

void TestGoodsNames::initTestCase()
{
    QVERIFY(dir.isValid());
    previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path())); // the name file is read from the working directory
}

void TestGoodsNames::cleanupTestCase()
{
    QDir::setCurrent(previousDir);
}

void TestGoodsNames::init()
{
    QFile::remove(filePath());
}

void TestGoodsNames::fileShapes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("lastUpdate");
    QTest::addColumn<QList<GoodsInfo>>("appended");

    const QList<GoodsInfo> two{{12345, QStringLiteral("AK-47 | Redline (Field-Tested)"),
                                QStringLiteral("AK-47 | 红线 (久经沙场)")},
                               {7, QStringLiteral("Sticker | Foo"), QStringLiteral("印花 | 福")}};
    QTest::newRow("usual file") << GoodsCacheWriter::document(two, QStringLiteral("2026-12-13 08:00"))
                                << true << QStringLiteral("2026-12-13 08:00") << two;
    QTest::newRow("not JSON") << QByteArray("{\"data\": [") << false << unchangedText << QList<GoodsInfo>();
    QTest::newRow("root is an array")
        << json(QJsonArray{GoodsCacheWriter::itemObject(two[0])}) << false << unchangedText << QList<GoodsInfo>();
    // The update text is taken even when the data list then turns out to be missing, and the load
    // still fails.
    QTest::newRow("no data, update text still set")
        << json(QJsonObject{{"last_update", "yesterday"}}) << false << QStringLiteral("yesterday")
        << QList<GoodsInfo>();
    QTest::newRow("data not an array")
        << json(QJsonObject{{"last_update", "x"}, {"data", QJsonObject{}}}) << false << QStringLiteral("x")
        << QList<GoodsInfo>();
    // An empty data array counts as loaded; a missing or non-string update text becomes an empty
    // string.
    QTest::newRow("empty data, no update text")
        << json(QJsonObject{{"data", QJsonArray{}}}) << true << QString() << QList<GoodsInfo>();
    QTest::newRow("update text not a string")
        << json(QJsonObject{{"last_update", 20261213}, {"data", QJsonArray{}}}) << true << QString()
        << QList<GoodsInfo>();
    // Each element that is not an object still appends one default GoodsInfo, so three elements
    // give three entries.
    QTest::newRow("elements that are not objects")
        << json(QJsonObject{{"data", QJsonArray{42, "text", QJsonValue::Null}}}) << true << QString()
        << QList<GoodsInfo>{{}, {}, {}};
    // Ids of 7.5, "8" and 1e12 all become 0 while -3 is kept. Each JSON name lands in the third
    // field, and a missing name stays empty.
    QTest::newRow("ids that are not integers")
        << json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 7.5}, {"name", "a"}},
                                               QJsonObject{{"id", "8"}, {"name", "b"}},
                                               QJsonObject{{"id", 1e12}, {"name", "c"}},
                                               QJsonObject{{"id", -3}}}}})
        << true << QString()
        << QList<GoodsInfo>{{0, {}, QStringLiteral("a")}, {0, {}, QStringLiteral("b")},
                            {0, {}, QStringLiteral("c")}, {-3, {}, {}}};
}

void TestGoodsNames::fileShapes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loaded);
    QFETCH(QString, lastUpdate);
    QFETCH(QList<GoodsInfo>, appended);

    QVERIFY(saveFixtureFile(filePath(), bytes));
    // One entry already in the list shows that loading appends after it rather than replacing it.
    const GoodsInfo earlier{1, QStringLiteral("earlier"), QStringLiteral("更早")};
    QList<GoodsInfo> goods{earlier};
    QString update = unchangedText;
    QCOMPARE(GoodsCacheManager().loadGoodsCache(goods, update), loaded);
    QCOMPARE(update, lastUpdate);
    QVERIFY(goods == QList<GoodsInfo>{earlier} + appended);
}

void TestGoodsNames::missingFile()
{
    QList<GoodsInfo> goods;
    QString update = unchangedText;
    QVERIFY(!GoodsCacheManager().loadGoodsCache(goods, update));
    QVERIFY(goods.isEmpty());
    QCOMPARE(update, unchangedText);
}

void TestGoodsNames::loadingTwiceAppends()
{
    // Loading the same file twice appends its entry twice; the resolver still finds the name.
    QVERIFY(GoodsCacheWriter::save(filePath(), {{7, {}, QStringLiteral("七")}}, QString()));
    GoodsCacheManager manager;
    QList<GoodsInfo> goods;
    QString update;
    QVERIFY(manager.loadGoodsCache(goods, update));
    QVERIFY(manager.loadGoodsCache(goods, update));
    QCOMPARE(goods.size(), 2);
    QCOMPARE(GoodsNameResolver(goods).goodsName(7), QStringLiteral("七"));
}

void TestGoodsNames::resolver()
{
    const GoodsNameResolver empty({});
    // An id with no entry resolves to a fixed label that carries the id, for zero and negative ids
    // too.
    QCOMPARE(empty.goodsName(0), QStringLiteral("未知饰品[0]"));
    QCOMPARE(empty.goodsName(123), QStringLiteral("未知饰品[123]"));
    QCOMPARE(empty.goodsName(-5), QStringLiteral("未知饰品[-5]"));

    const GoodsNameResolver names({{7, {}, QStringLiteral("A")}, {0, {}, QString()}, {7, {}, QStringLiteral("B")}});
    QCOMPARE(names.goodsName(7), QStringLiteral("B")); // the last entry of an id wins
    QCOMPARE(names.goodsName(0), QString());           // present but empty is not unknown
}

TREVANO_TEST_MAIN(TestGoodsNames)
#include "tst_goodsnames.moc"
