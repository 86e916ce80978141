// The stand-in's backend accounts: SMS codes (printed on the terminal), user rows and their
// sessions, WeChat login scenes, and a page in place of WeChat's QR login with the callback
// endpoint that marks a scene as authorised.

#include "tools/standin/Standin.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <memory>

namespace {

struct Accounts
{
    QHash<QString, QJsonObject> users;   // objectId -> row (password included)
    QHash<QString, QString> sessions;    // session token -> objectId
    QHash<QString, QString> smsCodes;    // phone -> code last sent
    // Keyed by the objectId assigned here, while callers look scenes up by the sceneId field
    // inside the row, so such lookups scan every row.
    QHash<QString, QJsonObject> scenes;  // objectId -> AuthScene row
};

// A user row as the backend shows it to others: no password, no session.
QJsonObject publicRow(QJsonObject row)
{
    row.remove(QStringLiteral("password"));
    row.remove(QStringLiteral("sessionToken"));
    return row;
}

// Maps a new 32-digit hex token to the user and returns the public row with that token added.
// Earlier tokens stay in sessions, so one user can hold several working tokens at once.
QJsonObject loggedIn(Accounts &accounts, const QString &objectId)
{
    const QString token = QString::fromLatin1(Standin::randomHex(32));
    accounts.sessions.insert(token, objectId);
    QJsonObject reply = publicRow(accounts.users.value(objectId));
    reply.insert(QStringLiteral("sessionToken"), token);
    return reply;
}

// Scans the users for the first row whose field, read as a string, equals value; with several
// matches, which one wins depends on hash order. An empty value returns no id, so a row lacking
// the field, which reads as empty, is never found through it.
QString findUser(const Accounts &accounts, const QString &field, const QString &value)
{
    if (value.isEmpty())
        return QString();
    for (auto it = accounts.users.constBegin(); it != accounts.users.constEnd(); ++it) {
        if (it.value().value(field).toString() == value)
            return it.key();
    }
    return QString();
}

// The body is inserted by arg() without escaping, so callers escape any request data themselves,
// as the QR page does with state.
Standin::Response html(const QString &body)
{
    const QString page = QStringLiteral(
        "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>Trevano 本地替身服务</title></head>"
        "<body style=\"font-family:sans-serif;max-width:28em;margin:3em auto\">%1</body></html>").arg(body);
    return Standin::Response(200, page.toUtf8(), "text/html; charset=utf-8");
}

void installSms(Standin &standin, const std::shared_ptr<Accounts> &accounts)
{
    standin.backendRoute("POST", "/1/requestSmsCode", [accounts](const Standin::Request &request) {
        const QString phone = Standin::bodyObject(request).value(QStringLiteral("mobilePhoneNumber")).toString();
        // The whole string must be eleven digits, e.g. "12345678901" passes while "+12345678901"
        // or a ten-digit number is refused.
        static const QRegularExpression elevenDigits(QStringLiteral("^\\d{11}$"));
        if (!elevenDigits.match(phone).hasMatch())
            return Standin::backendError(400, 301, QStringLiteral("手机号须为11位数字"));
        // bounded excludes its upper limit, so the code always has six digits, 100000 to 999999. A
        // new request for the same phone replaces the earlier code.
        const QString code = QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
        accounts->smsCodes.insert(phone, code);
        Standin::say(QStringLiteral("SMS code for %1: %2").arg(phone, code));
        // smsId is the number of phones holding a code, not a unique id; asking twice for one
        // phone returns the same number.
        return Standin::json(200, QJsonObject{{QStringLiteral("smsId"), int(accounts->smsCodes.size())}});
    });
}

void installUsers(Standin &standin, const std::shared_ptr<Accounts> &accounts)
{
    // Sign-up or login with a phone number and the code last sent to it.
    standin.backendRoute("POST", "/1/users", [accounts](const Standin::Request &request) {
        const QJsonObject body = Standin::bodyObject(request);
        const QString phone = body.value(QStringLiteral("mobilePhoneNumber")).toString();
        const QString code = body.value(QStringLiteral("smsCode")).toString();
        // An empty phone or code is refused first because value() of an unknown phone is an empty
        // string, which would otherwise equal an empty code.
        if (phone.isEmpty() || code.isEmpty() || accounts->smsCodes.value(phone) != code)
            return Standin::backendError(400, 207, QStringLiteral("验证码错误"));
        QString id = findUser(*accounts, QStringLiteral("mobilePhoneNumber"), phone);
        // A phone with no row gets a new one whose username is the phone, and the reply is 201
        // instead of 200; either way a fresh session is issued.
        const bool created = id.isEmpty();
        if (created) {
            id = Standin::newObjectId();
            accounts->users.insert(id, QJsonObject{{QStringLiteral("objectId"), id},
                                                   {QStringLiteral("username"), phone},
                                                   {QStringLiteral("mobilePhoneNumber"), phone},
                                                   {QStringLiteral("createdAt"), Standin::timestamp()}});
            Standin::say(QStringLiteral("new account for %1").arg(phone));
        }
        return Standin::json(created ? 201 : 200, loggedIn(*accounts, id));
    });

    // The logged-in user's own row; only with a session of that user.
    standin.backendRoutePrefix("GET", "/1/users/", [accounts](const Standin::Request &request) {
        const QString id = Standin::pathTail(request, "/1/users/");
        const QString owner = accounts->sessions.value(QString::fromUtf8(request.header("X-Bmob-Session-Token")));
        // The session token must belong to the very user named in the path. An unknown or missing
        // token maps to an empty owner and is refused, so one user cannot read or change another's
        // row.
        if (owner.isEmpty() || owner != id)
            return Standin::backendError(401, 209, QStringLiteral("登录已失效，请重新登录"));
        return Standin::json(200, publicRow(accounts->users.value(id)));
    });

    standin.backendRoutePrefix("PUT", "/1/users/", [accounts](const Standin::Request &request) {
        const QString id = Standin::pathTail(request, "/1/users/");
        const QString owner = accounts->sessions.value(QString::fromUtf8(request.header("X-Bmob-Session-Token")));
        if (owner.isEmpty() || owner != id)
            return Standin::backendError(401, 209, QStringLiteral("登录已失效，请重新登录"));
        QJsonObject row = accounts->users.value(id);
        const QJsonObject changes = Standin::bodyObject(request);
        // Every other key in the body, password included, is added or overwritten, while objectId
        // and createdAt stay fixed. Setting a password here is what makes the /1/login route
        // usable for that user.
        for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
            if (it.key() != QLatin1String("objectId") && it.key() != QLatin1String("createdAt"))
                row.insert(it.key(), it.value());
        }
        accounts->users.insert(id, row);
        return Standin::json(200, QJsonObject{{QStringLiteral("updatedAt"), Standin::timestamp()}});
    });

