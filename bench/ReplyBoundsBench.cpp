// The clients of the outside services against servers that pack, trickle, stall or never end
// their replies, with the program's own limits: how long each request runs, what it ends with,
// and the growth of the peak memory meanwhile. Every case runs in a child process of its own
// (so the server's buffers do not count). The waiting cases run all at once; the endless ones,
// which keep a core busy, one after another meanwhile, so each meets a server at full speed.
//
// The endless replies come over plain http, as from the loopback stand-in, and over https, as
// from the real services: Qt reads a plain connection without a socket buffer and an encrypted
// one through a buffer of its own. The https server is a TLS relay in front of the same http
// server, with a certificate made for this run, which the children add to the authorities they
// trust.
#include "Bench.h"

#include "Memory.h"
#include "TlsRelay.h"
#include "account/BackendClient.h"
#include "account/ReplyLimits.h"
#include "cloud/AIDiagnosisRequest.h"
#include "cloud/FavoritesUploader.h"
#include "cloud/MarketDownload.h"
#include "cloud/TransferSlot.h"
#include "cloud/UpdateManager.h"
#include "tests/support/FixtureFile.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PackedZeros.h"
#include "tests/support/ServicesIni.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>


namespace {

using Response = HttpTestServer::Response;
using Done = std::function<void(const QString &)>;

const char caseVariable[] = "TREVANO_BENCH_REPLY_CASE"; // "<label>\t<client>\t<url>\t<busy ms>"
const char authorityVariable[] = "TREVANO_BENCH_REPLY_AUTHORITY"; // the https server's certificate file
// How long a "busy" case blocks its main thread right after sending, as a long paint or a
// large table filling would.
constexpr int BusyMs = 600;
// Far beyond the longest limit met here (the AI's 180 s deadline): a case still running then
// is reported as not ended.
constexpr int CaseLimitMs = 240 * 1000;
constexpr qint64 UnpackedBytes = 1LL << 30;

Response packedReply(const QByteArray &body, const QByteArray &encoding)
{
    Response response(200, body, "application/json");
    response.headers << HttpTestServer::Header("Content-Encoding", encoding);
    return response;
}

// What every first path segment of the server answers; the backend lives under "/trickle".
QHash<QByteArray, Response> behaviours(const HttpTestServer &server)
{
    const QByteArray gzip = PackedZeros::gzip(UnpackedBytes);
    const QByteArray zlib = PackedZeros::deflate(UnpackedBytes);
    Bench::report(QStringLiteral("1 GiB of zeros as gzip / as deflate"), gzip.size() / 1048576.0, QStringLiteral("MiB on the wire"));

    QHash<QByteArray, Response> answers;
    answers.insert("gzip", packedReply(gzip, "gzip"));
    answers.insert("deflate", packedReply(zlib, "deflate"));
    Response trickle(200, QByteArray(4096, ' '), "application/json");
    trickle.mode = Response::StreamWithoutLength;
    trickle.chunkSize = 1;
    trickle.chunkIntervalMs = 2000;
    answers.insert("trickle", trickle);
    Response chunked(200);
    chunked.mode = Response::EndlessChunked;
    answers.insert("chunked", chunked);
    Response endless(200);
    endless.mode = Response::EndlessBody;
    answers.insert("endless", endless);
    Response mute(200);
    mute.mode = Response::NeverAnswer;
    answers.insert("mute", mute);
    Response stall(200, QByteArray(), "application/octet-stream");
    stall.headers << HttpTestServer::Header("Content-Length", "52428800");
    stall.mode = Response::StallAfterHeaders;
    answers.insert("stall", stall);
    answers.insert("redirect", Response::redirect(server.url(QStringLiteral("/stall"))));
    answers.insert("ordinary", Response(200, QByteArray(1024, ' '), "application/json"));
    return answers;
}

QString marketOutcome(const MarketDownload &download)
{
    static const char *const names[] = {"NoFailure", "NetworkFailed", "TooSlow",  "Refused",
                                        "TooLarge",  "NotUsable",     "DiskLow", "WriteFailed"};
    const QString name = QStringLiteral("MarketDownload::") + QLatin1String(names[download.failure()]);
    return download.refusalText().isEmpty() ? name : name + QStringLiteral(": ") + download.refusalText();
}

QString replyOutcome(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError)
        return ReplyLimits::errorText(reply);
    return QStringLiteral("answered, %1 bytes").arg(ReplyLimits::body(reply).size());
}

