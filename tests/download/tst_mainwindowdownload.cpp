/*
 * Runs the download flow through a real MainWindow, with a local HTTP test server serving the
 * bucket's HEAD and GET routes. prepare writes the market fixture, a services.ini that points
 * bucketBaseUrl at the server, and a stamp file. MainWindow then runs a startup check that sets
 * the download button's text, and clicking the button downloads the market and reloads the table.
 * The tests follow the item count, table ids, status label, files on disk and HEAD request count,
 * to cover good, missing, damaged and unusable data. cleanup removes the app data files and server
 * state so each test starts fresh.
 */
#include "app/StyleSheetLoader.h"
#include "data/DataUpdateChecker.h"
#include "tests/mainwindow/MarketFixture.h"
#include "tests/support/Child.h"
#include "tests/support/FixtureFile.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/KlineCacheWriter.h"
#include "tests/support/MessageBoxCatcher.h"
#include "tests/support/TestMain.h"
#include "ui/MainWindow.h"
#include "ui/MarketDownloadController.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace {

const QByteArray OldDate = "Wed, 21 Oct 2015 07:28:00 GMT";
const QByteArray NewDate = "Thu, 22 Oct 2015 07:28:00 GMT";

QString appDataFile(const QString &name)
{
    // services.ini and the stamp live in the same directory as the market file.
    return QFileInfo(MarketFixture::marketFilePath()).dir().filePath(name);
}

QStringList tableIds(const MainWindow &window)
{
    const auto *table = child<QTableWidget>(window, "tableWidget");
    QStringList ids;
    for (int row = 0; row < table->rowCount(); ++row)
        ids << table->item(row, 1)->text();
    return ids;
}

KLineDataMap firstThree(const MarketFixture &fixture)
{
    KLineDataMap market;
    for (const char *id : {"1", "2", "3"})
        market.insert(QString::fromLatin1(id), fixture.market.value(QString::fromLatin1(id)));
    return market;
}

QString localTimeText(const QByteArray &httpDate)
{
    return QDateTime::fromString(QString::fromLatin1(httpDate), Qt::RFC2822Date)
        .toLocalTime()
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

int headRequests(const HttpTestServer &server)
{
    const QList<HttpTestServer::Request> requests = server.requests();
    return int(std::count_if(requests.cbegin(), requests.cend(),
                             [](const HttpTestServer::Request &r) { return r.method == "HEAD"; }));
}

QString itemCount(const MainWindow &window)
{
    // The label that shows the total item count sits inside the "all" navigation button.
    return child<QLabel>(*child<QPushButton>(window, "pbt_nav_all"), "btnCount")->text();
}

} // namespace

// The download as the main window wires it: bucket address from services.ini, the status
// messages in the status bar, and the reload of the table after a good download.
class TestMainWindowDownload : public QObject
{
    Q_OBJECT

private:
    HttpTestServer server;

    // The market file and a stamp of `stampDate` in place; the bucket's file is of NewDate.
    void prepare(const MarketFixture &fixture, const QByteArray &getBody, const QByteArray &stampDate = OldDate)
    {
        QVERIFY(fixture.writeMarket());
        QVERIFY(saveFixtureFile(appDataFile(QStringLiteral("services.ini")),
                                "[General]\nbucketBaseUrl=" + server.url(QStringLiteral("/bucket")).toEncoded() + "\n"));
        DataUpdateChecker stamp;
        // A separate checker writes the stamp to the same file that the window's own checker
        // reads.
        stamp.setStampPath(appDataFile(QStringLiteral("kline_cache.timebin")));
        QVERIFY(stamp.writeStamp(QDateTime::fromString(QString::fromLatin1(stampDate), Qt::RFC2822Date)));
        HttpTestServer::Response head(200);
        head.headers << HttpTestServer::Header("Last-Modified", NewDate);
        server.route("HEAD", "/bucket/upload/test.bin", head);
        HttpTestServer::Response get(200, getBody);
        get.headers << HttpTestServer::Header("Last-Modified", NewDate);
        server.route("GET", "/bucket/upload/test.bin", get);
    }

private slots:
    void initTestCase()
    {
        initTrevanoResources();
        QVERIFY(server.listen());
    }

    void cleanup()
    {
        MarketFixture::clearAppData();
        for (const char *name : {"services.ini", "kline_cache.timebin"})
            QFile::remove(appDataFile(QString::fromLatin1(name)));
        server.clearRoutes();
        server.clearRequests();
    }

    void goodDownloadReloadsTheTable()
    {
        MarketFixture fixture;
        const KLineDataMap smaller = firstThree(fixture);
        const QByteArray served = KlineCacheWriter::marketFile(KlineCacheWriter::entriesOf(smaller));
        prepare(fixture, served);

        MainWindow window;
        auto *button = child<QPushButton>(window, "pbt_download");
        // Waits for the startup check. The OldDate stamp is older than NewDate on the bucket, so
        // the button offers an update.
        QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("点击更新数据"), 20000);
        // The full fixture holds 10 items before the download.
        QCOMPARE(itemCount(window), QStringLiteral("10"));

