/*
 * Checks UserManager's silent login and the LoginGate start-up check against a local
 * HttpTestServer that services.ini points to. initTestCase starts the server once. Before each
 * test, init resets the server's routes and recorded requests, the in-memory session and
 * config.ini, so no test sees another's state. Each data-driven test routes GET /1/users/<id> to a
 * canned Response and starts the call. It then compares the autoLoginFinished argument, the token
 * header sent and the session fields left behind.
 */
#include "account/UserManager.h"
#include "app/LoginGate.h"
#include "data/ConfigPath.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ServicesIni.h"
#include "tests/support/TestMain.h"
#include "tests/support/UnboundedReplies.h"

#include <QDialog>

// Registers Response as a metatype so QTest data columns and QFETCH can carry it.
Q_DECLARE_METATYPE(HttpTestServer::Response)

// The session holder's silent login and the start-up gate built on it, against a loopback
// backend that services.ini points at.
class TestSession : public QObject
{
    Q_OBJECT

private:
    using Response = HttpTestServer::Response;

    // Writes the two session keys into the INI file at configPath(); sync() puts them on disk
    // before the gate test reads the same file.
    void storeSession(const QString &userId, const QString &token)
    {
        QSettings config(configPath(), QSettings::IniFormat);
        config.setValue("sessionToken", token);
        config.setValue("userId", userId);
        config.sync();
    }

    // One server for the whole class: it listens once in initTestCase, and init only resets its
    // routes and recorded requests between tests.
    HttpTestServer server;

private slots:
    void initTestCase()
    {
        // services.ini must name this server before any test sends a request, and initTestCase
        // runs ahead of every test.
        QVERIFY(server.listen());
        writeServices(server.url());
    }

    void init()
    {
        server.clearRoutes();
        server.clearRequests();
        // Without this, a session kept by the previous row would make the userId and sessionToken
        // checks of the next row meaningless.
        UserManager::instance()->clearSession();
        // Removing the file makes the gate rows see only what storeSession writes.
        QFile::remove(configPath());
    }

    void autoLoginAnswers_data()
    {
        QTest::addColumn<Response>("response");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("phone");
        const QByteArray json = "application/json";
        QTest::newRow("401 token refused") << Response(401, R"({"code":209,"error":"invalid session token"})", json)
                                           << false << QString();
        QTest::newRow("server error") << Response(500) << false << QString();
        // A 200 with a 200-byte body whose connection closes halfway must count as a failed login,
        // not as an empty answer.
        Response dropped(200, QByteArray(200, 'x'));
        dropped.mode = Response::CloseMidBody;
        QTest::newRow("connection dropped") << dropped << false << QString();
        // An empty or non-JSON 200 still passes the check, only with no phone.
        QTest::newRow("empty 200") << Response(200) << true << QString();
        QTest::newRow("non-JSON 200") << Response(200, "<html>", "text/html") << true << QString();
        QTest::newRow("phone") << Response(200, R"({"mobilePhoneNumber":"13812345678","username":"n"})", json)
                               << true << QStringLiteral("13812345678");
        // With an empty phone field the user name is taken instead; the row above shows that a
        // present number is used.
        QTest::newRow("no phone: user name") << Response(200, R"({"mobilePhoneNumber":"","username":"wx_7"})", json)
                                             << true << QStringLiteral("wx_7");
        // Every row from UnboundedReplies::rows() must end as a failed login with no phone.
        for (const UnboundedReplies::Row &row : UnboundedReplies::rows())
            QTest::newRow(row.name) << row.response << false << QString();
    }

