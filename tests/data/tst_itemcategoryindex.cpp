/*
 * Checks how ItemCategoryIndex sorts market keys into weapon, sticker, knife, gloves, box and
 * other maps, by the name GoodsNameResolver gives the key's id. The classify rows fix an order of
 * precedence. Knife words beat weapon words, glove words beat the sticker prefix, the sticker
 * prefix beats weapon and container words, and weapon words beat container words. A weapon word
 * counts only before the first bar, in any letter case, while a container word may stand anywhere.
 * build() fills the maps from a market map and shares the series rather than copying them.
 */
#include "data/GoodsNameResolver.h"
#include "data/ItemCategoryIndex.h"
#include "tests/support/TestMain.h"

class TestItemCategoryIndex : public QObject
{
    Q_OBJECT

private slots:
    void classify_data();
    void classify();
    void keysThatAreNotIds_data();
    void keysThatAreNotIds();
    void withoutResolver();
    void build();
    void keyHeldTwice();
    void containsAny();
};

void TestItemCategoryIndex::classify_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("category");

    QTest::newRow("knife word before the bar") << QStringLiteral("★ 蝴蝶刀 | 渐变之色 (崭新出厂)") << int(Knife);
    QTest::newRow("knife wins over a weapon word") << QStringLiteral("AK-47 刺刀 | 测试") << int(Knife);
    QTest::newRow("knife without star or finish") << QStringLiteral("（★） 折刀") << int(Knife);
    QTest::newRow("gloves") << QStringLiteral("★ 运动手套 | 迈阿密风云 (久经沙场)") << int(Gloves);
    QTest::newRow("hand wraps") << QStringLiteral("★ 裹手 | 森林色调 (略有磨损)") << int(Gloves);
    QTest::newRow("gloves win over sticker prefix") << QStringLiteral("印花驾驶手套 | x") << int(Gloves);
    QTest::newRow("sticker") << QStringLiteral("印花 | 闪耀 | 2025年瓦恩霍尔姆锦标赛") << int(Sticker);
    QTest::newRow("sticker after blanks") << QStringLiteral("  印花 | Foo") << int(Sticker);
    QTest::newRow("sticker beats weapon word") << QStringLiteral("印花 AWP | 狙击") << int(Sticker);
    QTest::newRow("sticker prefix only") << QStringLiteral("印花集") << int(Sticker);
    QTest::newRow("weapon") << QStringLiteral("AK-47 | 红线 (久经沙场)") << int(Weapon);
    QTest::newRow("weapon with StatTrak") << QStringLiteral("StatTrak™ M4A1 消音型 | 氮化处理 (破损不堪)") << int(Weapon);
    QTest::newRow("weapon in small letters") << QStringLiteral("ak-47 | 二西莫夫") << int(Weapon);
    QTest::newRow("weapon in capitals") << QStringLiteral("TEC-9 | 燃料喷射器") << int(Weapon);
    // The Kelvin sign still matches as the letter K in the weapon word.
    QTest::newRow("weapon with a Kelvin sign") << QStringLiteral("A\u212A-47 | 红线") << int(Weapon);
    // A character outside the BMP takes two UTF-16 units; these rows check that the words after it
    // are still found.
    QTest::newRow("weapon after a character outside the BMP")
        << QStringLiteral("\U0001D49C mp9 | x") << int(Weapon);
    QTest::newRow("container after a character outside the BMP")
        << QStringLiteral("\U0001D49C 武器箱") << int(Box);
    QTest::newRow("weapon word only after the bar") << QStringLiteral("涂鸦 | AK-47") << int(Other);
    QTest::newRow("container without bar") << QStringLiteral("命悬一线武器箱") << int(Box);
    QTest::newRow("capsule") << QStringLiteral("2025年瓦恩霍尔姆锦标赛传奇胶囊") << int(Box);
    QTest::newRow("container word after the bar") << QStringLiteral("纪念品 | 炙热沙城 II 纪念包") << int(Box);
    QTest::newRow("holo/foil capsule") << QStringLiteral("2020 区域赛（全息/闪亮）") << int(Box);
    QTest::newRow("weapon beats container word") << QStringLiteral("AWP | 武器箱") << int(Weapon);
    QTest::newRow("sticker beats container word") << QStringLiteral("印花 | 胶囊") << int(Sticker);
    QTest::newRow("agent") << QStringLiteral("精英穆哈里克先生 | 执法者") << int(Other);
    QTest::newRow("graffiti") << QStringLiteral("封装的涂鸦 | 祈福") << int(Box);
    // Names holding nothing but blanks and bars, or nothing at all, fall to Other.
    QTest::newRow("blanks and bars only") << QStringLiteral("  |  | ") << int(Other);
    QTest::newRow("empty name") << QString() << int(Other);
}

void TestItemCategoryIndex::classify()
{
    QFETCH(QString, name);
    QFETCH(int, category);

    // Each row's name is given to id 42, and classifyItem() looks it up by the key text "42".
    const GoodsNameResolver names({{42, {}, name}});
    ItemCategoryIndex index;
    index.setNameResolver(&names);
    QCOMPARE(index.classifyItem(QStringLiteral("42")), category);
}

