/*
 * Drives a real MainWindow against a market file written by MarketFixture. It finds widgets by
 * object name through child<>, clicks buttons, and checks the table, status label, panel edits and
 * config.ini. The expected rows come from running each analyzer directly through runDirectly, set
 * up the way the panel's text should set it up, so the window's parameter reading is checked
 * against the analyzer itself rather than against fixed ids. MessageBoxCatcher captures the
 * message boxes. init calls MarketFixture::clearAppData before every test function. Constructing
 * the window loads the market and runs the default analysis at once.
 */
#include "tests/support/MessageBoxCatcher.h"
#include "tests/support/TestMain.h"

#include "MarketFixture.h"

#include "analysis/AccumulationAnalyzer.h"
#include "analysis/AdvantageKlineAnalyzer.h"
#include "analysis/VolumeAnomalyAnalyzer.h"
#include "analysis/VolumeRankAnalyzer.h"
#include "data/GoodsNameResolver.h"
#include "app/StyleSheetLoader.h"
#include "ui/MainWindow.h"
#include "tests/support/Child.h"

#include <QDateEdit>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTableWidget>
#include <QTimer>

#include <functional>

namespace {

void click(const QObject &window, const QString &name)
{
    child<QAbstractButton>(window, name)->click();
}

QString statusText(const QObject &window)
{
    return child<QLabel>(window, QStringLiteral("statusMessageLabel"))->text();
}

QString countOf(const QObject &button)
{
    // The count shown inside a navigation or category button.
    return child<QLabel>(button, QStringLiteral("btnCount"))->text();
}

QList<QLineEdit *> panelEdits(const MainWindow &window)
{
    // Only direct children of paramPanel are taken, so a line edit nested deeper is not counted as
    // a field.
    return child<QWidget>(window, QStringLiteral("paramPanel"))
        ->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
}

QStringList idsOf(const QTableWidget &table)
{
    QStringList ids;
    // Column 1 holds the item id. The ids are sorted so the comparison ignores row order.
    for (int row = 0; row < table.rowCount(); ++row)
        ids << table.item(row, 1)->text();
    ids.sort();
    return ids;
}

QStringList tableIds(const MainWindow &window)
{
    return idsOf(*child<QTableWidget>(window, QStringLiteral("tableWidget")));
}

// The width of the text area of the shown `edit`: a text too long for it, walked from its
// start to its end, takes the cursor from one side of that area to the other.
int textRoom(QLineEdit *edit)
{
    const auto cursorX = [edit](bool atEnd) {
        atEnd ? edit->end(false) : edit->home(false);
        edit->repaint(); // the edit scrolls when it paints
        return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    // 500 characters overflow any of these fields, so home and end put the cursor at the two edges
    // of the text area. This replaces the edit's text.
    edit->setText(QString(500, QLatin1Char('x')));
    return cursorX(true) - cursorX(false);
}

// The room that `edit` needs to show its placeholder whole: it is drawn clear of the
// furthest overhang to the left that a character of the font may have.
int placeholderNeed(const QLineEdit *edit)
{
    const QFontMetrics metrics = edit->fontMetrics();
    // A negative minLeftBearing is an overhang to the left; qMax keeps a positive bearing from
    // reducing the width needed.
    return metrics.horizontalAdvance(edit->placeholderText()) + qMax(0, -metrics.minLeftBearing());
}

// The analysis date as the window hands it over: the end of the chosen day.
QDateTime endOf(const QDate &day)
{
    return QDateTime(day, QTime(23, 59, 59));
}

using DirectRun =
    std::function<QStringList(const KLineDataMap &, const GoodsNameResolver &, const QDateTime &end)>;

// Runs an analyzer outside the window, configured by `configure`, and returns its result ids.
template <typename Analyzer>
QStringList runDirectly(const KLineDataMap &data, const GoodsNameResolver &names,
                        const std::function<void(Analyzer &)> &configure)
{
    // The analyzer writes its rows into this local table. data and names are passed by pointer, so
    // they must outlive analyze(); the ids are read before the table goes out of scope.
    Analyzer analyzer;
    QTableWidget table;
    analyzer.setResultWidget(&table);
    analyzer.setDataSource(&data);
    analyzer.setNameResolver(&names);
    configure(analyzer);
    analyzer.analyze();
    return idsOf(table);
}

} // namespace

// Lets DirectRun be used as a QTest data column.
Q_DECLARE_METATYPE(DirectRun)

class TestMainWindowRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initTrevanoResources(); }
    // Runs before every test function, so each window starts from cleared app data.
    void init() { MarketFixture::clearAppData(); }
    void cleanupTestCase() { MarketFixture::clearAppData(); }

    void fieldsShowTheirHintsWhole_data()
    {
        QTest::addColumn<QString>("analysis");
        for (const char *key : {"volume", "advantage", "accumulation", "volumeanom"})
            QTest::newRow(key) << QString::fromLatin1(key);
    }

    // In the window at its own size and style, each parameter field shows its hint and the
    // widest value it takes, and the search box its hint, without cutting them short...
    void fieldsShowTheirHintsWhole()
    {
        QFETCH(QString, analysis);
        MarketFixture fixture;
        QVERIFY(fixture.writeMarket());
        // With the app's style sheet, sizes are those the real app uses. The guard clears qApp's
        // sheet when the test ends, including on a failed check, so later tests run unstyled.
        loadAppStyleSheet();
        const auto plainStyle = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        MainWindow window;
        click(window, QStringLiteral("pbt_popup_") + analysis);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window's own default size, which the fit checks below depend on.
        QCOMPARE(window.size(), QSize(1300, 800));

        const QList<QLineEdit *> edits = panelEdits(window);
        QVERIFY(!edits.isEmpty());
        for (QLineEdit *edit : edits) {
            // Integer fields must fit "9999999", the largest count the parameter reader keeps; the
            // others must fit "10000.00".
            const bool isInt = qobject_cast<const QIntValidator *>(edit->validator());
            const QString widest = isInt ? QStringLiteral("9999999") : QStringLiteral("10000.00");
            const int need = qMax(placeholderNeed(edit), edit->fontMetrics().horizontalAdvance(widest));
            QVERIFY2(textRoom(edit) >= need, qPrintable(edit->placeholderText()));
        }

        auto *search = child<QLineEdit>(window, QStringLiteral("lineEdit_search"));
        search->setClearButtonEnabled(false); // the hint shows while the box is empty, without it
        // Signals are blocked while textRoom fills the search box with text.
        const QSignalBlocker quiet(search);
        QVERIFY(textRoom(search) >= placeholderNeed(search));
        // ... and the wider box still leaves the title bar room in the narrowest window.
        QVERIFY(child<QWidget>(window, QStringLiteral("titleBar"))->minimumSizeHint().width()
                <= window.minimumWidth());
    }

    void constructionFillsTableWhileHidden()
    {
        MarketFixture fixture;
        QVERIFY(fixture.writeMarket());
        MainWindow window;
        QVERIFY(!window.isVisible());
        // An empty config.ini: the panel's empty fields are written first and read as 0, so
        // no volume or price limit applies and every item ranks.
        QCOMPARE(tableIds(window).size(), 10);
        QCOMPARE(statusText(window), QStringLiteral("成交量排名分析完成，共筛选出 10 个活跃饰品。"));
        QSettings settings(MarketFixture::configFilePath(), QSettings::IniFormat);
        // The default 50 given here would come back if the key were missing, so an empty string
        // shows the key was written empty.
        QCOMPARE(settings.value(QStringLiteral("VolumeRank/volumerank_MinVolume"), 50), QVariant(QString()));

        // The fixture's dates span 30 days ending on lastDay, hence the start at 29 days before
        // it.
        QCOMPARE(child<QLabel>(window, QStringLiteral("dataRangeLabel"))->text(),
                 QStringLiteral("数据范围：%1 ~ %2")
                     .arg(fixture.lastDay.addDays(-29).toString(QStringLiteral("yyyy-MM-dd")),
                          fixture.lastDay.toString(QStringLiteral("yyyy-MM-dd"))));
        QCOMPARE(countOf(*child<QPushButton>(window, QStringLiteral("pbt_nav_all"))), QStringLiteral("10"));
        // Three of the ten items are weapons and three are stickers.
        QCOMPARE(countOf(*child<QPushButton>(window, QStringLiteral("pbt_popup_weapon"))), QStringLiteral("3"));
        QCOMPARE(countOf(*child<QPushButton>(window, QStringLiteral("pbt_popup_sticker"))), QStringLiteral("3"));
        // The load selects the first row once events are handled, which shows the favorite button.
        QTRY_VERIFY(child<QPushButton>(window, QStringLiteral("pbt_favorite"))->isVisibleTo(&window));
    }

    void withoutMarketFileNothingLoads()
    {
        // No writeMarket here, so there is no market file to load.
        MarketFixture fixture;
        MainWindow window;
        QCOMPARE(child<QTableWidget>(window, QStringLiteral("tableWidget"))->rowCount(), 0);
        QCOMPARE(child<QLabel>(window, QStringLiteral("dataRangeLabel"))->text(), QStringLiteral("数据范围：--"));
        MessageBoxCatcher catcher;
        click(window, QStringLiteral("pbt_applyparam"));
        QCOMPARE(catcher.boxes.size(), 1);
        QCOMPARE(catcher.boxes[0].title, QStringLiteral("警告"));
        QCOMPARE(catcher.boxes[0].text, QStringLiteral("请先加载数据！"));
        // The failed run writes no parameters: config.ini is either absent or has no keys.
        QVERIFY(!QFile::exists(MarketFixture::configFilePath())
                || QSettings(MarketFixture::configFilePath(), QSettings::IniFormat).allKeys().isEmpty());
    }

    void marketWithoutValidDatesKeepsRangeLabel()
    {
        MarketFixture fixture;
        KLineDataMap undated = fixture.market;
        // Every date is cleared but the items stay, so the load succeeds while DataTimeRange finds
        // nothing.
        for (QVector<KLineData> &series : undated) {
            for (KLineData &line : series)
                line.date = QDateTime();
        }
        QVERIFY(fixture.writeMarket(undated));
        MainWindow window;
        // Loaded (every item counted), yet no range to show.
        QCOMPARE(countOf(*child<QPushButton>(window, QStringLiteral("pbt_nav_all"))), QStringLiteral("10"));
        QCOMPARE(child<QLabel>(window, QStringLiteral("dataRangeLabel"))->text(), QStringLiteral("数据范围：--"));
    }

    void runsEachAnalysisWithStoredParameters_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("message");
        // Computes the ids the window should show by running that analyzer directly on the
        // fixture's market.
        QTest::addColumn<DirectRun>("expected");

        // Field texts are given in panel order. The empty upper limits become 99999999 and the
        // empty minimum price becomes 0.0, as the parameter tests show.
        QTest::newRow("volume rank")
            << "pbt_popup_volume" << "VolumeRank" << QStringList{"60", "", "", ""}
            << "成交量排名分析完成，共筛选出 %1 个活跃饰品。"
            << DirectRun([](const KLineDataMap &data, const GoodsNameResolver &names, const QDateTime &end) {
                   return runDirectly<VolumeRankAnalyzer>(data, names, [&end](VolumeRankAnalyzer &a) {
                       a.setEndDate(end);
                       a.setMinVolume(60);
                       a.setMinPrice(0.0);
                       a.setMaxVolume(99999999);
                       a.setMaxPrice(99999999.0);
                   });
               });
        // The two empty fields have no matching setter in the direct run below.
        QTest::newRow("consecutive red")
            << "pbt_popup_advantage" << "AdvantageK" << QStringList{"5", "", "51.5", "", "3"}
            << "连续红K分析完成，共找到 %1 个强势连红饰品。"
            << DirectRun([](const KLineDataMap &data, const GoodsNameResolver &names, const QDateTime &end) {
                   return runDirectly<AdvantageKlineAnalyzer>(data, names, [&end](AdvantageKlineAnalyzer &a) {
                       a.setAnalysisDate(end);
                       a.setMinVolume(5);
                       a.setMinPrice(51.5);
                       a.setDays(3);
                   });
               });
        // The two empty fields become the 99999999 upper limits, and the percentage fields are
        // divided by 100, so 1 becomes 0.01 and 5 becomes 0.05.
        QTest::newRow("accumulation")
            << "pbt_popup_accumulation" << "Accumulate"
            << QStringList{"100", "", "1", "", "20", "5", "1", "30", "5"}
            << "单日成交量倍增分析完成，共捕获 %1 个放量信号。"
            << DirectRun([](const KLineDataMap &data, const GoodsNameResolver &names, const QDateTime &end) {
                   return runDirectly<AccumulationAnalyzer>(data, names, [&end](AccumulationAnalyzer &a) {
                       a.setAnalysisDate(end);
                       a.setMultiple(5.0);
                       a.setPriceChange(0.01);
                       a.setMinVolume(100);
                       a.setMaxVolume(99999999);
                       a.setMinPrice(1.0);
                       a.setMaxPrice(99999999.0);
                       a.setDays(20);
                       a.setBoxAmplitude(0.05);
                       a.setMidVolume(30);
                   });
               });
        // In the order fieldTables checks: volume 100, price 1, days 7, multiple 5, then change
        // and amplitude 5, which become 0.05 each, with 0 as their lower bound.
        QTest::newRow("volume anomaly")
            << "pbt_popup_volumeanom" << "VolumeAnomaly" << QStringList{"100", "1", "7", "5", "5", "5"}
            << "区间成交量倍增分析完成，共发现 %1 个异动天数。"
            << DirectRun([](const KLineDataMap &data, const GoodsNameResolver &names, const QDateTime &end) {
                   return runDirectly<VolumeAnomalyAnalyzer>(data, names, [&end](VolumeAnomalyAnalyzer &a) {
                       a.setEndDate(end);
                       a.setPeriodDays(7);
                       a.setMultiple(5.0);
                       a.setMinVolume(100);
                       a.setMinPrice(1.0);
                       a.setChangeRange(0.0, 0.05);
                       a.setAmplitudeRange(0.0, 0.05);
                   });
               });
    }

    void runsEachAnalysisWithStoredParameters()
    {
        QFETCH(QString, entry);
        QFETCH(QString, group);
        QFETCH(QStringList, fields);
        QFETCH(QString, message);
        QFETCH(DirectRun, expected);

        MarketFixture fixture;
        QVERIFY(fixture.writeMarket());
        MainWindow window;
        // The rows from the run made when the window was constructed.
        const QStringList firstRun = tableIds(window);
        click(window, entry);
        // Choosing the analysis shows its fields and runs nothing.
        QCOMPARE(tableIds(window), firstRun);
        const QList<QLineEdit *> edits = panelEdits(window);
        // One text per panel field, so the edit count must match the row's field list.
        QCOMPARE(edits.size(), fields.size());
        for (int i = 0; i < edits.size(); ++i)
            edits[i]->setText(fields[i]);

        // The fixture's day, also when midnight has passed since the fixture was made.
        child<QDateEdit>(window, QStringLiteral("dateEdit"))->setDate(fixture.lastDay);
        click(window, QStringLiteral("pbt_applyparam"));

        // Uses the fixture's in-memory market, the same data the window loaded from the file.
        const QStringList expectedIds =
            expected(fixture.market, GoodsNameResolver(fixture.goods), endOf(fixture.lastDay));
        QVERIFY2(!expectedIds.isEmpty(), "the fixture should give this analysis something to find");
        QCOMPARE(tableIds(window), expectedIds);
        QCOMPARE(statusText(window), message.arg(expectedIds.size()));
        QSettings settings(MarketFixture::configFilePath(), QSettings::IniFormat);
        settings.beginGroup(group);
        // The apply step writes one key per panel field into the analysis's group.
        QCOMPARE(settings.childKeys().size(), fields.size());
    }

    void analysisErrorShowsBox_data()
    {
        QTest::addColumn<QString>("analyzer");
        QTest::addColumn<QString>("title");
        QTest::newRow("volume rank") << "VolumeRankAnalyzer" << "成交量排名分析错误";
        QTest::newRow("accumulation") << "AccumulationAnalyzer" << "单日成交量倍增分析错误";
        QTest::newRow("consecutive red") << "AdvantageKlineAnalyzer" << "连续红K分析错误";
        QTest::newRow("volume anomaly") << "VolumeAnomalyAnalyzer" << "区间成交量倍增分析错误";
    }

    void analysisErrorShowsBox()
    {
        QFETCH(QString, analyzer);
        QFETCH(QString, title);
        // No market is written; the error signal alone must produce the box.
        MainWindow window;
        IAnalyzer *found = nullptr;
        // The analyzer is found by class name among the window's children. If several match the
        // last one wins, and the check below fails if none does.
        for (IAnalyzer *candidate : window.findChildren<IAnalyzer *>()) {
            if (QString::fromLatin1(candidate->metaObject()->className()) == analyzer)
                found = candidate;
        }
        QVERIFY(found);
        MessageBoxCatcher catcher;
        emit found->analysisError(QStringLiteral("数据源或名称解析器未设置"));
        QCOMPARE(catcher.boxes.size(), 1);
        QCOMPARE(catcher.boxes[0].title, title);
        QCOMPARE(catcher.boxes[0].text, QStringLiteral("数据源或名称解析器未设置"));
        // Each analyzer's error gets its own title, the signal's text unchanged and a critical
        // icon.
        QCOMPARE(catcher.boxes[0].icon, QMessageBox::Critical);
    }

    void choosingAnalysisTypeOnlyPreparesTheRun()
    {
        MarketFixture fixture;
        QVERIFY(fixture.writeMarket());
        MainWindow window;
        auto *main = child<QPushButton>(window, QStringLiteral("pbt_analysis_main"));
        // At start the id is 0 and the panel has the four volume rank fields.
        QCOMPARE(main->property("currentAnalysisId").toInt(), 0);
        QCOMPARE(main->text(), QStringLiteral("  成交量总览"));
        QVERIFY(main->findChild<QLabel *>(QStringLiteral("btnIndicator")));
        QCOMPARE(panelEdits(window).size(), 4);

        click(window, QStringLiteral("pbt_popup_accumulation"));
        QCOMPARE(main->property("currentAnalysisId").toInt(), 2);
        QCOMPARE(main->text(), QStringLiteral("  吸筹信号分析"));
        QCOMPARE(child<QLabel>(*main, QStringLiteral("btnIndicator"))->text(), QStringLiteral("》"));
        QCOMPARE(panelEdits(window).size(), 9);
        // The table still holds the construction run's ten rows, since choosing an analysis does
        // not run it.
        QCOMPARE(tableIds(window).size(), 10);

        // The custom screen brings its own page; no field of another group stays behind.
        click(window, QStringLiteral("pbt_popup_custom"));
        QCOMPARE(main->property("currentAnalysisId").toInt(), 4);
        QVERIFY(panelEdits(window).isEmpty());
    }

    void panelShowsStoredValues()
    {
        MarketFixture fixture;
        QVERIFY(fixture.writeMarket());
        {
            // Scoped so the QSettings object writes its values to the file before the window reads
            // them.
            QSettings settings(MarketFixture::configFilePath(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("VolumeAnomaly/volumeanomaly_MinVolume"), "120");
            settings.setValue(QStringLiteral("VolumeAnomaly/volumeanomaly_PriceChange"), "0");
        }
        MainWindow window;
        click(window, QStringLiteral("pbt_popup_volumeanom"));
        const QList<QLineEdit *> edits = panelEdits(window);
        QCOMPARE(edits.size(), 6);
        QCOMPARE(edits[0]->text(), QStringLiteral("120"));
        QCOMPARE(edits[4]->text(), QString()); // a stored zero shows the placeholder
        QCOMPARE(edits[4]->placeholderText(), QStringLiteral("(百分比)"));

        // Finishing an edit writes the whole group.
        edits[1]->setText(QStringLiteral("12.5"));
        // Emitted by hand, since setText alone does not emit editingFinished.
        emit edits[1]->editingFinished();
        QSettings settings(MarketFixture::configFilePath(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("VolumeAnomaly/volumeanomaly_MinPirce")).toString(),
                 QStringLiteral("12.5"));
        // The stored zero was shown as empty and is written back as empty text. The "x" default
        // would show only if the key were missing.
        QCOMPARE(settings.value(QStringLiteral("VolumeAnomaly/volumeanomaly_PriceChange"), "x").toString(),
                 QString());
    }

    void dateChangeWaitsForNextRun()
    {
        MarketFixture fixture;
        QVERIFY(fixture.writeMarket());
        MainWindow window;
        QCOMPARE(tableIds(window).size(), 10);
        // Before the first K-line: nothing changes until the next run, which cuts the series there.
        const QDate beforeTheMarket = fixture.lastDay.addDays(-39);
        child<QDateEdit>(window, QStringLiteral("dateEdit"))->setDate(beforeTheMarket);
        // Changing the date updates only the date label; the table keeps its ten rows until the
        // next run.
        QCOMPARE(tableIds(window).size(), 10);
        QCOMPARE(child<QLabel>(window, QStringLiteral("analysisDateLabel"))->text(),
                 QStringLiteral("分析日期：%1").arg(beforeTheMarket.toString(QStringLiteral("yyyy-MM-dd"))));
        click(window, QStringLiteral("pbt_applyparam"));
        QCOMPARE(tableIds(window).size(), 0);
        QCOMPARE(statusText(window), QStringLiteral("成交量排名分析完成，共筛选出 0 个活跃饰品。"));
    }
};

TREVANO_TEST_MAIN(TestMainWindowRun)
#include "tst_mainwindowrun.moc"