    standin.backendRoute("GET", "/1/classes/_User", [accounts](const Standin::Request &request) {
        const QJsonObject where = Standin::whereObject(request);
        QJsonArray rows;
        for (const QJsonObject &row : qAsConst(accounts->users)) {
            bool matches = true;
            // Equality only: each where key must equal the row's JSON value exactly, so operator
            // objects never match. An empty or unparsable where matches every row.
            for (auto it = where.constBegin(); it != where.constEnd(); ++it)
                matches = matches && row.value(it.key()) == it.value();
            if (matches)
                rows.append(publicRow(row));
        }
        return Standin::results(rows);
    });

    // Login with user name (or phone) and password, as the WeChat silent login sends it.
    standin.backendRoute("GET", "/1/login", [accounts](const Standin::Request &request) {
        const QString name = Standin::queryValue(request, QStringLiteral("username"));
        const QString password = Standin::queryValue(request, QStringLiteral("password"));
        // The name is tried as a username first, then as a phone number, so a user created by
        // phone login can use the phone in either role.
        QString id = findUser(*accounts, QStringLiteral("username"), name);
        if (id.isEmpty())
            id = findUser(*accounts, QStringLiteral("mobilePhoneNumber"), name);
        // A row without a password reads as empty, and an empty password is refused up front, so
        // an account that never set one cannot log in this way.
        if (id.isEmpty() || password.isEmpty()
            || accounts->users.value(id).value(QStringLiteral("password")).toString() != password)
            return Standin::backendError(400, 101, QStringLiteral("用户名或密码错误"));
        return Standin::json(200, loggedIn(*accounts, id));
    });
}

