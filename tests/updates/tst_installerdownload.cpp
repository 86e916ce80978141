/*
 * Exercises UpdateManager's installer download end to end against a local HttpTestServer: it
 * fetches an address, writes the bytes to a timestamped file in a download folder, checks the
 * file's signature, then starts the installer and asks the program to quit with code 0.
 * initTestCase builds real code-signing material once and installs AppLifecycle hooks that only
 * record start and quit requests. init resets routes, recorded requests, recorded calls and
 * leftover installer files before every test. Each test routes the server, builds a manager with
 * makeManager and watches its finished, error and progress signals with QSignalSpy. It then checks
 * which file remains, what was started and whether the manager is idle again.
 */
#include "cloud/UpdateManager.h"
#include "platform/AppLifecycle.h"
#include "platform/OsslsigncodeVerifier.h"
#include "tests/support/CodeSigningFixture.h"
#include "tests/support/FixtureFile.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/PeImageWriter.h"
#include "tests/support/TestMain.h"
#include "tests/support/PackedZeros.h"
#include "tests/support/ServicesIni.h"

#include <QDir>
#include <QTemporaryDir>
#include <QNetworkReply>
#include <QRegularExpression>

#include <csignal>
#include <future>
#include <sys/resource.h>

// Registers Response with Qt's meta-type system, which QTest::addColumn<Response> needs before the
// data table can hold whole server replies.
Q_DECLARE_METATYPE(HttpTestServer::Response)

namespace {

// The subject of the signing certificate the check should accept; init writes it as the expected
// publisher before every test.
const QString Publisher = QStringLiteral("Trevano Test Publisher");
// The size cap of the bounded downloads.
constexpr int MaxInstallerBytes = 64 * 1024;
// Expected texts, compared verbatim with downloadError's first argument: TooLarge for rows that
// pass the byte cap, Stalled for rows with a long silence, TooSlow for the trickle rows.
const QString TooLarge = QStringLiteral("安装包大小超出上限，已停止下载。");
const QString Stalled = QStringLiteral("长时间没有收到数据，下载已停止，请重试。");
const QString TooSlow = QStringLiteral("下载速度过慢，下载已停止，请稍后重试。");

// Which of the download's time limits a failing row makes short; the others keep the
// program's own, which no busy test machine meets by accident.
enum ShortLimit { NoShortLimit, ShortStall, ShortWindow, ShortDeadline };

} // namespace

class TestInstallerDownload : public QObject
{
    Q_OBJECT

private:
    // One recorded start request; the start hook appends one per call, so tests can check the
    // exact program path and that no arguments were passed.
    struct Started
    {
        QString program;
        QStringList arguments;
    };

    QDir downloads() const { return QDir(downloadDir.path()); }
    // Matches only the manager's installer file names, so tests count their own leftovers and
    // nothing else in the folder.
    QStringList installers() const
    {
        return downloads().entryList({QStringLiteral("Trevano_Setup_*")}, QDir::Files);
    }

    // A manager saving into the test's folder whose check trusts `caFile` (the test root when
    // empty).
    std::unique_ptr<UpdateManager> makeManager(const QString &caFile = QString())
    {
        auto manager = std::make_unique<UpdateManager>();
        manager->setDownloadFolder(downloadDir.path());
        auto verifier = std::make_unique<OsslsigncodeVerifier>();
        // This default trusts the root that issued the publisher's certificate, so signedInstaller
        // passes; a test that calls setInstallerVerifier again replaces it.
        verifier->setCaFile(caFile.isEmpty() ? root.certificate : caFile);
        manager->setInstallerVerifier(std::move(verifier));
        return manager;
    }

