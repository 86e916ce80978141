/*
 * Drives FavoritesUploader against the loopback HttpTestServer. Each test writes a favorites file
 * through FavoriteManager, points the uploader at a bucket URL stored in a temporary services.ini,
 * and watches the PUT requests and the uploadFinished signal. The uploader shares a TransferSlot
 * with other transfers, so the tests check that it holds the slot while its upload runs, declines
 * to start while another reply holds it, and frees it when the upload ends, whatever the bucket
 * answers. The directory, server and network manager live for the whole test case, and init clears
 * the routes and the request log so counts start at zero.
 */
#include "cloud/FavoritesUploader.h"
#include "cloud/TransferSlot.h"
#include "data/FavoriteManager.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TestMain.h"
#include "tests/support/UnboundedReplies.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

// Lets Response travel in a QTest data column and through QFETCH.
Q_DECLARE_METATYPE(HttpTestServer::Response)

class TestFavoritesUploader : public QObject
{
    Q_OBJECT

private:
    // The file system keeps modification times finer than a test can rely on; step the
    // favorites file a second ahead so "changed since the last upload" is certain.
    void touchLater(const QString &path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The new time is read from QFileInfo and moved one second on, then set through the file
        // opened above.
        QVERIFY(file.setFileTime(QFileInfo(path).lastModified().addSecs(1),
                                 QFileDevice::FileModificationTime));
    }

    // Writes the bucket base URL into services.ini in the shared directory and builds
    // ServiceSettings from that path; sync puts the value on disk first. Each call rewrites the
    // same file, so only the latest bucket counts.
    ServiceSettings settingsFor(const QUrl &bucket)
    {
        const QString path = dir.filePath(QStringLiteral("services.ini"));
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("bucketBaseUrl"), bucket.toString());
        ini.sync();
        return ServiceSettings(path);
    }

    QTemporaryDir dir;
    HttpTestServer server;
    QNetworkAccessManager network;

