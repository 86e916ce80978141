/*
 * Drives MarketDownloadController and MarketDownload end to end against a local HttpTestServer. It
 * checks the button text, the status messages, the poll timer and the shared TransferSlot across
 * silent checks, user checks, successful downloads and failing ones. Each test writes an old
 * market file and stamp into a fresh temporary folder, routes HEAD and GET for the market URL,
 * builds a controller, then clicks the button or calls the controller directly. Most checks assert
 * that the market file and stamp change only after a complete, readable market arrives, and that
 * no part file is left behind. The last test repeats the flow against a Standin server and checks
 * a FavoritesUploader upload too.
 */
#include "cloud/FavoritesUploader.h"
#include "cloud/MarketDownload.h"
#include "cloud/TransferSlot.h"
#include "data/DataUpdateChecker.h"
#include "data/KlineCache.h"
#include "data/ServiceSettings.h"
#include "tests/support/FixtureFile.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/KlineCacheWriter.h"
#include "tests/support/TestMain.h"
#include "tests/support/PackedZeros.h"
#include "tools/standin/Standin.h"
#include "ui/MarketDownloadController.h"

#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <limits>

// Needed so Response can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(HttpTestServer::Response)

namespace {

// Both dates are RFC 2822 strings: the stamp is parsed from OldDate, and HEAD replies carry one or
// the other in Last-Modified.
const QByteArray OldDate = "Wed, 21 Oct 2015 07:28:00 GMT";
const QByteArray NewDate = "Thu, 22 Oct 2015 07:28:00 GMT";
// Button text the controller shows when there is no stamp or the bucket's file is newer; failed
// downloads also leave the button showing it.
const QString NeedsUpdate = QStringLiteral("点击更新数据");
// Button text for an up-to-date market, and also after a silent check whose HEAD failed.
const QString Latest = QStringLiteral("数据源已最新");
// Final message for HTTP error statuses, a connection cut mid-body and time-limit failures, as
// opposed to the more specific failure texts.
const QString Failed = QStringLiteral("数据更新失败，请重试。");
// The size cap of the failing downloads: far above their good market file.
constexpr qint64 MaxBytes = 256 * 1024;

// What else goes wrong in a failing download.
enum Trouble { NoTrouble, FullDisk, LowDisk, TimeLimit, SlowLine };

// Builds market-file bytes for items numbered 1..items, each with 40 daily lines whose prices are
// price + id + day index. For items 3 and price 10.0, item 1 starts at 11 and item 3 ends at 52,
// so the old and new markets differ in every line.
QByteArray marketBytes(int items, double price)
{
    QVector<KlineCacheWriter::Entry> entries;
    for (int id = 1; id <= items; ++id) {
        QVector<KLineData> series;
        for (int d = 0; d < 40; ++d) {
            KLineData line;
            line.date = QDateTime(QDate(2015, 9, 1).addDays(d), QTime(0, 0));
            line.open = line.high = line.low = line.close = price + id + d;
            line.volume = id * 10 + d;
            series << line;
        }
        entries << KlineCacheWriter::Entry(QString::number(id), series);
    }
    return KlineCacheWriter::marketFile(entries);
}

// A 200 reply carrying Last-Modified only when date is non-null; passing QByteArray() leaves the
// header out, which downloadWithoutLastModified relies on.
HttpTestServer::Response modifiedAt(const QByteArray &date, const QByteArray &body = QByteArray())
{
    HttpTestServer::Response response(200, body);
    if (!date.isNull())
        response.headers << HttpTestServer::Header("Last-Modified", date);
    return response;
}

// The texts of the status messages sent so far.
QStringList texts(const QSignalSpy &spy)
{
    // Takes argument 0 of each emission, which is the message text; level and duration are
    // arguments 1 and 2.
    QStringList all;
    for (const QList<QVariant> &message : spy)
        all << message.at(0).toString();
    return all;
}

} // namespace

// Test slots run in order with init() before each, so every test and data row starts with its own
// temporary folder and an empty route and request list on the one shared server.
class TestMarketDownload : public QObject
{
    Q_OBJECT

private:
    // Listens once for the whole run; only its routes and recorded requests are reset between
    // tests.
    HttpTestServer server;
    QNetworkAccessManager network;
    QScopedPointer<QTemporaryDir> dir;
    // Three items against five, so a replaced market file can be told from the old one byte for
    // byte.
    QByteArray oldMarket = marketBytes(3, 10.0);
    QByteArray newMarket = marketBytes(5, 20.0);
    // Stays empty when a test writes no stamp, and verifyOldFilesKept then compares the stamp file
    // against empty bytes.
    QByteArray oldStamp;

