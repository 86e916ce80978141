/*
 * Turns a BackendRequest into a network call and the finished reply into a BackendReply. send()
 * builds the wire request with networkRequest(), picks the access-manager call from the verb,
 * applies ReplyLimits, and on finished runs readReply(), which sorts any failure with failureOf()
 * and adds a user sentence from failureText(). A QPointer on the context gates the handler, so a
 * destroyed context drops the answer while the reply is still released. With no base URL nothing
 * reaches the network, and a NotConfigured reply is posted through the event loop instead.
 */
#include "account/BackendClient.h"

#include "account/ReplyLimits.h"
#include "data/ReplyGuard.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

QString BackendReply::serverError(const QString &fallback) const
{
    // Only a non-empty string counts; a numeric, null or empty "error" falls back, so callers
    // never show a blank message.
    const QJsonValue error = json.value(QStringLiteral("error"));
    if (error.isString() && !error.toString().isEmpty())
        return error.toString();
    return fallback;
}

BackendClient::BackendClient(QObject *parent)
    : BackendClient(ServiceSettings(), parent)
{
}

// An empty baseUrl is the single unconfigured state that networkRequest(), send() and
// isConfigured() test; the id and key are kept as UTF-8 bytes, ready for raw headers.
BackendClient::BackendClient(const ServiceSettings &settings, QObject *parent)
    : QObject(parent)
    , network(new QNetworkAccessManager(this))
    , baseUrl(settings.url(QString::fromLatin1(ServiceSettings::BackendBaseUrl)))
    , applicationId(settings.require(QString::fromLatin1(ServiceSettings::BackendApplicationId)).toUtf8())
    , restApiKey(settings.require(QString::fromLatin1(ServiceSettings::BackendRestApiKey)).toUtf8())
{
}

QNetworkRequest BackendClient::networkRequest(const BackendRequest &request) const
{
    QNetworkRequest out;
    // Unconfigured, the request comes back with no URL and no headers at all.
    if (baseUrl.isEmpty())
        return out;
    // Joined as encoded text: the path and query are already percent-encoded, and QUrl's
    // decoded setters would encode their '%' a second time.
    QByteArray url = baseUrl.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (url.endsWith('/'))
        url.chop(1);
    url += request.target().toUtf8();
    out.setUrl(QUrl::fromEncoded(url, QUrl::TolerantMode));
    out.setRawHeader("X-Bmob-Application-Id", applicationId);
    out.setRawHeader("X-Bmob-REST-API-Key", restApiKey);
    // Anonymous calls send no session header at all, rather than an empty one.
    if (!request.sessionToken().isEmpty())
        out.setRawHeader("X-Bmob-Session-Token", request.sessionToken().toUtf8());
    if (request.hasBody())
        out.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    if (request.connectionClose())
        out.setRawHeader("Connection", "close");
    ReplyLimits::prepare(&out);
    return out;
}

