/*
 * Drives BackendClient against a local HttpTestServer that records each request it receives. The
 * tests check the exact method, target, headers and body of every request kind, the
 * percent-encoding of where filters, and how server errors and non-JSON bodies reach the reply.
 * They also check that reply size caps hold, that a busy GUI thread bounds how much is read ahead,
 * and how an unconfigured client and a destroyed context behave. Each test builds its client from
 * settings(), which writes the server's address first.
 */
#include "account/BackendClient.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ServicesIni.h"
#include "tests/support/TestMain.h"
#include "tests/support/UnboundedReplies.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QThread>

#include <atomic>

// QTest::addColumn and QFETCH can hold only types known to the meta-type system, so these two must
// be declared to be used as data columns.
Q_DECLARE_METATYPE(BackendRequest)
Q_DECLARE_METATYPE(HttpTestServer::Response)

class TestBackendClient : public QObject
{
    Q_OBJECT

private:
    ServiceSettings settings(const QUrl &baseUrl)
    {
        // The ServiceSettings below is constructed only after this call has written the address.
        writeServices(baseUrl); // an empty address leaves the backend unconfigured
        return ServiceSettings();
    }

    // Sends and waits for the handler; returns the reply it saw.
    BackendReply roundTrip(BackendClient &client, const BackendRequest &request)
    {
        BackendReply seen;
        bool called = false;
        // The handler captures locals by reference; it is safe only because roundTrip does not
        // return until the handler has run or the wait has failed.
        client.send(request, this, [&](const BackendReply &reply) {
            seen = reply;
            called = true;
        });
        // QTRY_VERIFY returns from the function it sits in when it fails, so it is wrapped in a
        // void lambda. On a timeout the test is already marked failed and a default reply comes
        // back.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(called, 20000); }();
        return seen;
    }

    // Listens once for the whole class; init() clears routes and recorded requests so each row
    // starts with none.
    HttpTestServer server;

private slots:
    void initTestCase() { QVERIFY(server.listen()); }

    void init()
    {
        server.clearRoutes();
        server.clearRequests();
    }

    void sendsTheCommonForm_data()
    {
        QTest::addColumn<BackendRequest>("request");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QByteArray>("connection");
        // An empty token means the header must be absent, since header() then yields an empty
        // value; connection is checked only when it is non-empty.
        QTest::addColumn<QByteArray>("body"); // compact JSON; empty for none

        QTest::newRow("version") << BackendRequest::latestAppVersion() << QByteArray("GET")
            << QByteArray("/1/classes/AppVersion?order=-versionCode&limit=1") << QByteArray()
            << QByteArray() << QByteArray();
        QTest::newRow("user") << BackendRequest::currentUser("u1", "tok-1") << QByteArray("GET")
            << QByteArray("/1/users/u1") << QByteArray("tok-1") << QByteArray() << QByteArray();
        QTest::newRow("sms") << BackendRequest::requestSmsCode("13800000000") << QByteArray("POST")
            << QByteArray("/1/requestSmsCode") << QByteArray() << QByteArray("close")
            << QByteArray(R"({"mobilePhoneNumber":"13800000000"})");
        // Bodies are compared after recompacting, and QJsonObject sorts its keys, so each expected
        // body lists its keys alphabetically.
        QTest::newRow("login") << BackendRequest::phoneLogin("13800000000", "123456")
            << QByteArray("POST") << QByteArray("/1/users") << QByteArray() << QByteArray("close")
            << QByteArray(R"({"mobilePhoneNumber":"13800000000","smsCode":"123456"})");
        QTest::newRow("bind") << BackendRequest::bindWechat("u1", "tok-2", "oid") << QByteArray("PUT")
            << QByteArray("/1/users/u1") << QByteArray("tok-2") << QByteArray()
            << QByteArray(R"({"password":"oid","wechatOpenId":"oid"})");
        QTest::newRow("scene") << BackendRequest::createScene("s-1") << QByteArray("POST")
            << QByteArray("/1/classes/AuthScene") << QByteArray() << QByteArray()
            << QByteArray(R"({"sceneId":"s-1","status":"pending"})");
        QTest::newRow("poll") << BackendRequest::findScene("s-1") << QByteArray("GET")
            << QByteArray("/1/classes/AuthScene?where=%7B%22sceneId%22%3A%22s-1%22%7D")
            << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("delete") << BackendRequest::deleteScene("row9") << QByteArray("DELETE")
            << QByteArray("/1/classes/AuthScene/row9") << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("lookup") << BackendRequest::findUserByOpenId("o_1") << QByteArray("GET")
            << QByteArray("/1/classes/_User?where=%7B%22wechatOpenId%22%3A%22o_1%22%7D")
            << QByteArray() << QByteArray() << QByteArray();
        // The plus and slash in the password must arrive as %2B and %2F, or a server could read
        // them as a space and a path separator.
        QTest::newRow("silent login") << BackendRequest::wechatLogin("13800000000", "o+1/2")
            << QByteArray("GET") << QByteArray("/1/login?username=13800000000&password=o%2B1%2F2")
            << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("notices (fixed text)") << BackendRequest::activeNotices() << QByteArray("GET")
            << QByteArray("/1/classes/SystemNotice?where=%7B%22isActive%22%3Atrue%7D")
            << QByteArray() << QByteArray() << QByteArray();
        // The slash, dots and question mark are escaped, so the id stays one path segment with no
        // query.
        QTest::newRow("id made one segment") << BackendRequest::currentUser("a/../b?x", "t")
            << QByteArray("GET") << QByteArray("/1/users/a%2F..%2Fb%3Fx") << QByteArray("t")
            << QByteArray() << QByteArray();
    }

