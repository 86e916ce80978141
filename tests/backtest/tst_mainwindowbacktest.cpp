#include "tests/support/TestMain.h"

#include "tests/mainwindow/MarketFixture.h"

#include "app/StyleSheetLoader.h"
#include "backtest/BacktestWindow.h"
#include "data/ServiceSettings.h"
#include "ui/MainWindow.h"

#include <QDir>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QPushButton>
#include <QTableWidget>

namespace {

QList<BacktestWindow *> backtestWindows(const MainWindow &window)
{
    return window.findChildren<BacktestWindow *>();
}

void pressBacktest(const MainWindow &window)
{
    window.findChild<QPushButton *>(QStringLiteral("pbt_backtest"))->click();
}

} // namespace

class TestMainWindowBacktest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initTrevanoResources();
        QLoggingCategory::setFilterRules(QStringLiteral("trevano.services=false"));
    }
    void init() { MarketFixture::clearAppData(); }
    void cleanupTestCase() { MarketFixture::clearAppData(); }

    void nothingOpensWithoutMarket()
    {
        MarketFixture fixture; // item names only, no market file
        MainWindow window;
        pressBacktest(window);
        QVERIFY(backtestWindows(window).isEmpty());
    }

    void oneWindowRaisedAgainAndNewAfterClose()
    {
        MarketFixture fixture;
        QVERIFY(fixture.writeMarket());
        MainWindow window;
        pressBacktest(window);
        QCOMPARE(backtestWindows(window).size(), 1);
        QPointer<BacktestWindow> first = backtestWindows(window).first();
        QVERIFY(first->isVisible());
        QVERIFY(first->isWindow());

        pressBacktest(window);
        QCOMPARE(backtestWindows(window), QList<BacktestWindow *>({first.data()}));

        first->close();
        QTRY_VERIFY(!first);
        pressBacktest(window);
        QCOMPARE(backtestWindows(window).size(), 1);
        QVERIFY(backtestWindows(window).first()->isVisible());
    }

    void runAfterAReload_data()
    {
        QTest::addColumn<QString>("category"); // the category entry clicked first; empty for none
        QTest::addColumn<int>("rows");
        QTest::newRow("all items") << QString() << 1;
        QTest::newRow("knives") << QStringLiteral("pbt_popup_knife") << 1;
        QTest::newRow("weapons") << QStringLiteral("pbt_popup_weapon") << 0;
    }

    // A reload makes a new name table; the window keeps the one it was given, which stays alive.
    // Its runs read the market as the main window's choices leave it after the reload.
    void runAfterAReload()
    {
        QFETCH(QString, category);
        QFETCH(int, rows);
        MarketFixture fixture;
        QVERIFY(fixture.writeMarket());
        MainWindow window;
        if (!category.isEmpty())
            window.findChild<QPushButton *>(category)->click();
        pressBacktest(window);
        BacktestWindow *backtest = backtestWindows(window).first();
        window.loadData();
        backtest->findChild<QPushButton *>(QStringLiteral("btnStartBacktest"))->click();

        // Item 4's box and volume burst on the last day is a signal with the default settings.
        auto *table = backtest->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        QCOMPARE(table->rowCount(), rows);
        if (rows == 0)
            return;
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("★ 蝴蝶刀 | 渐变之色 (崭新出厂)"));
        QCOMPARE(table->item(0, 8)->text(), QStringLiteral("持仓中"));
    }

    // The backtest window's item label warns in the main window's status bar, as the main
    // window's own label does, when no item-price site is configured.
    void itemPageWithoutSiteIsSaid()
    {
        QFile::remove(ServiceSettings::defaultFilePath());
        MarketFixture fixture;
        QVERIFY(fixture.writeMarket());
        MainWindow window;
        pressBacktest(window);
        BacktestWindow *backtest = backtestWindows(window).first();
        backtest->findChild<QPushButton *>(QStringLiteral("btnStartBacktest"))->click();
        backtest->findChild<QTableWidget *>(QStringLiteral("tableWidget"))->selectRow(0);
        QTest::mouseClick(backtest->findChild<QLabel *>(QStringLiteral("lblSelectedId")), Qt::LeftButton);

        const auto *status = window.findChild<QLabel *>(QStringLiteral("statusMessageLabel"));
        QCOMPARE(status->text(), QStringLiteral("未设置饰品页面地址（itemPageBaseUrl），无法打开饰品页面"));
        QCOMPARE(status->styleSheet(), QStringLiteral("color:#fb8c00;font-weight:bold;"));
    }

    // The program ends through the main window: the backtest window closes with it, the usual
    // way, and a settings file that cannot be written is said in the main window's status bar.
    void closesWithTheMainWindowAndSaysAFailedSave()
    {
        MarketFixture fixture;
        QVERIFY(fixture.writeMarket());
        MainWindow window;
        window.show();
        pressBacktest(window);
        QPointer<BacktestWindow> backtest = backtestWindows(window).first();
        QVERIFY(QFile::remove(MarketFixture::configFilePath()));
        QVERIFY(QDir().mkpath(MarketFixture::configFilePath()));
        const auto restore = qScopeGuard([] { QDir(MarketFixture::configFilePath()).removeRecursively(); });

        window.close();
        QVERIFY(!backtest->isVisible());
        QTRY_VERIFY(!backtest);
        const auto *status = window.findChild<QLabel *>(QStringLiteral("statusMessageLabel"));
        QCOMPARE(status->text(), QStringLiteral("回测设置无法保存到 config.ini"));
        QCOMPARE(status->styleSheet(), QStringLiteral("color:#C62828;font-weight:bold;"));
    }
};

TREVANO_TEST_MAIN(TestMainWindowBacktest)
#include "tst_mainwindowbacktest.moc"