    QString marketPath() const { return dir->filePath(QStringLiteral("kline_cache.bin")); }
    QString stampPath() const { return dir->filePath(QStringLiteral("kline_cache.timebin")); }
    QUrl marketUrl() const { return server.url(QStringLiteral("/upload/test.bin")); }

    // The state before every download: an old market file with its stamp.
    void writeOldMarket(bool withStamp = true)
    {
        // QVERIFY returns from this helper on failure, not from the calling test.
        QVERIFY(saveFixtureFile(marketPath(), oldMarket));
        if (withStamp) {
            DataUpdateChecker stamp;
            stamp.setStampPath(stampPath());
            // The stamp holds OldDate, so a HEAD answering NewDate counts as newer and one
            // answering OldDate as equal.
            QVERIFY(stamp.writeStamp(QDateTime::fromString(QString::fromLatin1(OldDate), Qt::RFC2822Date)));
            oldStamp = readFixtureFile(stampPath());
        }
    }

    // Checks that the old market and stamp are untouched and that the part path holds neither a
    // file nor a dangling link. The link check matters for the full-disk row, where the part path
    // starts out as a link.
    void verifyOldFilesKept()
    {
        QCOMPARE(readFixtureFile(marketPath()), oldMarket);
        QCOMPARE(readFixtureFile(stampPath()), oldStamp);
        QVERIFY(!QFileInfo::exists(MarketDownload::partFilePath(marketPath())));
        QVERIFY(!QFileInfo(MarketDownload::partFilePath(marketPath())).isSymLink());
    }

    // HEAD says a newer file is there; GET serves `get`.
    void serveNewer(const HttpTestServer::Response &get)
    {
        server.route("HEAD", "/upload/test.bin", modifiedAt(NewDate));
        server.route("GET", "/upload/test.bin", get);
    }

private slots:
    // The server must be listening before any controller is built, because construction already
    // sends a HEAD.
    void initTestCase() { QVERIFY(server.listen()); }

    void init()
    {
        // A new QTemporaryDir per test and per data row, so market, stamp and part files never
        // carry over between rows.
        dir.reset(new QTemporaryDir);
        QVERIFY(dir->isValid());
        oldStamp.clear();
        // Without this, routes from an earlier row, such as /elsewhere/stalled, would still
        // answer.
        server.clearRoutes();
        server.clearRequests();
    }

    // The silent check at construction and from the poll only sets the button's text.
    void silentCheckSetsButton_data()
    {
        QTest::addColumn<bool>("withStamp");
        QTest::addColumn<HttpTestServer::Response>("head");
        QTest::addColumn<QString>("text");
        QTest::newRow("no stamp") << false << modifiedAt(NewDate) << NeedsUpdate;
        QTest::newRow("newer on bucket") << true << modifiedAt(NewDate) << NeedsUpdate;
        QTest::newRow("up to date") << true << modifiedAt(OldDate) << Latest;
        // A failed HEAD leaves the button on Latest rather than inviting an update.
        QTest::newRow("check failed") << true << HttpTestServer::Response(404) << Latest;
    }

    void silentCheckSetsButton()
    {
        QFETCH(bool, withStamp);
        QFETCH(HttpTestServer::Response, head);
        QFETCH(QString, text);
        writeOldMarket(withStamp);
        server.route("HEAD", "/upload/test.bin", head);
        QPushButton button(QStringLiteral("数据更新"));
        TransferSlot slot;
        MarketDownloadController controller(&button, &network, &slot, marketUrl(), marketPath());
        QSignalSpy messages(&controller, &MarketDownloadController::statusMessage);
        // The construction check is asynchronous, so the text is polled for up to 20 s.
        QTRY_COMPARE_WITH_TIMEOUT(button.text(), text, 20000);
        QVERIFY(controller.pollTimer()->isActive());
        // The poll interval is 1800000 ms, which is 30 minutes.
        QCOMPARE(controller.pollTimer()->interval(), 1800000);

        // The poll runs the same silent check: never a message, never a download.
        button.setText(QStringLiteral("数据更新"));
        // Emitting timeout directly runs the poll's handler without waiting half an hour. The text
        // was reset just before, so the next wait sees a fresh result rather than the one from
        // construction.
        QVERIFY(QMetaObject::invokeMethod(controller.pollTimer(), "timeout"));
        QTRY_COMPARE_WITH_TIMEOUT(button.text(), text, 20000);
        QCOMPARE(messages.size(), 0);
        // Only HEAD requests may appear, which shows that neither check started a GET.
        for (const HttpTestServer::Request &request : server.requests())
            QCOMPARE(request.method, QByteArray("HEAD"));
    }

