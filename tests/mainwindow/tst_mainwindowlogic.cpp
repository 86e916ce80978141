/*
 * Tests the main window's filter, parameter and date-range logic without building the window.
 * MarketFilter narrows a K-line map by category, wear and sticker type, looking up names through a
 * GoodsNameResolver, and builds the caption of a filter button. AnalysisParameters reads, writes,
 * clamps and displays each analysis's settings in an INI file. DataTimeRange finds the earliest
 * and latest dates in a market. marketOf builds both the market and the goods list the resolver is
 * made from, and keptNames turns a filter result back into sorted names. The settings tests share
 * one temporary directory and delete config.ini before each use, so no keys carry over from an
 * earlier test.
 */
#include "tests/support/TestMain.h"

#include "data/GoodsNameResolver.h"
#include "ui/AnalysisParameters.h"
#include "ui/DataTimeRange.h"
#include "ui/MarketFilter.h"

#include <QSettings>
#include <QTemporaryDir>

// The filter, parameter and time-range logic of the main window, without the window.
class TestMainWindowLogic : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so every settings test uses the same path; each one
    // removes the file first.
    QTemporaryDir dir;

    QString iniPath() const { return dir.filePath(QStringLiteral("config.ini")); }

    // Ids 1.. in order of the names; every item gets a one-day series.
    static KLineDataMap marketOf(const QStringList &names, QList<GoodsInfo> *goods)
    {
        // The map key and the GoodsInfo id are the same number, and that is how the resolver links
        // a kept key back to its name. For example, names {"A", "B"} give keys "1" and "2" and
        // goods with ids 1 and 2. Every item gets the same single line, since only names decide
        // what the filter keeps.
        KLineDataMap map;
        for (int i = 0; i < names.size(); ++i) {
            KLineData line;
            line.date = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
            map.insert(QString::number(i + 1), {line});
            goods->append(GoodsInfo{i + 1, QString(), names.at(i)});
        }
        return map;
    }

    static QStringList keptNames(const KLineDataMap &kept, const GoodsNameResolver &resolver)
    {
        // Sorted, so the comparison does not depend on the order the map iterates its keys.
        QStringList names;
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            names << resolver.goodsName(it.key().toInt());
        names.sort();
        return names;
    }

