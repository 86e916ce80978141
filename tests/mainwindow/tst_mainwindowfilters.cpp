/*
 * Drives the main window's category, wear and sticker-type filters by clicking popup entries by
 * object name. It reads the result back from the navigation buttons' texts, the count labels
 * inside the buttons and the analysed table. Each test builds its own MarketFixture and writes the
 * market before constructing MainWindow, so the window's first load finds it. It compares the
 * table before and after the apply button. Reload tests rewrite the market file and call loadData
 * directly, then check which choices, texts and panels the reload keeps or clears.
 */
#include "tests/support/TestMain.h"

#include "MarketFixture.h"
#include "tests/support/FixtureFile.h"

#include "app/StyleSheetLoader.h"
#include "tests/support/Child.h"
#include "ui/MainWindow.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>

#include <functional>

namespace {

// Clicks through QAbstractButton::click, which emits the button's signals without a mouse event,
// so most tests never need to show the window.
void click(const QObject &window, const QString &name)
{
    child<QAbstractButton>(window, name)->click();
}

// The count is the text of a QLabel named btnCount inside the named button, so one helper reads
// navigation buttons and popup entries alike.
QString countOf(const QObject &window, const QString &button)
{
    return child<QLabel>(*child<QObject>(window, button), QStringLiteral("btnCount"))->text();
}

// Column 1 holds the item id. Sorting makes the result independent of row order, and the sort is
// by text, so "10" comes before "2".
QStringList tableIds(const QObject &window)
{
    const auto *table = child<QTableWidget>(window, QStringLiteral("tableWidget"));
    QStringList ids;
    for (int row = 0; row < table->rowCount(); ++row)
        ids << table->item(row, 1)->text();
    ids.sort();
    return ids;
}

// The labels and field texts of the parameter panel, in the order they were made.
QStringList panelTexts(const QObject &window)
{
    QStringList texts;
    const auto *panel = child<QWidget>(window, QStringLiteral("paramPanel"));
    // Only direct children are read, so labels or fields nested inside inner widgets are left out.
    for (const QWidget *widget : panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            texts << label->text();
        else if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
            texts << QStringLiteral("[%1]").arg(edit->text());
    }
    return texts;
}

// Sorts by text exactly as tableIds does, which is why expected id lists pass through it: {"2",
// "10"} becomes {"10", "2"}.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The texts of the message boxes opened while `action` runs; each is answered with OK.
QStringList messageBoxesDuring(const std::function<void()> &action)
{
    QStringList texts;
    // The timer polls every 5 ms but only fires while action spins an event loop, as a modal
    // QMessageBox's exec does. Each box found is recorded as title|text and closed with OK so that
    // action can return. The timer dies with this function, so no later box is answered.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&texts] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            texts << box->windowTitle() + QLatin1Char('|') + box->text();
            box->done(QMessageBox::Ok);
        }
    });
    timer.start(5);
    action();
    return texts;
}

} // namespace