    void autoLoginAnswers()
    {
        QFETCH(Response, response);
        QFETCH(bool, ok);
        QFETCH(QString, phone);
        // The check keeps its own short silence limit, not the backend's usual one: a wait on
        // that would outlast the spy's.
        ReplyLimits small = UnboundedReplies::small();
        // Both backend values are set far above the 20000 ms spy wait, so a check that used them
        // would still be waiting when the wait ends.
        small.backend = {60000, 60000};
        const UnboundedReplies::ScopedLimits limits(small);
        server.route("GET", "/1/users/u1", response);
        UserManager *session = UserManager::instance();
        QSignalSpy finished(session, &UserManager::autoLoginFinished);

        session->autoLogin("u1", "tok");
        // Stored at once, before any answer.
        QCOMPARE(session->userId, QStringLiteral("u1"));
        QCOMPARE(session->sessionToken, QStringLiteral("tok"));
        // 20000 ms bounds every row, including the dropped and unbounded replies.
        QVERIFY(finished.wait(20000));
        // Lets any second emission queued behind the first arrive, so size() == 1 really shows a
        // single signal.
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), ok);
        // The token passed to autoLogin must travel in the session-token header of the first
        // request.
        QCOMPARE(server.requests().first().header("X-Bmob-Session-Token"), QByteArray("tok"));
        // A failed check clears both fields; a passed one keeps them.
        QCOMPARE(session->userId, ok ? QStringLiteral("u1") : QString());
        QCOMPARE(session->sessionToken, ok ? QStringLiteral("tok") : QString());
        QCOMPARE(session->phone, phone);
    }

    // A login through the dialog replaces the session while the silent check still runs: the
    // check's late answer, good or bad, leaves the new session alone.
    void lateAutoLoginLeavesANewerSessionAlone_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("refused") << 401;
        QTest::newRow("accepted") << 200;
    }

    void lateAutoLoginLeavesANewerSessionAlone()
    {
        QFETCH(int, status);
        server.route("GET", "/1/users/old", Response(status, R"({"mobilePhoneNumber":"13900000000"})"));
        UserManager *session = UserManager::instance();
        QSignalSpy finished(session, &UserManager::autoLoginFinished);
        // The new session is written synchronously right after autoLogin returns, so it is in
        // place before any reply can be handled.
        session->autoLogin("old", "old-token");
        session->sessionToken = "new-token";
        session->userId = "new";
        session->phone = "13811112222";

        QVERIFY(finished.wait(20000));
        // The signal still carries the late answer's result, even though the session fields stay
        // untouched.
        QCOMPARE(finished.first().first().toBool(), status == 200);
        QCOMPARE(session->userId, QStringLiteral("new"));
        QCOMPARE(session->sessionToken, QStringLiteral("new-token"));
        QCOMPARE(session->phone, QStringLiteral("13811112222"));
    }

    void gate_data()
    {
        QTest::addColumn<QString>("storedToken");
        QTest::addColumn<Response>("response");
        QTest::addColumn<bool>("dialogRuns");
        // Only compared as zero versus more than zero, since the gate may run twice per row.
        QTest::addColumn<int>("requests");
        QTest::newRow("stored session accepted") << "tok" << Response(200, "{}") << false << 1;
        QTest::newRow("stored session refused") << "tok" << Response(401) << true << 1;
        Response silent;
        silent.mode = Response::NeverAnswer;
        QTest::newRow("no answer within the wait") << "tok" << silent << true << 1;
        // With an empty stored token, the gate goes to the dialog without sending anything.
        QTest::newRow("token missing: nothing sent") << "" << Response(200, "{}") << true << 0;
    }

    void gate()
    {
        QFETCH(QString, storedToken);
        QFETCH(Response, response);
        QFETCH(bool, dialogRuns);
        QFETCH(int, requests);
        server.route("GET", "/1/users/u1", response);
        storeSession("u1", storedToken);
        // The row with no answer produces this debug line when the gate stops waiting.
        // ignoreMessage declares it expected, and the break below keeps it to one occurrence.
        if (response.mode == Response::NeverAnswer)
            QTest::ignoreMessage(QtDebugMsg, "自动登录超时，强制切断等待！");

        // Each row runs the gate with the dialog rejecting and then accepting. This shows that the
        // result follows the dialog whenever it runs, and is true whenever it does not.
        for (int dialogResult : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
            int dialogRuns_ = 0;
            const bool in = LoginGate::letIn([&] {
                ++dialogRuns_;
                return dialogResult;
            });
            QCOMPARE(dialogRuns_, dialogRuns ? 1 : 0);
            QCOMPARE(in, !dialogRuns || dialogResult == QDialog::Accepted);
            if (response.mode == Response::NeverAnswer)
                break; // one 3000 ms wait is enough
        }
        // Checks only whether any request went out, not how many, since two gate runs can send
        // two.
        QCOMPARE(server.requestCount() > 0, requests > 0);
    }
};

TREVANO_TEST_MAIN(TestSession)
#include "tst_session.moc"