// Sends the request of `client` to `url` as the program does; `done` gets the text it ends with.
bool startClient(const QString &client, const QUrl &url, const QString &folder, QObject *owner, const Done &done)
{
    if (client == QLatin1String("ai")) {
        auto *network = new QNetworkAccessManager(owner);
        QNetworkRequest request = AIDiagnosisRequest::networkRequest(url, QStringLiteral("bench-key"));
        ReplyLimits::prepare(&request);
        QNetworkReply *reply = network->post(request, AIDiagnosisRequest::body({}, QStringLiteral("AK-47 | 红线"), 30));
        ReplyLimits::limit(reply, ReplyLimits::current().ai);
        QObject::connect(reply, &QNetworkReply::finished, owner, [reply, done] { done(replyOutcome(reply)); });
    } else if (client == QLatin1String("installer")) {
        auto *updates = new UpdateManager(owner);
        updates->setDownloadFolder(folder);
        QObject::connect(updates, &UpdateManager::downloadError, owner, done);
        QObject::connect(updates, &UpdateManager::downloadFinished, owner,
                         [done](const QString &path) { done(QStringLiteral("downloaded ") + path); });
        updates->downloadInstaller(url.toString());
    } else if (client == QLatin1String("market")) {
        auto *network = new QNetworkAccessManager(owner);
        auto *download = new MarketDownload(network, new TransferSlot(owner), owner);
        QObject::connect(download, &MarketDownload::finished, owner,
                         [download, done](bool ok) { done(ok ? QStringLiteral("replaced") : marketOutcome(*download)); });
        download->start(url, folder + QStringLiteral("/kline_cache.bin"));
    } else if (client == QLatin1String("login") || client == QLatin1String("notices")) {
        // The backend's address is services.ini's, which the parent has written.
        const BackendRequest request = client == QLatin1String("login")
            ? BackendRequest::phoneLogin(QStringLiteral("13800138000"), QStringLiteral("123456"))
            : BackendRequest::activeNotices();
        (new BackendClient(owner))->send(request, owner, [done](const BackendReply &reply) {
            done(reply.ok ? QStringLiteral("answered") : reply.errorText);
        });
    } else if (client == QLatin1String("version")) {
        // The check says nothing when it fails: its reply is watched on the client's manager.
        auto *updates = new UpdateManager(owner);
        updates->checkForUpdate();
        QObject::connect(updates->findChild<BackendClient *>()->networkAccessManager(),
                         &QNetworkAccessManager::finished, owner, [done](QNetworkReply *reply) { done(replyOutcome(reply)); });
    } else if (client == QLatin1String("favorites")) {
        const QString file = folder + QStringLiteral("/favorites.json");
        saveFixtureFile(file, "{\"favorites\":[]}");
        QSettings ini(folder + QStringLiteral("/services.ini"), QSettings::IniFormat);
        ini.setValue(ServiceSettings::BucketBaseUrl, url.toString());
        ini.sync();
        auto *slot = new TransferSlot(owner);
        auto *uploader = new FavoritesUploader(new QNetworkAccessManager(owner), slot, ServiceSettings(ini.fileName()), owner);
        QNetworkReply *reply = uploader->uploadIfChanged(file);
        if (!reply)
            return false;
        QObject::connect(reply, &QNetworkReply::finished, owner, [reply, slot, owner, done] {
            const QString text = replyOutcome(reply);
            // Looked at once the reply's own handlers have run.
            QTimer::singleShot(0, owner, [slot, text, done] {
                done(text + (slot->isBusy() ? QStringLiteral(" (transfer slot still busy)") : QStringLiteral(" (transfer slot free)")));
            });
        });
    } else {
        return false;
    }
    return true;
}

struct Throwaway
{
    QSslCertificate certificate;
    QSslKey key;
    QString certificateFile;
};