        button->click();
        // The count falling to 3 shows that the downloaded three-item market replaced the table.
        QTRY_COMPARE_WITH_TIMEOUT(itemCount(window), QStringLiteral("3"), 20000);
        QCOMPARE(readFixtureFile(MarketFixture::marketFilePath()), served);
        QCOMPARE(button->text(), QStringLiteral("数据源已最新"));
        const QStringList ids = tableIds(window);
        QVERIFY(!ids.isEmpty());
        for (const QString &id : ids)
            QVERIFY2(smaller.contains(id), qPrintable(id));
        QCOMPARE(server.requests().constLast().target, QByteArray("/bucket/upload/test.bin"));
    }

    void unreadableMarketIsDownloaded_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::newRow("cut file") << false;
        QTest::newRow("missing file") << true;
    }

    // A market file that cannot be read is not current, whatever the stamp says: the button
    // offers the download and a press brings the market back. Then the stamp decides again.
    void unreadableMarketIsDownloaded()
    {
        QFETCH(bool, missing);
        MarketFixture fixture;
        const KLineDataMap smaller = firstThree(fixture);
        const QByteArray served = KlineCacheWriter::marketFile(KlineCacheWriter::entriesOf(smaller));
        // The stamp equals the bucket's date, so only the unreadable market can make the button
        // offer a download.
        prepare(fixture, served, NewDate);
        if (missing) {
            QVERIFY(QFile::remove(MarketFixture::marketFilePath()));
        } else {
            QFile market(MarketFixture::marketFilePath());
            // Cutting the file to half its size leaves it unreadable.
            QVERIFY(market.resize(market.size() / 2));
        }
        const QByteArray stamp = readFixtureFile(appDataFile(QStringLiteral("kline_cache.timebin")));

        MainWindow window;
        QCOMPARE(itemCount(window), QStringLiteral("0"));
        auto *button = child<QPushButton>(window, "pbt_download");
        auto *status = child<QLabel>(window, "statusMessageLabel");
        QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("点击更新数据"), 20000);
        // With no market held, the startup check sends no HEAD request.
        QCOMPARE(headRequests(server), 0);

        MessageBoxCatcher catcher;
        button->click();
        QCOMPARE(status->text(), QStringLiteral("本地暂无数据记录，正在为您下载最新数据..."));
        QTRY_COMPARE_WITH_TIMEOUT(itemCount(window), QStringLiteral("3"), 20000);
        QCOMPARE(readFixtureFile(MarketFixture::marketFilePath()), served);
        // The stamp file keeps its bytes through the download.
        QCOMPARE(readFixtureFile(appDataFile(QStringLiteral("kline_cache.timebin"))), stamp);
        QCOMPARE(button->text(), QStringLiteral("数据源已最新"));
        const QStringList ids = tableIds(window);
        QVERIFY(!ids.isEmpty());
        for (const QString &id : ids)
            QVERIFY2(smaller.contains(id), qPrintable(id));
        QCOMPARE(catcher.boxes.size(), 0);

        // The market is held now, so this press sends a HEAD request. The NewDate stamp matches
        // the bucket and the status shows that time in local time.
        button->click();
        QTRY_COMPARE_WITH_TIMEOUT(status->text(),
                                  QStringLiteral("当前数据已是最新 (%1)，无需重新下载。").arg(localTimeText(NewDate)),
                                  20000);
        QCOMPARE(headRequests(server), 1);
    }

    // A reload that fails keeps the market held, so the stamp still speaks for it.
    void failedReloadKeepsTheStampInForce()
    {
        MarketFixture fixture;
        prepare(fixture, QByteArray(), NewDate);
        MainWindow window;
        // The file is damaged after the window has loaded it, so the reload in loadData fails.
        QVERIFY(fixture.damageMarketFile());
        window.loadData();
        // The failed reload leaves the 10 items already held.
        QCOMPARE(itemCount(window), QStringLiteral("10"));

        // The stamp still counts for the held market, so the check reports up to date. The empty
        // GET body is never fetched.
        child<QPushButton>(window, "pbt_download")->click();
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(window, "statusMessageLabel")->text(),
                                  QStringLiteral("当前数据已是最新 (%1)，无需重新下载。").arg(localTimeText(NewDate)),
                                  20000);
    }

    void badDownloadKeepsTheData_data()
    {
        QTest::addColumn<QByteArray>("served");
        QTest::newRow("HTML page") << QByteArray("<html>maintenance</html>");
        // A well-formed market file with no entries is also refused.
        QTest::newRow("market without items") << KlineCacheWriter::marketFile({});
    }

    void badDownloadKeepsTheData()
    {
        QFETCH(QByteArray, served);
        MarketFixture fixture;
        prepare(fixture, served);
        const QByteArray oldMarket = readFixtureFile(MarketFixture::marketFilePath());
        const QByteArray oldStamp = readFixtureFile(appDataFile(QStringLiteral("kline_cache.timebin")));

        MainWindow window;
        const QStringList idsBefore = tableIds(window);
        auto *status = child<QLabel>(window, "statusMessageLabel");
        MessageBoxCatcher catcher;
        child<QPushButton>(window, "pbt_download")->click();
        QTRY_COMPARE_WITH_TIMEOUT(status->text(),
                                  QStringLiteral("数据更新失败：云端的数据文件不是完整可读的行情数据，无法使用。"), 20000);
        // Waits twice the reload delay, so any reload that had been scheduled would have run by
        // now.
        QTest::qWait(2 * MarketDownloadController::ReloadDelayMs); // no reload follows
        QCOMPARE(catcher.boxes.size(), 0);
        // Failures are shown in bold red text in the status bar, not in a message box.
        QCOMPARE(status->styleSheet(), QStringLiteral("color:#C62828;font-weight:bold;"));
        QCOMPARE(itemCount(window), QStringLiteral("10"));
        QCOMPARE(tableIds(window), idsBefore);
        QCOMPARE(readFixtureFile(MarketFixture::marketFilePath()), oldMarket);
        QCOMPARE(readFixtureFile(appDataFile(QStringLiteral("kline_cache.timebin"))), oldStamp);
    }
};

TREVANO_TEST_MAIN(TestMainWindowDownload)
#include "tst_mainwindowdownload.moc"