// The category, wear and sticker-type filters, checked through what the next run finds.
// The fixture's empty config.ini lets every item of the filtered set pass the volume rank.
class TestMainWindowFilters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initTrevanoResources(); }
    // Runs before each test, so no test sees a market file or config.ini left by an earlier one.
    void init() { MarketFixture::clearAppData(); }
    void cleanupTestCase() { MarketFixture::clearAppData(); }

    // Each row lists popup entries to click in order, the ids the next run must show, the expected
    // texts of the category, wear and sticker-type buttons, and whether the last two are visible.
    // Ids follow MarketFixture's table: weapons are 1 to 3, each with its own wear, so one wear
    // picks one weapon.
    void filters_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("navText");
        QTest::addColumn<QString>("wearText");
        QTest::addColumn<QString>("stickerText");
        QTest::addColumn<bool>("wearShown");
        QTest::addColumn<bool>("stickerShown");

        const QString anyWear = QStringLiteral("  磨损: 不限");
        const QString anyType = QStringLiteral("  类型: 不限");
        QTest::newRow("weapon, two wears")
            << QStringList{"pbt_popup_weapon", "pbt_popup_wear_崭新出厂", "pbt_popup_wear_久经沙场"}
            << QStringList{"1", "2"} << "  武器" << "  磨损: 多选(2)" << anyType << true << false;
        QTest::newRow("weapon, one wear")
            << QStringList{"pbt_popup_weapon", "pbt_popup_wear_略有磨损"}
            << QStringList{"3"} << "  武器" << "  略有磨损" << anyType << true << false;
        // Clicking the already checked no-limit entry leaves it checked rather than unchecking it,
        // so all three weapons remain.
        QTest::newRow("clicking the checked no-limit keeps it")
            << QStringList{"pbt_popup_weapon", "pbt_popup_wear_不限"}
            << QStringList{"1", "2", "3"} << "  武器" << anyWear << anyType << true << false;
        // Clicking one wear twice unchecks it; with no wear left the filter falls back to no
        // limit.
        QTest::newRow("unchecking the only wear")
            << QStringList{"pbt_popup_weapon", "pbt_popup_wear_略有磨损", "pbt_popup_wear_略有磨损"}
            << QStringList{"1", "2", "3"} << "  武器" << anyWear << anyType << true << false;
        QTest::newRow("no-limit clears the wears")
            << QStringList{"pbt_popup_weapon", "pbt_popup_wear_略有磨损", "pbt_popup_wear_崭新出厂",
                           "pbt_popup_wear_不限"}
            << QStringList{"1", "2", "3"} << "  武器" << anyWear << anyType << true << false;
        QTest::newRow("knife by wear")
            << QStringList{"pbt_popup_knife", "pbt_popup_wear_崭新出厂"}
            << QStringList{"4"} << "  匕首" << "  崭新出厂" << anyType << true << false;
        QTest::newRow("gloves by wear")
            << QStringList{"pbt_popup_gloves", "pbt_popup_wear_战痕累累"}
            << QStringList{"5"} << "  手套" << "  战痕累累" << anyType << true << false;
        QTest::newRow("stickers, plain and gold")
            << QStringList{"pbt_popup_sticker", "pbt_popup_sticker_普通", "pbt_popup_sticker_金色"}
            << QStringList{"6", "7"} << "  印花" << anyWear << "  类型: 多选(2)" << false << true;
        // Returning to stickers drops the knife's wear back to no limit but restores the 全息 type
        // chosen earlier, so only item 8 remains.
        QTest::newRow("knife wears reset by stickers, earlier type kept")
            << QStringList{"pbt_popup_sticker", "pbt_popup_sticker_全息", "pbt_popup_knife",
                           "pbt_popup_wear_崭新出厂", "pbt_popup_sticker"}
            << QStringList{"8"} << "  印花" << anyWear << "  全息" << false << true;
        // Switching to weapons hides the sticker-type button yet keeps its text, and that type
        // does not narrow the weapons.
        QTest::newRow("weapon keeps sticker choice hidden")
            << QStringList{"pbt_popup_sticker", "pbt_popup_sticker_全息", "pbt_popup_weapon"}
            << QStringList{"1", "2", "3"} << "  武器" << anyWear << "  全息" << true << false;
        // The all-items entry resets both wear and sticker type and hides both buttons, so all ten
        // items pass.
        QTest::newRow("all items reset both")
            << QStringList{"pbt_popup_sticker", "pbt_popup_sticker_金色", "pbt_popup_weapon",
                           "pbt_popup_wear_崭新出厂", "pbt_popup_all"}
            << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"} << "  全部饰品"
            << anyWear << anyType << false << false;
        QTest::newRow("containers")
            << QStringList{"pbt_popup_knife", "pbt_popup_wear_崭新出厂", "pbt_popup_box"}
            << QStringList{"9"} << "  武器箱" << anyWear << anyType << false << false;
        QTest::newRow("other")
            << QStringList{"pbt_popup_other"} << QStringList{"10"} << "  其它" << anyWear << anyType
            << false << false;
    }

    void filters()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, ids);
        QFETCH(QString, navText);
        QFETCH(QString, wearText);
        QFETCH(QString, stickerText);
        QFETCH(bool, wearShown);
        QFETCH(bool, stickerShown);

        MarketFixture fixture;
        QVERIFY(fixture.writeMarket());
        MainWindow window;
        // The table is sampled right after construction, so a later match shows the clicks changed
        // only the counts and texts, not the analysed rows.
        const QStringList firstRun = tableIds(window);
        for (const QString &name : clicks)
            click(window, name);

        // A filter choice never runs the analysis.
        QCOMPARE(tableIds(window), firstRun);
        auto *nav = child<QPushButton>(window, QStringLiteral("pbt_nav_all"));
        QCOMPARE(nav->text(), navText);
        QCOMPARE(countOf(window, QStringLiteral("pbt_nav_all")), QString::number(ids.size()));
        auto *wear = child<QPushButton>(window, QStringLiteral("pbt_nav_wear"));
        auto *sticker = child<QPushButton>(window, QStringLiteral("pbt_nav_sticker_type"));
        QCOMPARE(wear->text(), wearText);
        QCOMPARE(sticker->text(), stickerText);
        QCOMPARE(wear->isVisibleTo(&window), wearShown);
        QCOMPARE(sticker->isVisibleTo(&window), stickerShown);
        // The no-limit entries must be checked exactly when their buttons show the no-limit text.
        QCOMPARE(child<QAbstractButton>(window, QStringLiteral("pbt_popup_wear_不限"))->isChecked(),
                 wearText == QStringLiteral("  磨损: 不限"));
        QCOMPARE(child<QAbstractButton>(window, QStringLiteral("pbt_popup_sticker_不限"))->isChecked(),
                 stickerText == QStringLiteral("  类型: 不限"));

        // Only the apply button runs the analysis over the filtered set.
        click(window, QStringLiteral("pbt_applyparam"));
        QCOMPARE(tableIds(window), sorted(ids));
    }

    void filterLeavingNothingAsksForData()
    {
        MarketFixture fixture;
        QVERIFY(fixture.writeMarket());
        MainWindow window;
        // Item 4 is the only knife and its wear is 崭新出厂, so choosing 略有磨损 leaves nothing and the
        // count reads 0.
        click(window, QStringLiteral("pbt_popup_knife"));
        click(window, QStringLiteral("pbt_popup_wear_略有磨损"));
        QCOMPARE(countOf(window, QStringLiteral("pbt_nav_all")), QStringLiteral("0"));
        // With an empty filtered set the apply button raises exactly one warning box instead of
        // running.
        const QStringList boxes = messageBoxesDuring([&] { click(window, QStringLiteral("pbt_applyparam")); });
        QCOMPARE(boxes, QStringList{QStringLiteral("警告|请先加载数据！")});
    }

    void popupOpensBesideItsButton()
    {
        // No market is written here; the popup opens all the same.
        MarketFixture fixture;
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *nav = child<QPushButton>(window, QStringLiteral("pbt_nav_all"));
        nav->click();
        auto *entry = child<QWidget>(window, QStringLiteral("pbt_popup_weapon"));
        // The entry's top-level window is the popup itself.
        QWidget *popup = entry->window();
        QVERIFY(popup->isVisible());
        // The popup's top-left sits 5 pixels right of the nav button's right edge, level with its
        // top, in screen coordinates.
        QCOMPARE(popup->pos(), nav->mapToGlobal(QPoint(nav->width() + 5, 0)));
        QVERIFY(nav->isChecked());
        QVERIFY(entry->findChild<QLabel *>(QStringLiteral("btnCount")));
        // Picking an entry closes the popup.
        static_cast<QAbstractButton *>(entry)->click();
        QVERIFY(!popup->isVisible());
    }

    void reloadKeepsTheChoices_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("ids"); // of the reloaded market, without items 1 and 6
        QTest::addColumn<QString>("navText");

        QTest::newRow("weapon") << QStringList{"pbt_popup_weapon"} << QStringList{"2", "3"} << "  武器";
        QTest::newRow("weapon, one wear")
            << QStringList{"pbt_popup_weapon", "pbt_popup_wear_久经沙场"} << QStringList{"2"} << "  武器";
        // Item 1 was the only 崭新出厂 weapon, so after the reload that wear matches nothing and only
        // item 2 is left, while the choice itself survives.
        QTest::newRow("weapon, two wears, one gone")
            << QStringList{"pbt_popup_weapon", "pbt_popup_wear_崭新出厂", "pbt_popup_wear_久经沙场"}
            << QStringList{"2"} << "  武器";
        QTest::newRow("knife by wear")
            << QStringList{"pbt_popup_knife", "pbt_popup_wear_崭新出厂"} << QStringList{"4"} << "  匕首";
        QTest::newRow("stickers by type, one gone")
            << QStringList{"pbt_popup_sticker", "pbt_popup_sticker_普通", "pbt_popup_sticker_金色"}
            << QStringList{"7"} << "  印花";
        QTest::newRow("containers") << QStringList{"pbt_popup_box"} << QStringList{"9"} << "  武器箱";
        // With no clicks, all eight remaining items pass. Only the list's contents and size
        // matter, since both sides of the table check are sorted.
        QTest::newRow("all items")
            << QStringList{} << QStringList{"10", "2", "3", "4", "5", "7", "8", "9"} << "  全部饰品";
    }

    // A reload (as after a download) keeps the choices on show, and the window then works on
    // what they leave of the new market: the count, the reload's own run and the next run.
    void reloadKeepsTheChoices()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, ids);
        QFETCH(QString, navText);

        MarketFixture fixture;
        QVERIFY(fixture.writeMarket());
        MainWindow window;
        for (const QString &name : clicks)
            click(window, name);
        // The wear and sticker texts are captured after the clicks rather than given per row,
        // because the reload need only keep whatever they became.
        const QString wearText = child<QPushButton>(window, QStringLiteral("pbt_nav_wear"))->text();
        const QString stickerText = child<QPushButton>(window, QStringLiteral("pbt_nav_sticker_type"))->text();
        // A search on show when the reload comes is cleared by the reload's run.
        child<QLineEdit>(window, QStringLiteral("lineEdit_search"))->setText(QStringLiteral("AK"));

        // Dropping items 1 and 6 removes one weapon and one plain sticker. The all count falls
        // from 10 to 8 and the weapon count from 3 to 2.
        KLineDataMap smaller = fixture.market;
        smaller.remove(QStringLiteral("1"));
        smaller.remove(QStringLiteral("6"));
        QVERIFY(fixture.writeMarket(smaller));
        // loadData is called directly, as after a download. Any box it opened would fail the test
        // and print its text.
        const QStringList boxes = messageBoxesDuring([&] { window.loadData(); });
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));

        QCOMPARE(child<QPushButton>(window, QStringLiteral("pbt_nav_all"))->text(), navText);
        QCOMPARE(child<QPushButton>(window, QStringLiteral("pbt_nav_wear"))->text(), wearText);
        QCOMPARE(child<QPushButton>(window, QStringLiteral("pbt_nav_sticker_type"))->text(), stickerText);
        QCOMPARE(countOf(window, QStringLiteral("pbt_popup_all")), QStringLiteral("8"));
        QCOMPARE(countOf(window, QStringLiteral("pbt_popup_weapon")), QStringLiteral("2"));
        QCOMPARE(countOf(window, QStringLiteral("pbt_nav_all")), QString::number(ids.size()));
        QCOMPARE(tableIds(window), sorted(ids));
        // The reload runs the analysis itself, and its status line counts the items that the kept
        // filters leave.
        QCOMPARE(child<QLabel>(window, QStringLiteral("statusMessageLabel"))->text(),
                 QStringLiteral("成交量排名分析完成，共筛选出 %1 个活跃饰品。").arg(ids.size()));
        QVERIFY(child<QLineEdit>(window, QStringLiteral("lineEdit_search"))->text().isEmpty());

        // A second run through the apply button gives the same set, so the reload's run and a
        // user's run agree.
        click(window, QStringLiteral("pbt_applyparam"));
        QCOMPARE(tableIds(window), sorted(ids));
    }

    void reloadKeepsTheAnalysisPanel_data()
    {
        QTest::addColumn<QString>("analysis"); // the entry chosen in the analysis popup, if any
        QTest::newRow("first analysis") << QString();
        QTest::newRow("interval volume") << "pbt_popup_volumeanom";
        QTest::newRow("red K-lines") << "pbt_popup_advantage";
    }

    // After a reload the panel still edits the analysis that the analysis button names and the
    // reload ran, with that analysis's stored values, not the first analysis's fields.
    void reloadKeepsTheAnalysisPanel()
    {
        QFETCH(QString, analysis);
        MarketFixture fixture;
        QVERIFY(fixture.writeMarket());
        MainWindow window;
        if (!analysis.isEmpty())
            click(window, analysis);
        const QString buttonText = child<QPushButton>(window, QStringLiteral("pbt_analysis_main"))->text();
        // findChild takes the first QLineEdit under the panel. setText does not emit
        // editingFinished, so the signal is emitted by hand, as when a user leaves the field.
        auto *edit = child<QWidget>(window, QStringLiteral("paramPanel"))->findChild<QLineEdit *>();
        edit->setText(QStringLiteral("7"));
        emit edit->editingFinished();
        const QStringList panel = panelTexts(window); // the stored 7 among its fields
        QCOMPARE(panel.mid(0, 2), (QStringList{QStringLiteral("最小成交量"), QStringLiteral("[7]")}));

        // The same market is written again, so any change in the panel can come only from the
        // reload, not from different data.
        QVERIFY(fixture.writeMarket());
        const QStringList boxes = messageBoxesDuring([&] { window.loadData(); });
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
        QCOMPARE(child<QPushButton>(window, QStringLiteral("pbt_analysis_main"))->text(), buttonText);
        QCOMPARE(panelTexts(window), panel);
    }

    // Parameters that cannot be written to config.ini (here a folder stands where it
    // belongs) are said after the run, whose own message would hide it.
    void parameterSaveFailureIsSaid()
    {
        MarketFixture fixture;
        QVERIFY(fixture.writeMarket());
        MainWindow window;
        // Removing config.ini must succeed, so the window has created it by now. A folder made at
        // that exact path then stops the file from being written.
        QVERIFY(QFile::remove(MarketFixture::configFilePath()));
        QVERIFY(QDir().mkpath(MarketFixture::configFilePath()));
        // The guard removes that folder on any exit, including a failed check, so it never
        // outlives this test.
        const auto restore = qScopeGuard([] { QDir(MarketFixture::configFilePath()).removeRecursively(); });

        click(window, QStringLiteral("pbt_applyparam"));
        QVERIFY(!tableIds(window).isEmpty()); // the run itself goes on
        const auto *status = child<QLabel>(window, QStringLiteral("statusMessageLabel"));
        QCOMPARE(status->text(), QStringLiteral("筛选参数无法保存到 config.ini"));
        // The same style as status level 0 in the frame tests.
        QCOMPARE(status->styleSheet(), QStringLiteral("color:#C62828;font-weight:bold;"));
    }

    void failedReloadKeepsPreviousLoad_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QByteArray>("content"); // empty: the fixture's damaged file
        QTest::newRow("missing file") << true << QByteArray();
        QTest::newRow("damaged file") << false << QByteArray();
        // These bytes are written as they stand through saveFixtureFile, giving a third kind of
        // file the reload must reject.
        QTest::newRow("version 2") << false << QByteArray::fromHex("4B4C494E" "00000002" "00000000");
    }

    // The previous load stays whole, and the status bar says the file could not be read.
    void failedReloadKeepsPreviousLoad()
    {
        QFETCH(bool, missing);
        QFETCH(QByteArray, content);
        MarketFixture fixture;
        QVERIFY(fixture.writeMarket());
        MainWindow window;
        click(window, QStringLiteral("pbt_popup_weapon"));
        // Weapon plus 崭新出厂 leaves only item 1, so the nav count before the failed reload is 1.
        click(window, QStringLiteral("pbt_popup_wear_崭新出厂"));
        const QString range = child<QLabel>(window, QStringLiteral("dataRangeLabel"))->text();

        // A missing file is made by deleting it. An empty content selects the fixture's damaged
        // file, and any other content is written verbatim.
        if (missing)
            QVERIFY(QFile::remove(MarketFixture::marketFilePath()));
        else if (content.isEmpty())
            QVERIFY(fixture.damageMarketFile());
        else
            QVERIFY(saveFixtureFile(MarketFixture::marketFilePath(), content));
        window.loadData();
        const auto *status = child<QLabel>(window, QStringLiteral("statusMessageLabel"));
        QCOMPARE(status->text(), QStringLiteral("行情数据文件 kline_cache.bin 无法读取（缺失、损坏或版本不符）"));
        QCOMPARE(status->styleSheet(), QStringLiteral("color:#C62828;font-weight:bold;"));

        // The all count of 10 and the data range from the first load remain after the failure.
        QCOMPARE(countOf(window, QStringLiteral("pbt_popup_all")), QStringLiteral("10"));
        QCOMPARE(countOf(window, QStringLiteral("pbt_nav_all")), QStringLiteral("1"));
        QCOMPARE(child<QLabel>(window, QStringLiteral("dataRangeLabel"))->text(), range);
        // The filtered set stays what the filters left, and a run still works on it.
        const QStringList boxes = messageBoxesDuring([&] { click(window, QStringLiteral("pbt_applyparam")); });
        QVERIFY(boxes.isEmpty());
        QCOMPARE(tableIds(window), QStringList{QStringLiteral("1")});
        // Switching to stickers counts items 6, 7 and 8 of the old market, so the whole previous
        // load, not just the filtered set, is still in use.
        click(window, QStringLiteral("pbt_popup_sticker"));
        QCOMPARE(countOf(window, QStringLiteral("pbt_nav_all")), QStringLiteral("3"));
    }
};

TREVANO_TEST_MAIN(TestMainWindowFilters)
#include "tst_mainwindowfilters.moc"
