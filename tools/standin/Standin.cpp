/*
 * Runs a loopback HTTP server that stands in for the program's services. Each service file
 * registers an installer into a static list, installServices runs them, and each installer adds
 * exact or prefix routes and settings. Every request reaches dispatch through the server's
 * fallback, which tries an exact route for the method and path, then the longest matching prefix.
 * Backend routes are wrapped so they need the application id and REST key generated at
 * construction. After listen succeeds, writeServicesIni writes every collected setting into the
 * file the program reads.
 */
#include "tools/standin/Standin.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTextStream>
#include <QUrlQuery>

#include <cstdio>

const char Standin::kServicesIniMarker[] =
    "; trevano-standin: points Trevano at the loopback stand-in, not at the real services.";

namespace {

// A function-local static, so registrations made from other files' static initialisers work
// whatever order those files are initialised in.
std::vector<Standin::Installer> &installers()
{
    static std::vector<Standin::Installer> list;
    return list;
}

// The method is upper-cased, so "get" and "GET" share a key, while the path is kept as given, so
// path matching is case-sensitive. For example, ("post", "/1/users") gives "POST /1/users".
QByteArray routeKey(const QByteArray &method, const QByteArray &path)
{
    return method.toUpper() + ' ' + path;
}

} // namespace

int Standin::registerService(Installer installer)
{
    installers().push_back(installer);
    return int(installers().size());
}

Standin::Standin(const QString &stateDir, QObject *parent)
    : QObject(parent)
    , folder(stateDir)
    , applicationId(randomHex(32))
    , restApiKey(randomHex(32))
{
    if (folder.isEmpty()) {
        // With no state folder given, a temporary folder is used; QTemporaryDir removes it when
        // the object is destroyed. Otherwise the named folder is created if missing.
        temporaryFolder.reset(new QTemporaryDir);
        folder = temporaryFolder->path();
    } else {
        QDir().mkpath(folder);
    }
    http.setKeepLog(false);
    // All requests go through this fallback, so every route lookup happens in dispatch.
    http.setFallback([this](const Request &request) { return dispatch(request); });
}

bool Standin::listen()
{
    // The backend settings are added only after listening succeeds and take the server's URL at
    // that point; on failure none of them is set.
    if (!http.listen())
        return false;
    setSetting(QStringLiteral("backendBaseUrl"), baseUrl().toString());
    setSetting(QStringLiteral("backendApplicationId"), QString::fromLatin1(applicationId));
    setSetting(QStringLiteral("backendRestApiKey"), QString::fromLatin1(restApiKey));
    return true;
}

QUrl Standin::baseUrl() const
{
    return http.url();
}

QUrl Standin::url(const QString &pathAndQuery) const
{
    return http.url(pathAndQuery);
}

QString Standin::stateDir() const
{
    return folder;
}

void Standin::installServices()
{
    for (Installer installer : installers())
        installer(*this);
}

void Standin::route(const QByteArray &method, const QByteArray &path, Handler handler)
{
    // Inserting under an existing method and path replaces the earlier handler.
    exactRoutes.insert(routeKey(method, path), std::move(handler));
}

void Standin::routePrefix(const QByteArray &method, const QByteArray &prefix, Handler handler)
{
    prefixRoutes.insert(routeKey(method, prefix), std::move(handler));
}

void Standin::backendRoute(const QByteArray &method, const QByteArray &path, Handler handler)
{
    route(method, path, backendOnly(std::move(handler)));
}

void Standin::backendRoutePrefix(const QByteArray &method, const QByteArray &prefix, Handler handler)
{
    routePrefix(method, prefix, backendOnly(std::move(handler)));
}

Standin::Handler Standin::backendOnly(Handler handler) const
{
    // Captures this, so the returned handler must not outlive the Standin. The check runs before
    // the wrapped handler, so a wrong id or key gets a 401 without touching any state.
    return [this, handler](const Request &request) {
        if (!isBackendAuthorised(request))
            return backendError(401, 401, QStringLiteral("应用ID或REST API密钥无效"));
        return handler(request);
    };
}

bool Standin::isBackendAuthorised(const Request &request) const
{
    // Both headers must equal the random values made in the constructor, which a client learns
    // only from the written settings.
    return request.header("X-Bmob-Application-Id") == applicationId
           && request.header("X-Bmob-REST-API-Key") == restApiKey;
}