    // Shared by every test; init deletes its installer files, so each test starts with none.
    QTemporaryDir downloadDir;
    CodeSigningFixture signing;
    // root issues both signing certificates; otherRoot issues none and serves only as a wrong
    // trust anchor in the root-not-trusted row.
    CodeSigningFixture::Signer root;
    CodeSigningFixture::Signer otherRoot;
    // The same minimal PE image three ways: unsigned, signed as Publisher under root, and signed
    // under root by another subject.
    QByteArray signedInstaller;
    QByteArray otherPublisherInstaller;
    QByteArray unsignedInstaller;
    HttpTestServer server;
    QList<Started> started;
    // Exit codes passed to the quit hook, in call order.
    QList<int> quits;
    // Returned by the start hook; false makes the manager see an installer that could not be
    // launched.
    bool startWorks = true;

private slots:
    void initTestCase()
    {
        // The server has to listen before anything asks it for a URL, including the data functions
        // that build redirects.
        QVERIFY(server.listen());
        // Stops the whole case with the fixture's reason when it cannot sign, since every
        // installer below depends on it.
        QVERIFY2(signing.isUsable(), qPrintable(signing.error()));
        CodeSigningFixture::Signer publisher, other;
        QVERIFY2(signing.makeRoot(QStringLiteral("Trevano Test Root"), &root), qPrintable(signing.error()));
        QVERIFY2(signing.makeRoot(QStringLiteral("Trevano Test Publisher"), &otherRoot), qPrintable(signing.error()));
        QVERIFY2(signing.makeSigner(root, Publisher, &publisher), qPrintable(signing.error()));
        // Same root, different subject: the signature chains to a trusted root but names the wrong
        // publisher.
        QVERIFY2(signing.makeSigner(root, QStringLiteral("Someone Else"), &other), qPrintable(signing.error()));
        unsignedInstaller = minimalPeImage();
        const QString plain = signing.path(QStringLiteral("plain.exe"));
        QVERIFY(saveFixtureFile(plain, unsignedInstaller));
        // Signing writes new files, so plain.exe stays unsigned and both signed copies come from
        // the same bytes.
        QVERIFY2(signing.sign(publisher, plain, signing.path(QStringLiteral("a.exe"))), qPrintable(signing.error()));
        QVERIFY2(signing.sign(other, plain, signing.path(QStringLiteral("b.exe"))), qPrintable(signing.error()));
        signedInstaller = readFixtureFile(signing.path(QStringLiteral("a.exe")));
        otherPublisherInstaller = readFixtureFile(signing.path(QStringLiteral("b.exe")));
        QVERIFY(!signedInstaller.isEmpty() && !otherPublisherInstaller.isEmpty());

        QVERIFY(downloadDir.isValid());
        // The hooks capture this; cleanupTestCase clears them so nothing calls into the destroyed
        // test object.
        AppLifecycle::setStartHook([this](const QString &program, const QStringList &arguments) {
            started.append({program, arguments});
            return startWorks;
        });
        AppLifecycle::setQuitHook([this](int code) { quits << code; });
    }

    void cleanupTestCase()
    {
        AppLifecycle::setStartHook({});
        AppLifecycle::setQuitHook({});
        // Undoes the services file that init writes before each test.
        removeServices();
    }

    void init()
    {
        server.clearRoutes();
        server.clearRequests();
        started.clear();
        quits.clear();
        startWorks = true;
        // A failed removal fails the test, since a stale file would throw off the later counts.
        for (const QString &name : installers())
            QVERIFY(downloads().remove(name));
        // Puts the expected publisher back after a row that wrote an empty one; every call in this
        // file passes an empty URL.
        writeServices(QUrl(), Publisher);
    }