private slots:
    void initTestCase() { QVERIFY(server.listen()); }

    void init()
    {
        server.clearRoutes();
        server.clearRequests();
    }

    void uploadsOnlyChangedFiles()
    {
        // The first PUT is answered 500 and every later one 200, so a failure and a retry that
        // succeeds both happen on one file.
        server.routeSequence("PUT", "/bucket/FavorJson/favorites_dev.json",
                             {HttpTestServer::Response(500), HttpTestServer::Response(200)});
        const QString path = dir.filePath(QStringLiteral("favorites_dev.json"));
        FavoriteManager favorites(path);
        TransferSlot slot;
        FavoritesUploader uploader(&network, &slot, settingsFor(server.url(QStringLiteral("/bucket/"))));
        // Records the file as already uploaded, so the first call below has no change to send.
        uploader.markUploaded(path);
        QSignalSpy finished(&uploader, &FavoritesUploader::uploadFinished);

        // Unchanged since the start: nothing is sent.
        QVERIFY(!uploader.uploadIfChanged(path));
        QCOMPARE(server.requestCount(), 0);

        favorites.addFavorite(QStringLiteral("101"), 12.5);
        // The change is stamped a second later so the uploader sees a newer modification time; the
        // bytes are read after it to compare with what is sent.
        touchLater(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();

        // The first attempt meets a server error and is simply tried again next time.
        QVERIFY(uploader.uploadIfChanged(path));
        QVERIFY(slot.isBusy());
        QVERIFY(finished.wait());
        // The first argument of uploadFinished is success: false after the 500, and the slot is
        // free again as soon as it is emitted.
        QCOMPARE(finished.takeFirst().at(0).toBool(), false);
        QVERIFY(!slot.isBusy());

        QVERIFY(uploader.uploadIfChanged(path));
        QVERIFY(finished.wait());
        QCOMPARE(finished.takeFirst().at(0).toBool(), true);

        QCOMPARE(server.requestCount(), 2);
        // Both attempts send the same bytes as an octet-stream PUT to bucket base + FavorJson/ +
        // file name.
        for (const HttpTestServer::Request &request : server.requests()) {
            QCOMPARE(request.method, QByteArray("PUT"));
            QCOMPARE(request.target, QByteArray("/bucket/FavorJson/favorites_dev.json"));
            QCOMPARE(request.header("Content-Type"), QByteArray("application/octet-stream"));
            QCOMPARE(request.body, content);
            QVERIFY(request.header("Authorization").isEmpty());
        }

        // Uploaded: nothing more until the next change.
        QVERIFY(!uploader.uploadIfChanged(path));
        QCOMPARE(server.requestCount(), 2);
    }

    void sendsTheBytesReadBeforeAChange()
    {
        HttpTestServer::Response slow(200);
        slow.delayMs = 100;
        // The 100 ms delay keeps the upload open while the file changes during it.
        server.route("PUT", "/FavorJson/favorites_mid.json", slow);
        const QString path = dir.filePath(QStringLiteral("favorites_mid.json"));
        FavoriteManager favorites(path);
        favorites.addFavorite(QStringLiteral("1"), 1.0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray sent = file.readAll();

        TransferSlot slot;
        // No markUploaded here: a fresh uploader treats the existing file as changed and uploads
        // it.
        FavoritesUploader uploader(&network, &slot, settingsFor(server.url()));
        QSignalSpy finished(&uploader, &FavoritesUploader::uploadFinished);
        QVERIFY(uploader.uploadIfChanged(path));
        favorites.addFavorite(QStringLiteral("2"), 2.0); // a toggle while the upload runs
        QVERIFY(finished.wait());
        // The body is the content before the second favorite, so the bytes are taken no later than
        // when uploadIfChanged returns.
        QCOMPARE(server.requests().constFirst().body, sent);
    }

    // However the bucket answers, the upload ends within its limits, fails, and gives the
    // transfer slot back for the market download.
    void misbehavingBucketFreesTheSlot_data()
    {
        QTest::addColumn<HttpTestServer::Response>("response");
        for (const UnboundedReplies::Row &row : UnboundedReplies::rows())
            QTest::newRow(row.name) << row.response;
    }

    void misbehavingBucketFreesTheSlot()
    {
        QFETCH(HttpTestServer::Response, response);
        // The limits object lives until the test returns, so it covers the whole upload.
        const UnboundedReplies::ScopedLimits limits;
        server.route("PUT", "/FavorJson/favorites_bad.json", response);
        const QString path = dir.filePath(QStringLiteral("favorites_bad.json"));
        FavoriteManager favorites(path);
        favorites.addFavorite(QStringLiteral("1"), 1.0);

        TransferSlot slot;
        FavoritesUploader uploader(&network, &slot, settingsFor(server.url()));
        QSignalSpy finished(&uploader, &FavoritesUploader::uploadFinished);
        QVERIFY(uploader.uploadIfChanged(path));
        QVERIFY(slot.isBusy());
        // The 20 s wait leaves room for the uploader's own limits to end a slow or endless reply.
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().at(0).toBool(), false);
        QVERIFY(!slot.isBusy());
    }

    void waitsForAnotherTransfer()
    {
        HttpTestServer::Response silent;
        silent.mode = HttpTestServer::Response::NeverAnswer;
        server.route("GET", "/upload/test.bin", silent);
        server.route("PUT", "/FavorJson/favorites_busy.json", HttpTestServer::Response(200));
        const QString path = dir.filePath(QStringLiteral("favorites_busy.json"));
        FavoriteManager favorites(path);
        favorites.addFavorite(QStringLiteral("1"), 1.0);

        TransferSlot slot;
        // A GET that is never answered holds the slot as another transfer would.
        QNetworkReply *download = network.get(QNetworkRequest(server.url(QStringLiteral("/upload/test.bin"))));
        QVERIFY(slot.occupy(download));
        FavoritesUploader uploader(&network, &slot, settingsFor(server.url()));

        QVERIFY(!uploader.uploadIfChanged(path));
        QTRY_COMPARE(server.requestCount(), 1); // the download only
        // Aborting the download frees the slot at once, before the reply is deleted.
        download->abort();
        QVERIFY(!slot.isBusy());
        download->deleteLater();

        QSignalSpy finished(&uploader, &FavoritesUploader::uploadFinished);
        // The declined call left the file pending, so with the slot free the same file now goes
        // out.
        QVERIFY(uploader.uploadIfChanged(path));
        QVERIFY(finished.wait());
        QCOMPARE(server.requests().constLast().method, QByteArray("PUT"));
    }

    void noBucketNoRequest()
    {
        const QString path = dir.filePath(QStringLiteral("favorites_none.json"));
        FavoriteManager favorites(path);
        favorites.addFavorite(QStringLiteral("1"), 1.0);
        TransferSlot slot;
        // The settings file does not exist, so the warning about bucketBaseUrl is expected before
        // the uploader is built; without a bucket it neither sends a request nor takes the slot.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\"bucketBaseUrl\" is not set")));
        FavoritesUploader uploader(&network, &slot, ServiceSettings(dir.filePath(QStringLiteral("absent.ini"))));
        QVERIFY(!uploader.uploadIfChanged(path));
        QVERIFY(!slot.isBusy());
    }
};

TREVANO_TEST_MAIN(TestFavoritesUploader)
#include "tst_favoritesuploader.moc"
