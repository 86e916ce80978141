/*
 * Tests the data update checker against a local HTTP test server standing in for the bucket. The
 * checker keeps a 12-byte stamp file holding the time of the local market data. A check sends one
 * HEAD request and compares the reply's Last-Modified with that stamp, then reports a DataStatus
 * through a callback. Each test starts from an empty stamp path and a server with no routes or
 * recorded requests, so request counts and stamp contents are only what that test produced. The
 * tests also expect no request at all when the stamp is damaged or missing, when no market is
 * held, or when no bucket is set.
 */
#include "data/DataUpdateChecker.h"
#include "data/ServiceSettings.h"
#include "tests/support/FixtureFile.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TestMain.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTemporaryDir>

#include <limits>

// Registered so DataStatus and Response can be the types of QTest data columns and be compared by
// QCOMPARE.
Q_DECLARE_METATYPE(DataStatus)
Q_DECLARE_METATYPE(HttpTestServer::Response)

namespace {

// The same instant as ExampleSeconds, given as an HTTP date; stampLayout checks that the two
// agree.
const QByteArray ExampleDate = "Wed, 21 Oct 2015 07:28:00 GMT";
constexpr qint64 ExampleSeconds = 1445412480;

} // namespace

class TestDataUpdateChecker : public QObject
{
    Q_OBJECT

private:
    // Holds the stamp file for the whole test case; init removes the stamp before each test.
    QTemporaryDir dir;
    HttpTestServer server;
    QNetworkAccessManager network;

    QString stampPath() const { return dir.filePath(QStringLiteral("kline_cache.timebin")); }

    DataUpdateChecker *newChecker(const QUrl &url)
    {
        // Parented to the test object, and all checkers share one network manager; the tests still
        // wrap each checker in a QScopedPointer so it is deleted when its test ends.
        auto *checker = new DataUpdateChecker(&network, this);
        checker->setUrl(url);
        checker->setStampPath(stampPath());
        return checker;
    }

    // Runs one check to its end; the callback must come exactly once.
    DataStatus checkOnce(DataUpdateChecker &checker)
    {
        int calls = 0;
        DataStatus answer = CheckFailed;
        checker.check([&](DataStatus status) {
            ++calls;
            answer = status;
        });
        // QTRY_VERIFY returns with no value when it fails, which cannot compile in a function that
        // returns DataStatus, so it runs inside a void lambda. A failure still marks the test as
        // failed.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(calls > 0, 20000); }();
        QTest::qWait(20); // a second callback would come from the same event loop turn
        if (calls != 1)
            qWarning("callback called %d times", calls);
        // -1 matches none of the statuses, so a missing or repeated callback makes the caller's
        // QCOMPARE fail.
        return calls == 1 ? answer : DataStatus(-1);
    }

private slots:
    void initTestCase() { QVERIFY(server.listen()); }

    void init()
    {
        QFile::remove(stampPath());
        server.clearRoutes();
        server.clearRequests();
    }