Standin::Response Standin::dispatch(const Request &request) const
{
    const auto exact = exactRoutes.constFind(routeKey(request.method, request.path));
    if (exact != exactRoutes.constEnd())
        return (*exact)(request);

    const QByteArray method = request.method.toUpper() + ' ';
    const Handler *best = nullptr;
    int bestLength = -1;
    for (auto it = prefixRoutes.constBegin(); it != prefixRoutes.constEnd(); ++it) {
        // Keys of other methods are skipped. The space after the method keeps "GET " from matching
        // keys of a longer method name that starts with GET.
        if (!it.key().startsWith(method))
            continue;
        const QByteArray prefix = it.key().mid(method.size());
        // The longest prefix wins. For a path "/1/users/abc" with prefixes "/1/" and "/1/users/",
        // of lengths 3 and 9, the second is chosen. Matching is on plain bytes, so "/1/users/"
        // also matches "/1/users/x/y".
        if (request.path.startsWith(prefix) && prefix.size() > bestLength) {
            best = &it.value();
            bestLength = prefix.size();
        }
    }
    if (best)
        return (*best)(request);
    // An unknown pair gets a 404 in backend error shape, and so does a known path asked for with
    // another method.
    return backendError(404, 404, QStringLiteral("本地替身服务没有 %1 %2 这个接口")
                                      .arg(QString::fromLatin1(request.method),
                                           QString::fromLatin1(request.path)));
}

void Standin::setSetting(const QString &name, const QString &value)
{
    iniSettings.insert(name, value);
}

bool Standin::writeServicesIni(const QString &path) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file in place.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    out << kServicesIniMarker << '\n'
        << "; Written at each start of the stand-in; replace this file with your own to use real services.\n"
        << "[General]\n";
    for (auto it = iniSettings.constBegin(); it != iniSettings.constEnd(); ++it)
        out << it.key() << "=\"" << it.value() << "\"\n";
    out.flush();
    // Limited to the owner because the file holds the generated keys.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.commit();
}

namespace {

QString &lastLine()
{
    // Holds the most recent line passed to say, which lastSaid returns.
    static QString line;
    return line;
}

} // namespace

QString Standin::lastSaid()
{
    return lastLine();
}

void Standin::say(const QString &line)
{
    lastLine() = line;
    const QByteArray bytes = "[trevano-standin] " + line.toUtf8() + '\n';
    // Flushed at once so each line shows up immediately, even when stdout is piped.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

Standin::Response Standin::json(int status, const QJsonValue &value)
{
    // A value that is neither array nor object, e.g. a number, becomes an empty object, because
    // toObject on it gives {}.
    const QByteArray body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                            : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return Response(status, body, "application/json; charset=utf-8");
}

Standin::Response Standin::text(int status, const QString &text)
{
    return Response(status, text.toUtf8(), "text/plain; charset=utf-8");
}

Standin::Response Standin::backendError(int status, int code, const QString &text)
{
    return json(status, QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("error"), text}});
}

Standin::Response Standin::results(const QJsonArray &rows)
{
    return json(200, QJsonObject{{QStringLiteral("results"), rows}});
}

QJsonObject Standin::bodyObject(const Request &request)
{
    // A missing or non-object body gives an empty object, so callers treat both cases alike.
    return QJsonDocument::fromJson(request.body).object();
}

QString Standin::queryValue(const Request &request, const QString &name)
{
    const QUrlQuery query(QString::fromLatin1(request.query));
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

QJsonObject Standin::whereObject(const Request &request)
{
    // where is a JSON object carried in the query string, e.g. where={"sceneId":"x"}; anything
    // unparsable gives an empty object.
    return QJsonDocument::fromJson(queryValue(request, QStringLiteral("where")).toUtf8()).object();
}

QString Standin::pathTail(const Request &request, const QByteArray &prefix)
{
    // The caller's prefix must begin the path, as it does for prefix routes. The rest is
    // percent-decoded, so "/bucket/FavorJson/a%20b" with that prefix gives "a b".
    return QUrl::fromPercentEncoding(request.path.mid(prefix.size()));
}

QByteArray Standin::randomHex(int digits)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray out;
    for (int i = 0; i < digits; ++i)
        out += hex[QRandomGenerator::system()->bounded(16)];
    return out;
}

QString Standin::newObjectId()
{
    static const char chars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    for (int i = 0; i < 10; ++i)
        id += QLatin1Char(chars[QRandomGenerator::global()->bounded(36)]);
    return id;
}

QString Standin::timestamp()
{
    // Local time without a zone, to the second.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