    // The user's check: the version message, then one message per status.
    void userCheckMessages_data()
    {
        QTest::addColumn<bool>("withStamp");
        QTest::addColumn<HttpTestServer::Response>("head");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("downloads");
        QTest::newRow("no stamp") << false << modifiedAt(NewDate)
                                  << "本地暂无数据记录，正在为您下载最新数据..." << 3 << true;
        QTest::newRow("up to date") << true << modifiedAt(OldDate)
                                    << "当前数据已是最新 (2015-10-21 15:28:00)，无需重新下载。" << 2 << false;
        QTest::newRow("newer on bucket") << true << modifiedAt(NewDate)
                                         << "发现新数据，开始下载... (当前旧版本: 2015-10-21 15:28:00)" << 3 << true;
        // A 500 on HEAD is the check itself failing; it gives level 1 and no download.
        QTest::newRow("check failed") << true << HttpTestServer::Response(500)
                                      << "网络异常或云端文件不可用，请检查网络连接。" << 1 << false;
    }

    void userCheckMessages()
    {
        QFETCH(bool, withStamp);
        QFETCH(HttpTestServer::Response, head);
        QFETCH(QString, message);
        QFETCH(int, level);
        QFETCH(bool, downloads);
        writeOldMarket(withStamp);
        server.route("HEAD", "/upload/test.bin", head);
        server.route("GET", "/upload/test.bin", modifiedAt(NewDate, newMarket));
        QPushButton button;
        TransferSlot slot;
        MarketDownloadController controller(&button, &network, &slot, marketUrl(), marketPath());
        QSignalSpy messages(&controller, &MarketDownloadController::statusMessage);
        QSignalSpy finished(controller.download(), &MarketDownload::finished);

        // The first message, naming the local version or its absence, is emitted during click(),
        // so it can be checked without waiting.
        button.click();
        QVERIFY(!messages.isEmpty());
        QCOMPARE(messages.at(0).at(0).toString(),
                 QStringLiteral("正在检查云端数据... 当前本地版本: %1")
                     .arg(withStamp ? QStringLiteral("2015-10-21 15:28:00") : QStringLiteral("无记录")));
        QCOMPARE(messages.at(0).at(1).toInt(), 3);
        // Every message in this flow carries 8000 as its third argument.
        QCOMPARE(messages.at(0).at(2).toInt(), 8000);
        QTRY_VERIFY_WITH_TIMEOUT(messages.size() >= 2, 20000);
        QCOMPARE(messages.at(1).at(0).toString(), message);
        QCOMPARE(messages.at(1).at(1).toInt(), level);
        QCOMPARE(messages.at(1).at(2).toInt(), 8000);
        if (downloads)
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        // Counts GETs on the server, so an up-to-date or failed check must not have fetched the
        // file at all.
        const int gets = int(std::count_if(server.requests().cbegin(), server.requests().cend(),
                                           [](const HttpTestServer::Request &r) { return r.method == "GET"; }));
        QCOMPARE(gets, downloads ? 1 : 0);
    }

