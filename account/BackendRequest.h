#pragma once

#include "account/ReplyLimits.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// One request to the REST backend, described independently of the network: method, path under
// backendBaseUrl, raw query, optional JSON body, optional session token. BackendClient turns it
// into the wire form every backend request shares (see BackendClient.h).
//
// The named constructors below are every request the program sends; senders use them rather
// than spelling paths and queries themselves, so the form stays in one place.
class BackendRequest
{
public:
    BackendRequest() = default;
    BackendRequest(const QByteArray &method, const QString &path);

    // --- Every request the program sends ---------------------------------------------------
    // Newest application version: GET /1/classes/AppVersion?order=-versionCode&limit=1
    static BackendRequest latestAppVersion();
    // The logged-in user's row: GET /1/users/<userId>, with the session token.
    static BackendRequest currentUser(const QString &userId, const QString &sessionToken);
    // Asks for an SMS code: POST /1/requestSmsCode {mobilePhoneNumber}; "Connection: close".
    static BackendRequest requestSmsCode(const QString &phone);
    // Signs up or logs in by phone: POST /1/users {mobilePhoneNumber, smsCode}; "Connection: close".
    static BackendRequest phoneLogin(const QString &phone, const QString &smsCode);
    // Binds a WeChat open id to a user: PUT /1/users/<objectId> {wechatOpenId, password}, with the
    // token of the login reply. The open id doubles as the account's password: that is what the
    // backend's silent login (wechatLogin) checks.
    static BackendRequest bindWechat(const QString &objectId, const QString &sessionToken,
                                     const QString &openId);
    // Creates a login scene: POST /1/classes/AuthScene {sceneId, status: "pending"}
    static BackendRequest createScene(const QString &sceneId);
    // Looks a login scene up: GET /1/classes/AuthScene?where={"sceneId":<id>}
    static BackendRequest findScene(const QString &sceneId);
    // Removes a login scene: DELETE /1/classes/AuthScene/<objectId>
    static BackendRequest deleteScene(const QString &objectId);
    // Finds the account bound to an open id: GET /1/classes/_User?where={"wechatOpenId":<id>}
    static BackendRequest findUserByOpenId(const QString &openId);
    // Silent login with user name and password in the query: GET /1/login?username=..&password=..
    static BackendRequest wechatLogin(const QString &username, const QString &password);
    // Active system notices: GET /1/classes/SystemNotice?where=%7B%22isActive%22%3Atrue%7D
    static BackendRequest activeNotices();

    // --- Building blocks ---------------------------------------------------------------------
    // Appends "name=value" to the query, the value percent-encoded in full.
    BackendRequest &addQueryItem(const QString &name, const QString &value);
    // Appends "where=" and the compact JSON of `where`, percent-encoded in full.
    BackendRequest &setWhere(const QJsonObject &where);
    BackendRequest &setRawQuery(const QByteArray &query);
    BackendRequest &setBody(const QJsonObject &body);
    BackendRequest &setSessionToken(const QString &token);
    // Asks for "Connection: close".
    BackendRequest &setConnectionClose();
    // How long the server may stay silent, and the whole request may take, before it gives up;
    // unset, the backend's usual limits (ReplyLimits).
    BackendRequest &setTiming(const ReplyLimits::Timing &timing);

    // Compact JSON, then every byte outside A-Z a-z 0-9 - . _ ~ as "%XX".
    static QByteArray encodeWhere(const QJsonObject &where);
    // An object id made safe as one path segment (ids are plain letters and digits, so real ids
    // pass unchanged; a '/' or '?' in a stored id cannot reach another resource).
    static QString pathSegment(const QString &id);

    QByteArray method() const { return verb; }
    bool hasBody() const { return withBody; }
    // The indented JSON text sent as the body; empty without a body.
    QByteArray bodyBytes() const;
    QString sessionToken() const { return token; }
    bool connectionClose() const { return closeConnection; }
    std::optional<ReplyLimits::Timing> timing() const { return ownTiming; }
    // Path and query as they follow backendBaseUrl ("/1/x?a=b").
    QString target() const;

private:
    QByteArray verb = "GET";
    QString urlPath;
    QByteArray query;
    QJsonObject json;
    bool withBody = false;
    QString token;
    bool closeConnection = false;
    std::optional<ReplyLimits::Timing> ownTiming;
};