    // The stamp file is 12 bytes, little-endian: seconds (int64), then the low 32 bits of the
    // seconds exclusive-or the mask.
    void stampLayout()
    {
        // Built without a network manager; the stamp functions need only the path.
        DataUpdateChecker checker;
        checker.setStampPath(stampPath());
        const QDateTime example = QDateTime::fromString(QString::fromLatin1(ExampleDate), Qt::RFC2822Date);
        QVERIFY(example.isValid());
        QVERIFY(checker.writeStamp(example));

        const quint32 check = quint32(ExampleSeconds) ^ DataUpdateChecker::StampMask;
        QByteArray expected;
        for (int i = 0; i < 8; ++i)
            expected.append(char((quint64(ExampleSeconds) >> (8 * i)) & 0xFF));
        for (int i = 0; i < 4; ++i)
            expected.append(char((check >> (8 * i)) & 0xFF));
        QCOMPARE(readFixtureFile(stampPath()), expected);
        // The first eight bytes are ExampleSeconds in little-endian order, with the upper four
        // bytes zero because the value fits in 32 bits.
        QCOMPARE(expected.left(8), QByteArray::fromHex("803e2756" "00000000"));

        QDateTime read;
        QVERIFY(checker.readStamp(read));
        // readStamp gives UTC, while localStampTime gives the same instant in local time.
        QCOMPARE(read.timeSpec(), Qt::UTC);
        QCOMPARE(read.toSecsSinceEpoch(), ExampleSeconds);
        QCOMPARE(checker.localStampTime(), read);
        QCOMPARE(checker.localStampTime().timeSpec(), Qt::LocalTime);
        // Before the epoch too: the stamp is signed.
        QVERIFY(checker.writeStamp(QDateTime::fromSecsSinceEpoch(-86400, Qt::UTC)));
        QVERIFY(checker.readStamp(read));
        QCOMPARE(read.toSecsSinceEpoch(), qint64(-86400));
        // The furthest stamps taken: a day short of what a date-time holds, either way.
        const qint64 furthest = std::numeric_limits<qint64>::max() / 1000 - 86400;
        for (const qint64 seconds : {furthest, -furthest}) {
            QVERIFY(saveFixtureFile(stampPath(), DataUpdateChecker::stampBytes(seconds)));
            QVERIFY(checker.readStamp(read));
            QCOMPARE(read.toSecsSinceEpoch(), seconds);
            QCOMPARE(checker.localStampTime().toSecsSinceEpoch(), seconds);
            // A year whose sign differs from the seconds would show that the local conversion
            // wrapped around.
            QCOMPARE(checker.localStampTime().date().year() > 0, seconds > 0); // not wrapped around
        }
    }

