/*
 * Drives LoginDialog end to end against a local Standin HTTP server: widgets are found by object
 * name, filled and clicked, and each test waits on the message label and then checks the server's
 * request log. initTestCase starts the server, points services.ini at it and routes every http URL
 * the dialog opens into openUrl(), so the test stands in for the browser. init() runs before each
 * test and clears routes, the request log, the session, config.ini and the opened pages; the
 * Standin's own users are not reset. Tests that rewrite services.ini put the Standin's version
 * back with a scope guard, because QTest macros return early on failure.
 */
#include "account/LoginDialog.h"
#include "account/UserManager.h"
#include "data/ConfigPath.h"
#include "data/ServiceSettings.h"
#include "tests/support/Child.h"
#include "tests/support/ServicesIni.h"
#include "tests/support/TestMain.h"
#include "tests/support/UnboundedReplies.h"
#include "tools/standin/Standin.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTcpServer>
#include <QUrlQuery>

#include <memory>

// Lets Response be a QTest data column and a QFETCH value; addColumn<Response> would not compile
// without it.
Q_DECLARE_METATYPE(HttpTestServer::Response)

// How services.ini differs from the stand-in's own.
enum class Services { Standin, NoPageAddress, NothingListens };
// Needed for addColumn<Services> and QFETCH(Services, ...), the same way as Response above.
Q_DECLARE_METATYPE(Services)

// The login dialog against the stand-in backend (stateful: SMS codes, users, sessions, login
// scenes and the WeChat callback); single answers are replaced by routes on its server where a
// test needs a failure. The browser is this test: opened pages land in openUrl().
class TestLoginDialog : public QObject
{
    Q_OBJECT

public slots:
    // setUrlHandler calls this by its name, so it must stay a slot that takes a QUrl; renaming it
    // turns every opened page into a handler warning. Pages are appended in the order they are
    // opened.
    void openUrl(const QUrl &url) { opened << url; }

private:
    using Response = HttpTestServer::Response;

    QString message(LoginDialog &dialog) { return child<QLabel>(&dialog, "msgLabel")->text(); }

    // Counts only exact method and path matches; the bool adds as 0 or 1. Example: a log of POST
    // /1/users, GET /1/login and POST /1/users gives 2 for ("POST", "/1/users"). It relies on
    // setKeepLog(true) from initTestCase, and on init() clearing the log so that counts are per
    // test.
    int requestsTo(const QByteArray &method, const QByteArray &path) const
    {
        int count = 0;
        for (const auto &request : standin->server().requests())
            count += request.method == method && request.path == path;
        return count;
    }

    // Matches by prefix, for paths that end in an object id: "/1/users/" matches "/1/users/abc"
    // but not "/1/users" itself, so a login POST is never counted as a binding PUT.
    QList<Standin::Request> requestsStartingWith(const QByteArray &method, const QByteArray &prefix) const
    {
        QList<Standin::Request> found;
        for (const auto &request : standin->server().requests()) {
            if (request.method == method && request.path.startsWith(prefix))
                found << request;
        }
        return found;
    }

    // Asks for a code with the send-code button and returns the code the stand-in printed.
    QString sendCode(LoginDialog &dialog, const char *phoneEdit, const char *button, const QString &phone)
    {
        // Both the phone edit and the button are named by the caller, so the same helper serves
        // the phone page and the binding page.
        child<QLineEdit>(&dialog, phoneEdit)->setText(phone);
        child<QPushButton>(&dialog, button)->click();
        // QTRY_COMPARE ends with a bare return, which cannot compile in a function that returns a
        // QString, so it runs inside a void lambda. On failure only the lambda returns: the test
        // is already marked failed and the helper goes on.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(message(dialog), QStringLiteral("验证码发送成功"), 20000); }();
        // Takes the last space-separated field of what the Standin last said, e.g. "... 654321"
        // gives "654321". The field is read only after the success text has appeared.
        return Standin::lastSaid().section(QLatin1Char(' '), -1);
    }

    // The user confirms in the browser: the callback address of the opened page, with the
    // scene as state and the chosen WeChat user as code.
    void confirmInBrowser(const QUrl &page, const QString &openId)
    {
        const QUrlQuery query(page);
        // The page carries redirect_uri percent-encoded, so it is read fully decoded to get a
        // usable URL.
        QUrl callback(query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
        // setQuery replaces any query of the callback. state sends back the scene that the dialog
        // created, and code sends the chosen open id, which later shows up in the binding body.
        callback.setQuery(QStringLiteral("state=%1&code=%2").arg(query.queryItemValue("state"), openId));
        // Uses the test's own network manager, not the dialog's, as a browser would.
        QNetworkReply *reply = browser.get(QNetworkRequest(callback));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(20000));
        // The callback page must confirm the scene; without this the dialog's poll would never see
        // a confirmed scene.
        QVERIFY(QString::fromUtf8(reply->readAll()).contains(QStringLiteral("已确认登录")));
        reply->deleteLater();
    }

    // Clicks the WeChat tab and waits for the browser page to be opened and the poll to run.
    QUrl startWechat(LoginDialog &dialog)
    {
        // Cleared first, so that a size of 1 means this very click opened the page.
        opened.clear();
        child<QPushButton>(&dialog, "tabWeChatBtn")->click();
        // Wrapped in a lambda for the same reason as in sendCode. If the wait fails, value(0)
        // gives an empty QUrl instead of reading out of range.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 20000); }();
        return opened.value(0);
    }

