/*
 * Tests UpdateManager::checkForUpdate against a local HttpTestServer serving the AppVersion class.
 * Each test builds its own UpdateManager, starts one check, waits for the reply through the
 * manager's BackendClient child, and counts the updateAvailable and noUpdateAvailable signals. The
 * table covers how reply fields are parsed and which replies emit nothing at all. Other tests
 * check the request's form, replies that are cut off, and a backend that is not configured.
 */
#include "account/BackendClient.h"
#include "cloud/UpdateManager.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TestMain.h"
#include "tests/support/ServicesIni.h"
#include "tests/support/UnboundedReplies.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

Q_DECLARE_METATYPE(HttpTestServer::Response)

class TestUpdateCheck : public QObject
{
    Q_OBJECT

private:
    HttpTestServer server;
    const QByteArray versionPath = "/1/classes/AppVersion";

    // Waits until the reply to the check just sent has been handled.
    static bool waitForReply(UpdateManager &manager)
    {
        auto *client = manager.findChild<BackendClient *>();
        return client && QSignalSpy(client->networkAccessManager(), &QNetworkAccessManager::finished).wait(10000);
    }

private slots:
    void initTestCase() { QVERIFY(server.listen()); }
    void init()
    {
        server.clearRoutes();
        server.clearRequests();
        writeServices(server.url());
    }
    void cleanupTestCase() { removeServices(); }

    void versionTable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // "update" expects one updateAvailable, "none" expects one noUpdateAvailable, and "silent"
        // expects neither signal.
        QTest::addColumn<QString>("outcome"); // "update", "none" or "silent"
        QTest::addColumn<bool>("forced");

        // %1 and %2 are replaced as bytes by body(), not through QString::arg. The default extra
        // adds "isForce":true, so body("104", "") gives a row with no isForce at all.
        const QByteArray row = R"({"results":[{"versionCode":%1,"versionName":"v1.0.4",)"
                               R"("downloadUrl":"http://example.invalid/setup.exe",)"
                               R"("releaseNotes":"修复\\n改进"%2}]})";
        auto body = [&row](const char *code, const char *extra = ",\"isForce\":true") {
            return QByteArray(row).replace("%1", code).replace("%2", extra);
        };
        // Code 103 counts as the current version: noUpdateAvailable, with no offer.
        QTest::newRow("same version") << 200 << body("103") << "none" << false;
        QTest::newRow("newer, forced") << 200 << body("104") << "update" << true;
        QTest::newRow("newer, not forced") << 200 << body("104", ",\"isForce\":false") << "update" << false;
        QTest::newRow("newer, isForce missing") << 200 << body("104", "") << "update" << false;
        // isForce counts only as a JSON boolean; when it is missing or given as a string, the
        // offer is not forced.
        QTest::newRow("newer, isForce as text") << 200 << body("104", ",\"isForce\":\"true\"") << "update" << false;
        // A versionCode that is a string, fractional or missing still gives "none", not silence.
        QTest::newRow("code as text") << 200 << body("\"104\"") << "none" << false;
        QTest::newRow("code not integral") << 200 << body("104.5") << "none" << false;
        QTest::newRow("code missing") << 200 << QByteArray(R"({"results":[{"versionName":"x"}]})") << "none" << false;
        // Empty or missing results, a 500 status or a body that is not JSON emit neither signal.
        QTest::newRow("empty results") << 200 << QByteArray(R"({"results":[]})") << "silent" << false;
        QTest::newRow("no results") << 200 << QByteArray(R"({"error":"x"})") << "silent" << false;
        QTest::newRow("server error") << 500 << body("104") << "silent" << false;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>busy</html>") << "silent" << false;
    }

    void versionTable()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        QFETCH(bool, forced);
        // The route includes this exact query, so the check must ask for only the newest version,
        // in descending order.
        server.route("GET", versionPath, HttpTestServer::Response(status, body, "application/json"),
                     "order=-versionCode&limit=1");

        UpdateManager manager;
        QSignalSpy available(&manager, &UpdateManager::updateAvailable);
        QSignalSpy notAvailable(&manager, &UpdateManager::noUpdateAvailable);
        manager.checkForUpdate();
        QVERIFY(waitForReply(manager));

        QCOMPARE(available.count(), outcome == QLatin1String("update") ? 1 : 0);
        QCOMPARE(notAvailable.count(), outcome == QLatin1String("none") ? 1 : 0);
        if (!available.isEmpty()) {
            // The first argument of the first emission, read back as a VersionInfo.
            const auto info = available.first().first().value<VersionInfo>();
            QCOMPARE(info.versionCode, 104);
            QCOMPARE(info.versionName, QStringLiteral("v1.0.4"));
            QCOMPARE(info.downloadUrl, QStringLiteral("http://example.invalid/setup.exe"));
            // The raw-string JSON escape decodes to a single backslash, so the notes hold a
            // literal backslash followed by n rather than a line break.
            QCOMPARE(info.releaseNotes, QStringLiteral("修复\\n改进"));
            QCOMPARE(info.isForce, forced);
        }
    }

    // A server that never ends its reply, or stops answering, is given up on; the check then
    // says nothing, as for any failed query.
    void cutOffQueryIsSilent_data()
    {
        QTest::addColumn<HttpTestServer::Response>("response");
        for (const UnboundedReplies::Row &row : UnboundedReplies::rows())
            QTest::newRow(row.name) << row.response;
    }

    void cutOffQueryIsSilent()
    {
        QFETCH(HttpTestServer::Response, response);
        const UnboundedReplies::ScopedLimits limits;
        server.route("GET", versionPath, response);
        UpdateManager manager;
        QSignalSpy available(&manager, &UpdateManager::updateAvailable);
        QSignalSpy notAvailable(&manager, &UpdateManager::noUpdateAvailable);
        manager.checkForUpdate();
        QVERIFY(waitForReply(manager));
        // Runs events after the finished signal, so an emission queued behind it would still be
        // counted.
        QCoreApplication::processEvents();
        QVERIFY(available.isEmpty() && notAvailable.isEmpty());
    }

    void requestForm()
    {
        server.route("GET", versionPath, HttpTestServer::Response(200, R"({"results":[]})"));
        UpdateManager manager;
        manager.checkForUpdate();
        QVERIFY(waitForReply(manager));
        QCOMPARE(server.requestCount(), 1);
        const HttpTestServer::Request request = server.requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.target, QByteArray("/1/classes/AppVersion?order=-versionCode&limit=1"));
        QCOMPARE(request.header("X-Bmob-Application-Id"), QByteArray("0123456789abcdef0123456789abcdef"));
        QCOMPARE(request.header("X-Bmob-REST-API-Key"), QByteArray("fedcba9876543210fedcba9876543210"));
        QVERIFY(request.header("X-Bmob-Session-Token").isEmpty());
        QVERIFY(request.header("Content-Type").isEmpty());
    }

    void unconfiguredBackendSendsNothing()
    {
        writeServices(QUrl());
        UpdateManager manager;
        QSignalSpy available(&manager, &UpdateManager::updateAvailable);
        QSignalSpy notAvailable(&manager, &UpdateManager::noUpdateAvailable);
        manager.checkForUpdate();
        // No reply object right after the call shows no request was started; the server count
        // after events confirms it.
        QVERIFY(!manager.findChild<QNetworkReply *>());
        QCoreApplication::processEvents();
        QCOMPARE(server.requestCount(), 0);
        QVERIFY(available.isEmpty() && notAvailable.isEmpty());
    }
};

TREVANO_TEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
