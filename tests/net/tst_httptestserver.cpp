#include "tests/support/HttpTestServer.h"
#include "tests/support/TestMain.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

// The loopback server is what every network test stands on, so its behaviours are checked
// here against QNetworkAccessManager, the client the program itself uses.
class TestHttpTestServer : public QObject
{
    Q_OBJECT

private:
    QNetworkReply *get(const QString &pathAndQuery)
    {
        return manager->get(QNetworkRequest(server.url(pathAndQuery)));
    }

    static bool waitFinished(QNetworkReply *reply, int ms = 5000)
    {
        if (reply->isFinished())
            return true;
        QSignalSpy finished(reply, &QNetworkReply::finished);
        return finished.wait(ms);
    }

    // Requests logged for one path; a client may retry on its own after a dropped connection.
    QList<HttpTestServer::Request> requestsTo(const QByteArray &path) const
    {
        QList<HttpTestServer::Request> matching;
        for (const HttpTestServer::Request &request : server.requests()) {
            if (request.path == path)
                matching << request;
        }
        return matching;
    }

    using Clients = std::vector<std::unique_ptr<QTcpSocket>>;

    // `count` raw connections that each send `raw` at once.
    Clients openClients(int count, const QByteArray &raw) const
    {
        Clients clients;
        for (int i = 0; i < count; ++i) {
            clients.push_back(std::make_unique<QTcpSocket>());
            clients.back()->connectToHost(QHostAddress::LocalHost, server.port());
            clients.back()->write(raw);
        }
        return clients;
    }

    static int countIn(const Clients &clients, QAbstractSocket::SocketState state)
    {
        return int(std::count_if(clients.cbegin(), clients.cend(),
                                 [state](const std::unique_ptr<QTcpSocket> &c) { return c->state() == state; }));
    }

    HttpTestServer server;
    // A fresh client per test, so no connection or retry carries over from the test before.
    QScopedPointer<QNetworkAccessManager> manager;

private slots:
    void initTestCase()
    {
        QVERIFY(server.listen());
        QVERIFY(server.port() > 0);
        QCOMPARE(server.url(QStringLiteral("/a?b=1")).host(), QStringLiteral("127.0.0.1"));
    }

    void init()
    {
        manager.reset(new QNetworkAccessManager);
        server.setHeadTimeout(HttpTestServer::DefaultHeadTimeoutMs);
        server.clearRoutes();
        server.clearRequests();
    }

