/*
 * Builds BackendRequest values: each named constructor fixes verb and path, then chains setters
 * that return *this so the whole request forms in one expression. Query parts accumulate in one
 * percent-encoded byte string that target() appends after the path, while the JSON body stays an
 * object until bodyBytes() serializes it. Ids placed in paths pass through pathSegment() so they
 * remain a single segment.
 */
#include "account/BackendRequest.h"

#include <QJsonDocument>

BackendRequest::BackendRequest(const QByteArray &method, const QString &path)
    : verb(method)
    , urlPath(path)
{
}

BackendRequest BackendRequest::latestAppVersion()
{
    return BackendRequest("GET", QStringLiteral("/1/classes/AppVersion"))
        .setRawQuery("order=-versionCode&limit=1");
}

BackendRequest BackendRequest::currentUser(const QString &userId, const QString &sessionToken)
{
    // pathSegment encodes '/' and '?', so an id "a/b" becomes "a%2Fb" and the request stays under
    // /1/users/.
    return BackendRequest("GET", QStringLiteral("/1/users/") + pathSegment(userId))
        .setSessionToken(sessionToken);
}

BackendRequest BackendRequest::requestSmsCode(const QString &phone)
{
    return BackendRequest("POST", QStringLiteral("/1/requestSmsCode"))
        .setBody({{QStringLiteral("mobilePhoneNumber"), phone}})
        .setConnectionClose();
}

BackendRequest BackendRequest::phoneLogin(const QString &phone, const QString &smsCode)
{
    return BackendRequest("POST", QStringLiteral("/1/users"))
        .setBody({{QStringLiteral("mobilePhoneNumber"), phone}, {QStringLiteral("smsCode"), smsCode}})
        .setConnectionClose();
}

BackendRequest BackendRequest::bindWechat(const QString &objectId, const QString &sessionToken,
                                          const QString &openId)
{
    return BackendRequest("PUT", QStringLiteral("/1/users/") + pathSegment(objectId))
        .setSessionToken(sessionToken)
        .setBody({{QStringLiteral("wechatOpenId"), openId}, {QStringLiteral("password"), openId}});
}

BackendRequest BackendRequest::createScene(const QString &sceneId)
{
    return BackendRequest("POST", QStringLiteral("/1/classes/AuthScene"))
        .setBody({{QStringLiteral("sceneId"), sceneId}, {QStringLiteral("status"), QStringLiteral("pending")}});
}

BackendRequest BackendRequest::findScene(const QString &sceneId)
{
    // The scene id goes into a JSON filter, not the path, so any characters in it end up encoded
    // inside the where value.
    return BackendRequest("GET", QStringLiteral("/1/classes/AuthScene"))
        .setWhere({{QStringLiteral("sceneId"), sceneId}});
}

BackendRequest BackendRequest::deleteScene(const QString &objectId)
{
    return BackendRequest("DELETE", QStringLiteral("/1/classes/AuthScene/") + pathSegment(objectId));
}

BackendRequest BackendRequest::findUserByOpenId(const QString &openId)
{
    return BackendRequest("GET", QStringLiteral("/1/classes/_User"))
        .setWhere({{QStringLiteral("wechatOpenId"), openId}});
}

BackendRequest BackendRequest::wechatLogin(const QString &username, const QString &password)
{
    // Both values are encoded in full, so an '&' or '=' inside a password cannot split the query
    // into extra items.
    return BackendRequest("GET", QStringLiteral("/1/login"))
        .addQueryItem(QStringLiteral("username"), username)
        .addQueryItem(QStringLiteral("password"), password);
}

BackendRequest BackendRequest::activeNotices()
{
    // Fixed text: the backend's query for {"isActive":true}.
    return BackendRequest("GET", QStringLiteral("/1/classes/SystemNotice"))
        .setRawQuery("where=%7B%22isActive%22%3Atrue%7D");
}

BackendRequest &BackendRequest::addQueryItem(const QString &name, const QString &value)
{
    // Items join with '&' and the first gets none; e.g. username "a" then password "b&c" gives
    // "username=a&password=b%26c".
    if (!query.isEmpty())
        query += '&';
    query += name.toUtf8().toPercentEncoding() + '=' + value.toUtf8().toPercentEncoding();
    return *this;
}

BackendRequest &BackendRequest::setWhere(const QJsonObject &where)
{
    if (!query.isEmpty())
        query += '&';
    // Appends, so it combines with items added before or after, unlike setRawQuery.
    query += "where=" + encodeWhere(where);
    return *this;
}

BackendRequest &BackendRequest::setRawQuery(const QByteArray &rawQuery)
{
    // Replaces whatever query was built so far; the text must already be encoded, since target()
    // inserts it unchanged.
    query = rawQuery;
    return *this;
}

BackendRequest &BackendRequest::setBody(const QJsonObject &body)
{
    json = body;
    // withBody is tracked apart from json so that an empty object still counts as a body and is
    // sent with a content type.
    withBody = true;
    return *this;
}

BackendRequest &BackendRequest::setSessionToken(const QString &sessionToken)
{
    token = sessionToken;
    return *this;
}

BackendRequest &BackendRequest::setConnectionClose()
{
    closeConnection = true;
    return *this;
}

BackendRequest &BackendRequest::setTiming(const ReplyLimits::Timing &timing)
{
    ownTiming = timing;
    return *this;
}

QByteArray BackendRequest::encodeWhere(const QJsonObject &where)
{
    // QByteArray::toPercentEncoding leaves exactly the unreserved set alone by default.
    return QJsonDocument(where).toJson(QJsonDocument::Compact).toPercentEncoding();
}

QString BackendRequest::pathSegment(const QString &id)
{
    // Percent-encoded output is pure ASCII, so fromLatin1 converts it without loss.
    return QString::fromLatin1(id.toUtf8().toPercentEncoding());
}

QByteArray BackendRequest::bodyBytes() const
{
    // Without a body the bytes are empty, which POST and PUT then send as a zero-length body.
    return withBody ? QJsonDocument(json).toJson(QJsonDocument::Indented) : QByteArray();
}

QString BackendRequest::target() const
{
    // An empty query adds no '?'; e.g. "/1/login" with "username=a" gives "/1/login?username=a".
    return query.isEmpty() ? urlPath : urlPath + QLatin1Char('?') + QString::fromLatin1(query);
}