    // Every reply of the dialog has been handled once this returns, including those of the
    // requests the handlers sent meanwhile (the server has logged those).
    static void waitForReplies(LoginDialog &dialog)
    {
        // Each round rescans the dialog's child replies, because a handler may send a new request
        // as an earlier reply finishes. Waiting once would miss those. Twenty rounds bound a
        // dialog that keeps sending.
        for (int round = 0; round < 20; ++round) {
            QNetworkReply *running = nullptr;
            for (QNetworkReply *reply : dialog.findChildren<QNetworkReply *>()) {
                // When several replies run, the last one found is waited on, and the next round
                // picks up the rest.
                if (reply->isRunning())
                    running = reply;
            }
            if (!running)
                return;
            QSignalSpy finished(running, &QNetworkReply::finished);
            QVERIFY(finished.wait(20000));
        }
        QFAIL("the dialog kept sending");
    }

    // QSettings cannot be copied; returning the prvalue works because C++17 guarantees copy
    // elision. Each call opens the file again, so it reads what the dialog has just written.
    QSettings config() { return QSettings(configPath(), QSettings::IniFormat); }

    // An address on this computer where nothing listens; empty when none could be found.
    static QUrl addressNobodyListensOn()
    {
        // Listens on a free local port chosen by the system, notes the port and closes the
        // listener, so a connection to that port is refused. Callers check for the empty URL with
        // QVERIFY.
        QTcpServer closed;
        if (!closed.listen(QHostAddress::LocalHost))
            return QUrl();
        const QUrl address(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        return address;
    }

    // Created once in initTestCase and shared by all tests; per-test state is reset in init().
    std::unique_ptr<Standin> standin;
    // Used only by confirmInBrowser, so that the callback request does not go through the dialog's
    // own network access.
    QNetworkAccessManager browser;
    // Pages the dialog asked the desktop to open. init() and startWechat clear it, and tests read
    // "nothing opened" from its emptiness.
    QList<QUrl> opened;

private slots:
    void initTestCase()
    {
        standin = std::make_unique<Standin>();
        QVERIFY(standin->listen());
        standin->installServices();
        // Without the log, requestsTo and requestsStartingWith would find nothing.
        standin->server().setKeepLog(true);
        // Every test starts from the services.ini that points at the Standin; the scope guards in
        // tests that change it write this file again.
        QVERIFY(standin->writeServicesIni(ServiceSettings::defaultFilePath()));
        // From here on, QDesktopServices::openUrl for any http URL calls openUrl() on this object
        // instead of a real browser.
        QDesktopServices::setUrlHandler("http", this, "openUrl");
    }

    // Removes the handler so that it does not outlive this test object.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler("http"); }

    void init()
    {
        // Without routes, the Standin answers each path itself; a route set by an earlier row
        // would otherwise keep failing later tests.
        standin->server().clearRoutes();
        standin->server().clearRequests();
        // UserManager is a singleton, so a session from one test would leak into the sessionToken
        // checks of the next.
        UserManager::instance()->clearSession();
        // The session is kept in config.ini; removing it lets loginFailures tell that nothing was
        // stored.
        QFile::remove(configPath());
        opened.clear();
    }

    // The backend's own error text is shown where it sends one; otherwise the message names
    // the cause, and only a missing answer asks to check the network.
    void smsCodeRequest_data()
    {
        QTest::addColumn<QString>("phone");
        // status 0 marks a row without an override: smsCodeRequest sets a route only for a
        // non-zero status.
        QTest::addColumn<Response>("override"); // status 0: the stand-in answers
        QTest::addColumn<Services>("services");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("buttonText");
        // This local is the enum value; it shadows the member pointer only inside this function.
        const Services standin = Services::Standin;
        // A length other than 11 is caught before any request: sent is false and the button keeps
        // its idle text.
        QTest::newRow("10 characters") << "1380000000" << Response(0) << standin << "请输入正确的11位手机号" << false
                                       << "获取验证码";
        QTest::newRow("12 characters") << "138000000001" << Response(0) << standin << "请输入正确的11位手机号" << false
                                       << "获取验证码";
        // Surrounding spaces are trimmed and the request goes out. The button then shows the
        // sending text and is disabled until the countdown ends.
        QTest::newRow("spaces trimmed") << " 13800000000 " << Response(0) << standin << "验证码发送成功" << true
                                        << "发送中...";
        // sent is true: an 11-character value with a letter still reaches the server, and the
        // expected text is the answer to that request.
        QTest::newRow("11 characters, not all digits")
            << "1380000000a" << Response(0) << standin << "手机号须为11位数字" << true << "获取验证码";
        // The markup must appear as literal text; the test also checks that the label's format is
        // PlainText.
        QTest::newRow("server text, shown as text")
            << "13800000000" << Response(400, R"({"code":10010,"error":"<b>too often</b>"})") << standin
            << "<b>too often</b>" << true << "获取验证码";
        // A 403 with a plain-text body falls back to the dialog's own refusal sentence.
        QTest::newRow("refused without a text")
            << "13800000000" << Response(403, "Forbidden", "text/plain") << standin
            << "发送失败：服务器拒绝了请求。" << true << "获取验证码";
        const QString serverFault = QStringLiteral("发送失败：服务器暂时出现故障，请稍后重试。");
        QTest::newRow("bare 500") << "13800000000" << Response(500) << standin << serverFault << true << "获取验证码";
        // An HTML gateway page is not shown; it gets the same fault sentence as a bare 500.
        QTest::newRow("gateway page")
            << "13800000000"
            << Response(502, "<html><head><title>502 Bad Gateway</title></head><body>nginx</body></html>", "text/html")
            << standin << serverFault << true << "获取验证码";
        // The server never sees the request, so the log count is 0 even though the dialog tried to
        // send.
        QTest::newRow("nothing listens") << "13800000000" << Response(0) << Services::NothingListens
                                         << "发送失败：无法连接服务器，请检查网络。" << false << "获取验证码";
    }

    void smsCodeRequest()
    {
        QFETCH(QString, phone);
        QFETCH(Response, override);
        QFETCH(Services, services);
        QFETCH(QString, text);
        QFETCH(bool, sent);
        QFETCH(QString, buttonText);
        // Runs on every exit, including an early return from a failed QCOMPARE, so the next row
        // starts with the Standin's services.ini.
        auto restore = qScopeGuard([this] { QVERIFY(standin->writeServicesIni(ServiceSettings::defaultFilePath())); });
        if (override.status)
            standin->server().route("POST", "/1/requestSmsCode", override);
        // services.ini is rewritten before the dialog is built, because the dialog reads its
        // settings when it opens.
        if (services == Services::NothingListens) {
            const QUrl address = addressNobodyListensOn();
            QVERIFY(!address.isEmpty());
            writeServices(address);
        }
        LoginDialog dialog;
        auto *button = child<QPushButton>(&dialog, "sendCodeBtn");
        child<QLineEdit>(&dialog, "phoneEdit")->setText(phone);
        button->click();
        QTRY_COMPARE_WITH_TIMEOUT(message(dialog), text, 20000);
        // Checks exactly one request for rows that send and none for rows stopped locally or
        // unreachable, so a retry would fail the test.
        QCOMPARE(requestsTo("POST", "/1/requestSmsCode"), sent ? 1 : 0);
        QCOMPARE(child<QLabel>(&dialog, "msgLabel")->textFormat(), Qt::PlainText);
        QCOMPARE(button->text(), buttonText);
        // The button is enabled exactly when it shows the idle text; for "spaces trimmed" it must
        // be disabled.
        QCOMPARE(button->isEnabled(), buttonText == QStringLiteral("获取验证码"));
        if (sent) {
            // init() cleared the log and this test sends a single request, so the last entry is
            // the SMS request. Its phone must be the trimmed input: " 13800000000 " becomes
            // "13800000000".
            const auto body = QJsonDocument::fromJson(standin->server().requests().last().body).object();
            QCOMPARE(body.value("mobilePhoneNumber").toString(), phone.trimmed());
        }
    }

    // A step whose server never ends its reply, or stops answering, takes the failure path of
    // that step: its text (for a login or binding, the limit's own), and its button works again.
    void cutOffStepFails_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<Response>("response");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("idleText");
        // One dialog step: the button that starts it, the path it posts to, its failure sentence
        // and the button text once it is idle again.
        struct Step
        {
            const char *button;
            const char *path;
            QString text;
            QString idleText;
        };
        // %1: the limit's sentence.
        const QList<Step> steps{
            {"sendCodeBtn", "/1/requestSmsCode", QStringLiteral("发送失败：%1"), QStringLiteral("获取验证码")},
            {"loginBtn", "/1/users", QStringLiteral("登录失败：%1"), QStringLiteral("登录 / 注册")},
            {"bindBtn", "/1/users", QStringLiteral("绑定失败：%1"), QStringLiteral("确认绑定")},
            {"tabWeChatBtn", "/1/classes/AuthScene", QStringLiteral("获取微信环境失败：%1"), QStringLiteral("微信扫码")},
        };
        // Every step is paired with every row of UnboundedReplies, and each row is named
        // "<button>, <row name>".
        for (const Step &step : steps) {
            for (const UnboundedReplies::Row &row : UnboundedReplies::rows()) {
                // All four sentences contain %1, so the row's error text is always substituted
                // here. The check keeps a sentence without %1 as it is.
                const QString text = step.text.contains(QLatin1String("%1")) ? step.text.arg(row.errorText) : step.text;
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(step.button, row.name)))
                    << QByteArray(step.button) << QByteArray(step.path) << row.response << text << step.idleText;
            }
        }
    }

    void cutOffStepFails()
    {
        QFETCH(QByteArray, button);
        QFETCH(QByteArray, path);
        QFETCH(Response, response);
        QFETCH(QString, text);
        QFETCH(QString, idleText);
        // Held for the whole test function and released at return, together with its scope.
        const UnboundedReplies::ScopedLimits limits;
        // Only the step's own path fails. For the WeChat tab that is the scene request, so no page
        // is opened.
        standin->server().route("POST", path, response);
        LoginDialog dialog;
        // Both pages get a valid phone and code so that each button passes the dialog's local
        // checks and really sends. An empty code would send nothing, as loginFailures shows.
        for (const char *edit : {"phoneEdit", "bindPhoneEdit"})
            child<QLineEdit>(&dialog, edit)->setText("13800000007");
        for (const char *edit : {"codeEdit", "bindCodeEdit"})
            child<QLineEdit>(&dialog, edit)->setText("123456");
        auto *pressed = child<QPushButton>(&dialog, QString::fromLatin1(button));
        pressed->click();
        QTRY_COMPARE_WITH_TIMEOUT(message(dialog), text, 20000);
        // The failure path must hand the button back with its idle text, or the user could not try
        // again.
        QVERIFY(pressed->isEnabled());
        QCOMPARE(pressed->text(), idleText);
        // Exactly one request: the dialog makes no retry after a cut-off answer.
        QCOMPARE(requestsTo("POST", path), 1);
        QVERIFY(opened.isEmpty());
        QVERIFY(!child<QTimer>(&dialog, "pollTimer")->isActive());
    }

    // An attempt that ends before the browser shows the QR code polls nothing, and nothing on
    // the page says that the dialog waits: the message says why and what to do, and only an
    // attempt that got no answer blames the network. The next click on the tab, once the cause
    // is gone, goes on as usual.
    void wechatAttemptEndsEarly_data()
    {
        QTest::addColumn<bool>("withBrowser");
        QTest::addColumn<Response>("sceneReply"); // status 0: the stand-in answers
        QTest::addColumn<Services>("services");
        QTest::addColumn<QString>("text");
        // With no handler for http, opening the page fails on the offscreen platform.
        QTest::newRow("browser does not open") << false << Response(0) << Services::Standin
                                               << "无法打开浏览器，请设置默认浏览器后重试，或使用手机号登录";
        QTest::newRow("scene refused") << true << Response(401, R"({"code":401,"error":"unauthorized"})")
                                       << Services::Standin << "获取微信环境失败：服务器拒绝了请求。";
        QTest::newRow("server fails the scene") << true << Response(500) << Services::Standin
                                                << "获取微信环境失败：服务器暂时出现故障，请稍后重试。";
        // The page address key is removed from services.ini, so the dialog has no page to open.
        QTest::newRow("no page address")
            << true << Response(0) << Services::NoPageAddress
            << "获取微信环境失败：未设置微信登录页面地址（wechatQrConnectUrl），无法打开扫码页面。";
        QTest::newRow("nothing listens") << true << Response(0) << Services::NothingListens
                                         << "获取微信环境失败：无法连接服务器，请检查网络。";
    }

    void wechatAttemptEndsEarly()
    {
        QFETCH(bool, withBrowser);
        QFETCH(Response, sceneReply);
        QFETCH(Services, services);
        QFETCH(QString, text);
        // On another platform openUrl might start a real browser, so the no-browser row runs only
        // offscreen.
        if (!withBrowser && QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("only the offscreen platform is sure to have no browser");
        if (!withBrowser) {
            QDesktopServices::unsetUrlHandler("http");
            // QTest::ignoreMessage also fails the test if no warning matching "openUrl" is
            // printed.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("openUrl"));
        }
        // Guards run in reverse order at exit: services.ini is rewritten first, then the handler
        // is set again.
        auto restore = qScopeGuard([this] { QDesktopServices::setUrlHandler("http", this, "openUrl"); });
        auto restoreServices = qScopeGuard([this] { QVERIFY(standin->writeServicesIni(ServiceSettings::defaultFilePath())); });
        if (sceneReply.status)
            standin->server().route("POST", "/1/classes/AuthScene", sceneReply);
        if (services == Services::NoPageAddress) {
            // The QSettings is scoped to this block, so the key removal is written to disk before
            // the dialog is built and reads the file.
            QSettings ini(ServiceSettings::defaultFilePath(), QSettings::IniFormat);
            ini.remove(QString::fromLatin1(ServiceSettings::WechatQrConnectUrl));
        } else if (services == Services::NothingListens) {
            const QUrl address = addressNobodyListensOn();
            QVERIFY(!address.isEmpty());
            writeServices(address);
        }
        LoginDialog dialog;
        auto *tip = child<QLabel>(&dialog, "tipLabel");
        auto *subTip = child<QLabel>(&dialog, "subTipLabel");
        child<QPushButton>(&dialog, "tabWeChatBtn")->click();
        QTRY_COMPARE_WITH_TIMEOUT(message(dialog), text, 20000);
        // msgLabel's status property marks the message as an error, apart from its text.
        QCOMPARE(child<QLabel>(&dialog, "msgLabel")->property("status").toString(), QStringLiteral("error"));
        QVERIFY(!child<QTimer>(&dialog, "pollTimer")->isActive());
        QVERIFY(opened.isEmpty());
        // The dialog stays on the WeChat page (index 1) and shows the failure tips there.
        QCOMPARE(child<QStackedWidget>(&dialog, "stackedWidget")->currentIndex(), 1);
        QCOMPARE(tip->text(), QStringLiteral("微信授权未能开始"));
        QCOMPARE(subTip->text(), QStringLiteral("请查看下方提示\n(再次点击“微信扫码”可重新开始)"));
        // The dialog reads the settings when it opens: for this one, such a cause stays.
        if (services != Services::Standin)
            return;

        // The handler is set directly on the next line, so the guard's copy is dropped; the
        // services.ini guard still runs.
        restore.dismiss();
        QDesktopServices::setUrlHandler("http", this, "openUrl");
        // Without the route, the Standin answers the scene request, so the retry can succeed on
        // the same dialog.
        standin->server().clearRoutes();
        startWechat(dialog);
        QCOMPARE(message(dialog), QStringLiteral("请在弹出的浏览器中扫码授权"));
        QVERIFY(child<QTimer>(&dialog, "pollTimer")->isActive());
        QCOMPARE(tip->text(), QStringLiteral("正在等待微信授权..."));
        QCOMPARE(subTip->text(), QStringLiteral("请在弹出的系统浏览器中完成扫码\n(授权成功后此窗口将自动跳转)"));
    }

    void countdownRunsSixtySeconds()
    {
        LoginDialog dialog;
        auto *button = child<QPushButton>(&dialog, "bindSendCodeBtn");
        // The code is sent from the binding page; the countdown is checked on that page's button.
        sendCode(dialog, "bindPhoneEdit", "bindSendCodeBtn", "13800000001");
        auto *timer = child<QTimer>(&dialog, "countdownTimer");
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        // Right after sending, the button still shows the sending text; the countdown text appears
        // only from the first tick.
        QCOMPARE(button->text(), QStringLiteral("发送中..."));
        // Ticks are called by slot name instead of waiting a minute, so updateCountdown must stay
        // invokable. Ticks 1 to 59 show 59 down to 1 seconds, and the 60th tick gives back the
        // idle button and stops the timer.
        for (int left = 59; left >= 1; --left) {
            QMetaObject::invokeMethod(&dialog, "updateCountdown");
            QCOMPARE(button->text(), QStringLiteral("%1秒后重发").arg(left));
            QVERIFY(!button->isEnabled());
        }
        QMetaObject::invokeMethod(&dialog, "updateCountdown");
        QCOMPARE(button->text(), QStringLiteral("获取验证码"));
        QVERIFY(button->isEnabled());
        QVERIFY(!timer->isActive());
    }

    void loginFailures_data()
    {
        QTest::addColumn<bool>("bindPage");
        QTest::addColumn<QString>("code");
        QTest::addColumn<Response>("override");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("buttonText");
        // An empty field is refused locally: no request is sent and the message asks for all
        // fields.
        QTest::newRow("empty code") << false << "" << Response(0) << "信息不能为空！" << "登录 / 注册";
        // A wrong code gets a different sentence on the phone page and on the binding page.
        QTest::newRow("wrong code") << false << "000000" << Response(0) << "验证码错误或已过期！" << "登录 / 注册";
        QTest::newRow("wrong code, binding") << true << "000000" << Response(0) << "验证码错误！" << "确认绑定";
        // A 200 reply counts as a failure when objectId is missing or an error field is present,
        // so a token alone never logs anyone in.
        QTest::newRow("reply without objectId")
            << false << "1" << Response(200, R"({"sessionToken":"t","mobilePhoneNumber":"13800000002"})")
            << "登录失败" << "登录 / 注册";
        QTest::newRow("reply with error") << false << "1"
                                          << Response(200, R"({"sessionToken":"t","objectId":"o","error":"x"})")
                                          << "登录失败" << "登录 / 注册";
        // A body that is not JSON fails on the binding page too, with the plain failure text.
        QTest::newRow("reply not JSON") << true << "1" << Response(200, "OK") << "登录失败" << "确认绑定";
    }

    void loginFailures()
    {
        QFETCH(bool, bindPage);
        QFETCH(QString, code);
        QFETCH(Response, override);
        QFETCH(QString, text);
        QFETCH(QString, buttonText);
        if (override.status)
            standin->server().route("POST", "/1/users", override);
        LoginDialog dialog;
        child<QLineEdit>(&dialog, bindPage ? "bindPhoneEdit" : "phoneEdit")->setText("13800000002");
        child<QLineEdit>(&dialog, bindPage ? "bindCodeEdit" : "codeEdit")->setText(code);
        auto *button = child<QPushButton>(&dialog, bindPage ? "bindBtn" : "loginBtn");
        button->click();
        QTRY_COMPARE_WITH_TIMEOUT(message(dialog), text, 20000);
        QCOMPARE(button->text(), buttonText);
        QVERIFY(button->isEnabled());
        // Only the empty-code row sends nothing; every other row posts once.
        QCOMPARE(requestsTo("POST", "/1/users"), code.isEmpty() ? 0 : 1);
        // config.ini may not exist at all; if it does, it must not hold a token.
        QVERIFY(!QFile::exists(configPath()) || !config().contains("sessionToken"));
        QVERIFY(UserManager::instance()->sessionToken.isEmpty());
    }

    // Only a refusal by the backend blames the code; any other failure of a login or binding
    // says what happened, and the button works again. Status 0: nothing listens at the
    // backend's address.
    void failureNamesItsCause_data()
    {
        QTest::addColumn<bool>("bindPage");
        QTest::addColumn<Response>("reply");
        QTest::addColumn<QString>("text");
        // Only this 400 with a JSON error blames the code; the other rows name a server, network,
        // connection or size cause.
        const Response refusal(400, R"({"code":207,"error":"code error."})", "application/json");
        const Response fault(502, "Bad Gateway", "text/plain");
        // A good-looking 200 body that is cut off mid-answer must not log anyone in.
        Response dropped(200, R"({"sessionToken":"t","objectId":"o"})", "application/json");
        dropped.mode = Response::CloseMidBody;
        // The answer is a refusal, but its announced length is past the cap: the cap decides.
        Response oversized(400, R"({"code":207,)");
        oversized.headers << HttpTestServer::Header("Content-Length", "1099511627776");
        oversized.mode = Response::StallAfterHeaders;
        // The cause sentences are shared, and the step prefixes them with a login or binding
        // failure.
        const QString unreachable = QStringLiteral("无法连接服务器，请检查网络。");
        const QString serverFault = QStringLiteral("服务器暂时出现故障，请稍后重试。");
        QTest::newRow("refused") << false << refusal << "验证码错误或已过期！";
        QTest::newRow("refused, binding") << true << refusal << "验证码错误！";
        QTest::newRow("server error") << false << fault << "登录失败：" + serverFault;
        QTest::newRow("server error, binding") << true << fault << "绑定失败：" + serverFault;
        QTest::newRow("nothing listens") << false << Response(0) << "登录失败：" + unreachable;
        QTest::newRow("nothing listens, binding") << true << Response(0) << "绑定失败：" + unreachable;
        QTest::newRow("connection drops mid-answer") << false << dropped << "登录失败：与服务器的连接中断，请重试。";
        QTest::newRow("refusal past the cap") << true << oversized << "绑定失败：服务器的回复过大，已停止接收。";
    }

    void failureNamesItsCause()
    {
        QFETCH(bool, bindPage);
        QFETCH(Response, reply);
        QFETCH(QString, text);
        auto restore = qScopeGuard([this] { QVERIFY(standin->writeServicesIni(ServiceSettings::defaultFilePath())); });
        // status 0 points services.ini at a dead address instead of setting a route.
        if (reply.status) {
            standin->server().route("POST", "/1/users", reply);
        } else {
            const QUrl address = addressNobodyListensOn();
            QVERIFY(!address.isEmpty());
            writeServices(address);
        }
        LoginDialog dialog;
        child<QLineEdit>(&dialog, bindPage ? "bindPhoneEdit" : "phoneEdit")->setText("13800000002");
        child<QLineEdit>(&dialog, bindPage ? "bindCodeEdit" : "codeEdit")->setText("123456");
        auto *button = child<QPushButton>(&dialog, bindPage ? "bindBtn" : "loginBtn");
        button->click();
        QTRY_COMPARE_WITH_TIMEOUT(message(dialog), text, 20000);
        QCOMPARE(child<QLabel>(&dialog, "msgLabel")->property("status").toString(), QStringLiteral("error"));
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), bindPage ? QStringLiteral("确认绑定") : QStringLiteral("登录 / 注册"));
        QVERIFY(UserManager::instance()->sessionToken.isEmpty());
    }

    // The session is kept in config.ini and nowhere else: no message of the login or of the
    // session check carries the token.
    void phoneLoginStoresTheSession()
    {
        // A capture-less lambda is needed to convert to QtMessageHandler, so the list is static.
        // It survives between runs and is cleared first.
        static QStringList messages;
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { messages << text; });
        // The previous handler comes back even when a QVERIFY returns early.
        const auto restoreHandler = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        LoginDialog dialog;
        // The dialog is shown so that its widgets are visible when Return is pressed.
        dialog.show();
        const QString code = sendCode(dialog, "phoneEdit", "sendCodeBtn", "13800000003");
        // The code is padded with spaces; the dialog must trim it for the login to succeed.
        child<QLineEdit>(&dialog, "codeEdit")->setText(QStringLiteral(" %1 ").arg(code));
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QTest::keyClick(&dialog, Qt::Key_Return); // Return logs in on the phone page

        QTRY_COMPARE_WITH_TIMEOUT(message(dialog), QStringLiteral("验证成功，欢迎回来"), 20000);
        // The success text appears before accepted() is emitted; the button keeps its in-progress
        // text during that pause.
        QVERIFY2(accepted.isEmpty(), "the dialog closes only after a short pause");
        const UserManager *session = UserManager::instance();
        QCOMPARE(session->phone, QStringLiteral("13800000003"));
        QVERIFY(!session->userId.isEmpty());
        QCOMPARE(config().value("sessionToken").toString(), session->sessionToken);
        QCOMPARE(config().value("userId").toString(), session->userId);
        QCOMPARE(child<QPushButton>(&dialog, "loginBtn")->text(), QStringLiteral("正在登录..."));
        QVERIFY(accepted.wait(20000));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // A plain phone login binds nothing, so no PUT to a user is made.
        QCOMPARE(requestsStartingWith("PUT", "/1/users/").size(), 0);

        // The stored session is one the backend accepts.
        QSignalSpy checked(UserManager::instance(), &UserManager::autoLoginFinished);
        // The stored pair is checked against the backend; autoLoginFinished carries true only when
        // it is accepted.
        UserManager::instance()->autoLogin(session->userId, session->sessionToken);
        QVERIFY(checked.wait(20000));
        QCOMPARE(checked.first().first().toBool(), true);
        QVERIFY(!session->sessionToken.isEmpty());
        // On failure all captured messages are printed, so the one that leaked the token can be
        // seen.
        QVERIFY2(!messages.join('\n').contains(session->sessionToken), qPrintable(messages.join('\n')));
    }

    // A first WeChat login binds a phone number; the next one logs in silently with it.
    void wechatBindsThenLogsInSilently()
    {
        const QString openId = QStringLiteral("wx-open-1");
        {
            LoginDialog dialog;
            const QUrl page = startWechat(dialog);
            const QUrlQuery query(page);
            const QString scene = query.queryItemValue("state");
            QCOMPARE(scene.size(), 36);
            // The redirect_uri in the encoded page must be the Standin's callback address,
            // percent-encoded as a whole.
            QVERIFY(page.toEncoded().contains(
                "redirect_uri=" + QUrl::toPercentEncoding(standin->url("/wechat/callback").toString())));
            // The host appears only encoded, which shows that the callback is not put into the
            // query raw.
            QVERIFY(page.toEncoded().contains("%3A%2F%2F127.0.0.1"));
            QCOMPARE(page.fragment(), QStringLiteral("wechat_redirect"));
            QCOMPARE(message(dialog), QStringLiteral("请在弹出的浏览器中扫码授权"));
            QCOMPARE(child<QTimer>(&dialog, "pollTimer")->interval(), 2000);
            // Return does nothing on the WeChat page: no login request follows.
            QTest::keyClick(&dialog, Qt::Key_Return); // nothing on the WeChat page
            QCOMPARE(requestsTo("POST", "/1/users"), 0);

            confirmInBrowser(page, openId);
            // After the confirmation, the poll finds an open id with no account and switches to
            // the binding page (index 2).
            QTRY_COMPARE_WITH_TIMEOUT(child<QStackedWidget>(&dialog, "stackedWidget")->currentIndex(), 2, 20000);
            QCOMPARE(message(dialog), QStringLiteral("微信授权成功！首次登录请绑定手机号"));
            // The tabs are hidden during binding, so the user leaves only through the cancel
            // button.
            QVERIFY(child<QPushButton>(&dialog, "tabPhoneBtn")->isHidden());
            QVERIFY(child<QPushButton>(&dialog, "tabWeChatBtn")->isHidden());
            QCOMPARE(child<QLabel>(&dialog, "titleLabel")->text(), QStringLiteral("安全绑定"));
            QVERIFY(!child<QTimer>(&dialog, "pollTimer")->isActive());
            // The confirmed scene is deleted exactly once after it is used.
            QCOMPARE(requestsStartingWith("DELETE", "/1/classes/AuthScene/").size(), 1);

            const QString code = sendCode(dialog, "bindPhoneEdit", "bindSendCodeBtn", "13800000004");
            child<QLineEdit>(&dialog, "bindCodeEdit")->setText(code);
            QSignalSpy accepted(&dialog, &QDialog::accepted);
            child<QPushButton>(&dialog, "bindBtn")->click();
            QVERIFY(accepted.wait(20000));
            // Binding is one PUT to /1/users/<userId> with the new session's token in the header;
            // the body sets both wechatOpenId and password to the open id.
            const auto binds = requestsStartingWith("PUT", "/1/users/");
            QCOMPARE(binds.size(), 1);
            QCOMPARE(binds.first().path, "/1/users/" + UserManager::instance()->userId.toUtf8());
            QCOMPARE(binds.first().header("X-Bmob-Session-Token"), UserManager::instance()->sessionToken.toUtf8());
            const auto body = QJsonDocument::fromJson(binds.first().body).object();
            QCOMPARE(body.value("wechatOpenId").toString(), openId);
            QCOMPARE(body.value("password").toString(), openId);
        }

        // Resets routes, log, session and config but not the Standin's users, so the user bound
        // above can be found by open id.
        init();
        LoginDialog dialog;
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        confirmInBrowser(startWechat(dialog), openId);
        QVERIFY(accepted.wait(20000));
        QCOMPARE(UserManager::instance()->phone, QStringLiteral("13800000004"));
        QCOMPARE(config().value("userId").toString(), UserManager::instance()->userId);
        // The second scan logs in silently with one GET /1/login and binds nothing; the dialog is
        // still on the WeChat page.
        QCOMPARE(requestsTo("GET", "/1/login"), 1);
        QCOMPARE(requestsStartingWith("PUT", "/1/users/").size(), 0);
        QCOMPARE(child<QStackedWidget>(&dialog, "stackedWidget")->currentIndex(), 1);
    }

    // After the scan: what the account lookup and the silent login answer decides the page,
    // and whether the open id is still pending, so that a phone login binds it.
    void afterTheScan_data()
    {
        QTest::addColumn<Response>("lookup");
        QTest::addColumn<Response>("silentLogin");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("phoneLoginBinds");
        QTest::newRow("lookup failed: says so, open id kept")
            << Response(500) << Response(0) << 1
            << "扫码后查询微信账号失败：服务器暂时出现故障，请稍后重试。请再次点击“微信扫码”，或使用手机号登录" << true;
        QTest::newRow("silent login failed: phone page, open id dropped")
            << Response(200, R"({"results":[{"objectId":"x","mobilePhoneNumber":"13800000009"}]})")
            << Response(400, R"({"code":101,"error":"bad"})") << 0 << "自动登录失败，请使用手机号重新验证" << false;
    }

    void afterTheScan()
    {
        QFETCH(Response, lookup);
        QFETCH(Response, silentLogin);
        QFETCH(int, page);
        QFETCH(QString, text);
        QFETCH(bool, phoneLoginBinds);
        // Both rows set a lookup route; the silent-login route is set only for the second row.
        standin->server().route("GET", "/1/classes/_User", lookup);
        if (silentLogin.status)
            standin->server().route("GET", "/1/login", silentLogin);
        LoginDialog dialog;
        confirmInBrowser(startWechat(dialog), "wx-open-2");
        // The lookup must have been made once before the message is read, so the text belongs to
        // the lookup's outcome.
        QTRY_VERIFY_WITH_TIMEOUT(requestsTo("GET", "/1/classes/_User") == 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(message(dialog), text, 20000);
        QCOMPARE(child<QStackedWidget>(&dialog, "stackedWidget")->currentIndex(), page);

        // The phone tab is clicked in both rows, even when the phone page is already shown.
        // phoneLoginBinds tells whether the kept open id makes this phone login send a binding
        // PUT.
        child<QPushButton>(&dialog, "tabPhoneBtn")->click();
        const QString code = sendCode(dialog, "phoneEdit", "sendCodeBtn", "13800000005");
        child<QLineEdit>(&dialog, "codeEdit")->setText(code);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        child<QPushButton>(&dialog, "loginBtn")->click();
        QVERIFY(accepted.wait(20000));
        const auto binds = requestsStartingWith("PUT", "/1/users/");
        QCOMPARE(binds.size(), phoneLoginBinds ? 1 : 0);
        if (phoneLoginBinds)
            QVERIFY(binds.first().body.contains("wx-open-2"));
    }

    // A lookup after the scan that fails ends the attempt: nothing polls, the page no longer
    // says that it waits, and the message says why and what to do. A new click on the WeChat tab
    // starts over.
    void failedLookupEndsTheWait_data()
    {
        QTest::addColumn<Response>("lookup");
        QTest::addColumn<QString>("cause");
        // The lookup never gets an answer; the scoped limits in the test decide when the dialog
        // gives up.
        Response mute(200);
        mute.mode = Response::NeverAnswer;
        QTest::newRow("server error") << Response(500) << "服务器暂时出现故障，请稍后重试。";
        QTest::newRow("refused") << Response(403, R"({"code":401,"error":"unauthorized"})") << "服务器拒绝了请求。";
        QTest::newRow("no answer") << mute << "服务器长时间没有响应，已放弃等待。";
    }

    void failedLookupEndsTheWait()
    {
        QFETCH(Response, lookup);
        QFETCH(QString, cause);
        const UnboundedReplies::ScopedLimits limits;
        standin->server().route("GET", "/1/classes/_User", lookup);
        LoginDialog dialog;
        auto *tip = child<QLabel>(&dialog, "tipLabel");
        auto *subTip = child<QLabel>(&dialog, "subTipLabel");
        confirmInBrowser(startWechat(dialog), "wx-open-5");
        // The exact comparison follows a wait on the prefix, so a failure prints the full message
        // that arrived.
        QTRY_VERIFY_WITH_TIMEOUT(message(dialog).startsWith(QStringLiteral("扫码后")), 20000);
        // The cause is placed between the lookup-failure prefix and the hint to start again.
        QCOMPARE(message(dialog), QStringLiteral("扫码后查询微信账号失败：%1请再次点击“微信扫码”，或使用手机号登录").arg(cause));
        QCOMPARE(child<QLabel>(&dialog, "msgLabel")->property("status").toString(), QStringLiteral("error"));
        QCOMPARE(child<QStackedWidget>(&dialog, "stackedWidget")->currentIndex(), 1);
        QVERIFY(!child<QTimer>(&dialog, "pollTimer")->isActive());
        QCOMPARE(tip->text(), QStringLiteral("未能查询微信账号"));
        QCOMPARE(subTip->text(), QStringLiteral("请查看下方提示\n(再次点击“微信扫码”可重新开始)"));

        // With the failing route gone, a new click on the tab starts over on the same dialog.
        standin->server().clearRoutes();
        startWechat(dialog);
        QCOMPARE(message(dialog), QStringLiteral("请在弹出的浏览器中扫码授权"));
        QVERIFY(child<QTimer>(&dialog, "pollTimer")->isActive());
        QCOMPARE(tip->text(), QStringLiteral("正在等待微信授权..."));
    }

    void cancelledBinding()
    {
        LoginDialog dialog;
        confirmInBrowser(startWechat(dialog), "wx-open-3");
        QTRY_COMPARE_WITH_TIMEOUT(child<QStackedWidget>(&dialog, "stackedWidget")->currentIndex(), 2, 20000);
        // Cancelling returns to the phone page (index 0) and shows the tabs and the login title
        // again.
        child<QPushButton>(&dialog, "cancelBindBtn")->click();
        QCOMPARE(child<QStackedWidget>(&dialog, "stackedWidget")->currentIndex(), 0);
        QVERIFY(!child<QPushButton>(&dialog, "tabPhoneBtn")->isHidden());
        QVERIFY(!child<QPushButton>(&dialog, "tabWeChatBtn")->isHidden());
        QCOMPARE(child<QLabel>(&dialog, "titleLabel")->text(), QStringLiteral("安全登录"));
        QCOMPARE(message(dialog), QStringLiteral("已取消绑定，请使用手机号直接登录"));

        const QString code = sendCode(dialog, "phoneEdit", "sendCodeBtn", "13800000006");
        child<QLineEdit>(&dialog, "codeEdit")->setText(code);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        child<QPushButton>(&dialog, "loginBtn")->click();
        QVERIFY(accepted.wait(20000));
        // After a cancel, the open id is dropped: a phone login binds nothing.
        QCOMPARE(requestsStartingWith("PUT", "/1/users/").size(), 0);
    }

    // A scene reply that arrives after the user left the WeChat page opens no browser and
    // starts no poll.
    void lateSceneReplyIsIgnored()
    {
        LoginDialog dialog;
        // The tab is left before the scene reply can arrive.
        child<QPushButton>(&dialog, "tabWeChatBtn")->click();
        child<QPushButton>(&dialog, "tabPhoneBtn")->click();
        // All replies, and any requests they caused, are finished before the checks, so a late
        // reply had its chance to open a page.
        waitForReplies(dialog);
        // The scene request was sent once; only its reply is ignored.
        QCOMPARE(requestsTo("POST", "/1/classes/AuthScene"), 1);
        QVERIFY(opened.isEmpty());
        QVERIFY(!child<QTimer>(&dialog, "pollTimer")->isActive());
    }

    // Once the dialog is done or shows another page, the poll stops and a poll reply that
    // reports a confirmed scene logs nobody in.
    void latePollReplyIsIgnored_data()
    {
        QTest::addColumn<bool>("reject");
        QTest::newRow("dialog rejected") << true;
        QTest::newRow("phone page shown") << false;
    }

    void latePollReplyIsIgnored()
    {
        QFETCH(bool, reject);
        LoginDialog dialog;
        dialog.show();
        const QUrl page = startWechat(dialog);
        confirmInBrowser(page, "wx-open-4");
        // Called by slot name, so a poll request is in flight for the already confirmed scene.
        QMetaObject::invokeMethod(&dialog, "pollWechatResult"); // a poll on its way...
        if (reject)
            dialog.reject(); // ...when the dialog ends
        else
            child<QPushButton>(&dialog, "tabPhoneBtn")->click();
        // The poll timer stops synchronously, on the reject or the tab click itself.
        QVERIFY(!child<QTimer>(&dialog, "pollTimer")->isActive());
        waitForReplies(dialog);
        // Neither the account lookup nor the scene deletion follows the late reply, and no session
        // is set.
        QCOMPARE(requestsTo("GET", "/1/classes/_User"), 0);
        QCOMPARE(requestsStartingWith("DELETE", "/1/classes/AuthScene/").size(), 0);
        QVERIFY(UserManager::instance()->sessionToken.isEmpty());
    }
};

// Runs TestLoginDialog through the main from tests/support/TestMain.h. The moc include below is
// needed because the Q_OBJECT class is declared in this .cpp.
TREVANO_TEST_MAIN(TestLoginDialog)
#include "tst_logindialog.moc"
