/*
 * Tests the Standin server through real HTTP requests. init() builds a fresh listening server for
 * each test with an exact route, two prefix routes and a backend route, and send() makes each
 * request with QNetworkAccessManager and waits for its reply. The data-driven routes test checks
 * which handler answers each method and path. It also checks that every refusal carries an error
 * text with Han characters. The last test writes the services file and reads it back through
 * ServiceSettings, the way the program reads it.
 */
#include "data/ServiceSettings.h"
#include "tools/standin/Standin.h"
#include "tests/support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>

// The stand-in's own frame: routing, the backend key check and the services.ini it writes.
// Each service's routes are tested with the code that talks to them.
class TestStandin : public QObject
{
    Q_OBJECT

private:
    struct Answer
    {
        int status = 0;
        QByteArray body;
    };

    Answer send(const QByteArray &method, const QString &path, bool withKeys = false)
    {
        QNetworkRequest request(standin->url(path));
        if (withKeys) {
            const auto settings = standin->settings();
            request.setRawHeader("X-Bmob-Application-Id", settings.value("backendApplicationId").toUtf8());
            request.setRawHeader("X-Bmob-REST-API-Key", settings.value("backendRestApiKey").toUtf8());
        }
        QNetworkReply *reply = network.sendCustomRequest(request, method);
        // The spy is attached before isFinished is checked, so a reply that finishes between the
        // two is still caught, and one that has already finished needs no wait.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            finished.wait(20000);
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        // The reply belongs to the caller; deleteLater frees it once control is back in the event
        // loop.
        reply->deleteLater();
        return answer;
    }

    // The stand-in's texts that people read are in Chinese, like the program's own.
    static bool isChinese(const QString &text)
    {
        return text.contains(QRegularExpression(QStringLiteral("\\p{Han}")));
    }

    QNetworkAccessManager network;
    QScopedPointer<Standin> standin;

private slots:
    // Runs before every test function, so each test gets a new server on a new port; reset
    // destroys the previous one.
    void init()
    {
        standin.reset(new Standin);
        QVERIFY(standin->listen());
        // /a has both an exact and a prefix route. The table expects /a?q=1 to reach the exact
        // one, so the query takes no part in matching, and /ab to reach the prefix one.
        standin->route("GET", "/a", [](const Standin::Request &) { return Standin::Response(200, "exact"); });
        standin->routePrefix("GET", "/a", [](const Standin::Request &) { return Standin::Response(200, "short"); });
        // /a/b/ is longer than /a, so /a/b/x%20y picks this handler, and pathTail gives back the
        // decoded rest, "x y".
        standin->routePrefix("GET", "/a/b/", [](const Standin::Request &r) {
            return Standin::Response(200, Standin::pathTail(r, "/a/b/").toUtf8());
        });
        // Answers only when both key headers are present; without them the table expects 401.
        standin->backendRoute("GET", "/1/x", [](const Standin::Request &) { return Standin::Response(200, "in"); });
    }

    void listensOnLoopbackOnAChosenPort()
    {
        QCOMPARE(standin->baseUrl().host(), QStringLiteral("127.0.0.1"));
        QVERIFY(standin->baseUrl().port() > 0);
        QCOMPARE(standin->settings().value("backendBaseUrl"), standin->baseUrl().toString());
        QCOMPARE(standin->settings().value("backendApplicationId").size(), 32);
    }

    void routes_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withKeys");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("exact beats prefix") << QByteArray("GET") << "/a?q=1" << false << 200 << QByteArray("exact");
        QTest::newRow("prefix") << QByteArray("GET") << "/ab" << false << 200 << QByteArray("short");
        QTest::newRow("longest prefix, tail decoded") << QByteArray("GET") << "/a/b/x%20y" << false << 200
                                                      << QByteArray("x y");
        QTest::newRow("other method") << QByteArray("PUT") << "/a" << false << 404 << QByteArray();
        QTest::newRow("unknown path") << QByteArray("GET") << "/zz" << false << 404 << QByteArray();
        QTest::newRow("backend with keys") << QByteArray("GET") << "/1/x" << true << 200 << QByteArray("in");
        QTest::newRow("backend without keys") << QByteArray("GET") << "/1/x" << false << 401 << QByteArray();
    }

    void routes()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, withKeys);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        const Answer answer = send(method, path, withKeys);
        QCOMPARE(answer.status, status);
        // Bodies are compared only on success. Any refusal (404, 401) must instead be JSON whose
        // error field contains Han characters.
        if (status == 200)
            QCOMPARE(answer.body, body);
        else
            QVERIFY(isChinese(QJsonDocument::fromJson(answer.body).object().value("error").toString()));
    }

    void writesAMarkedOwnerOnlyServicesIni()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("services.ini");
        // The comma and space in the value check that ServiceSettings reads it back whole.
        standin->setSetting("installerPublisher", "Maker, Inc.");
        QVERIFY(standin->writeServicesIni(path));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readLine().trimmed(), QByteArray(Standin::kServicesIniMarker));
        // Neither group nor others may read the file, which holds the REST key checked below.
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

        // What the program itself reads back.
        const ServiceSettings read(path);
        QCOMPARE(read.value("backendBaseUrl"), standin->baseUrl().toString());
        QCOMPARE(read.value("backendRestApiKey"), standin->settings().value("backendRestApiKey"));
        QCOMPARE(read.value("installerPublisher"), QStringLiteral("Maker, Inc."));
    }
};

TREVANO_TEST_MAIN(TestStandin)
#include "tst_standin.moc"