// A self-signed certificate for 127.0.0.1 and localhost, valid for a day, made with the openssl
// tool into `folder`; a null certificate when that fails.
Throwaway makeCertificate(const QString &folder)
{
    Throwaway made;
    made.certificateFile = folder + QStringLiteral("/certificate.pem");
    const QString keyFile = folder + QStringLiteral("/key.pem");
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1",
                   "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", keyFile,
                   "-out", made.certificateFile});
    if (!openssl.waitForFinished(30 * 1000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        return made;
    made.certificate = QSslCertificate::fromPath(made.certificateFile).value(0);
    QFile keyPem(keyFile);
    if (keyPem.open(QIODevice::ReadOnly))
        made.key = QSslKey(&keyPem, QSsl::Ec);
    if (made.key.isNull())
        made.certificate = QSslCertificate();
    return made;
}

// Trusts the https server's certificate in this process, as a client set up for a private
// authority would; verification stays on.
void trustAuthority(const QString &certificateFile)
{
    const QList<QSslCertificate> authority = QSslCertificate::fromPath(certificateFile);
    if (authority.isEmpty())
        return;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(configuration.caCertificates() + authority);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

} // namespace

TREVANO_BENCH(replybounds)
{
    Q_UNUSED(options);
    HttpTestServer server;
    server.setKeepLog(false);
    if (!server.listen()) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return;
    }
    const QHash<QByteArray, Response> answers = behaviours(server);
    server.setFallback([answers](const HttpTestServer::Request &request) {
        return answers.value(request.path.split('/').value(1), Response(404));
    });
    writeServices(server.url(QStringLiteral("/trickle")));
    QTemporaryDir certificateFolder;
    const Throwaway throwaway = makeCertificate(certificateFolder.path());
    TlsRelay relay(throwaway.certificate, throwaway.key, server.port());
    const bool tls = QSslSocket::supportsSsl() && !throwaway.certificate.isNull() && relay.listen();
    if (!tls)
        std::printf("no https server (no TLS in Qt, or no openssl tool): the https cases are left out\n");

    // Columns: label, client, first path segment, "https" or "http", "busy" or "". The endless
    // replies end within a second, at a peak that varies from run to run: several runs each.
    QList<QStringList> cases = {
        {"ordinary 1 KiB", "ai", "ordinary"},
        {"gzip, 1 GiB packed", "ai", "gzip"},        {"gzip, 1 GiB packed", "installer", "gzip"},
        {"gzip, 1 GiB packed", "market", "gzip"},    {"deflate, 1 GiB packed", "ai", "deflate"},
        {"deflate, 1 GiB packed", "installer", "deflate"}, {"deflate, 1 GiB packed", "market", "deflate"},
        {"trickle 1 B / 2 s", "login", "trickle"},   {"trickle 1 B / 2 s", "notices", "trickle"},
        {"trickle 1 B / 2 s", "version", "trickle"}, {"trickle 1 B / 2 s", "ai", "trickle"},
        {"trickle 1 B / 2 s", "installer", "trickle"}, {"trickle 1 B / 2 s", "market", "trickle"},
        {"302, then stall", "installer", "redirect"}, {"never answers", "favorites", "mute"},
    };
    for (QStringList &entry : cases)
        entry << QStringLiteral("http") << QString();
    if (tls) // what TLS itself costs a client, for the endless cases below
        cases << QStringList{"ordinary 1 KiB", "ai", "ordinary", "https", ""};
    // Each alone, one after another, also with the main thread kept busy.
    QList<QStringList> endless;
    QStringList transports{QStringLiteral("http")};
    if (tls)
        transports << QStringLiteral("https");
    for (int round = 0; round < 3; ++round) {
        for (const QString &via : transports) {
            for (const char *busy : {"", "busy"}) {
                endless << QStringList{"endless chunks", "ai", "chunked", via, busy}
                        << QStringList{"endless chunks", "favorites", "chunked", via, busy}
                        << QStringList{"endless body", "ai", "endless", via, busy}
                        << QStringList{"endless body", "favorites", "endless", via, busy};
            }
        }
    }
    std::printf("%-5s %-22s %-10s %6s %12s %12s  %s\n", "via", "case", "client", "busy", "ended after", "peak growth",
                "outcome");
    std::fflush(stdout);

    QObject children;
    QEventLoop loop;
    int running = 0;
    std::function<void(const QStringList &, bool)> start;
    const std::function<void()> startNextEndless = [&] {
        if (!endless.isEmpty())
            start(endless.takeFirst(), true);
    };
    start = [&](const QStringList &entry, bool alone) {
        auto *child = new QProcess(&children);
        const QString path = QLatin1Char('/') + entry.at(2);
        const QUrl url = entry.at(3) == QLatin1String("https") ? relay.url(path) : server.url(path);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(caseVariable),
                           QStringList{entry.at(0), entry.at(1), url.toString(),
                                       QString::number(entry.at(4).isEmpty() ? 0 : BusyMs)}
                               .join(QLatin1Char('\t')));
        if (tls)
            environment.insert(QString::fromLatin1(authorityVariable), throwaway.certificateFile);
        child->setProcessEnvironment(environment);
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(child, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, [&, child, alone] {
            // Its result line, without the heading every benchmark gets.
            for (const QByteArray &line : child->readAllStandardOutput().split('\n')) {
                if (!line.isEmpty() && !line.startsWith("=="))
                    std::printf("%s\n", line.constData());
            }
            std::fflush(stdout);
            if (alone)
                startNextEndless();
            if (--running == 0)
                loop.quit();
        });
        child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("replybounds_case")});
        if (child->waitForStarted())
            ++running;
        else if (alone)
            startNextEndless();
    };
    for (const QStringList &entry : cases)
        start(entry, false);
    startNextEndless();
    QTimer::singleShot(CaseLimitMs + 30 * 1000, &loop, &QEventLoop::quit);
    if (running > 0)
        loop.exec();
    for (QProcess *child : children.findChildren<QProcess *>()) {
        if (child->state() != QProcess::NotRunning) {
            std::printf("a case did not report: %s\n", qPrintable(child->processEnvironment().value(QString::fromLatin1(caseVariable))));
            child->kill();
            child->waitForFinished(5000);
        }
    }
    removeServices();
}

