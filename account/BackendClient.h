#pragma once

#include "account/BackendRequest.h"
#include "data/ServiceSettings.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The answer to one backend request, as its handler sees it.
struct BackendReply
{
    // How a failed request ended. Only Refused means that the backend heard the request and
    // turned it down; every other way, what was asked was never judged.
    enum Failure {
        None,
        Refused,       // a whole answer with a 4xx status
        ServerError,   // a whole answer with a 5xx status
        CutOff,        // stopped by a limit of ReplyLimits
        Unreachable,   // no answer: no connection, an unknown host, no route
        Untrusted,     // no secure connection: the TLS handshake or certificate failed
        Interrupted,   // the answer began, then the connection broke
        NotConfigured, // not sent: no backendBaseUrl
    };

    // False when the request was not sent (no backendBaseUrl), or the reply reported a network
    // or HTTP error.
    bool ok = false;
    int httpStatus = 0;   // 0 when no HTTP answer came
    QByteArray body;
    QJsonObject json;     // the body as a JSON object; empty when it is not one
    QString errorText;    // the server's "error" text, else the network error; empty when ok
    Failure failure = None;
    // The failure's cause in the user's words, a whole sentence ("无法连接服务器，请检查网络。");
    // empty when ok.
    QString failureText;

    // The server's "error" text when the body carries one, else `fallback`.
    QString serverError(const QString &fallback) const;
};

// Sends BackendRequests to the REST backend in the form every backend request shares:
//  - URL: backendBaseUrl + request path (+ "?" + raw query);
//  - headers X-Bmob-Application-Id and X-Bmob-REST-API-Key with the UTF-8 settings, and
//    X-Bmob-Session-Token when the request carries a token;
//  - a body as indented JSON with Content-Type "application/json"; no content type without one;
//  - "Connection: close" where the request asks for it;
//  - the bounds of ReplyLimits: a reply larger than its cap, or a server silent for longer than
//    the request's limit (the backend's usual one unless the request names its own), fails
//    like a network error.
// With backendBaseUrl unset (or not an http(s) address) nothing is sent and the handler is called
// with a failed reply from the event loop, just as a refused connection would be answered.
//
// The handler runs once per send() on the GUI thread, after which the reply is released. It is
// not called when `context` (or this client) has been destroyed first; a null context means
// the client itself. Keys and tokens are never
// logged.
//
// Usage:
//   client->send(BackendRequest::activeNotices(), this, [this](const BackendReply &reply) {
//       if (reply.ok) show(reply.json.value("results").toArray());
//   });
class BackendClient : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const BackendReply &)>;

    // Owns a network access manager of its own. Settings default to services.ini.
    explicit BackendClient(QObject *parent = nullptr);
    explicit BackendClient(const ServiceSettings &settings, QObject *parent = nullptr);

    bool isConfigured() const { return !baseUrl.isEmpty(); }

    // Sends `request`; returns the running reply (for abort()), or null when nothing was sent.
    QNetworkReply *send(const BackendRequest &request, QObject *context, Handler handler);

    // The network request as it would be sent (URL and headers); an empty URL when unconfigured.
    QNetworkRequest networkRequest(const BackendRequest &request) const;

    QNetworkAccessManager *networkAccessManager() const { return network; }

private:
    static BackendReply readReply(QNetworkReply *reply);
    static BackendReply::Failure failureOf(const QNetworkReply *reply, int httpStatus);
    static QString failureText(BackendReply::Failure failure);

    QNetworkAccessManager *network = nullptr;
    QUrl baseUrl;
    QByteArray applicationId;
    QByteArray restApiKey;
};
