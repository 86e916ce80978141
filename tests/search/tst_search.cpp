/*
 * Tests item search, the search history and the widgets built on them. initTestCase builds a
 * market of five ids, one with no bars and one without a name whose last close and volume exceed
 * 32 bits, plus a name table for the four others; init deletes config.ini before every slot so
 * each history starts empty. ItemSearch::find is checked for matching names or ids regardless of
 * case, blanks and hyphens, for its 1000-hit cap and for using the name table it is given.
 * SearchHistory is checked for trimming, duplicates, order, the ten-entry cap and what it stores.
 * SearchController is checked for filling and restoring the table, and SearchHistoryPopup for its
 * size, position, picking, deleting and hover look.
 */
#include "data/ConfigPath.h"
#include "data/GoodsNameResolver.h"
#include "data/SearchHistory.h"
#include "ui/ItemSearch.h"
#include "ui/SearchController.h"
#include "ui/SearchHistoryPopup.h"
#include "tests/support/TestMain.h"

#include <QScopeGuard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>

namespace {

using Message = QPair<QString, int>;

// Two bars on consecutive days; only the second one's close and volume reach a search hit, and the
// first one's close is half of it.
QVector<KLineData> bars(double lastClose, qint64 lastVolume)
{
    KLineData first;
    first.date = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    first.close = lastClose / 2;
    KLineData last = first;
    last.date = first.date.addDays(1);
    last.close = lastClose;
    last.volume = lastVolume;
    return {first, last};
}

// Sorted so the comparison does not depend on the order of the hits.
QStringList sortedIds(const QVector<SearchHit> &hits)
{
    QStringList ids;
    for (const SearchHit &hit : hits)
        ids << hit.id;
    ids.sort();
    return ids;
}

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT

private:
    // Reads the list straight from config.ini to see what was persisted, not what the object holds
    // in memory.
    static QStringList storedHistory()
    {
        return QSettings(configPath(), QSettings::IniFormat)
            .value(QStringLiteral("SearchHistory/history"))
            .toStringList();
    }

    // Writes a raw list that bypasses SearchHistory, so load() meets untrimmed and duplicate
    // texts.
    static void storeHistory(const QStringList &texts)
    {
        QSettings settings(configPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("SearchHistory/history"), texts);
    }

    KLineDataMap market;
    // Built in initTestCase; the controllers read it through a lambda each time they search.
    QScopedPointer<GoodsNameResolver> names;

private slots:
    void initTestCase()
    {
        market.insert(QStringLiteral("1001"), bars(100.0, 7));
        market.insert(QStringLiteral("1002"), bars(9.0, 3));
        market.insert(QStringLiteral("2047"), bars(1.5, 1));
        // An item with no bars: its hit has a last close of -1 and its table cells show "-".
        market.insert(QStringLiteral("3003"), QVector<KLineData>());
        // No name is given for 4004, so it is found by the fallback name; its close and volume
        // exceed 32 bits.
        market.insert(QStringLiteral("4004"), bars(5000000000.0, 5000000000LL));
        names.reset(new GoodsNameResolver({{1001, "", "AK-47 | 红线 (久经沙场)"},
                                           {1002, "", "AK47 | 二西莫夫"},
                                           {2047, "", "M4A1 消音型 | 印花集"},
                                           {3003, "", "印花 | 某队 2026"}}));
    }

    // Runs before every slot, so no history stored by one slot leaks into the next.
    void init() { QFile::remove(configPath()); }

    void findsByNameOrId_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");