void TestItemCategoryIndex::keysThatAreNotIds_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("letters") << QStringLiteral("abc");
    QTest::newRow("empty") << QString();
    QTest::newRow("hexadecimal") << QStringLiteral("0x2A");
    QTest::newRow("unknown id") << QStringLiteral("43"); // "未知饰品[43]" matches no list
}

void TestItemCategoryIndex::keysThatAreNotIds()
{
    QFETCH(QString, key);
    const GoodsNameResolver names({{42, {}, QStringLiteral("AK-47 | 红线")}});
    ItemCategoryIndex index;
    index.setNameResolver(&names);
    // A key that does not parse as a decimal id, or that names an id the resolver lacks, lands in
    // Other.
    QCOMPARE(index.classifyItem(key), int(Other));
}

void TestItemCategoryIndex::withoutResolver()
{
    // Without a name resolver, every key is classed as Other.
    KLineDataMap data;
    data.insert(QStringLiteral("1"), {});
    data.insert(QStringLiteral("2"), {});
    ItemCategoryIndex index;
    index.build(data);
    QCOMPARE(index.otherMap().size(), 2);
    QCOMPARE(index.categoryOf().value(QStringLiteral("1")), int(Other));
    QCOMPARE(index.categoryOf().value(QStringLiteral("2")), int(Other));
}

void TestItemCategoryIndex::build()
{
    const GoodsNameResolver names({{1, {}, QStringLiteral("AK-47 | 红线 (久经沙场)")},
                                   {2, {}, QStringLiteral("印花 | 金色 | 火箭")},
                                   {3, {}, QStringLiteral("★ 蝴蝶刀")},
                                   {4, {}, QStringLiteral("★ 驾驶手套 | 王蛇")},
                                   {5, {}, QStringLiteral("反冲武器箱")},
                                   {6, {}, QStringLiteral("音乐盒 | 未知")},
                                   {7, {}, QStringLiteral("P90 | 冷血无情")}});
    KLineDataMap data;
    for (int id = 1; id <= 8; ++id) // 8 has no name
        data.insert(QString::number(id), {KLineData{QDateTime(), 0, 0, 0, double(id), id}});

    ItemCategoryIndex index;
    index.setNameResolver(&names);
    for (int run = 0; run < 2; ++run) { // building again gives the same maps
        index.build(data);
        // The weapons are ids 1 and 7; keys() order is not fixed, so membership is checked one key
        // at a time.
        QCOMPARE(index.weaponMap().keys().size(), 2);
        QVERIFY(index.weaponMap().contains(QStringLiteral("1")) && index.weaponMap().contains(QStringLiteral("7")));
        QCOMPARE(index.stickerMap().keys(), QStringList{QStringLiteral("2")});
        QCOMPARE(index.knifeMap().keys(), QStringList{QStringLiteral("3")});
        QCOMPARE(index.glovesMap().keys(), QStringList{QStringLiteral("4")});
        QCOMPARE(index.boxMap().keys(), QStringList{QStringLiteral("5")});
        // Other holds the music box (6) and the nameless id 8.
        QCOMPARE(index.otherMap().size(), 2);
        // categoryOf() covers every key, the Other ones included.
        QCOMPARE(index.categoryOf().size(), 8);
        QCOMPARE(index.categoryOf().value(QStringLiteral("8")), int(Other));
        QCOMPARE(index.knifeMap().value(QStringLiteral("3")).constFirst().volume, 3);
    }
    // The category maps share the indexed series instead of copying them.
    QVERIFY(index.knifeMap().value(QStringLiteral("3")).constData()
            == data.value(QStringLiteral("3")).constData());
}

// A key the market file holds twice lands once in its category, with the series that a
// lookup in the indexed map finds (the one read last).
void TestItemCategoryIndex::keyHeldTwice()
{
    const GoodsNameResolver names({{9, {}, QStringLiteral("AWP | 二西莫夫")}});
    // Two inserts under one key keep both series; value() returns the one inserted last.
    QMultiHash<QString, QVector<KLineData>> data;
    data.insert(QStringLiteral("9"), {KLineData{QDateTime(), 0, 0, 0, 1.0, 1}});
    data.insert(QStringLiteral("9"), {KLineData{QDateTime(), 0, 0, 0, 2.0, 2}});

    ItemCategoryIndex index;
    index.setNameResolver(&names);
    index.build(data);
    QCOMPARE(index.weaponMap().size(), 1);
    QCOMPARE(index.weaponMap().value(QStringLiteral("9")).constFirst().volume,
             data.value(QStringLiteral("9")).constFirst().volume);
}

void TestItemCategoryIndex::containsAny()
{
    // Matching ignores letter case: "Awp" in the text matches "AWP" in the list. An empty word
    // list or empty text never matches.
    QVERIFY(ItemCategoryIndex::containsAny(QStringLiteral("StatTrak Awp"), {QStringLiteral("x"), QStringLiteral("AWP")}));
    QVERIFY(!ItemCategoryIndex::containsAny(QStringLiteral("AWP"), {}));
    QVERIFY(!ItemCategoryIndex::containsAny(QString(), {QStringLiteral("AWP")}));
}

TREVANO_TEST_MAIN(TestItemCategoryIndex)
#include "tst_itemcategoryindex.moc"