// One case of `replybounds`: the client's request, the time until it ended, its last words and
// the growth of the peak resident set (VmHWM) meanwhile; a busy case blocks its main thread for
// a while right after sending, while Qt's network thread goes on reading.
TREVANO_BENCH(replybounds_case)
{
    Q_UNUSED(options);
    const QStringList fields = qEnvironmentVariable(caseVariable).split(QLatin1Char('\t'));
    if (fields.size() != 4) {
        std::printf("(run by `bench replybounds`, which serves the replies)\n");
        return;
    }
    trustAuthority(qEnvironmentVariable(authorityVariable));
    const QUrl url(fields.at(2));
    const int busyMs = fields.at(3).toInt();
    const QString line = QStringLiteral("%1 %2 %3 %4").arg(url.scheme(), -5).arg(fields.at(0), -22).arg(fields.at(1), -10)
                             .arg(busyMs > 0 ? QStringLiteral("%1 ms").arg(busyMs) : QStringLiteral("-"), 6);
    QTemporaryDir folder;
    QEventLoop loop;
    QElapsedTimer timer;
    double endedSeconds = -1;
    QString outcome = QStringLiteral("did NOT end within %1 s").arg(CaseLimitMs / 1000);
    const Done done = [&](const QString &text) {
        if (endedSeconds >= 0)
            return;
        endedSeconds = timer.nsecsElapsed() / 1e9;
        outcome = text;
        loop.quit();
    };
    QObject owner; // after `done`, so the objects it holds go first

    const qint64 before = Bench::statusKilobytes("VmRSS");
    const bool peakReset = Bench::resetPeakMemory();
    timer.start();
    if (!startClient(fields.at(1), url, folder.path(), &owner, done)) {
        std::printf("%s: not started\n", qPrintable(line));
        return;
    }
    if (busyMs > 0)
        QThread::msleep(busyMs);
    QTimer::singleShot(CaseLimitMs, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds = endedSeconds >= 0 ? endedSeconds : timer.nsecsElapsed() / 1e9;
    const double growthMiB = peakReset ? (Bench::statusKilobytes("VmHWM") - before) / 1024.0 : -1;
    std::printf("%s %10.1f s %8.1f MiB  %s\n", qPrintable(line), seconds, growthMiB, qPrintable(outcome));
    std::fflush(stdout);
}
