// The market-file download: from the GET to the reloaded first table, against a plain transfer
// of the same bytes plus one read of the file, and the downloader's memory while the bytes
// arrive (measured in a child process, so the server's own buffers do not count).
#include "Bench.h"

#include "BenchMarket.h"
#include "Memory.h"
#include "app/StyleSheetLoader.h"
#include "cloud/MarketDownload.h"
#include "cloud/TransferSlot.h"
#include "data/DataUpdateChecker.h"
#include "data/KlineCache.h"
#include "tests/support/FixtureFile.h"
#include "tests/support/GoodsCacheWriter.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/KlineCacheWriter.h"
#include "ui/MainWindow.h"
#include "ui/MarketDownloadController.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// Names the environment variable that carries the served URL to the child process running
// download_memory.
const char urlVariable[] = "TREVANO_BENCH_DOWNLOAD_URL";
// Sent as Last-Modified on both GET and HEAD, so both report the same stamp for the file.
const QByteArray LastModified = "Mon, 14 Dec 2026 08:00:00 GMT";

double elapsedMs(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// GET of `url` written to `path` as it arrives, nothing checked; then one read of the file.
double plainTransferAndLoad(QNetworkAccessManager &network, const QUrl &url, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    // Truncate makes each of the three rounds start from an empty file.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    // Each chunk is written as it arrives, so this process never holds the whole file in memory.
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { file.write(reply->readAll()); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Bytes still buffered when finished fires are written here; without this step the file could
    // come out short.
    file.write(reply->readAll());
    file.close();
    reply->deleteLater();
    KLineDataMap map;
    // The timing includes parsing the whole file into a map, matching the window's reload step.
    if (!loadKlineCache(path, map))
        std::fprintf(stderr, "plain transfer: the file does not read\n");
    return elapsedMs(timer);
}

} // namespace

TREVANO_BENCH(download)
{
    initTrevanoResources();
    // The window's files live in the app data folder; config.ini is removed so the window runs on
    // its default settings.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    const QString marketPath = folder + QStringLiteral("/kline_cache.bin");
    const QString stampPath = folder + QStringLiteral("/kline_cache.timebin");
    const QString servicesPath = folder + QStringLiteral("/services.ini");
    QFile::remove(folder + QStringLiteral("/config.ini"));

    QTemporaryDir workDir;
    const QString previousDir = QDir::currentPath();
    // The goods cache is written into workDir, which is also the current directory while the
    // window runs.
    QDir::setCurrent(workDir.path());

    // The served file, and a small market the window starts on.
    QByteArray served;
    {
        // The full market lives only in this block, so its memory is freed before any timing; only
        // the served bytes outlive it.
        const SampleMarket::Market market = benchMarket(options);
        served = KlineCacheWriter::marketFile(KlineCacheWriter::entriesOf(market.data));
        GoodsCacheWriter::save(workDir.filePath(QStringLiteral("goods_cache_clean.json")), market.goods,
                               QStringLiteral("bench"));
        KLineDataMap small;
        // The first 50 items in map order become the small market the window loads at start-up.
        for (auto it = market.data.cbegin(); it != market.data.cend() && small.size() < 50; ++it)
            small.insert(it.key(), it.value());
        KlineCacheWriter::saveMarketFile(marketPath, small);
    }
    Bench::report(QStringLiteral("market file size"), served.size() / 1048576.0, QStringLiteral("MiB"));

    HttpTestServer server;
    server.listen();
    HttpTestServer::Response response(200, served, "application/octet-stream");
    response.headers << HttpTestServer::Header("Last-Modified", LastModified);
    server.route("GET", "/bucket/upload/test.bin", response);
    server.route("HEAD", "/bucket/upload/test.bin", response);
    const QUrl url = server.url(QStringLiteral("/bucket/upload/test.bin"));
    // Points bucketBaseUrl at the test server's /bucket, so the window's download reaches the
    // local route above.
    saveFixtureFile(servicesPath, "[General]\nbucketBaseUrl=" + server.url(QStringLiteral("/bucket")).toEncoded() + "\n");

    // Plain transfer plus one read, best of three (the first also warms every cache).
    QNetworkAccessManager network;
    // Starting at the largest double lets the first round's time always replace it.
    double plainMs = std::numeric_limits<double>::max();
    for (int round = 0; round < 3; ++round)
        plainMs = std::min(plainMs, plainTransferAndLoad(network, url, workDir.filePath(QStringLiteral("plain.bin"))));

    // The window's download: GET, checked file, replacement, stamp, reload 100 ms later, table.
    auto *window = new MainWindow;
    auto *controller = window->findChild<MarketDownloadController *>();
    auto *table = window->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    // Best of two; each phase is reported from the faster run.
    struct Phases
    {
        // reloaded starts at the largest double. A round that fails keeps that value and never
        // beats best, and if every round fails the reported reload time stays at that maximum.
        double transferred = 0, checked = 0, reloaded = std::numeric_limits<double>::max();
    } best;
    int rows = 0;
    for (int round = 0; round < 2; ++round) {
        Phases run;
        QEventLoop loop;
        QElapsedTimer timer;
        const QList<QMetaObject::Connection> connections = {
            QObject::connect(controller->download(), &MarketDownload::progress, &loop,
                             [&](qint64 received, qint64 total) {
                                 // received equals total only on the last progress signal, when
                                 // the final byte has arrived.
                                 if (received == total)
                                     run.transferred = elapsedMs(timer);
                             }),
            QObject::connect(controller->download(), &MarketDownload::finished, &loop,
                             [&](bool ok) {
                                 run.checked = elapsedMs(timer);
                                 // A failed download ends the round here, with reloaded left at
                                 // its starting maximum.
                                 if (!ok) {
                                     std::fprintf(stderr, "download failed\n");
                                     loop.quit();
                                 }
                             }),
            // Connected after the window's own reload, so this runs once the table is filled.
            QObject::connect(controller, &MarketDownloadController::marketReplaced, &loop,
                             [&] {
                                 run.reloaded = elapsedMs(timer);
                                 loop.quit();
                             })};
        timer.start();
        controller->startDownload();
        loop.exec();
        for (const QMetaObject::Connection &connection : connections)
            QObject::disconnect(connection);
        // Rounds are compared by reload time alone.
        if (run.reloaded < best.reloaded)
            best = run;
        // The row count is overwritten each round, so the count reported is the last round's.
        rows = table->rowCount();
    }
    delete window;

    Bench::report(QStringLiteral("plain transfer + loadKlineCache"), plainMs, QStringLiteral("ms"));
    Bench::report(QStringLiteral("download: GET to last byte"), best.transferred, QStringLiteral("ms"));
    Bench::report(QStringLiteral("download: ... file checked and in place"), best.checked, QStringLiteral("ms"));
    Bench::report(QStringLiteral("download: ... reloaded first table (+100 ms wait)"), best.reloaded,
                  QStringLiteral("ms"));
    Bench::report(QStringLiteral("reloaded table rows"), rows, QStringLiteral("rows"));
    // For example, 900 ms from GET to table against a 600 ms plain transfer gives 1.5x.
    Bench::report(QStringLiteral("GET to table / plain (target <= 1.5)"), best.reloaded / plainMs,
                  QStringLiteral("x"));
    Bench::report(QStringLiteral("GET to file in place / plain"), best.checked / plainMs, QStringLiteral("x"));

    // Memory in a fresh process that only downloads; this one keeps serving meanwhile.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(urlVariable), url.toString());
    child.setProcessEnvironment(environment);
    // The child's output is forwarded, so its report lines appear among this process's own.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop childLoop;
    // childLoop quits when the child exits; if the child never starts, the loop is skipped.
    QObject::connect(&child, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &childLoop, &QEventLoop::quit);
    // Runs this same executable with the download_memory benchmark as its argument.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("download_memory")});
    if (child.waitForStarted())
        childLoop.exec();

    // The working directory is restored before QTemporaryDir deletes workDir, and then the files
    // written to the app data folder are removed.
    QDir::setCurrent(previousDir);
    for (const QString &path : {marketPath, stampPath, servicesPath, folder + QStringLiteral("/config.ini")})
        QFile::remove(path);
}

// Downloads the file at $TREVANO_BENCH_DOWNLOAD_URL and reports the growth of the peak resident
// set while the bytes arrive, and over the whole download with the check of the file.
// Run by `download` in a child process.
TREVANO_BENCH(download_memory)
{
    Q_UNUSED(options);
    // An unset variable gives an empty URL, and the benchmark then only prints how it is meant to
    // be run.
    const QUrl url(qEnvironmentVariable(urlVariable));
    if (!url.isValid() || url.isEmpty()) {
        std::printf("(run by `bench download`, which serves the file)\n");
        return;
    }
    QTemporaryDir dir;
    QNetworkAccessManager network;
    TransferSlot slot;
    MarketDownload download(&network, &slot);
    QEventLoop loop;

    // The baseline RSS is read before the peak reset, so both growth figures are measured from the
    // same point.
    const qint64 before = Bench::statusKilobytes("VmRSS");
    const bool peakReset = Bench::resetPeakMemory();
    qint64 sampledPeak = before;
    qint64 transferPeak = -1;
    QObject::connect(&download, &MarketDownload::progress, [&](qint64 received, qint64 total) {
        // VmRSS sampled at each progress signal is the fallback peak when VmHWM cannot be reset.
        sampledPeak = std::max(sampledPeak, Bench::statusKilobytes("VmRSS"));
        if (received == total)
            transferPeak = peakReset ? Bench::statusKilobytes("VmHWM") : sampledPeak;
    });
    bool ok = false;
    QObject::connect(&download, &MarketDownload::finished, [&](bool done) {
        ok = done;
        loop.quit();
    });
    download.start(url, dir.filePath(QStringLiteral("kline_cache.bin")));
    loop.exec();
    // Read after finished, so this peak also covers the check of the file; it is -1 when the peak
    // could not be reset.
    const qint64 wholePeak = peakReset ? Bench::statusKilobytes("VmHWM") : -1;
    if (!ok)
        std::fprintf(stderr, "download failed\n");

    Bench::report(peakReset ? QStringLiteral("peak memory growth during the transfer (VmHWM)")
                            : QStringLiteral("peak memory growth during the transfer (sampled VmRSS)"),
                  (transferPeak - before) / 1024.0, QStringLiteral("MiB (target <= 32)"));
    if (wholePeak >= 0)
        Bench::report(QStringLiteral("peak growth incl. the check of the file"), (wholePeak - before) / 1024.0,
                      QStringLiteral("MiB"));
}