QNetworkReply *BackendClient::send(const BackendRequest &request, QObject *context, Handler handler)
{
    // A null context falls back to the client itself, so the handler never outlives whichever
    // object it is tied to.
    QPointer<QObject> guard(context ? context : this);
    if (baseUrl.isEmpty()) {
        // ServiceSettings has logged the missing setting; answer as a refused request would.
        QTimer::singleShot(0, this, [guard, handler] {
            if (!guard)
                return;
            BackendReply failed;
            failed.errorText = QStringLiteral("backend not configured");
            failed.failure = BackendReply::NotConfigured;
            failed.failureText = failureText(BackendReply::NotConfigured);
            handler(failed);
        });
        // Null tells the caller there is no running reply to abort.
        return nullptr;
    }

    const QNetworkRequest wire = networkRequest(request);
    // Upper-casing lets "post" and "POST" take the same branch.
    const QByteArray method = request.method().toUpper();
    QNetworkReply *reply = nullptr;
    // Named verbs use the dedicated manager calls; a DELETE with a body and any other verb go
    // through sendCustomRequest, which carries the body bytes (empty when there is none).
    if (method == "GET")
        reply = network->get(wire);
    else if (method == "DELETE" && !request.hasBody())
        reply = network->deleteResource(wire);
    else if (method == "POST")
        reply = network->post(wire, request.bodyBytes());
    else if (method == "PUT")
        reply = network->put(wire, request.bodyBytes());
    else
        reply = network->sendCustomRequest(wire, method, request.bodyBytes());
    // A timing set on the request overrides the backend's usual limit from ReplyLimits::current().
    ReplyLimits::limit(reply, request.timing().value_or(ReplyLimits::current().backend));

    // readReply runs before deleteLater so status and body are read while the reply is alive; the
    // reply is released even when the guard is gone, so each sent reply is freed once.
    connect(reply, &QNetworkReply::finished, this, [reply, guard, handler] {
        const BackendReply answer = readReply(reply);
        reply->deleteLater();
        if (guard)
            handler(answer);
    });
    return reply;
}

BackendReply BackendClient::readReply(QNetworkReply *reply)
{
    BackendReply answer;
    // 0 when no HTTP answer came; failureOf reads that as a failure below the HTTP level.
    answer.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = ReplyLimits::body(reply);
    // A body that parses as an array or scalar, or not at all, leaves json empty.
    const QJsonDocument document = QJsonDocument::fromJson(answer.body);
    if (document.isObject())
        answer.json = document.object();
    // ok follows only the reply's error code, which also covers 4xx and 5xx statuses.
    answer.ok = reply->error() == QNetworkReply::NoError;
    if (!answer.ok) {
        const QString cause = ReplyLimits::errorText(reply);
        // The server's own "error" text wins; the limit or network text is the fallback.
        answer.errorText = answer.serverError(cause);
        answer.failure = failureOf(reply, answer.httpStatus);
        // For CutOff the sentence is the limit's own text; every other failure takes the fixed
        // sentence.
        answer.failureText = answer.failure == BackendReply::CutOff ? cause : failureText(answer.failure);
    }
    return answer;
}

BackendReply::Failure BackendClient::failureOf(const QNetworkReply *reply, int httpStatus)
{
    // Order decides the class: a limit cut-off wins even when a status came, then status ranges,
    // then the TLS check. E.g. status 503 gives ServerError, status 200 with a network error gives
    // Interrupted, status 0 with a handshake error gives Untrusted.
    if (ReplyGuard::failureOf(reply) != ReplyGuard::None)
        return BackendReply::CutOff;
    if (httpStatus >= 500)
        return BackendReply::ServerError;
    if (httpStatus >= 400)
        return BackendReply::Refused;
    if (httpStatus > 0)
        return BackendReply::Interrupted;
    if (reply->error() == QNetworkReply::SslHandshakeFailedError)
        return BackendReply::Untrusted;
    return BackendReply::Unreachable;
}

QString BackendClient::failureText(BackendReply::Failure failure)
{
    switch (failure) {
    // CutOff maps to empty here because readReply substitutes the limit's own sentence for it.
    case BackendReply::None:
    case BackendReply::CutOff: // the limit's own sentence
        return QString();
    case BackendReply::Refused:
        return QStringLiteral("服务器拒绝了请求。");
    case BackendReply::ServerError:
        return QStringLiteral("服务器暂时出现故障，请稍后重试。");
    case BackendReply::Unreachable:
        return QStringLiteral("无法连接服务器，请检查网络。");
    case BackendReply::Untrusted:
        return QStringLiteral("无法与服务器建立安全连接，请检查网络和系统时间。");
    case BackendReply::Interrupted:
        return QStringLiteral("与服务器的连接中断，请重试。");
    case BackendReply::NotConfigured:
        return QStringLiteral("未设置服务器地址，无法连接服务器。");
    }
    // Reached only for a value outside the enum.
    return QString();
}