        const QStringList ak = {"1001", "1002"};
        QTest::newRow("hyphen") << "AK-47" << ak;
        QTest::newRow("blank") << "ak 47" << ak;
        QTest::newRow("plain") << "ak47" << ak;
        // Blanks, hyphens and case are ignored on both sides, so this compact text still matches
        // the spaced name of 1001.
        QTest::newRow("name with blank and hyphen") << "ak47|红线(久经沙场)" << QStringList({"1001"});
        QTest::newRow("digits in ids and names") << "2047" << QStringList({"2047"});
        QTest::newRow("digits in names") << "47" << QStringList({"1001", "1002", "2047"});
        // Ids match on a part: "100" is in 1001 and 1002.
        QTest::newRow("id part") << "100" << QStringList({"1001", "1002"});
        QTest::newRow("unnamed item by its fallback name") << "未知饰品" << QStringList({"4004"});
        // A text of only hyphens and blanks leaves nothing to match, so all five ids are found,
        // including the empty 3003.
        QTest::newRow("hyphens only match all") << "- -" << QStringList({"1001", "1002", "2047", "3003", "4004"});
        QTest::newRow("no hit") << "刀" << QStringList();
    }

    void findsByNameOrId()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, ids);
        ItemSearch search;
        QCOMPARE(sortedIds(search.find(market, names.data(), text)), ids);
    }

    void hitCarriesLastBar()
    {
        ItemSearch search;
        const QVector<SearchHit> hits = search.find(market, names.data(), QStringLiteral("1002"));
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.first().name, QStringLiteral("AK47 | 二西莫夫"));
        QCOMPARE(hits.first().lastClose, 9.0);
        QCOMPARE(hits.first().lastVolume, qint64(3));
        // An item without bars reports -1 as its last close.
        QCOMPARE(search.find(market, names.data(), QStringLiteral("3003")).first().lastClose, -1.0);
    }

    void stopsAtThousandAndFollowsNewData()
    {
        KLineDataMap big;
        // Ids 10000 to 11499 all contain "1", so 1500 items match before the cap.
        for (int i = 0; i < 1500; ++i)
            big.insert(QString::number(10000 + i), bars(1.0, 1));
        ItemSearch search;
        QCOMPARE(search.find(big, nullptr, QStringLiteral("1")).size(), 1000);

        // Another load (a new name table) is searched afresh.
        const GoodsNameResolver renamed({{10000, "", "蝴蝶刀"}});
        QCOMPARE(sortedIds(search.find(big, &renamed, QStringLiteral("蝴蝶"))), QStringList({"10000"}));
        QVERIFY(search.find(big, nullptr, QStringLiteral("蝴蝶")).isEmpty());
    }

    void historyOrderAndLength()
    {
        SearchHistory history;
        history.load();
        // add() trims the text and returns false when nothing changes: the same text again, or a
        // blank one.
        QVERIFY(history.add(QStringLiteral(" A ")));
        QVERIFY(!history.add(QStringLiteral("A"))); // Return pressed twice
        QVERIFY(!history.add(QStringLiteral("   ")));
        history.add(QStringLiteral("B"));
        // Adding an existing text moves it to the front, so the newest entry comes first: A, then
        // B.
        history.add(QStringLiteral("A"));
        QCOMPARE(history.entries(), QStringList({"A", "B"}));
        QCOMPARE(storedHistory(), QStringList({"A", "B"}));

        // Ten more entries push out the older ones: the list stays at ten with t10 first, and A
        // and B are gone.
        for (int i = 1; i <= 10; ++i)
            history.add(QStringLiteral("t%1").arg(i));
        QCOMPARE(history.entries().size(), 10);
        QCOMPARE(history.entries().constFirst(), QStringLiteral("t10"));
        QVERIFY(!history.entries().contains(QStringLiteral("B")));

        // Removing an entry is written to config.ini at once, so t9 becomes the stored first.
        history.remove(QStringLiteral("t10"));
        QCOMPARE(storedHistory().constFirst(), QStringLiteral("t9"));
    }

    void historyIsCleanedAtStart()
    {
        // Fifteen stored texts: trimmed, blank ones dropped and duplicates after trimming removed,
        // which leaves x, y and z0 to z9.
        QStringList stored = {" x ", "x", "", "  ", "y"};
        for (int i = 0; i < 10; ++i)
            stored << QStringLiteral("z%1").arg(i);
        storeHistory(stored);

        SearchHistory history;
        history.load();
        QStringList expected = {"x", "y"};
        for (int i = 0; i < 10; ++i)
            expected << QStringLiteral("z%1").arg(i);
        // Loading does not cut the list to ten; the cleaned list is written back.
        QCOMPARE(history.entries(), expected); // twelve clean texts stay whole
        QCOMPARE(storedHistory(), expected);
        history.add(QStringLiteral("new"));
        // Only the next add cuts the twelve entries down to ten.
        QCOMPARE(history.entries().size(), 10);
    }

    void searchBoxFillsTable()
    {
        QWidget window;
        QLineEdit box(&window);
        QTableWidget table(&window);
        // What an analysis left in the table.
        const QStringList analysisHeaders = {"排名", "饰品ID", "饰品名称", "成交量"};
        table.setColumnCount(analysisHeaders.size());
        table.setHorizontalHeaderLabels(analysisHeaders);
        // The controller gets the box, the table and the market, and a getter so that it reads the
        // current name table at each search.
        SearchController search(&box, &table, &market, [this] { return names.data(); }, &window);
        QList<Message> messages;
        connect(&search, &SearchController::statusMessage, this,
                [&messages](const QString &text, int level) { messages << Message(text, level); });

        // Setting the text searches at once; no Return is needed.
        box.setText(QStringLiteral("ak"));
        // The search replaces the analysis headers with its own five columns.
        QCOMPARE(table.columnCount(), 5);
        QStringList headers;
        for (int c = 0; c < 5; ++c)
            headers << table.horizontalHeaderItem(c)->text();
        QCOMPARE(headers, QStringList({"序号", "饰品ID", "饰品名称", "最新价格", "今日成交量"}));
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(messages.constLast(), Message(QStringLiteral("全局搜索完成，为您找到 2 个相关饰品。"), 2));
        QVERIFY(table.isSortingEnabled());

        // Prices sort as numbers, "100.00" after "9.00".
        table.sortItems(3, Qt::AscendingOrder);
        QCOMPARE(table.item(0, 3)->text(), QStringLiteral("9.00"));
        QCOMPARE(table.item(1, 3)->text(), QStringLiteral("100.00"));
        QCOMPARE(table.item(1, 1)->text(), QStringLiteral("1001"));
        QCOMPARE(table.item(1, 4)->text(), QStringLiteral("7"));
        QCOMPARE(table.item(1, 2)->textAlignment(), int(Qt::AlignCenter));

        box.setText(QStringLiteral("3003"));
        // The item without bars shows "-" for both price and volume.
        QCOMPARE(table.item(0, 3)->text(), QStringLiteral("-"));
        QCOMPARE(table.item(0, 4)->text(), QStringLiteral("-"));
        box.setText(QStringLiteral("4004"));
        QCOMPARE(table.item(0, 4)->text(), QStringLiteral("5000000000")); // beyond 32 bits, shown whole

        // Cleared: no rows, and the analysis' headers again rather than column numbers.
        box.setText(QStringLiteral("   "));
        QCOMPARE(table.rowCount(), 0);
        QCOMPARE(table.columnCount(), analysisHeaders.size());
        for (int c = 0; c < analysisHeaders.size(); ++c)
            QCOMPARE(table.horizontalHeaderItem(c)->text(), analysisHeaders.at(c));
        box.setText(QStringLiteral("m4"));
        // Clearing twice after a search still leaves the analysis headers and the last status
        // message.
        box.clear(); // also after a second search and a clearing without one
        box.clear();
        QCOMPARE(table.horizontalHeaderItem(3)->text(), analysisHeaders.at(3));
        QCOMPARE(messages.constLast(),
                 Message(QStringLiteral("搜索已清空，请重新点击下方[应用筛选]以加载分析结果。"), 3));
    }

    // config.ini that cannot be written (here a folder stands where it belongs) is said; the
    // search itself goes on.
    void historySaveFailureIsSaid()
    {
        const QString path = configPath();
        QVERIFY(QFile::remove(path));
        // A directory at the config.ini path makes QSettings unable to write the file.
        QVERIFY(QDir().mkpath(path));
        // init only removes files, so the directory must go even when a check fails, or later
        // slots would start with it.
        const auto restore = qScopeGuard([path] { QDir(path).removeRecursively(); });
        QWidget window;
        QLineEdit box(&window);
        QTableWidget table(&window);
        SearchController search(&box, &table, &market, [this] { return names.data(); }, &window);
        QList<Message> messages;
        connect(&search, &SearchController::statusMessage, this,
                [&messages](const QString &text, int level) { messages << Message(text, level); });

        box.setText(QStringLiteral("ak"));
        // Finishing the edit records the text in the history, which tries to save config.ini.
        emit box.editingFinished();
        // The search result still shows, despite the failed save.
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(messages.constLast(), Message(QStringLiteral("搜索历史无法保存到 config.ini"), 0));
    }

    void historyPopup()
    {
        QWidget window;
        QLineEdit box(&window);
        QLineEdit elsewhere(&window);
        QTableWidget table(&window);
        box.resize(300, 40);
        window.show();
        // The window must be exposed before the clicks and focus changes below take effect.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SearchController search(&box, &table, &market, [this] { return names.data(); }, &window);
        SearchHistoryPopup *popup = search.popup();

        // No history: a click into the box shows nothing.
        QTest::mouseClick(&box, Qt::LeftButton);
        QVERIFY(!popup->isVisible());

        // Finished texts (Return, or leaving the box) are recorded.
        box.setFocus();
        // Return on each text records it, so after seven the newest entry comes first.
        for (const char *text : {"ak", "m4", "印花", "刀", "箱", "手套", "贴纸"}) {
            box.setText(QString::fromUtf8(text));
            QTest::keyClick(&box, Qt::Key_Return);
        }
        QCOMPARE(search.history().entries().constFirst(), QStringLiteral("贴纸"));
        QCOMPARE(search.history().entries().size(), 7);

        QTest::mouseClick(&box, Qt::LeftButton);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->list()->count(), 7);
        // Six rows of 38 pixels are shown, 228 in all; the seventh needs scrolling.
        QCOMPARE(popup->list()->height(), 6 * 38); // scrolls for the seventh
        // The popup is 40 pixels wider than the box and 48 taller than its list.
        QCOMPARE(popup->size(), QSize(box.width() + 40, 6 * 38 + 48));
        // It sits 20 pixels left of the box and 18 pixels above the box's bottom edge.
        QCOMPARE(popup->pos(), box.mapToGlobal(QPoint(-20, box.height() - 18)));

        // Picking an entry fills the box, searches at once and closes the popup.
        QListWidgetItem *ak = popup->list()->item(6);
        QCOMPARE(ak->data(Qt::UserRole).toString(), QStringLiteral("ak"));
        emit popup->list()->itemClicked(ak);
        QCOMPARE(box.text(), QStringLiteral("ak"));
        QCOMPARE(table.rowCount(), 2);
        QVERIFY(!popup->isVisible());

        // Deleting entries; the last one hides the popup and leaves the focus in the box.
        QTest::mouseClick(&box, Qt::LeftButton);
        // Each pass deletes the top row through its remove button and checks that one row fewer is
        // left.
        for (int left = 7; left > 0; --left) {
            QCOMPARE(popup->list()->count(), left);
            QListWidgetItem *item = popup->list()->item(0);
            auto *remove = popup->list()->itemWidget(item)->findChild<QPushButton *>();
            QVERIFY(remove);
            remove->click();
        }
        QVERIFY(search.history().isEmpty());
        QVERIFY(storedHistory().isEmpty());
        QVERIFY(!popup->isVisible());
        QVERIFY(box.hasFocus());

        // Leaving the box hides the popup.
        search.addSearchHistory(QStringLiteral("x"));
        search.refreshSearchHistoryList();
        QVERIFY(popup->isVisible());
        elsewhere.setFocus();
        QVERIFY(!popup->isVisible());
    }

    // A history row's text is black and plain, and blue and bold only under the pointer.
    void historyRowHighlightsUnderThePointer()
    {
        QWidget window;
        QLineEdit box(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SearchHistoryPopup popup(&window);
        // Builds a row widget for each entry, placed relative to the box.
        popup.showEntries({QStringLiteral("ak")}, &box);
        QWidget *row = popup.list()->itemWidget(popup.list()->item(0));
        QCOMPARE(row->objectName(), QStringLiteral("historyCustomItem"));
        QLabel *label = row->findChild<QLabel *>();
        QVERIFY(label);

        // ensurePolished applies the style so that the palette and font read here match the
        // current hover state.
        const auto look = [label] {
            label->ensurePolished();
            return qMakePair(label->palette().color(QPalette::WindowText).name(), label->font().bold());
        };
        const auto plain = qMakePair(QStringLiteral("#000000"), false);
        const auto highlighted = qMakePair(QStringLiteral("#0066cc"), true);
        QCOMPARE(look(), plain);
        // Enter and Leave are sent to the row directly rather than by moving the pointer.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(row, &enter);
        QCOMPARE(look(), highlighted);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(row, &leave);
        QCOMPARE(look(), plain);
    }
};

TREVANO_TEST_MAIN(TestSearch)
#include "tst_search.moc"