    void sendsTheCommonForm()
    {
        QFETCH(BackendRequest, request);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, connection);
        QFETCH(QByteArray, body);

        // Routing uses only the path, so the poll row routes "/1/classes/AuthScene"; the full
        // target with its query is compared afterwards.
        server.route(method, target.split('?').first(), HttpTestServer::Response(200, "{}"));
        // A base address with a trailing slash must not double the path's slash.
        BackendClient client(settings(server.url(QStringLiteral("/"))));
        QVERIFY(roundTrip(client, request).ok);

        QCOMPARE(server.requestCount(), 1);
        const HttpTestServer::Request seen = server.requests().first();
        QCOMPARE(seen.method, method);
        QCOMPARE(seen.target, target);
        QCOMPARE(seen.header("X-Bmob-Application-Id"), QByteArray("0123456789abcdef0123456789abcdef"));
        QCOMPARE(seen.header("X-Bmob-REST-API-Key"), QByteArray("fedcba9876543210fedcba9876543210"));
        QCOMPARE(seen.header("X-Bmob-Session-Token"), token);
        if (!connection.isEmpty())
            QCOMPARE(seen.header("Connection").toLower(), connection);
        if (body.isEmpty()) {
            QVERIFY(seen.header("Content-Type").isEmpty());
            QVERIFY(seen.body.isEmpty());
        } else {
            QCOMPARE(seen.header("Content-Type"), QByteArray("application/json"));
            // The body must be sent indented with four spaces, yet its content is compared in
            // compact form.
            QVERIFY2(seen.body.contains("\n    \""), "the body is indented JSON");
            QCOMPARE(QJsonDocument::fromJson(seen.body).toJson(QJsonDocument::Compact), body);
        }
    }

    void encodesWhere_data()
    {
        QTest::addColumn<QJsonObject>("where");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("flag") << QJsonObject{{"isActive", true}}
                              << QByteArray("%7B%22isActive%22%3Atrue%7D");
        // Letters, digits and -._~ pass through unescaped, while braces, quotes and the colon are
        // escaped.
        QTest::newRow("unreserved kept") << QJsonObject{{"sceneId", "aZ09-._~"}}
                                         << QByteArray("%7B%22sceneId%22%3A%22aZ09-._~%22%7D");
        QTest::newRow("space, plus, slash, ampersand")
            << QJsonObject{{"k", "a b+c/d&e"}}
            << QByteArray("%7B%22k%22%3A%22a%20b%2Bc%2Fd%26e%22%7D");
        // Non-ASCII text is encoded as its UTF-8 bytes, one %XX for each of the three bytes.
        QTest::newRow("UTF-8 bytes") << QJsonObject{{"k", QStringLiteral("饰")}}
                                     << QByteArray("%7B%22k%22%3A%22%E9%A5%B0%22%7D");
    }

    void encodesWhere()
    {
        QFETCH(QJsonObject, where);
        QFETCH(QByteArray, encoded);
        QCOMPARE(BackendRequest::encodeWhere(where), encoded);
    }

    void failedRepliesCarryTheServerText()
    {
        // A 401 whose JSON carries an error field must surface that field as errorText, together
        // with the status.
        server.route("GET", "/1/users/u1",
                     HttpTestServer::Response(401, R"({"code":209,"error":"invalid session token"})",
                                              "application/json"));
        // A 200 with a body that is not JSON still counts as ok; the raw body is kept, and
        // serverError falls back to the given text.
        server.route("GET", "/1/users/u2", HttpTestServer::Response(200, "not json"));
        BackendClient client(settings(server.url()));

        const BackendReply refused = roundTrip(client, BackendRequest::currentUser("u1", "t"));
        QVERIFY(!refused.ok);
        QCOMPARE(refused.httpStatus, 401);
        QCOMPARE(refused.errorText, QStringLiteral("invalid session token"));

        const BackendReply plain = roundTrip(client, BackendRequest::currentUser("u2", "t"));
        QVERIFY(plain.ok);
        QVERIFY(plain.json.isEmpty());
        QCOMPARE(plain.body, QByteArray("not json"));
        QCOMPARE(plain.serverError(QStringLiteral("fallback")), QStringLiteral("fallback"));
    }

    // Every reply is read up to the cap and no further, and a silent server is given up on;
    // what was cut off fails with a text that says why.
    void boundsTheReply_data()
    {
        using Response = HttpTestServer::Response;
        QTest::addColumn<Response>("response");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("errorText");
        const int cap = int(UnboundedReplies::small().maxBytes);
        // A body of exactly the cap must be read whole, so the cap is inclusive.
        QTest::newRow("at the cap: read whole") << Response(200, QByteArray(cap, ' ')) << true << QString();
        Response slow(200, QByteArray(cap, ' '));
        slow.mode = Response::StreamWithoutLength;
        // The body arrives in four chunks 100 ms apart with no Content-Length, so the reader
        // cannot know the size up front.
        slow.chunkSize = cap / 4;
        slow.chunkIntervalMs = 100; // each pause shorter than the silence limit
        QTest::newRow("at the cap, slowly, without a length") << slow << true << QString();
        // Packed bodies that unpack past the cap are among the shared rows.
        for (const UnboundedReplies::Row &row : UnboundedReplies::rows())
            QTest::newRow(row.name) << row.response << false << row.errorText;
    }

    void boundsTheReply()
    {
        QFETCH(HttpTestServer::Response, response);
        QFETCH(bool, ok);
        QFETCH(QString, errorText);
        // Held for the whole function, so the round trip below runs while it exists.
        const UnboundedReplies::ScopedLimits limits;
        server.route("GET", "/1/users/u1", response);
        BackendClient client(settings(server.url()));
        const BackendReply reply = roundTrip(client, BackendRequest::currentUser("u1", "t"));
        QCOMPARE(reply.ok, ok);
        QCOMPARE(reply.errorText, errorText);
        // A reply cut off at the cap keeps no body at all, so a failed row must end with size 0.
        QCOMPARE(reply.body.size(), ok ? int(UnboundedReplies::small().maxBytes) : 0);
    }

    // However long the GUI thread is kept busy, Qt's network thread takes no more of a reply
    // than a few buffers hold, for a request with a body as for one without. The server runs
    // in a thread of its own, so it goes on sending meanwhile, as a server elsewhere would.
    void readsAheadOnlyItsBuffer_data()
    {
        QTest::addColumn<BackendRequest>("request");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("without a body") << BackendRequest::currentUser("u1", "t") << QByteArray("GET")
                                        << QByteArray("/1/users/u1");
        QTest::newRow("with a body") << BackendRequest::phoneLogin("13800000000", "123456")
                                     << QByteArray("POST") << QByteArray("/1/users");
    }

    void readsAheadOnlyItsBuffer()
    {
        QFETCH(BackendRequest, request);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        // The server gets its own thread, so it keeps sending while the test thread sleeps.
        QThread thread;
        thread.start();
        QObject serverSide;
        serverSide.moveToThread(&thread);
        HttpTestServer *endless = nullptr;
        std::atomic<bool> asked{false};
        // The blocking call makes sure endless is set and listening before the test thread reads
        // it.
        QMetaObject::invokeMethod(&serverSide, [&] {
            endless = new HttpTestServer;
            HttpTestServer::Response response(200);
            response.mode = HttpTestServer::Response::EndlessChunked;
            endless->route(method, path, response);
            // asked is atomic because it is written in the server thread and read in the test
            // thread.
            connect(endless, &HttpTestServer::requestReceived, endless, [&] { asked = true; });
            endless->listen();
        }, Qt::BlockingQueuedConnection);
        const auto stop = qScopeGuard([&] {
            // The server is deleted in its own thread before that thread is stopped, and the guard
            // does this even when a check returns early.
            QMetaObject::invokeMethod(&serverSide, [endless] { delete endless; }, Qt::BlockingQueuedConnection);
            thread.quit();
            thread.wait();
        });
        // A port of 0 would mean listen() failed in the server thread.
        QVERIFY(endless->port() != 0);

        BackendClient client(settings(endless->url()));
        client.send(request, this, [](const BackendReply &) {});
        // Measuring starts only once the request has arrived, so connection set-up is not counted.
        QTRY_VERIFY_WITH_TIMEOUT(asked, 20000);
        const qint64 before = endless->bytesSent();
        // The test thread sleeps without running its event loop, so any bytes taken meanwhile were
        // pulled by Qt's network thread alone.
        QThread::msleep(1000); // a long paint, or a large table filling
        const qint64 taken = endless->bytesSent() - before;
        // The sockets' buffers at both ends and the reader's own hold a few MiB at most; a reader
        // that does not wait takes in tens of MiB a second.
        QVERIFY2(taken < 16 * 1024 * 1024, qPrintable(QStringLiteral("%1 KiB taken in").arg(taken / 1024)));
    }

    void unconfiguredFailsLaterWithoutSending()
    {
        BackendClient client(settings(QUrl()));
        QVERIFY(!client.isConfigured());
        bool called = false;
        BackendReply seen;
        // Starting as true lets the later check prove that the handler itself set ok to false.
        seen.ok = true;
        // An unconfigured client returns no reply object, but it still calls the handler.
        QVERIFY(!client.send(BackendRequest::activeNotices(), this, [&](const BackendReply &reply) {
            called = true;
            seen = reply;
        }));
        QVERIFY2(!called, "the failure arrives from the event loop, as a reply would");
        QTRY_VERIFY(called);
        QVERIFY(!seen.ok);
        QCOMPARE(server.requestCount(), 0);
    }

    void destroyedContextIsNotCalled()
    {
        server.route("GET", "/1/users/u1", HttpTestServer::Response(200, "{}"));
        BackendClient client(settings(server.url()));
        auto *context = new QObject;
        bool called = false;
        // The returned reply outlives the context, so its finished signal can still be waited on.
        QNetworkReply *reply = client.send(BackendRequest::currentUser("u1", "t"), context,
                                           [&](const BackendReply &) { called = true; });
        QVERIFY(reply);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        delete context;
        QVERIFY(finished.wait(20000));
        // Delivers anything queued after finished before checking that the handler stayed silent.
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }
};

// The class is declared in this .cpp with Q_OBJECT, so the moc output included below must be
// compiled with it.
TREVANO_TEST_MAIN(TestBackendClient)
#include "tst_backendclient.moc"