    void successfulDownload()
    {
        writeOldMarket();
        serveNewer(modifiedAt(NewDate, newMarket));
        QPushButton button;
        TransferSlot slot;
        MarketDownloadController controller(&button, &network, &slot, marketUrl(), marketPath());
        // Waits for the construction check to finish first, so the click below starts a download
        // instead of racing the first HEAD.
        QTRY_COMPARE_WITH_TIMEOUT(button.text(), NeedsUpdate, 20000);
        QSignalSpy messages(&controller, &MarketDownloadController::statusMessage);
        QSignalSpy replaced(&controller, &MarketDownloadController::marketReplaced);
        QSignalSpy progress(controller.download(), &MarketDownload::progress);
        // A file of just the cap's size is taken: the cap is the largest size allowed.
        controller.download()->setMaxBytes(newMarket.size());

        // While the bytes arrive the slot is held and the poll rests.
        bool pollRested = true;
        // The lambda runs on every progress emission and ANDs in each observation, so one emission
        // with the poll running or the slot free makes the test fail.
        bool slotHeld = true;
        connect(controller.download(), &MarketDownload::progress, this, [&] {
            pollRested = pollRested && !controller.pollTimer()->isActive();
            slotHeld = slotHeld && slot.isBusy();
        });

        button.click();
        QVERIFY(replaced.wait(20000));
        QVERIFY(pollRested);
        QVERIFY(slotHeld);
        QCOMPARE(texts(messages).last(), QStringLiteral("数据更新完成。"));
        QCOMPARE(messages.last().at(1).toInt(), 2);
        QCOMPARE(button.text(), Latest);
        QCOMPARE(readFixtureFile(marketPath()), newMarket);
        QVERIFY(!QFileInfo::exists(MarketDownload::partFilePath(marketPath())));
        // The new stamp must equal stampBytes of the NewDate header in seconds since the epoch,
        // which ties the stamp to the server's Last-Modified.
        QCOMPARE(readFixtureFile(stampPath()),
                 DataUpdateChecker::stampBytes(
                     QDateTime::fromString(QString::fromLatin1(NewDate), Qt::RFC2822Date).toSecsSinceEpoch()));
        QVERIFY(controller.pollTimer()->isActive());
        // More than 1790000 ms left shows the poll was restarted when the download ended, not
        // resumed from where it stopped.
        QCOMPARE(controller.pollTimer()->remainingTime() > 1790000, true);
        QVERIFY(!slot.isBusy());
        QVERIFY(!progress.isEmpty());
        // The last progress value equals the full body size, so the progress reports bytes
        // received.
        QCOMPARE(progress.last().at(0).toLongLong(), qint64(newMarket.size()));

        // The next check compares like with like.
        server.route("HEAD", "/upload/test.bin", modifiedAt(NewDate));
        messages.clear();
        button.click();
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 2, 20000);
        QCOMPARE(messages.at(1).at(0).toString(),
                 QStringLiteral("当前数据已是最新 (2015-10-22 15:28:00)，无需重新下载。"));
    }

    // A good file without Last-Modified is kept and reloaded; the stamp stays as it was.
    void downloadWithoutLastModified()
    {
        writeOldMarket();
        // The null date leaves Last-Modified out of the GET reply; the HEAD still reports NewDate.
        serveNewer(modifiedAt(QByteArray(), newMarket));
        QPushButton button;
        TransferSlot slot;
        MarketDownloadController controller(&button, &network, &slot, marketUrl(), marketPath());
        QSignalSpy replaced(&controller, &MarketDownloadController::marketReplaced);
        // startDownload skips the HEAD check and goes straight to the GET.
        controller.startDownload();
        QVERIFY(replaced.wait(20000));
        QCOMPARE(readFixtureFile(marketPath()), newMarket);
        // Without a Last-Modified header there is no time to store, so the old stamp bytes must
        // survive.
        QCOMPARE(readFixtureFile(stampPath()), oldStamp);
    }

    // Nothing replaces the market file or the stamp unless the whole file is a good market.
    void failedDownloadKeepsOldFiles_data()
    {
        QTest::addColumn<HttpTestServer::Response>("get");
        QTest::addColumn<int>("trouble");
        QTest::addColumn<QString>("message");
        using Response = HttpTestServer::Response;

        Response notFound = modifiedAt(NewDate, "no such object");
        notFound.status = 404;
        Response serverError = modifiedAt(NewDate, newMarket);
        serverError.status = 500;
        Response cutShort = modifiedAt(NewDate, newMarket);
        cutShort.mode = Response::CloseMidBody;
        // Seven bytes short of a good market, sent with no length header, so only the market check
        // can notice.
        Response endedEarly = modifiedAt(NewDate, newMarket.left(newMarket.size() - 7));
        endedEarly.mode = Response::StreamWithoutLength;
        Response silent = modifiedAt(NewDate);
        silent.mode = Response::NeverAnswer;
        QByteArray otherVersion = newMarket;
        // One byte changed at offset 7 must make the whole file unusable as a market.
        otherVersion[7] = 2;
        // Bounds (the test's cap is MaxBytes): a body without end, plain or in chunks, a length
        // beyond the cap announced before a body that never comes, headers with no body after
        // them, a trickle, packed bodies and redirects.
        Response endless = modifiedAt(NewDate, newMarket);
        endless.mode = Response::EndlessBody;
        Response endlessChunks = modifiedAt(NewDate);
        endlessChunks.mode = Response::EndlessChunked;
        Response announcedHuge = modifiedAt(NewDate, newMarket);
        // Announces 262145 bytes, one past MaxBytes, then stalls. The test waits only 20 s against
        // a 60 s time limit, so the failure has to come from the header alone.
        announcedHuge.headers << HttpTestServer::Header("Content-Length", QByteArray::number(MaxBytes + 1));
        announcedHuge.mode = Response::StallAfterHeaders;
        Response stalled = modifiedAt(NewDate, newMarket);
        stalled.mode = Response::StallAfterHeaders;
        Response trickle = modifiedAt(NewDate, newMarket);
        trickle.mode = Response::StreamWithoutLength;
        // One byte every 50 ms is 20 bytes per second; the 1000 ms rate window in the SlowLine
        // rows has to catch this.
        trickle.chunkSize = 1;
        trickle.chunkIntervalMs = 50;
        // 64 × MaxBytes is 16 MiB of zeros once unpacked, so these rows fail on the
        // Content-Encoding header before any inflated size counts.
        Response gzip = modifiedAt(NewDate, PackedZeros::gzip(64 * MaxBytes));
        gzip.headers << HttpTestServer::Header("Content-Encoding", "gzip");
        Response deflate = modifiedAt(NewDate, PackedZeros::deflate(64 * MaxBytes));
        deflate.headers << HttpTestServer::Header("Content-Encoding", "deflate");
        // Leads to the stalled route set up in the test body, so the redirect is followed and then
        // fails on rate.
        const Response redirectToStall = Response::redirect(server.url(QStringLiteral("/elsewhere/stalled")));
        // 0.0.0.0 is no loopback name, so the redirect is refused before anything is sent.
        QUrl outside = server.url(QStringLiteral("/upload/other.bin"));
        outside.setHost(QStringLiteral("0.0.0.0"));
        const Response redirectOutside = Response::redirect(outside);

        const QString notUsable = QStringLiteral("数据更新失败：云端的数据文件不是完整可读的行情数据，无法使用。");
        // The 256 KB in this text matches MaxBytes, 256 × 1024, which the test body sets as the
        // cap.
        const QString tooLarge = QStringLiteral("数据更新失败：云端的数据文件超过 256 KB 的上限，无法使用。");
        const QString tooSlow = QStringLiteral("数据更新失败：服务器响应过慢，已放弃下载，请稍后重试。");
        const QString packed = QStringLiteral("数据更新失败：服务器的回复是压缩数据，已拒绝接收。");
        QTest::newRow("404") << notFound << int(NoTrouble) << Failed;
        // A complete, good market under a 500 status must still be refused.
        QTest::newRow("500 with a market body") << serverError << int(NoTrouble) << Failed;
        QTest::newRow("200 HTML page") << modifiedAt(NewDate, "<html><body>Bucket busy</body></html>")
                                       << int(NoTrouble) << notUsable;
        QTest::newRow("200 empty body") << modifiedAt(NewDate) << int(NoTrouble) << notUsable;
        QTest::newRow("200 other file version") << modifiedAt(NewDate, otherVersion) << int(NoTrouble) << notUsable;
        QTest::newRow("200 market cut in the last record") << modifiedAt(NewDate, newMarket.left(newMarket.size() - 7))
                                                         << int(NoTrouble) << notUsable;
        // A well-formed market with no items counts as unusable too.
        QTest::newRow("200 market without items") << modifiedAt(NewDate, KlineCacheWriter::marketFile({}))
                                                << int(NoTrouble) << notUsable;
        // The server closes the connection mid-body, which counts as a network failure, not a bad
        // file.
        QTest::newRow("connection closed mid-body") << cutShort << int(NoTrouble) << Failed;
        QTest::newRow("no length, ended early") << endedEarly << int(NoTrouble) << notUsable;
        QTest::newRow("endless body") << endless << int(NoTrouble) << tooLarge;
        QTest::newRow("endless chunks") << endlessChunks << int(NoTrouble) << tooLarge;
        QTest::newRow("announced length beyond the cap") << announcedHuge << int(NoTrouble) << tooLarge;
        QTest::newRow("full disk") << modifiedAt(NewDate, newMarket) << int(FullDisk)
                                   << QStringLiteral("数据更新失败：数据文件写入失败，请检查磁盘后重试。");
        // The reserve is 1 PiB, so what the whole download needs is that and the market file.
        QTest::newRow("disk below its reserve")
            << modifiedAt(NewDate, newMarket) << int(LowDisk)
            << QStringLiteral("数据更新失败：磁盘空间不足，更新数据至少需要 1048576.0 GB 可用空间，请清理磁盘后重试。");
        // NeverAnswer with a 300 ms time limit; this row also emits the separate timeout message
        // before the final one.
        QTest::newRow("time limit") << silent << int(TimeLimit) << Failed;
        QTest::newRow("stall after the headers") << stalled << int(TimeLimit) << Failed;
        QTest::newRow("trickle") << trickle << int(SlowLine) << tooSlow;
        QTest::newRow("gzip") << gzip << int(NoTrouble) << packed;
        QTest::newRow("deflate") << deflate << int(NoTrouble) << packed;
        QTest::newRow("redirect, then a stall") << redirectToStall << int(SlowLine) << tooSlow;
        QTest::newRow("redirect to http elsewhere")
            << redirectOutside << int(NoTrouble)
            << QStringLiteral("数据更新失败：服务器把请求转到了不安全的地址（只接受 https 地址），已取消。");
    }

    void failedDownloadKeepsOldFiles()
    {
        // trouble is stored as int because the enum is not a registered metatype; it is compared
        // against the enum values below.
        QFETCH(HttpTestServer::Response, get);
        QFETCH(int, trouble);
        QFETCH(QString, message);
        writeOldMarket();
        serveNewer(get);
        HttpTestServer::Response stalled = modifiedAt(NewDate, newMarket);
        stalled.mode = HttpTestServer::Response::StallAfterHeaders;
        // Every row gets this route, though only the redirectToStall row's GET reaches it.
        server.route("GET", "/elsewhere/stalled", stalled); // where a redirect may lead
        if (trouble == FullDisk) {
            if (!QFileInfo::exists(QStringLiteral("/dev/full")))
                QSKIP("no /dev/full on this system");
            // Writes to /dev/full fail with a no-space error, so opening the part file works but
            // writing the body fails. The link must be gone afterwards, which verifyOldFilesKept
            // checks.
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), MarketDownload::partFilePath(marketPath())));
        }
        QPushButton button;
        TransferSlot slot;
        MarketDownloadController controller(&button, &network, &slot, marketUrl(), marketPath());
        // 300 ms makes only the TimeLimit rows run out of time; 60000 ms keeps every other row
        // from reaching it within the 20 s wait.
        controller.download()->setTimeLimit(trouble == TimeLimit ? 300 : 60000);
        // A 1 s rate window makes the trickle and redirected stall count as too slow; 60 s keeps
        // this check out of the other rows.
        controller.download()->setRateWindow(trouble == SlowLine ? 1000 : 60000);
        controller.download()->setMaxBytes(MaxBytes);
        // More than any disk holds free, or none at all.
        controller.download()->setMinFreeBytes(trouble == LowDisk ? qint64(1) << 50 : 0);
        QSignalSpy messages(&controller, &MarketDownloadController::statusMessage);
        QSignalSpy finished(controller.download(), &MarketDownload::finished);
        QSignalSpy replaced(&controller, &MarketDownloadController::marketReplaced);

        button.click();
        // finished carries false for every row; success is never reported, whatever the cause of
        // failure.
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().at(0).toBool(), false);
        QStringList expected = {QStringLiteral("正在检查云端数据... 当前本地版本: 2015-10-21 15:28:00"),
                                QStringLiteral("发现新数据，开始下载... (当前旧版本: 2015-10-21 15:28:00)")};
        if (trouble == TimeLimit)
            expected << QStringLiteral("下载超时，已中断下载，请重试。");
        expected << message;
        QCOMPARE(texts(messages), expected);
        // Every failure ends with a level 0 message, whichever text it carries.
        QCOMPARE(messages.last().at(1).toInt(), 0);
        QCOMPARE(button.text(), NeedsUpdate);
        verifyOldFilesKept();
        QVERIFY(controller.pollTimer()->isActive());
        QVERIFY(!slot.isBusy());
        // Waiting twice the reload delay shows that no delayed reload or replace fires after a
        // failure.
        QTest::qWait(2 * MarketDownloadController::ReloadDelayMs);
        QCOMPARE(replaced.size(), 0);
    }

    void progressTexts_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        // 1048575 of 2097152 is 49.9995%, so the percentage is truncated, not rounded.
        QTest::newRow("just under half") << qint64(1048575) << qint64(2097152) << "更新中 49%";
        QTest::newRow("start") << qint64(0) << qint64(100) << "更新中 0%";
        // Three billion is past the 32-bit int range, so the percentage must be computed without
        // overflow.
        QTest::newRow("done") << qint64(3000000000) << qint64(3000000000) << "更新中 100%";
        // An unknown total (-1) or a zero total leaves the button text as it was, which also
        // avoids dividing by zero.
        QTest::newRow("size unknown") << qint64(500) << qint64(-1) << "before";
        QTest::newRow("size zero") << qint64(0) << qint64(0) << "before";
    }

    void progressTexts()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QPushButton button;
        TransferSlot slot;
        // An empty URL is enough here, since onDownloadProgress is called directly and no request
        // is awaited.
        MarketDownloadController controller(&button, &network, &slot, QUrl(), marketPath());
        button.setText(QStringLiteral("before"));
        controller.onDownloadProgress(received, total);
        QCOMPARE(button.text(), text);
    }

    // One transfer at a time: the download and the favorites upload wait for each other.
    void busySlot()
    {
        writeOldMarket();
        HttpTestServer::Response silent;
        silent.mode = HttpTestServer::Response::NeverAnswer;
        serveNewer(modifiedAt(NewDate, newMarket));
        // The upload's PUT never gets an answer, so it holds the TransferSlot until it is aborted.
        server.route("PUT", "/FavorJson/favorites.json", silent);
        const QString favorites = dir->filePath(QStringLiteral("favorites.json"));
        QVERIFY(saveFixtureFile(favorites, "[]"));
        const QString ini = dir->filePath(QStringLiteral("services.ini"));
        // Points the uploader's bucket base URL at the test server, so the PUT reaches the silent
        // route.
        QVERIFY(saveFixtureFile(ini, "[General]\nbucketBaseUrl=" + server.url().toEncoded() + "\n"));

        QPushButton button;
        TransferSlot slot;
        MarketDownloadController controller(&button, &network, &slot, marketUrl(), marketPath());
        // Shares the controller's TransferSlot, which is what makes the two transfers wait for
        // each other.
        FavoritesUploader uploader(&network, &slot, ServiceSettings(ini));
        QNetworkReply *upload = uploader.uploadIfChanged(favorites);
        QVERIFY(upload);
        QSignalSpy messages(&controller, &MarketDownloadController::statusMessage);

        button.click();
        // The third message is the busy notice at level 1; the poll keeps running because no
        // download took over.
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 3, 20000);
        QCOMPARE(messages.at(2).at(0).toString(), QStringLiteral("正在下载中，请稍后..."));
        QCOMPARE(messages.at(2).at(1).toInt(), 1);
        QVERIFY(controller.pollTimer()->isActive());
        upload->abort();
        // Aborting the reply must release the slot at once.
        QVERIFY(!slot.isBusy());

        // Now the download holds the slot, and the upload and a second download wait.
        server.route("GET", "/upload/test.bin", silent);
        QSignalSpy finished(controller.download(), &MarketDownload::finished);
        // GET now never answers, so the download keeps the slot for the rest of the test.
        controller.startDownload();
        QVERIFY(slot.isBusy());
        QVERIFY(!controller.pollTimer()->isActive());
        // A null reply means the uploader found the slot busy and sent nothing.
        QVERIFY(!uploader.uploadIfChanged(favorites));
        messages.clear();
        button.click();
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 3, 20000);
        QCOMPARE(messages.at(2).at(0).toString(), QStringLiteral("正在下载中，请稍后..."));
        // The second click's busy notice must not end or replace the running download.
        QCOMPARE(finished.size(), 0);
    }

    // The window closing mid-download: its network manager goes first, the part file with it.
    void closingMidDownload()
    {
        writeOldMarket();
        HttpTestServer::Response silent;
        silent.mode = HttpTestServer::Response::NeverAnswer;
        serveNewer(silent);
        QPushButton button;
        {
            QObject window;
            // The network manager, slot and controller are all children of window, so they are
            // destroyed when the block ends, with the GET still unanswered.
            auto *windowNetwork = new QNetworkAccessManager(&window);
            auto *slot = new TransferSlot(&window);
            auto *controller = new MarketDownloadController(&button, windowNetwork, slot, marketUrl(), marketPath(), {}, &window);
            // Calls the download directly; the part file must exist as soon as start returns.
            QCOMPARE(controller->download()->start(marketUrl(), marketPath()), MarketDownload::Started);
            QVERIFY(QFileInfo::exists(MarketDownload::partFilePath(marketPath())));
            // Waits until the GET has reached the server, so the window closes with a request in
            // flight rather than before sending.
            QTRY_VERIFY_WITH_TIMEOUT(std::any_of(server.requests().cbegin(), server.requests().cend(),
                                                 [](const HttpTestServer::Request &r) { return r.method == "GET"; }),
                                     20000);
        }
        // After the window is gone, the part file must have been removed and the old market and
        // stamp left as they were.
        verifyOldFilesKept();
    }

    void partFileCannotBeOpened()
    {
        writeOldMarket();
        serveNewer(modifiedAt(NewDate, newMarket));
        // A folder at the part path makes opening the part file for writing fail.
        QVERIFY(QDir().mkpath(MarketDownload::partFilePath(marketPath()))); // a folder in its place
        QPushButton button;
        TransferSlot slot;
        MarketDownloadController controller(&button, &network, &slot, marketUrl(), marketPath());
        QSignalSpy messages(&controller, &MarketDownloadController::statusMessage);
        controller.startDownload();
        // Compared without waiting: the failure is reported during startDownload, as the only
        // message.
        QCOMPARE(texts(messages), QStringList{QStringLiteral("源数据无法保存。")});
        QVERIFY(controller.pollTimer()->isActive());
        // The slot must be released even though no transfer began.
        QVERIFY(!slot.isBusy());
        QCOMPARE(readFixtureFile(marketPath()), oldMarket);
    }

    // The stand-in's bucket, as scripts/run.sh starts it: a first download, then up to date;
    // and the favorites upload lands there.
    void standinBucket()
    {
        Standin standin;
        // Serves on its own port, apart from the HttpTestServer used by the other tests.
        QVERIFY(standin.listen());
        standin.installServices();
        const QString ini = dir->filePath(QStringLiteral("services.ini"));
        QVERIFY(standin.writeServicesIni(ini));
        const ServiceSettings settings(ini);

        QPushButton button;
        TransferSlot slot;
        MarketDownloadController controller(
            &button, &network, &slot,
            settings.url(ServiceSettings::BucketBaseUrl, QStringLiteral("/upload/test.bin")), marketPath());
        // No stamp file exists in the fresh folder, so the check at construction gives NeedsUpdate
        // at once.
        QCOMPARE(button.text(), NeedsUpdate); // no stamp yet
        QSignalSpy replaced(&controller, &MarketDownloadController::marketReplaced);
        button.click();
        QVERIFY(replaced.wait(60000));
        KLineDataMap market;
        QVERIFY(loadKlineCache(marketPath(), market));
        // Loading the replaced file with loadKlineCache must yield 3000 items, which shows the
        // Standin server's market was stored whole.
        QCOMPARE(market.size(), 3000);
        // After the download the stamp matches the bucket, so a silent check must now show Latest.
        controller.checkDataSilently();
        QTRY_COMPARE_WITH_TIMEOUT(button.text(), Latest, 20000);

        const QString favorites = dir->filePath(QStringLiteral("favorites_standin.json"));
        QVERIFY(saveFixtureFile(favorites, "[{\"id\":\"1\"}]"));
        FavoritesUploader uploader(&network, &slot, settings);
        QSignalSpy uploaded(&uploader, &FavoritesUploader::uploadFinished);
        QVERIFY(uploader.uploadIfChanged(favorites));
        QVERIFY(uploaded.wait(20000));
        QCOMPARE(uploaded.first().at(0).toBool(), true);
        // The uploaded bytes must land unchanged under the Standin state folder's bucket/FavorJson
        // path, with the local file name kept.
        QCOMPARE(readFixtureFile(QDir(standin.stateDir()).filePath(QStringLiteral("bucket/FavorJson/favorites_standin.json"))),
                 readFixtureFile(favorites));
    }
};

TREVANO_TEST_MAIN(TestMarketDownload)
#include "tst_marketdownload.moc"