private slots:
    void filters_data()
    {
        // An empty expected list means nothing is filtered out; filters() replaces it with every
        // name, sorted.
        QTest::addColumn<int>("categoryId");
        QTest::addColumn<QStringList>("wears");
        QTest::addColumn<QStringList>("stickerTypes");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");

        const QStringList weapons = {"AK-47 | 红线 (崭新出厂)", "AK-47 | 红线 (久经沙场)",
                                     "AWP | 二西莫夫 (略有磨损)", "M4A4 | 龙王 (战痕累累)"};
        // Both AK-47 names match one of the two chosen wears; the AWP and M4A4 names match neither
        // and are dropped.
        QTest::newRow("weapon, two wears")
            << 1 << QStringList{"崭新出厂", "久经沙场"} << QStringList() << weapons
            << QStringList{"AK-47 | 红线 (久经沙场)", "AK-47 | 红线 (崭新出厂)"};
        QTest::newRow("weapon, one wear")
            << 1 << QStringList{"略有磨损"} << QStringList() << weapons
            << QStringList{"AWP | 二西莫夫 (略有磨损)"};
        QTest::newRow("weapon, no wear selected keeps all")
            << 1 << QStringList() << QStringList() << weapons << QStringList();
        QTest::newRow("knife, wear")
            << 3 << QStringList{"破损不堪"} << QStringList()
            << QStringList{"★ 蝴蝶刀 | 渐变之色 (破损不堪)", "★ 蝴蝶刀 | 渐变之色 (崭新出厂)"}
            << QStringList{"★ 蝴蝶刀 | 渐变之色 (破损不堪)"};
        // The second glove name has no wear in it, so it is dropped once any wear is chosen.
        QTest::newRow("gloves, wear is case-sensitive substring")
            << 4 << QStringList{"战痕累累"} << QStringList()
            << QStringList{"★ 运动手套 | 潘多拉之盒 (战痕累累)", "★ 运动手套 | 迈阿密风云"}
            << QStringList{"★ 运动手套 | 潘多拉之盒 (战痕累累)"};
        const QStringList stickers = {"印花 | 诺德维 | 2020", "印花 | 诺德维（金色） | 2020",
                                      "印花 | 诺德维（全息） | 2020", "印花 | 诺德维（闪亮）",
                                      "印花 | 诺德维（闪耀）"};
        // Keeps the sticker with no bracketed type and the gold one; the holo one and the two
        // dated-less variants are dropped.
        QTest::newRow("sticker, plain and gold")
            << 2 << QStringList() << QStringList{"普通", "金色"} << stickers
            << QStringList{"印花 | 诺德维 | 2020", "印花 | 诺德维（金色） | 2020"};
        QTest::newRow("sticker, holo only")
            << 2 << QStringList() << QStringList{"全息"} << stickers
            << QStringList{"印花 | 诺德维（全息） | 2020"};
        // The wear list is not applied to category 2, so all five stickers stay.
        QTest::newRow("sticker category ignores wears")
            << 2 << QStringList{"崭新出厂"} << QStringList() << stickers << QStringList();
        QTest::newRow("weapon category ignores sticker types")
            << 1 << QStringList() << QStringList{"金色"} << weapons << QStringList();
        // Category 5 applies neither list, so both names are kept even though a wear and a type
        // are chosen.
        QTest::newRow("box category applies neither")
            << 5 << QStringList{"崭新出厂"} << QStringList{"金色"}
            << QStringList{"命悬一线武器箱", "反恐精英20周年印花胶囊"} << QStringList();
    }

    void filters()
    {
        QFETCH(int, categoryId);
        QFETCH(QStringList, wears);
        QFETCH(QStringList, stickerTypes);
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        if (expected.isEmpty()) { // nothing narrowed: the base set is left whole
            expected = names;
            expected.sort();
        }

        QList<GoodsInfo> goods;
        const KLineDataMap base = marketOf(names, &goods);
        const GoodsNameResolver resolver(goods);
        // Keys from the base map are resolved to names through the resolver, and the names are
        // matched against the chosen wears or sticker types.
        const KLineDataMap kept = MarketFilter::apply(base, categoryId, wears, stickerTypes, &resolver);
        QCOMPARE(keptNames(kept, resolver), expected);
        // Each kept series has the same length as in the base, so the filter picks whole items and
        // does not trim their lines.
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            QCOMPARE(it.value().size(), base.value(it.key()).size());
    }

    // With a null resolver no name can be checked, so both items stay even though a wear is
    // chosen.
    void filterWithoutResolverKeepsBase()
    {
        QList<GoodsInfo> goods;
        const KLineDataMap base = marketOf({"AK-47 | 红线 (崭新出厂)", "AWP | 野火 (久经沙场)"}, &goods);
        QCOMPARE(MarketFilter::apply(base, 1, {"崭新出厂"}, {}, nullptr).size(), 2);
    }

    void unknownNamesLeaveEverySelection()
    {
        // The resolver is built from an empty goods list, so id 7 has no name. With any wear or
        // sticker type chosen the item is dropped, unlike with a null resolver, which keeps
        // everything.
        const GoodsNameResolver resolver({});
        KLineDataMap base;
        base.insert(QStringLiteral("7"), {KLineData()});
        QVERIFY(MarketFilter::apply(base, 1, {"崭新出厂"}, {}, &resolver).isEmpty());
        QVERIFY(MarketFilter::apply(base, 2, {}, {"金色"}, &resolver).isEmpty());
    }

    void buttonTexts_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("expected");
        // With nothing chosen, the caption is the title plus a fixed suffix. With one choice it is
        // that choice alone. With more, it is the title and the count in brackets. Every caption
        // starts with two spaces.
        QTest::newRow("none") << "磨损" << QStringList() << "  磨损: 不限";
        QTest::newRow("one") << "磨损" << QStringList{"略有磨损"} << "  略有磨损";
        QTest::newRow("two") << "磨损" << QStringList{"崭新出厂", "久经沙场"} << "  磨损: 多选(2)";
        QTest::newRow("types") << "类型" << QStringList{"普通", "闪耀", "金色"} << "  类型: 多选(3)";
    }

    void buttonTexts()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, selected);
        QFETCH(QString, expected);
        QCOMPARE(MarketFilter::buttonText(title, selected), expected);
    }

    void runReadsDefaultsForAbsentKeys()
    {
        // Deleted first, so every key read below is absent and the reader's defaults show through.
        QFile::remove(iniPath());
        QSettings settings(iniPath(), QSettings::IniFormat);
        const auto rank = AnalysisParameters::readVolumeRank(settings);
        QCOMPARE(rank.minVolume, 50);
        QCOMPARE(rank.minPrice, 30.0);
        QCOMPARE(rank.maxVolume, 99999999);
        QCOMPARE(rank.maxPrice, 99999999.0);
        const auto red = AnalysisParameters::readAdvantageKline(settings);
        QCOMPARE(red.minVolume, 50);
        QCOMPARE(red.minPrice, 30.0);
        QCOMPARE(red.days, 3);
        const auto acc = AnalysisParameters::readAccumulation(settings);
        QCOMPARE(acc.minVolume, 50);
        QCOMPARE(acc.maxVolume, 99999999);
        // The accumulation minimum price defaults to 0.5, while the other analyses default to 30.
        QCOMPARE(acc.minPrice, 0.5);
        QCOMPARE(acc.maxPrice, 99999999.0);
        QCOMPARE(acc.days, 7);
        QCOMPARE(acc.multiple, 2.0);
        QCOMPARE(acc.priceChange, 0.03);
        QCOMPARE(acc.midVolume, 30);
        QCOMPARE(acc.boxAmplitude, 0.15);
        const auto anomaly = AnalysisParameters::readVolumeAnomaly(settings);
        QCOMPARE(anomaly.minVolume, 50);
        QCOMPARE(anomaly.minPrice, 30.0);
        QCOMPARE(anomaly.periodDays, 7);
        QCOMPARE(anomaly.multiple, 2.0);
        QCOMPARE(anomaly.changeMax, 100.0);
        QCOMPARE(anomaly.amplitudeMax, 0.1);
    }

    void runReadsWhatThePanelWrote()
    {
        QFile::remove(iniPath());
        QSettings settings(iniPath(), QSettings::IniFormat);
        // Empty fields are stored as empty values and read as 0, not as the defaults.
        AnalysisParameters::writeGroup(settings, QStringLiteral("VolumeRank"),
                                       {{"volumerank_MinVolume", ""},
                                        {"volumerank_MaxVolume", "120"},
                                        {"volumerank_MinPirce", "abc"},
                                        {"volumerank_MaxPirce", "0"}});
        // Traced: an empty minimum volume reads as 0, "120" as 120, and a price of "abc" as 0.0. A
        // maximum price of "0" gives 99999999, so a zero upper price limit reads as the default
        // rather than as 0.
        const auto rank = AnalysisParameters::readVolumeRank(settings);
        QCOMPARE(rank.minVolume, 0);
        QCOMPARE(rank.maxVolume, 120);
        QCOMPARE(rank.minPrice, 0.0);
        QCOMPARE(rank.maxPrice, 99999999.0);

        AnalysisParameters::writeGroup(settings, QStringLiteral("VolumeAnomaly"),
                                       {{"volumeanomaly_PriceChange", "5"},
                                        {"volumeanomaly_PriceAmplitude", "12.5"},
                                        {"volumeanomaly_Days", "14"}});
        const auto anomaly = AnalysisParameters::readVolumeAnomaly(settings);
        // Percentage fields are divided by 100: "5" reads as 0.05 and "12.5" as 0.125, while the
        // day count "14" is taken as it stands.
        QCOMPARE(anomaly.changeMax, 0.05);
        QCOMPARE(anomaly.amplitudeMax, 0.125);
        QCOMPARE(anomaly.periodDays, 14);
        QCOMPARE(anomaly.minVolume, 50); // absent: the run's default

        // The backtest window writes "Accumulate/accumulate_Days" as a typed value: same key.
        settings.setValue(QStringLiteral("Accumulate/accumulate_Days"), 12);
        // A typed int stored under that key is read the same way as the panel's text.
        QCOMPARE(AnalysisParameters::readAccumulation(settings).days, 12);
    }

    // A hand-edited count outside what the panel's field takes reads as the nearer end of
    // that range, so no analyzer's day or volume arithmetic can overflow.
    void storedCountsAreClamped_data()
    {
        // Each row gives the text stored under every count key, the value each count should read
        // as, and what the upper volume limits should read as.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("limit"); // an upper volume limit
        QTest::newRow("in range") << "14" << 14 << 14;
        // The counts top out at 9999999, and so do the upper limits at this end.
        QTest::newRow("largest int") << "2147483647" << 9999999 << 9999999;
        // At the low end, counts read as 0, but the upper limits read as 99999999, the same
        // default a stored zero gives.
        QTest::newRow("smallest int") << "-2147483648" << 0 << 99999999;
        // Text too long for a 32-bit int is still clamped to the top of the range rather than read
        // as 0.
        QTest::newRow("beyond 32 bits") << "99999999999" << 9999999 << 9999999;
        QTest::newRow("negative") << "-5" << 0 << 99999999;
    }

    void storedCountsAreClamped()
    {
        QFETCH(QString, stored);
        QFETCH(int, count);
        QFETCH(int, limit);
        QFile::remove(iniPath());
        QSettings settings(iniPath(), QSettings::IniFormat);
        // The same text is written to every count key, so one row checks all of them at once.
        for (const char *key : {"VolumeAnomaly/volumeanomaly_Days", "VolumeAnomaly/volumeanomaly_MinVolume",
                                "AdvantageK/advantageK_Days", "Accumulate/accumulate_Days",
                                "Accumulate/accumulate_MidVolume", "Accumulate/accumulate_MaxVolume",
                                "VolumeRank/volumerank_MinVolume", "VolumeRank/volumerank_MaxVolume"})
            settings.setValue(QLatin1String(key), stored);
        const auto anomaly = AnalysisParameters::readVolumeAnomaly(settings);
        const auto red = AnalysisParameters::readAdvantageKline(settings);
        const auto acc = AnalysisParameters::readAccumulation(settings);
        const auto rank = AnalysisParameters::readVolumeRank(settings);
        // The day counts and lower volume limits all share the same range, so one expected value
        // covers them all.
        for (int value : {anomaly.periodDays, anomaly.minVolume, red.days, acc.days, acc.midVolume,
                          rank.minVolume})
            QCOMPARE(value, count);
        QCOMPARE(acc.maxVolume, limit);
        QCOMPARE(rank.maxVolume, limit);
    }

    void fieldTables()
    {
        QStringList keys;
        // The key=label pairs come out in the order the panel lays out its fields.
        for (const ParamField &field : AnalysisParameters::fields(VolumeAnomalyAnalysis))
            keys << field.key + QLatin1Char('=') + field.label;
        QCOMPARE(keys, QStringList({"volumeanomaly_MinVolume=最小成交量", "volumeanomaly_MinPirce=最低价格",
                                    "volumeanomaly_Days=分析天数", "volumeanomaly_Mutiple=最小成交量倍数",
                                    "volumeanomaly_PriceChange=涨跌幅",
                                    "volumeanomaly_PriceAmplitude=价格振幅"}));
        // These counts match the number of panel edits the run tests find for each analysis.
        QCOMPARE(AnalysisParameters::fields(VolumeRankAnalysis).size(), 4);
        QCOMPARE(AnalysisParameters::fields(AdvantageKlineAnalysis).size(), 5);
        QCOMPARE(AnalysisParameters::fields(AccumulationAnalysis).size(), 9);
        // The custom filter has no fields but still has a settings group; id 9 has neither.
        QVERIFY(AnalysisParameters::fields(CustomFilterAnalysis).isEmpty());
        QCOMPARE(AnalysisParameters::groupName(CustomFilterAnalysis), QStringLiteral("CustomFilter"));
        QVERIFY(AnalysisParameters::groupName(9).isEmpty());
    }

    void displayText_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        // Absent, empty and any numeric zero ("0", "0.00") all show as empty text, which lets the
        // field show its placeholder.
        QTest::newRow("absent") << QVariant() << "";
        QTest::newRow("empty") << QVariant(QString()) << "";
        QTest::newRow("zero") << QVariant("0") << "";
        QTest::newRow("zero with decimals") << QVariant("0.00") << "";
        QTest::newRow("number") << QVariant("30.5") << "30.5";
        // A typed int shows as its decimal text, and text that is not a number shows unchanged.
        QTest::newRow("typed int") << QVariant(12) << "12";
        QTest::newRow("text") << QVariant("abc") << "abc";
    }

    void displayText()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QCOMPARE(AnalysisParameters::displayText(stored), shown);
    }

    void timeRange()
    {
        const QDateTime early(QDate(2024, 3, 1), QTime(8, 0));
        const QDateTime late(QDate(2026, 5, 2), QTime(0, 0));
        KLineDataMap data;
        KLineData a, b, c, middle, invalid;
        a.date = early;
        b.date = early.addDays(30);
        c.date = late;
        middle.date = late.addYears(1);
        // Item 2's first line gives the earliest date and item 1's last line gives the latest.
        // Item 3 is empty and item 4 has only an invalid date, so both are skipped.
        data.insert("1", {b, c});
        data.insert("2", {a, b});
        data.insert("3", {});
        data.insert("4", {invalid});
        // Only the ends of a series count: a later date in the middle is not looked at.
        data.insert("5", {b, middle, b});
        const DataTimeRange range = DataTimeRange::of(data);
        QVERIFY(range.found);
        QCOMPARE(range.earliest, early);
        QCOMPARE(range.latest, late);

        KLineDataMap onlyInvalid;
        onlyInvalid.insert("1", {invalid, invalid});
        // found is false when no series has a valid end date and when the map is empty.
        QVERIFY(!DataTimeRange::of(onlyInvalid).found);
        QVERIFY(!DataTimeRange::of(KLineDataMap()).found);
    }
};

TREVANO_TEST_MAIN(TestMainWindowLogic)
#include "tst_mainwindowlogic.moc"