void installScenes(Standin &standin, const std::shared_ptr<Accounts> &accounts)
{
    standin.backendRoute("POST", "/1/classes/AuthScene", [accounts](const Standin::Request &request) {
        // The posted body becomes the row with objectId and createdAt added; the caller's sceneId
        // and status are kept as sent and are what the query and the callback later match on.
        QJsonObject row = Standin::bodyObject(request);
        const QString id = Standin::newObjectId();
        const QString created = Standin::timestamp();
        row.insert(QStringLiteral("objectId"), id);
        row.insert(QStringLiteral("createdAt"), created);
        accounts->scenes.insert(id, row);
        return Standin::json(201, QJsonObject{{QStringLiteral("objectId"), id},
                                              {QStringLiteral("createdAt"), created}});
    });
    standin.backendRoute("GET", "/1/classes/AuthScene", [accounts](const Standin::Request &request) {
        // A missing where or sceneId gives an empty string, which then matches only rows whose
        // sceneId is also absent or empty.
        const QString scene = Standin::whereObject(request).value(QStringLiteral("sceneId")).toString();
        QJsonArray rows;
        for (const QJsonObject &row : qAsConst(accounts->scenes)) {
            if (row.value(QStringLiteral("sceneId")).toString() == scene)
                rows.append(row);
        }
        return Standin::results(rows);
    });
    standin.backendRoutePrefix("DELETE", "/1/classes/AuthScene/", [accounts](const Standin::Request &request) {
        // remove returns how many entries it dropped, so zero means no such objectId and gives a
        // 404.
        if (!accounts->scenes.remove(Standin::pathTail(request, "/1/classes/AuthScene/")))
            return Standin::backendError(404, 101, QStringLiteral("找不到该记录"));
        return Standin::json(200, QJsonObject{{QStringLiteral("msg"), QStringLiteral("ok")}});
    });
}

// In place of WeChat's QR page: a form that picks the WeChat user (an open id) and sends it to
// the callback, which marks the scene the way the real callback endpoint does.
void installWechatPages(Standin &standin, const std::shared_ptr<Accounts> &accounts)
{
    standin.setSetting(QStringLiteral("wechatAppId"), QStringLiteral("standin-wechat-app"));
    standin.setSetting(QStringLiteral("wechatCallbackUrl"), standin.url(QStringLiteral("/wechat/callback")).toString());
    standin.setSetting(QStringLiteral("wechatQrConnectUrl"), standin.url(QStringLiteral("/connect/qrconnect")).toString());

    standin.route("GET", "/connect/qrconnect", [](const Standin::Request &request) {
        const QString state = Standin::queryValue(request, QStringLiteral("state"));
        // state comes from the query and goes into an attribute value, hence the escaping. The
        // form sends state and the typed open id, as "code", to the callback.
        return html(QStringLiteral(
            "<h2>Trevano 本地替身服务：微信登录</h2>"
            "<p>本页代替微信的扫码登录页，它不是微信。</p>"
            "<form method=\"get\" action=\"/wechat/callback\">"
            "<input type=\"hidden\" name=\"state\" value=\"%1\">"
            "<p><label>微信用户（open id）：<input name=\"code\" value=\"standin-openid-1\"></label></p>"
            "<p><button type=\"submit\">确认登录</button></p></form>")
                        .arg(state.toHtmlEscaped()));
    });

    standin.route("GET", "/wechat/callback", [accounts](const Standin::Request &request) {
        const QString state = Standin::queryValue(request, QStringLiteral("state"));
        const QString openId = Standin::queryValue(request, QStringLiteral("code")).trimmed();
        // Iterates by reference so the row is changed in place inside the shared hash. Only the
        // first row whose sceneId equals state is marked. An empty state or open id marks nothing
        // and falls through to the not-found page.
        for (QJsonObject &row : accounts->scenes) {
            if (!state.isEmpty() && !openId.isEmpty()
                && row.value(QStringLiteral("sceneId")).toString() == state) {
                row.insert(QStringLiteral("status"), QStringLiteral("success"));
                // The open id is stored as the scene's sessionToken, so a later query of this
                // scene by sceneId returns it together with status success.
                row.insert(QStringLiteral("sessionToken"), openId);
                Standin::say(QStringLiteral("WeChat login confirmed for scene %1").arg(state));
                return html(QStringLiteral("<p>已确认登录，请回到 Trevano。</p>"));
            }
        }
        return html(QStringLiteral("<p>没有这个登录场景（它可能已经用过）。</p>"));
    });
}

void installAccounts(Standin &standin)
{
    // A single store shared by all four groups of routes, so the codes, users, sessions and scenes
    // stay consistent with one another.
    const auto accounts = std::make_shared<Accounts>();
    installSms(standin, accounts);
    installUsers(standin, accounts);
    installScenes(standin, accounts);
    installWechatPages(standin, accounts);
}

} // namespace

TREVANO_STANDIN_SERVICE(installAccounts)
