#pragma once

#include "tests/support/HttpTestServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>

// The loopback stand-in for Trevano's outside services: one HTTP server on 127.0.0.1, on a
// port the system chooses, that answers what the program sends to the backend, the bucket and
// the AI service, so the program can be tried without the real services. It is not the real
// service: it keeps its state in memory (files, where a service needs them, in stateDir()),
// accepts the SMS code it printed last for a number, and checks nothing but the backend's two
// key headers.
//
// Each service adds its routes in a file of its own in this folder: write an install function
// and register it with TREVANO_STANDIN_SERVICE (see README.md). The install function adds
// routes, and the services.ini settings that point the program at them:
//
//   static void installNotices(Standin &standin)
//   {
//       standin.backendRoute("GET", "/1/classes/SystemNotice", [](const Standin::Request &) {
//           return Standin::results(QJsonArray());
//       });
//   }
//   TREVANO_STANDIN_SERVICE(installNotices)
class Standin : public QObject
{
    Q_OBJECT

public:
    using Request = HttpTestServer::Request;
    using Response = HttpTestServer::Response;
    using Handler = std::function<Response(const Request &)>;
    using Installer = void (*)(Standin &);

    // stateDir: a folder to keep files in; empty means a temporary folder removed at exit.
    explicit Standin(const QString &stateDir = QString(), QObject *parent = nullptr);

    // Listens on 127.0.0.1 on a free port and sets the backend settings; false when that fails.
    bool listen();
    QUrl baseUrl() const; // "http://127.0.0.1:<port>"
    QUrl url(const QString &pathAndQuery) const;
    QString stateDir() const;

    // Runs every registered install function once.
    void installServices();

    // Routes. Exact paths match any query; a prefix route matches every path that starts with
    // the prefix (the longest prefix wins, an exact route beats a prefix). A later route for the
    // same method and path replaces the earlier one. Unmatched requests get 404.
    void route(const QByteArray &method, const QByteArray &path, Handler handler);
    void routePrefix(const QByteArray &method, const QByteArray &prefix, Handler handler);
    // The same, answered only when the request carries the backend's application id and REST
    // key; otherwise 401 with a backend error body.
    void backendRoute(const QByteArray &method, const QByteArray &path, Handler handler);
    void backendRoutePrefix(const QByteArray &method, const QByteArray &prefix, Handler handler);
    bool isBackendAuthorised(const Request &request) const;

    // services.ini settings that point the program here (name as in services.ini).
    void setSetting(const QString &name, const QString &value);
    QMap<QString, QString> settings() const { return iniSettings; }
    // Writes services.ini, first line kServicesIniMarker so scripts recognise it; owner-only.
    bool writeServicesIni(const QString &path) const;
    static const char kServicesIniMarker[];

    // A line on the stand-in's terminal (standard output, flushed).
    static void say(const QString &line);
    // The last line said (tests read the SMS code from it).
    static QString lastSaid();

    // Reply helpers. Texts meant for people are in Chinese, as the program's own are.
    static Response json(int status, const QJsonValue &value);
    static Response text(int status, const QString &text); // text/plain, UTF-8
    // The backend's failure form: {"code": code, "error": text}.
    static Response backendError(int status, int code, const QString &text);
    // The backend's list reply: 200 with {"results": rows}.
    static Response results(const QJsonArray &rows);
    // The request body as a JSON object; empty when it is not one.
    static QJsonObject bodyObject(const Request &request);
    // A query item's value, percent-decoded; empty when absent.
    static QString queryValue(const Request &request, const QString &name);
    // The "where" query item as a JSON object; empty when absent or not one.
    static QJsonObject whereObject(const Request &request);
    // The part of the request path after `prefix`, percent-decoded.
    static QString pathTail(const Request &request, const QByteArray &prefix);
    // `digits` random lowercase hex digits from the system generator (keys, session tokens).
    static QByteArray randomHex(int digits);
    // A fresh backend object id (10 letters and digits) and an ISO creation time.
    static QString newObjectId();
    static QString timestamp();

    HttpTestServer &server() { return http; }

    // Registration of install functions (used by TREVANO_STANDIN_SERVICE).
    static int registerService(Installer installer);

private:
    Response dispatch(const Request &request) const;
    Handler backendOnly(Handler handler) const;

    HttpTestServer http;
    QString folder;
    std::unique_ptr<QTemporaryDir> temporaryFolder;
    QHash<QByteArray, Handler> exactRoutes;  // "METHOD path"
    QHash<QByteArray, Handler> prefixRoutes; // "METHOD prefix"
    QMap<QString, QString> iniSettings;
    QByteArray applicationId;
    QByteArray restApiKey;
};

#define TREVANO_STANDIN_CONCAT2(a, b) a##b
#define TREVANO_STANDIN_CONCAT(a, b) TREVANO_STANDIN_CONCAT2(a, b)
// Registers an install function at start-up; use once per function, at namespace scope.
#define TREVANO_STANDIN_SERVICE(installer)                                                \
    static const int TREVANO_STANDIN_CONCAT(standinService_, __LINE__) =                \
        Standin::registerService(&installer);
