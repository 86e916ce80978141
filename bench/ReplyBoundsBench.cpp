// The clients of the outside services against servers that pack, trickle, stall or never end
// their replies, with the program's own limits: how long each request runs, what it ends with,
// and the growth of the peak memory meanwhile. Every case runs in a child process of its own
// (so the server's buffers do not count), all of them at once, since they mostly wait.
#include "Bench.h"

#include "Memory.h"
#include "account/BackendClient.h"
#include "account/ReplyLimits.h"
#include "cloud/AIDiagnosisRequest.h"
#include "cloud/FavoritesUploader.h"
#include "cloud/MarketDownload.h"
#include "cloud/TransferSlot.h"
#include "cloud/UpdateManager.h"
#include "tests/support/FixtureFile.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ServicesIni.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <cstdio>
#include <functional>

#include <zlib.h>

namespace {

using Response = HttpTestServer::Response;
using Done = std::function<void(const QString &)>;

const char caseVariable[] = "TREVANO_BENCH_REPLY_CASE"; // "<label>\t<client>\t<url>"
// Far beyond the longest limit met here (the AI's 180 s deadline): a case still running then
// is reported as not ended.
constexpr int CaseLimitMs = 240 * 1000;
constexpr qint64 UnpackedBytes = 1LL << 30;

// UnpackedBytes zero bytes as one raw deflate stream (about 1 MB), with their CRC-32 and
// Adler-32, packed a MiB at a time so that the GiB is never held.
struct PackedZeros
{
    QByteArray raw;
    quint32 crc = 0;
    quint32 adler = 0;
};

PackedZeros packZeros()
{
    PackedZeros packed;
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray zeros(1 << 20, '\0');
    QByteArray out(64 * 1024, Qt::Uninitialized);
    auto *in = reinterpret_cast<Bytef *>(zeros.data());
    uLong crc = crc32(0, nullptr, 0);
    uLong adler = adler32(0, nullptr, 0);
    for (qint64 done = 0; done < UnpackedBytes; done += zeros.size()) {
        crc = crc32(crc, in, uInt(zeros.size()));
        adler = adler32(adler, in, uInt(zeros.size()));
        stream.next_in = in;
        stream.avail_in = uInt(zeros.size());
        const int flush = done + zeros.size() >= UnpackedBytes ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            packed.raw.append(out.constData(), out.size() - int(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    packed.crc = quint32(crc);
    packed.adler = quint32(adler);
    return packed;
}

Response packedReply(const QByteArray &body, const QByteArray &encoding)
{
    Response response(200, body, "application/json");
    response.headers << HttpTestServer::Header("Content-Encoding", encoding);
    return response;
}

// What every first path segment of the server answers; the backend lives under "/trickle".
QHash<QByteArray, Response> behaviours(const HttpTestServer &server)
{
    const PackedZeros packed = packZeros();
    char tail[8];
    qToLittleEndian<quint32>(packed.crc, tail);
    qToLittleEndian<quint32>(quint32(UnpackedBytes), tail + 4);
    const QByteArray gzip = QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10) + packed.raw + QByteArray(tail, 8);
    qToBigEndian<quint32>(packed.adler, tail);
    const QByteArray zlib = QByteArray("\x78\xda") + packed.raw + QByteArray(tail, 4);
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

    // The endless replies end within a second, at a peak that varies from run to run: five each.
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
    for (int round = 0; round < 5; ++round)
        cases << QStringList{"endless chunks", "ai", "chunked"} << QStringList{"endless body", "favorites", "endless"};
    std::printf("%-22s %-10s %12s %12s  %s\n", "case", "client", "ended after", "peak growth", "outcome");
    std::fflush(stdout);

    QObject children;
    QEventLoop loop;
    int running = 0;
    for (const QStringList &entry : cases) {
        auto *child = new QProcess(&children);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(caseVariable),
                           entry.mid(0, 2).join(QLatin1Char('\t')) + QLatin1Char('\t')
                               + server.url(QLatin1Char('/') + entry.at(2)).toString());
        child->setProcessEnvironment(environment);
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(child, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, [&, child] {
            // Its result line, without the heading every benchmark gets.
            for (const QByteArray &line : child->readAllStandardOutput().split('\n')) {
                if (!line.isEmpty() && !line.startsWith("=="))
                    std::printf("%s\n", line.constData());
            }
            std::fflush(stdout);
            if (--running == 0)
                loop.quit();
        });
        child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("replybounds_case")});
        if (child->waitForStarted())
            ++running;
    }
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
// the growth of the peak resident set (VmHWM) meanwhile.
TREVANO_BENCH(replybounds_case)
{
    Q_UNUSED(options);
    const QStringList spec = qEnvironmentVariable(caseVariable).split(QLatin1Char('\t'));
    if (spec.size() != 3) {
        std::printf("(run by `bench replybounds`, which serves the replies)\n");
        return;
    }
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
    if (!startClient(spec.at(1), QUrl(spec.at(2)), folder.path(), &owner, done)) {
        std::printf("%-22s %-10s: not started\n", qPrintable(spec.at(0)), qPrintable(spec.at(1)));
        return;
    }
    QTimer::singleShot(CaseLimitMs, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds = endedSeconds >= 0 ? endedSeconds : timer.nsecsElapsed() / 1e9;
    const double growthMiB = peakReset ? (Bench::statusKilobytes("VmHWM") - before) / 1024.0 : -1;
    std::printf("%-22s %-10s %10.1f s %8.1f MiB  %s\n", qPrintable(spec.at(0)), qPrintable(spec.at(1)), seconds,
                growthMiB, qPrintable(outcome));
    std::fflush(stdout);
}