    void damagedStamp_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = DataUpdateChecker::stampBytes(ExampleSeconds);
        QByteArray flipped = good;
        // Byte 9 lies in the check word (bytes 8 to 11), so the stored check no longer matches the
        // seconds.
        flipped[9] = char(flipped[9] ^ 0x01);
        QByteArray otherStamp = good;
        // Changes the seconds and keeps the old check word, so the check fails from the other
        // side.
        otherStamp[0] = char(otherStamp[0] ^ 0x40);
        QTest::newRow("11 bytes") << good.left(11);
        QTest::newRow("13 bytes") << good + '\0';
        QTest::newRow("check word altered") << flipped;
        QTest::newRow("stamp altered") << otherStamp;
        QTest::newRow("empty") << QByteArray();
        // A right check word, but seconds no date-time holds (they would wrap to another date).
        QTest::newRow("seconds beyond a date-time") << DataUpdateChecker::stampBytes(qint64(1) << 62);
        QTest::newRow("seconds before a date-time") << DataUpdateChecker::stampBytes(-(qint64(1) << 62));
        // No day of margin here, so adding a positive local offset would overflow. This row
        // expects the checker to reject it.
        QTest::newRow("seconds whose local time wraps")
            << DataUpdateChecker::stampBytes(std::numeric_limits<qint64>::max() / 1000);
        QTest::newRow("largest seconds") << DataUpdateChecker::stampBytes(std::numeric_limits<qint64>::max());
        QTest::newRow("smallest seconds") << DataUpdateChecker::stampBytes(std::numeric_limits<qint64>::min());
    }

    void damagedStamp()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(saveFixtureFile(stampPath(), bytes));
        server.route("HEAD", "/upload/test.bin", HttpTestServer::Response(200));
        QScopedPointer<DataUpdateChecker> checker(newChecker(server.url(QStringLiteral("/upload/test.bin"))));
        QDateTime read;
        QVERIFY(!checker->readStamp(read));
        QVERIFY(!checker->localStampTime().isValid());
        // A stamp that is unreadable or out of range counts the same as having no stamp.
        QCOMPARE(checkOnce(*checker), NoLocalStamp);
        // The checker answers from the local file alone and never asks the server.
        QCOMPARE(server.requestCount(), 0);
    }

    void missingStampAsksNothing()
    {
        QScopedPointer<DataUpdateChecker> checker(newChecker(server.url(QStringLiteral("/upload/test.bin"))));
        QCOMPARE(checkOnce(*checker), NoLocalStamp);
        QCOMPARE(server.requestCount(), 0);
    }

    // Without a market read from the local file the stamp speaks for nothing: the check answers
    // as without one and asks nothing, the stamp file stays, and it decides again once a
    // market is held.
    void stampWithoutMarket()
    {
        HttpTestServer::Response response(200);
        response.headers << HttpTestServer::Header("Last-Modified", ExampleDate);
        server.route("HEAD", "/upload/test.bin", response);
        QScopedPointer<DataUpdateChecker> checker(newChecker(server.url(QStringLiteral("/upload/test.bin"))));
        QVERIFY(checker->writeStamp(QDateTime::fromSecsSinceEpoch(ExampleSeconds, Qt::UTC)));
        const QByteArray stamp = readFixtureFile(stampPath());
        bool loaded = false;
        // The callback is read on each check, so changing loaded between checks changes the
        // result.
        checker->setMarketLoaded([&loaded] { return loaded; });

        QCOMPARE(checkOnce(*checker), NoLocalStamp);
        QCOMPARE(server.requestCount(), 0);
        QVERIFY(!checker->localStampTime().isValid());
        // Without a market the stamp file is left as it is, not removed or rewritten.
        QCOMPARE(readFixtureFile(stampPath()), stamp);

        loaded = true;
        // The Last-Modified route equals the stamp, so once the market is held the same stamp
        // gives UpToDate after one HEAD request.
        QCOMPARE(checkOnce(*checker), UpToDate);
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(checker->localStampTime().toSecsSinceEpoch(), ExampleSeconds);
    }

    void invalidDateLeavesStamp()
    {
        DataUpdateChecker checker;
        checker.setStampPath(stampPath());
        QVERIFY(checker.writeStamp(QDateTime::fromSecsSinceEpoch(ExampleSeconds, Qt::UTC)));
        const QByteArray before = readFixtureFile(stampPath());
        // An invalid date is rejected and the file on disk is kept.
        QVERIFY(!checker.writeStamp(QDateTime()));
        QCOMPARE(readFixtureFile(stampPath()), before);
    }

    void statusFromBucket_data()
    {
        QTest::addColumn<HttpTestServer::Response>("response");
        QTest::addColumn<DataStatus>("expected");
        auto modifiedAt = [](const QByteArray &date) {
            HttpTestServer::Response response(200);
            response.headers << HttpTestServer::Header("Last-Modified", date);
            return response;
        };
        QTest::newRow("equal") << modifiedAt(ExampleDate) << UpToDate;
        QTest::newRow("bucket one second later") << modifiedAt("Wed, 21 Oct 2015 07:28:01 GMT") << UpdateAvailable;
        // Only a bucket time strictly later than the stamp counts as an update, so an earlier
        // bucket is still UpToDate.
        QTest::newRow("bucket earlier") << modifiedAt("Wed, 21 Oct 2015 07:27:59 GMT") << UpToDate;
        // 15:28 at +0800 is 07:28 GMT, the same instant as the stamp, so instants are compared
        // rather than text.
        QTest::newRow("same instant, other zone") << modifiedAt("Wed, 21 Oct 2015 15:28:00 +0800") << UpToDate;
        QTest::newRow("no Last-Modified") << HttpTestServer::Response(200) << CheckFailed;
        QTest::newRow("empty Last-Modified") << modifiedAt("") << CheckFailed;
        QTest::newRow("garbage Last-Modified") << modifiedAt("yesterday, probably") << CheckFailed;
        HttpTestServer::Response notFound = modifiedAt(ExampleDate);
        notFound.status = 404;
        // The error statuses still carry Last-Modified headers; the test expects the status code
        // to decide, not the date.
        QTest::newRow("404") << notFound << CheckFailed;
        HttpTestServer::Response serverError = modifiedAt("Wed, 21 Oct 2015 07:28:01 GMT");
        serverError.status = 500;
        QTest::newRow("500") << serverError << CheckFailed;
        HttpTestServer::Response silent;
        silent.mode = HttpTestServer::Response::NeverAnswer;
        QTest::newRow("never answers") << silent << CheckFailed;
    }

    void statusFromBucket()
    {
        QFETCH(HttpTestServer::Response, response);
        QFETCH(DataStatus, expected);
        server.route("HEAD", "/upload/test.bin", response);
        QScopedPointer<DataUpdateChecker> checker(newChecker(server.url(QStringLiteral("/upload/test.bin"))));
        // Short only where it must run out; a busy machine may well take longer to answer.
        if (response.mode == HttpTestServer::Response::NeverAnswer)
            checker->setCheckTimeout(300);
        QVERIFY(checker->writeStamp(QDateTime::fromSecsSinceEpoch(ExampleSeconds, Qt::UTC)));

        QCOMPARE(checkOnce(*checker), expected);
        // Each case, including the failures, sends exactly one HEAD request to the bucket path.
        QCOMPARE(server.requestCount(), 1);
        const HttpTestServer::Request request = server.requests().constFirst();
        QCOMPARE(request.method, QByteArray("HEAD"));
        QCOMPARE(request.target, QByteArray("/upload/test.bin"));
    }

    void refusedConnection()
    {
        // Takes a free local port and closes it again, so connecting to it is refused rather than
        // left unanswered.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        QScopedPointer<DataUpdateChecker> checker(
            newChecker(QUrl(QStringLiteral("http://127.0.0.1:%1/upload/test.bin").arg(port))));
        QVERIFY(checker->writeStamp(QDateTime::fromSecsSinceEpoch(ExampleSeconds, Qt::UTC)));
        QCOMPARE(checkOnce(*checker), CheckFailed);
    }

    // No bucket configured: the check fails at once, also without a stamp, and the log names
    // the missing setting.
    void unsetBucket()
    {
        // Must be set before the warning is logged; otherwise the expected message would count as
        // an unexpected one.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\"bucketBaseUrl\" is not set")));
        // absent.ini is never created, so the bucket URL setting is unset and the URL is empty or
        // invalid.
        const QUrl url = ServiceSettings(dir.filePath(QStringLiteral("absent.ini")))
                             .url(ServiceSettings::BucketBaseUrl, QStringLiteral("/upload/test.bin"));
        QScopedPointer<DataUpdateChecker> checker(newChecker(url));
        bool answered = false;
        checker->check([&](DataStatus status) {
            QCOMPARE(status, CheckFailed);
            answered = true;
        });
        // With no URL the checker calls back synchronously, before it even looks at the stamp.
        QVERIFY(answered); // before check() returned
        QVERIFY(checker->writeStamp(QDateTime::fromSecsSinceEpoch(ExampleSeconds, Qt::UTC)));
        answered = false;
        checker->check([&](DataStatus status) {
            QCOMPARE(status, CheckFailed);
            answered = true;
        });
        QVERIFY(answered);
        QCOMPARE(server.requestCount(), 0);
    }

    void overlappingChecksEachAnswer()
    {
        HttpTestServer::Response response(200);
        response.headers << HttpTestServer::Header("Last-Modified", "Thu, 22 Oct 2015 07:28:00 GMT");
        server.route("HEAD", "/upload/test.bin", response);
        QScopedPointer<DataUpdateChecker> checker(newChecker(server.url(QStringLiteral("/upload/test.bin"))));
        QVERIFY(checker->writeStamp(QDateTime::fromSecsSinceEpoch(ExampleSeconds, Qt::UTC)));
        QList<DataStatus> answers;
        // Three checks are started before any reply comes back; each must get its own callback and
        // none may be dropped.
        for (int i = 0; i < 3; ++i)
            checker->check([&](DataStatus status) { answers << status; });
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 3, 20000);
        QCOMPARE(answers, QList<DataStatus>({UpdateAvailable, UpdateAvailable, UpdateAvailable}));
    }
};

TREVANO_TEST_MAIN(TestDataUpdateChecker)
#include "tst_dataupdatechecker.moc"