    void routesOnMethodPathAndQuery_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("exact query") << "/items?id=7" << 200 << QByteArray("seven");
        QTest::newRow("other query") << "/items?id=8" << 200 << QByteArray("any");
        QTest::newRow("no query") << "/items" << 200 << QByteArray("any");
        QTest::newRow("unknown path") << "/nothing" << 404 << QByteArray("no route for GET /nothing");
    }

    void routesOnMethodPathAndQuery()
    {
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(QByteArray, body);

        server.route("GET", "/items", HttpTestServer::Response(200, "any", "text/plain"));
        server.route("GET", "/items", HttpTestServer::Response(200, "seven"), "id=7");
        server.route("POST", "/items", HttpTestServer::Response(201, "posted"));

        QNetworkReply *reply = get(target);
        QVERIFY(waitFinished(reply));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        QCOMPARE(reply->readAll(), body);
        reply->deleteLater();
    }

    void logsRequestWithWholeBody()
    {
        server.route("PUT", "/FavorJson/f.json", HttpTestServer::Response(200));
        QSignalSpy received(&server, &HttpTestServer::requestReceived);

        QByteArray payload(300 * 1024, 'x'); // well beyond one socket read
        payload[0] = 'A';
        payload[payload.size() - 1] = 'Z';
        QNetworkRequest request(server.url(QStringLiteral("/FavorJson/f.json?v=1")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
        request.setRawHeader("X-Test", "yes");
        QNetworkReply *reply = manager->put(request, payload);
        QVERIFY(waitFinished(reply));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        reply->deleteLater();

        QCOMPARE(received.count(), 1);
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(received.first().first().value<HttpTestServer::Request>().target,
                 QByteArray("/FavorJson/f.json?v=1"));
        const HttpTestServer::Request logged = server.requests().constFirst();
        QCOMPARE(logged.method, QByteArray("PUT"));
        QCOMPARE(logged.target, QByteArray("/FavorJson/f.json?v=1"));
        QCOMPARE(logged.path, QByteArray("/FavorJson/f.json"));
        QCOMPARE(logged.query, QByteArray("v=1"));
        QCOMPARE(logged.header("content-type"), QByteArray("application/octet-stream"));
        QCOMPARE(logged.header("X-TEST"), QByteArray("yes"));
        QCOMPARE(logged.body, payload);
    }

    void answersInTurnOnOneConnection()
    {
        server.routeSequence("GET", "/flaky",
                             {HttpTestServer::Response(500, "down"), HttpTestServer::Response(200, "up")});
        QList<int> statuses;
        for (int i = 0; i < 3; ++i) {
            QNetworkReply *reply = get(QStringLiteral("/flaky"));
            QVERIFY(waitFinished(reply));
            statuses << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            reply->deleteLater();
        }
        QCOMPARE(statuses, QList<int>({500, 200, 200}));
    }

    void delaysTheAnswer()
    {
        HttpTestServer::Response late(200, "late");
        late.delayMs = 150;
        server.route("GET", "/late", late);

        QElapsedTimer clock;
        clock.start();
        QNetworkReply *reply = get(QStringLiteral("/late"));
        QVERIFY(waitFinished(reply));
        QVERIFY(clock.elapsed() >= 140);
        QCOMPARE(reply->readAll(), QByteArray("late"));
        reply->deleteLater();
    }

    void neverAnswers()
    {
        HttpTestServer::Response silent;
        silent.mode = HttpTestServer::Response::NeverAnswer;
        server.route("GET", "/silent", silent);

        QNetworkRequest request(server.url(QStringLiteral("/silent")));
        request.setTransferTimeout(200);
        QNetworkReply *reply = manager->get(request);
        QVERIFY(waitFinished(reply));
        QCOMPARE(requestsTo("/silent").size(), 1);
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        reply->deleteLater();
    }

    void closesMidBody()
    {
        HttpTestServer::Response broken(200, QByteArray(4000, 'b'));
        broken.mode = HttpTestServer::Response::CloseMidBody;
        server.route("GET", "/broken", broken);

        QNetworkReply *reply = get(QStringLiteral("/broken"));
        QVERIFY(waitFinished(reply));
        QCOMPARE(reply->error(), QNetworkReply::RemoteHostClosedError);
        QVERIFY(reply->readAll().size() < 4000);
        reply->deleteLater();
    }

    void redirects()
    {
        server.route("GET", "/old", HttpTestServer::Response::redirect(server.url(QStringLiteral("/new"))));
        server.route("GET", "/new", HttpTestServer::Response(200, "moved here"));

        QNetworkRequest request(server.url(QStringLiteral("/old")));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply *reply = manager->get(request);
        QVERIFY(waitFinished(reply));
        QCOMPARE(reply->readAll(), QByteArray("moved here"));
        QCOMPARE(reply->url(), server.url(QStringLiteral("/new")));
        // Qt 5.15's client now and then sends the first request twice on its connection before
        // it follows the redirect, so only "at least once" holds for it.
        QVERIFY(!requestsTo("/old").isEmpty());
        QCOMPARE(requestsTo("/new").size(), 1);
        reply->deleteLater();
    }

    void streamsWithoutLength()
    {
        QByteArray payload;
        for (int i = 0; i < 500; ++i)
            payload += QByteArray::number(i) + ',';
        HttpTestServer::Response stream(200, payload);
        stream.mode = HttpTestServer::Response::StreamWithoutLength;
        stream.chunkSize = 400;
        stream.chunkIntervalMs = 5;
        server.route("GET", "/stream", stream);

        QNetworkReply *reply = get(QStringLiteral("/stream"));
        QVERIFY(waitFinished(reply));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QVERIFY(!reply->hasRawHeader("Content-Length"));
        QCOMPARE(reply->readAll(), payload);
        reply->deleteLater();
    }

    void headGetsNoBody()
    {
        HttpTestServer::Response head(200, "ignored");
        head.headers << HttpTestServer::Header("Last-Modified", "Mon, 14 Dec 2026 01:00:00 GMT");
        server.route("HEAD", "/upload/test.bin", head);

        QNetworkReply *reply = manager->head(QNetworkRequest(server.url(QStringLiteral("/upload/test.bin"))));
        QVERIFY(waitFinished(reply));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->rawHeader("Last-Modified"), QByteArray("Mon, 14 Dec 2026 01:00:00 GMT"));
        reply->deleteLater();

        // The connection stays usable after a HEAD.
        server.route("GET", "/after", HttpTestServer::Response(200, "ok"));
        QNetworkReply *next = get(QStringLiteral("/after"));
        QVERIFY(waitFinished(next));
        QCOMPARE(next->readAll(), QByteArray("ok"));
        next->deleteLater();
    }

    // Anyone on the machine can reach the port: a request the reader cannot frame within its
    // bounds is refused and its connection closed, nothing of it is kept, and the server goes
    // on answering others.
    void refusesWhatItCannotFrame_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("status");

        const QByteArray longField = "X-Long: " + QByteArray(HttpTestServer::MaxHeaderBytes, 'a');
        // The length is minus the head's 40 bytes: taken as it stands, nothing would be consumed.
        QTest::newRow("negative length undoing the head")
            << QByteArray("GET /x HTTP/1.1\r\nContent-Length: -40\r\n\r\n") << 400;
        QTest::newRow("negative length")
            << QByteArray("POST /x HTTP/1.1\r\nContent-Length: -1\r\n\r\nabc") << 400;
        QTest::newRow("length not a number")
            << QByteArray("POST /x HTTP/1.1\r\nContent-Length: ten\r\n\r\n") << 400;
        QTest::newRow("length beyond 64 bits")
            << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n") << 400;
        // Two lengths would let a client hide one request in the body of another.
        QTest::newRow("two lengths that differ")
            << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 3\r\ncontent-length: 40\r\n\r\nabc") << 400;
        QTest::newRow("chunked PUT")
            << QByteArray("PUT /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n") << 400;
        QTest::newRow("chunked POST with a length as well")
            << QByteArray("POST /x HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "3\r\nabc\r\n0\r\n\r\n")
            << 400;
        QTest::newRow("body over the cap, refused before it comes")
            << "POST /x HTTP/1.1\r\nContent-Length: " + QByteArray::number(HttpTestServer::MaxBodyBytes + 1)
                   + "\r\n\r\n"
            << 413;
        QTest::newRow("head over the cap, unterminated") << "GET /x HTTP/1.1\r\n" + longField << 413;
        QTest::newRow("head over the cap") << "GET /x HTTP/1.1\r\n" + longField + "\r\n\r\n" << 413;
    }

    void refusesWhatItCannotFrame()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, status);
        server.route("GET", "/x", HttpTestServer::Response(200, "fine"));
        server.route("POST", "/x", HttpTestServer::Response(200, "fine"));
        server.route("PUT", "/x", HttpTestServer::Response(200, "fine"));

        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.port());
        client.write(raw);
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::UnconnectedState, 5000);
        const QByteArray reply = client.readAll();
        QVERIFY2(reply.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '), reply.left(100).constData());
        QVERIFY(reply.contains("\r\nConnection: close\r\n"));
        QCOMPARE(server.requestCount(), 0);

        QNetworkReply *next = get(QStringLiteral("/x"));
        QVERIFY(waitFinished(next));
        QCOMPARE(next->readAll(), QByteArray("fine"));
        next->deleteLater();
    }

    // The same length twice is one length, as common servers take it.
    void takesARepeatedLengthAsOne()
    {
        server.route("POST", "/x", HttpTestServer::Response(200, "fine"));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.port());
        client.write("POST /x HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nabc");
        QTRY_VERIFY_WITH_TIMEOUT(client.bytesAvailable() > 0 && client.peek(1000).endsWith("fine"), 5000);
        QVERIFY(client.readAll().startsWith("HTTP/1.1 200 "));
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(server.requests().constFirst().body, QByteArray("abc"));
    }

    // A connection that does not send a whole head in time is closed without an answer,
    // however its bytes come, and also once it stays idle after an answer.
    void closesWhatSendsNoWholeHead_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("byteIntervalMs"); // 0: all at once
        QTest::addColumn<QByteArray>("reply");

        QTest::newRow("nothing sent") << QByteArray() << 0 << QByteArray();
        QTest::newRow("half a head") << QByteArray("GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\n") << 0 << QByteArray();
        // A byte every 20 ms takes well over the 200 ms the head may take as a whole.
        QTest::newRow("a head a byte at a time")
            << QByteArray("GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: yes\r\n\r\n") << 20 << QByteArray();
        QTest::newRow("idle after an answer")
            << QByteArray("GET /x HTTP/1.1\r\n\r\n") << 0
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\nfine");
    }

    void closesWhatSendsNoWholeHead()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, byteIntervalMs);
        QFETCH(QByteArray, reply);
        server.route("GET", "/x", HttpTestServer::Response(200, "fine", "text/plain"));
        server.setHeadTimeout(200);

        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.port());
        QTimer drip;
        int sent = 0;
        connect(&drip, &QTimer::timeout, &client, [&] {
            if (sent < raw.size())
                client.write(raw.mid(sent++, 1));
        });
        if (byteIntervalMs > 0)
            drip.start(byteIntervalMs);
        else
            client.write(raw);
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::UnconnectedState, 10000);
        QCOMPARE(client.readAll(), reply);
        QCOMPARE(server.requestCount(), reply.isEmpty() ? 0 : 1);
    }

    // The head time limit counts from when the connection last became idle: a client that
    // keeps using one connection is answered for as long as it goes on, well past the limit,
    // while one beside it that stays idle is closed.
    void keepsABusyConnection()
    {
        server.route("GET", "/x", HttpTestServer::Response(200, "fine", "text/plain"));
        server.setHeadTimeout(1000);
        QTcpSocket idle;
        idle.connectToHost(QHostAddress::LocalHost, server.port());
        QTcpSocket busy;
        busy.connectToHost(QHostAddress::LocalHost, server.port());
        const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\nfine";
        // A request a quarter of the limit after each answer, for four limits and more.
        for (int round = 1; round <= 16; ++round) {
            QTest::qWait(250);
            busy.write("GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            QTRY_VERIFY_WITH_TIMEOUT(busy.bytesAvailable() >= answer.size() || busy.state() != QAbstractSocket::ConnectedState,
                                     10000);
            QVERIFY2(busy.state() == QAbstractSocket::ConnectedState, qPrintable(QStringLiteral("closed before request %1").arg(round)));
            QCOMPARE(busy.read(answer.size()), answer);
        }
        QCOMPARE(idle.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(server.requestCount(), 16);
    }

    // At the cap, the connection that gives way is the one idle the longest, not the one that
    // opened first: a client that has just been answered keeps its connection.
    void theLongestIdleGivesWay()
    {
        server.route("GET", "/x", HttpTestServer::Response(200, "fine"));
        server.setHeadTimeout(600000);
        const QByteArray request = "GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        const auto answered = [](QTcpSocket *client) {
            return client->bytesAvailable() > 0 && client->peek(1000).endsWith("fine");
        };
        QTcpSocket first;
        first.connectToHost(QHostAddress::LocalHost, server.port());
        first.write(request);
        QTRY_VERIFY_WITH_TIMEOUT(answered(&first), 10000);
        first.readAll();
        // The others fill every place; each is answered, so the server holds them all.
        const Clients others = openClients(HttpTestServer::MaxConnections - 1, request);
        for (const auto &client : others)
            QTRY_VERIFY_WITH_TIMEOUT(answered(client.get()), 10000);
        first.write(request);
        QTRY_VERIFY_WITH_TIMEOUT(answered(&first), 10000);
        first.readAll();

        QNetworkReply *reply = get(QStringLiteral("/x"));
        QVERIFY(waitFinished(reply, 20000));
        QCOMPARE(reply->readAll(), QByteArray("fine"));
        reply->deleteLater();
        QTRY_COMPARE_WITH_TIMEOUT(countIn(others, QAbstractSocket::UnconnectedState), 1, 10000);
        QCOMPARE(first.state(), QAbstractSocket::ConnectedState);
    }

    // Connections beyond the cap take the places of those that have waited longest for a
    // head, so half-sent heads cannot keep a client out, however long they may wait.
    void answersPastHalfSentHeadsBeyondTheCap()
    {
        server.route("GET", "/x", HttpTestServer::Response(200, "fine"));
        server.setHeadTimeout(600000);
        const int beyond = 16;
        const Clients halfSent =
            openClients(HttpTestServer::MaxConnections + beyond, "GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(countIn(halfSent, QAbstractSocket::UnconnectedState) >= beyond, 20000);

        QNetworkReply *reply = get(QStringLiteral("/x"));
        QVERIFY(waitFinished(reply, 20000));
        QCOMPARE(reply->readAll(), QByteArray("fine"));
        reply->deleteLater();
        QTRY_VERIFY_WITH_TIMEOUT(countIn(halfSent, QAbstractSocket::UnconnectedState) >= beyond + 1, 20000);
    }

    // Connections busy with their requests are not closed for a newcomer: it waits until
    // one of them closes, and is then answered.
    void aNewcomerWaitsForAFreePlace()
    {
        HttpTestServer::Response silent;
        silent.mode = HttpTestServer::Response::NeverAnswer;
        server.route("GET", "/silent", silent);
        server.route("GET", "/x", HttpTestServer::Response(200, "fine"));
        Clients busy = openClients(HttpTestServer::MaxConnections, "GET /silent HTTP/1.1\r\n\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(), HttpTestServer::MaxConnections, 20000);

        QNetworkReply *reply = get(QStringLiteral("/x"));
        QSignalSpy received(&server, &HttpTestServer::requestReceived);
        QVERIFY(!received.wait(300)); // a bound for the test only: the newcomer may not be read now
        busy.front()->abort();
        QVERIFY(waitFinished(reply, 20000));
        QCOMPARE(reply->readAll(), QByteArray("fine"));
        reply->deleteLater();
        QCOMPARE(countIn(busy, QAbstractSocket::ConnectedState), HttpTestServer::MaxConnections - 1);
    }
};

TREVANO_TEST_MAIN(TestHttpTestServer)
#include "tst_httptestserver.moc"