    void verifiedInstallerIsStartedAndTheProgramQuits()
    {
        server.route("GET", "/latest", HttpTestServer::Response::redirect(server.url(QStringLiteral("/files/setup.exe"))));
        server.route("GET", "/files/setup.exe", HttpTestServer::Response(200, signedInstaller));
        auto manager = makeManager();
        // The cap is the largest size allowed, announced and counted.
        manager->setMaxInstallerBytes(signedInstaller.size());
        QSignalSpy finished(manager.get(), &UpdateManager::downloadFinished);
        QSignalSpy failed(manager.get(), &UpdateManager::downloadError);
        QSignalSpy progress(manager.get(), &UpdateManager::downloadProgress);

        manager->downloadInstaller(server.url(QStringLiteral("/latest")).toString());
        // Generous timeout; a failure reports the manager's own error text through the next check.
        QVERIFY(finished.wait(60000));
        QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.first().first().toString()));

        const QString path = finished.first().first().toString();
        QCOMPARE(QFileInfo(path).absolutePath(), downloads().absolutePath());
        // Thirteen digits after the prefix, ending in .exe.
        QVERIFY2(QRegularExpression(QStringLiteral("^Trevano_Setup_\\d{13}\\.exe$"))
                     .match(QFileInfo(path).fileName()).hasMatch(), qPrintable(path));
        QCOMPARE(readFixtureFile(path), signedInstaller);
        QStringList paths; // the redirect was followed
        for (const HttpTestServer::Request &request : server.requests())
            paths << QString::fromLatin1(request.path);
        paths.removeDuplicates(); // the network layer may send a request again on a new connection
        QCOMPARE(paths, (QStringList{"/latest", "/files/setup.exe"}));
        // The network layer's own figures, passed on (its total may be stale after a redirect).
        QCOMPARE(progress.last().at(0).toLongLong(), qlonglong(signedInstaller.size()));

        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().program, path);
        QVERIFY(started.first().arguments.isEmpty());
        // Exactly one quit request, with exit code 0, after the start.
        QCOMPARE(quits, QList<int>{0});
        // The manager is idle again once it has handed the installer over.
        QVERIFY(!manager->isBusy());
    }

    void installerThatDoesNotStartStaysInTheDownloadFolder()
    {
        server.route("GET", "/setup.exe", HttpTestServer::Response(200, signedInstaller));
        // The start hook now reports failure, while the download and the check still succeed.
        startWorks = false;
        auto manager = makeManager();
        QSignalSpy finished(manager.get(), &UpdateManager::downloadFinished);
        QSignalSpy failed(manager.get(), &UpdateManager::downloadError);
        manager->downloadInstaller(server.url(QStringLiteral("/setup.exe")).toString());
        // By the time the error arrives, finished has already been emitted once: only the start
        // failed, not the download.
        QVERIFY(failed.wait(60000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(failed.first().first().toString(),
                 QStringLiteral("安装包已下载，但启动失败，请前往下载文件夹手动运行。"));
        // No quit follows a failed start.
        QVERIFY(quits.isEmpty());
        QCOMPARE(readFixtureFile(finished.first().first().toString()), signedInstaller);

        // Each download gets a file of its own (a later millisecond); the earlier one stays.
        manager->downloadInstaller(server.url(QStringLiteral("/setup.exe")).toString());
        QVERIFY(failed.wait(60000));
        // Both downloads' files remain, the earlier one untouched.
        QCOMPARE(installers().size(), 2);
    }

    void rejectedInstallerIsRemovedAndNotStarted_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("publisher");
        QTest::addColumn<int>("outcome");
        // Each row picks a body, the publisher written to the services file, and the outcome the
        // check must report.
        QTest::newRow("unsigned") << "unsigned" << Publisher << int(InstallerVerifier::Outcome::Unsigned);
        QTest::newRow("another publisher") << "other" << Publisher << int(InstallerVerifier::Outcome::WrongPublisher);
        QTest::newRow("no publisher set") << "signed" << QString() << int(InstallerVerifier::Outcome::PublisherNotSet);
        QTest::newRow("root not trusted") << "signed" << Publisher << int(InstallerVerifier::Outcome::SignatureInvalid);
        QTest::newRow("no tool") << "signed" << Publisher << int(InstallerVerifier::Outcome::ToolMissing);
    }

    void rejectedInstallerIsRemovedAndNotStarted()
    {
        QFETCH(QString, kind);
        QFETCH(QString, publisher);
        QFETCH(int, outcome);
        // kind selects the body; every other value means the correctly signed installer.
        const QByteArray body = kind == QLatin1String("unsigned") ? unsignedInstaller
                : kind == QLatin1String("other")                 ? otherPublisherInstaller
                                                                 : signedInstaller;
        server.route("GET", "/setup.exe", HttpTestServer::Response(200, body));
        // Overrides init's services file for this row; an empty publisher leads to
        // PublisherNotSet.
        writeServices(QUrl(), publisher);

        auto manager = makeManager();
        auto verifier = std::make_unique<OsslsigncodeVerifier>();
        // A root of the publisher's very name, but not the one that issued its certificate.
        verifier->setCaFile(outcome == int(InstallerVerifier::Outcome::SignatureInvalid)
                                ? otherRoot.certificate
                                : root.certificate);
        // A tool path nothing in this file creates, so the check cannot run at all.
        if (outcome == int(InstallerVerifier::Outcome::ToolMissing))
            verifier->setTools(signing.path(QStringLiteral("no-such-tool")), QStringLiteral("openssl"));
        // Replaces the verifier makeManager installed, so this row's trust anchor and tools take
        // effect.
        manager->setInstallerVerifier(std::move(verifier));

        QSignalSpy finished(manager.get(), &UpdateManager::downloadFinished);
        QSignalSpy failed(manager.get(), &UpdateManager::downloadError);
        manager->downloadInstaller(server.url(QStringLiteral("/setup.exe")).toString());
        QVERIFY(failed.wait(60000));
        // The text comes from UpdateManager itself, so the test follows its wording for each
        // outcome.
        QCOMPARE(failed.first().first().toString(),
                 UpdateManager::rejectionMessage(InstallerVerifier::Outcome(outcome)));
        QVERIFY(finished.isEmpty());
        QVERIFY(started.isEmpty());
        QVERIFY(quits.isEmpty());
        // A rejected file is deleted, not left in the download folder.
        QVERIFY(installers().isEmpty());
        QVERIFY(!manager->isBusy());
    }

    // A failed download leaves no file. Nothing from the server is trusted to be small or
    // quick: each bound (the test's cap is MaxInstallerBytes) ends the download with its text.
    void failedDownloadLeavesNoFile_data()
    {
        using Response = HttpTestServer::Response;
        QTest::addColumn<Response>("response");
        QTest::addColumn<QString>("message"); // empty: the network layer's own text
        QTest::addColumn<int>("shortLimit");
        // Sends part of the body and closes, so the network layer reports the error itself.
        Response cutBody(200, signedInstaller);
        cutBody.mode = Response::CloseMidBody;
        // Each endless mode keeps sending past the cap: one with a plain body, one chunked.
        Response endless(200, QByteArray(1000, 'x'));
        endless.mode = Response::EndlessBody;
        Response endlessChunks(200);
        endlessChunks.mode = Response::EndlessChunked;
        // 5000000000 announced bytes against a 65536-byte cap; the server then sends nothing more,
        // and the row keeps the program's long stall limit, so only the announced length can end
        // it with TooLarge.
        Response announcedHuge(200, QByteArray(1000, 'x'));
        announcedHuge.headers << HttpTestServer::Header("Content-Length", "5000000000");
        announcedHuge.mode = Response::StallAfterHeaders;
        Response stallAfterHeaders(200, QByteArray(1000, 'x'));
        stallAfterHeaders.mode = Response::StallAfterHeaders;
        // 4096 bytes arrive, then the next chunk would follow only after ten minutes; the 300 ms
        // stall limit of its row ends it first.
        Response stallMidBody(200, QByteArray(8192, 'x'));
        stallMidBody.mode = Response::StreamWithoutLength;
        stallMidBody.chunkSize = 4096;
        stallMidBody.chunkIntervalMs = 600000;
        // Accepts the connection but never replies, so even the headers never arrive.
        Response silent;
        silent.mode = Response::NeverAnswer;
        // Never silent for long, but far below the least rate.
        Response trickle(200, QByteArray(100000, 'x'));
        trickle.mode = Response::StreamWithoutLength;
        trickle.chunkSize = 1;
        trickle.chunkIntervalMs = 50;
        // 64 * 65536 zero bytes, packed small; the expected text is about compressed data, so the
        // Content-Encoding is refused instead of being unpacked and counted.
        Response gzip(200, PackedZeros::gzip(64 * MaxInstallerBytes));
        gzip.headers << HttpTestServer::Header("Content-Encoding", "gzip");
        Response deflate(200, PackedZeros::deflate(64 * MaxInstallerBytes));
        deflate.headers << HttpTestServer::Header("Content-Encoding", "deflate");
        // 0.0.0.0 is no loopback name, so the redirect is refused before anything is sent.
        QUrl outside = server.url(QStringLiteral("/setup.exe"));
        // Only the host changes; the scheme stays as server.url gives it.
        outside.setHost(QStringLiteral("0.0.0.0"));

        QTest::newRow("not found") << Response(404, signedInstaller)
                                   << QStringLiteral("服务器拒绝了请求（HTTP 404）：请求的地址不存在。") << int(NoShortLimit);
        QTest::newRow("server error") << Response(500, signedInstaller)
                                      << QStringLiteral("服务器暂时出现故障，请稍后重试（HTTP 500）。") << int(NoShortLimit);
        // The installer's server is no service that explains itself: its body is not shown.
        QTest::newRow("payment required")
            << Response(402, "{\"error\":{\"message\":\"Insufficient Balance\"}}", "application/json")
            << QStringLiteral("服务器拒绝了请求（HTTP 402）。") << int(NoShortLimit);
        QTest::newRow("too many requests") << Response(429, "Too Many Requests")
                                           << QStringLiteral("服务器拒绝了请求（HTTP 429）：请求过于频繁，请稍后重试。")
                                           << int(NoShortLimit);
        // An empty message only requires some non-empty text.
        QTest::newRow("cut body") << cutBody << QString() << int(NoShortLimit);
        QTest::newRow("endless body") << endless << TooLarge << int(NoShortLimit);
        QTest::newRow("endless chunks") << endlessChunks << TooLarge << int(NoShortLimit);
        QTest::newRow("announced length beyond the cap") << announcedHuge << TooLarge << int(NoShortLimit);
        // 65537 bytes against a 65536-byte cap; the first test shows a body exactly at the cap
        // passes.
        QTest::newRow("one byte beyond the cap")
            << Response(200, QByteArray(MaxInstallerBytes + 1, 'x')) << TooLarge << int(NoShortLimit);
        QTest::newRow("stall after the headers") << stallAfterHeaders << Stalled << int(ShortStall);
        QTest::newRow("stall mid-body") << stallMidBody << Stalled << int(ShortStall);
        QTest::newRow("never answers") << silent << Stalled << int(ShortStall);
        QTest::newRow("trickle below the least rate") << trickle << TooSlow << int(ShortWindow);
        // The same trickle row twice: once the rate window is short, once the overall deadline.
        QTest::newRow("trickle past the deadline") << trickle << TooSlow << int(ShortDeadline);
        QTest::newRow("gzip") << gzip << QStringLiteral("服务器的回复是压缩数据，已拒绝接收。") << int(NoShortLimit);
        QTest::newRow("deflate") << deflate << QStringLiteral("服务器的回复是压缩数据，已拒绝接收。")
                                 << int(NoShortLimit);
        // Leads to the /stalled route set in failedDownloadLeavesNoFile, showing the stall limit
        // still holds after a redirect.
        QTest::newRow("redirect, then a stall after the headers")
            << Response::redirect(server.url(QStringLiteral("/stalled"))) << Stalled << int(ShortStall);
        QTest::newRow("redirect to http elsewhere")
            << Response::redirect(outside)
            << QStringLiteral("安装包下载地址无效或不安全（只接受 https 地址），已取消下载。") << int(NoShortLimit);
    }

    void failedDownloadLeavesNoFile()
    {
        QFETCH(HttpTestServer::Response, response);
        QFETCH(QString, message);
        QFETCH(int, shortLimit);
        server.route("GET", "/setup.exe", response);
        HttpTestServer::Response stalled(200, QByteArray(1000, 'x'));
        stalled.mode = HttpTestServer::Response::StallAfterHeaders;
        // Set for every row, though only redirect rows reach it.
        server.route("GET", "/stalled", stalled); // where a redirect may lead
        auto manager = makeManager();
        // Every row runs under the same small cap, MaxInstallerBytes.
        manager->setMaxInstallerBytes(MaxInstallerBytes);
        // Only the limit a row names is shortened; the others keep the program's own values.
        if (shortLimit == ShortStall)
            manager->setStallTimeout(300);
        else if (shortLimit == ShortWindow)
            manager->setRateWindow(1000);
        else if (shortLimit == ShortDeadline)
            manager->setDeadline(1000);
        QSignalSpy finished(manager.get(), &UpdateManager::downloadFinished);
        QSignalSpy failed(manager.get(), &UpdateManager::downloadError);
        manager->downloadInstaller(server.url(QStringLiteral("/setup.exe")).toString());
        QVERIFY(failed.wait(60000));
        // Exactly one error per failure, even when several bounds could trip.
        QCOMPARE(failed.size(), 1);
        if (message.isEmpty())
            QVERIFY(!failed.first().first().toString().isEmpty());
        else
            QCOMPARE(failed.first().first().toString(), message);
        QVERIFY(finished.isEmpty());
        // The partial file is gone, whichever bound ended the download.
        QVERIFY(installers().isEmpty());
        QVERIFY(started.isEmpty());
        QVERIFY(!manager->isBusy());
    }

    // Turned down while on its way, the installer is neither kept nor started, and the
    // manager takes the next offer.
    void cancelledDownloadLeavesNothing()
    {
        // Streams the body in 1024-byte chunks, 100 ms apart, so the download is still running
        // when the first progress arrives.
        HttpTestServer::Response slow(200, signedInstaller);
        slow.mode = HttpTestServer::Response::StreamWithoutLength;
        slow.chunkSize = 1024;
        slow.chunkIntervalMs = 100;
        server.route("GET", "/setup.exe", slow);
        auto manager = makeManager();
        QSignalSpy progress(manager.get(), &UpdateManager::downloadProgress);
        QSignalSpy failed(manager.get(), &UpdateManager::downloadError);
        manager->downloadInstaller(server.url(QStringLiteral("/setup.exe")).toString());
        QVERIFY(progress.wait(20000));
        // The file exists while bytes are still arriving.
        QCOMPARE(installers().size(), 1);

        // Cancelling acts at once: the manager is idle and the partial file removed before the
        // call returns.
        manager->cancelDownload();
        QVERIFY(!manager->isBusy());
        QVERIFY(installers().isEmpty());
        // Waits to show that no late error, start or quit follows the cancel.
        QTest::qWait(300);
        QVERIFY(failed.isEmpty());
        QVERIFY(started.isEmpty());
        QVERIFY(quits.isEmpty());

        // A plain route and a fresh download prove the manager accepts the next request after a
        // cancel.
        server.route("GET", "/setup.exe", HttpTestServer::Response(200, signedInstaller));
        QSignalSpy finished(manager.get(), &UpdateManager::downloadFinished);
        manager->downloadInstaller(server.url(QStringLiteral("/setup.exe")).toString());
        QVERIFY(finished.wait(60000));
    }

    void secondCallIsIgnoredWhileOneRuns()
    {
        HttpTestServer::Response slow(200, unsignedInstaller);
        // The reply is held back 200 ms so the first download is surely still running at the
        // second call.
        slow.delayMs = 200;
        server.route("GET", "/setup.exe", slow);
        auto manager = makeManager();
        QSignalSpy failed(manager.get(), &UpdateManager::downloadError);
        manager->downloadInstaller(server.url(QStringLiteral("/setup.exe")).toString());
        // Busy as soon as the call returns, before any byte arrives.
        QVERIFY(manager->isBusy());
        manager->downloadInstaller(server.url(QStringLiteral("/setup.exe")).toString());
        // The ignored second call created no file of its own.
        QCOMPARE(installers().size(), 1);
        QVERIFY(failed.wait(60000)); // the unsigned file is rejected
        // The server saw a single request.
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(failed.size(), 1);
    }

    void bytesReachTheDiskAsTheyArrive()
    {
        HttpTestServer::Response stalled(200, QByteArray(8192, 'x'));
        stalled.mode = HttpTestServer::Response::StreamWithoutLength;
        stalled.chunkSize = 4096;
        // Only the first 4096 bytes are ever sent.
        stalled.chunkIntervalMs = 600000; // the second half never comes during the test
        server.route("GET", "/setup.exe", stalled);
        {
            auto manager = makeManager();
            manager->downloadInstaller(server.url(QStringLiteral("/setup.exe")).toString());
            // The file is created by the call itself, before any data arrives.
            QCOMPARE(installers().size(), 1);
            const QString path = downloads().filePath(installers().first());
            // Polls until the first chunk is written while the download is still open.
            QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(path).size(), qint64(4096), 10000);
            // Still busy, since the rest of the body never comes.
            QVERIFY(manager->isBusy());
        }
        // A download cut by the end of the program leaves nothing behind.
        QVERIFY(installers().isEmpty());
    }

    void installerUncheckedAtTheEndIsRemoved()
    {
        // A check that answers only when the test lets it.
        struct HeldCheck : InstallerVerifier
        {
            // Set from the test's promise; verify blocks until the promise is fulfilled.
            std::shared_future<void> release;
            Outcome verify(const QString &, const QString &) const override
            {
                release.wait();
                // Would pass once released, so only the manager's destruction can explain the
                // missing start.
                return Outcome::Verified;
            }
        };
        std::promise<void> release;
        server.route("GET", "/setup.exe", HttpTestServer::Response(200, signedInstaller));
        {
            auto manager = makeManager();
            auto check = std::make_unique<HeldCheck>();
            // The shared future lets the check wait on the promise that stays in this test.
            check->release = release.get_future().share();
            manager->setInstallerVerifier(std::move(check));
            manager->downloadInstaller(server.url(QStringLiteral("/setup.exe")).toString());
            // Downloaded and closed; now only the check runs.
            QTRY_VERIFY_WITH_TIMEOUT(!manager->findChild<QNetworkReply *>(), 10000);
            QCOMPARE(installers().size(), 1);
            // Busy because the check has not answered yet.
            QVERIFY(manager->isBusy());
        }
        // Destroying the manager while the check is pending removes the downloaded file.
        QVERIFY(installers().isEmpty());
        QVERIFY(started.isEmpty());
        // Releases any verify still waiting so it can return.
        release.set_value();
    }

    void failedWriteEndsTheDownload()
    {
        // 256 KiB, far beyond the 16 KiB file size limit set below.
        server.route("GET", "/setup.exe", HttpTestServer::Response(200, QByteArray(256 * 1024, 'x')));
        auto manager = makeManager();
        QSignalSpy finished(manager.get(), &UpdateManager::downloadFinished);
        QSignalSpy failed(manager.get(), &UpdateManager::downloadError);

        // Files of this process may not grow beyond 16 KiB for now: the disk is "full".
        rlimit previous{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
        // Ignoring SIGXFSZ makes an oversized write fail with an error instead of the signal
        // ending the test process.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = previous;
        small.rlim_cur = 16 * 1024;
        // Lowers only the soft limit, keeping the hard limit so the old value can be restored.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        manager->downloadInstaller(server.url(QStringLiteral("/setup.exe")).toString());
        const bool failedInTime = failed.wait(60000);
        // Limits and handler are restored before any QVERIFY, which could return early and leave
        // the process with the small limit.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(failedInTime);
        QCOMPARE(failed.size(), 1);
        // The write failure, not a network error, is what gets reported.
        QCOMPARE(failed.first().first().toString(), QStringLiteral("安装包写入失败，请检查磁盘空间和写入权限。"));
        QVERIFY(finished.isEmpty());
        // The partly written file is removed.
        QVERIFY(installers().isEmpty());
        QVERIFY(!manager->isBusy());
    }

    // The download folder is made when the desktop has none, as a browser does; only when
    // it cannot be made does the download fail before it starts.
    void downloadFolder_data()
    {
        // below is a path under a fresh temporary home; canBeMade says whether the folder can be
        // created.
        QTest::addColumn<QString>("below");
        QTest::addColumn<bool>("canBeMade");
        QTest::newRow("missing") << "Downloads" << true;
        QTest::newRow("missing with its parent") << "home/Downloads" << true;
        // file is a regular file written by the test, so nothing can be created below it.
        QTest::newRow("a file in the way") << "file/Downloads" << false;
    }

    void downloadFolder()
    {
        QFETCH(QString, below);
        QFETCH(bool, canBeMade);
        // A default manager saves into Qt's standard download location.
        QCOMPARE(UpdateManager().downloadFolder(),
                 QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
        QTemporaryDir home;
        QVERIFY(saveFixtureFile(home.filePath(QStringLiteral("file")), "not a folder"));
        const QString folder = home.filePath(below);
        server.route("GET", "/setup.exe", HttpTestServer::Response(200, signedInstaller));
        auto manager = makeManager();
        manager->setDownloadFolder(folder);
        QSignalSpy finished(manager.get(), &UpdateManager::downloadFinished);
        QSignalSpy failed(manager.get(), &UpdateManager::downloadError);
        manager->downloadInstaller(server.url(QStringLiteral("/setup.exe")).toString());
        // Missing folders, parents included, are created and the installer is saved and started
        // there.
        if (canBeMade) {
            QVERIFY(finished.wait(60000));
            QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.first().first().toString()));
            QCOMPARE(QFileInfo(finished.first().first().toString()).absolutePath(), QDir(folder).absolutePath());
            QCOMPARE(started.size(), 1);
        } else {
            // The failure is reported during the call, so no waiting is needed.
            QCOMPARE(failed.size(), 1);
            QCOMPARE(failed.first().first().toString(), QStringLiteral("无法创建临时下载文件，请检查系统磁盘权限。"));
            QVERIFY(!QFileInfo::exists(folder));
            // No request is sent when there is nowhere to save.
            QCOMPARE(server.requestCount(), 0);
        }
        QVERIFY(!manager->isBusy());
    }

    // The address comes from the backend's version table: only https (or http to this
    // computer) is fetched, so a local file can never stand in for a download.
    void onlySecureAddressesAreFetched_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("localInstaller");
        // An empty address here is replaced by a file URL to a signed installer.
        QTest::newRow("local file") << QString() << true;
        QTest::newRow("plain http to another computer") << "http://downloads.example.invalid/setup.exe" << false;
        QTest::newRow("ftp") << "ftp://downloads.example.invalid/setup.exe" << false;
        QTest::newRow("no scheme") << "downloads.example.invalid/setup.exe" << false;
        // An address without a scheme and an empty one are refused like any other non-https
        // address.
        QTest::newRow("empty") << "" << false;
    }

    void onlySecureAddressesAreFetched()
    {
        QFETCH(QString, address);
        QFETCH(bool, localInstaller);
        if (localInstaller) {
            // A signed installer on this computer, which would pass the check and be started.
            const QString local = signing.path(QStringLiteral("local-setup.exe"));
            QVERIFY(saveFixtureFile(local, signedInstaller));
            // A file URL to a file that would pass the signature check.
            address = QUrl::fromLocalFile(local).toString();
        }
        auto manager = makeManager();
        QSignalSpy finished(manager.get(), &UpdateManager::downloadFinished);
        QSignalSpy failed(manager.get(), &UpdateManager::downloadError);
        manager->downloadInstaller(address);
        // Refused during the call, before any file or request exists.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(),
                 QStringLiteral("安装包下载地址无效或不安全（只接受 https 地址），已取消下载。"));
        // Gives queued work a chance to emit a second error or a finish.
        QTest::qWait(50); // nothing follows
        QCOMPARE(failed.size(), 1);
        QVERIFY(finished.isEmpty());
        QVERIFY(started.isEmpty());
        QVERIFY(installers().isEmpty());
        // Refusal leaves the manager idle and ready for another call.
        QVERIFY(!manager->isBusy());
    }
};

TREVANO_TEST_MAIN(TestInstallerDownload)
#include "tst_installerdownload.moc"
