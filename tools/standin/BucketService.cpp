// The object-storage bucket: the market file "upload/test.bin" (HEAD and GET, with the
// Last-Modified of the sample market written for it) and the favorites uploads
// (PUT FavorJson/<file name>, kept under the state folder).
#include "tools/standin/Standin.h"

#include "tests/support/KlineCacheWriter.h"
#include "tools/samplemarket/SampleMarket.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <memory>

namespace {

// The same items as the sample market scripts/run.sh puts in place, one day newer, so a
// download visibly brings the data up to today.
constexpr int MarketItems = 3000;
constexpr int MarketDays = 365;

struct BucketMarket
{
    QByteArray bytes;
    QByteArray lastModified;
};

QByteArray httpDate(const QDateTime &time)
{
    return QLocale::c()
        .toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
}

// Written on the first request, so a stand-in that is never asked for it starts at once.
const BucketMarket &marketOf(Standin &standin, std::shared_ptr<BucketMarket> &market)
{
    if (market)
        return *market;
    market = std::make_shared<BucketMarket>();
    SampleMarket::Options options;
    options.items = MarketItems;
    options.days = MarketDays;
    options.lastDay = QDate::currentDate();
    const QString path = QDir(standin.stateDir()).filePath(QStringLiteral("bucket/upload/test.bin"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!KlineCacheWriter::saveMarketFile(path, SampleMarket::generate(options).data)) {
        Standin::say(QStringLiteral("bucket: cannot write %1").arg(path));
        return *market;
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        market->bytes = file.readAll();
    market->lastModified = httpDate(QFileInfo(path).lastModified());
    Standin::say(QStringLiteral("bucket: market file of %1 items x %2 days up to %3 (%4 MiB)")
                     .arg(MarketItems)
                     .arg(MarketDays)
                     .arg(options.lastDay.toString(Qt::ISODate))
                     .arg(market->bytes.size() / 1048576.0, 0, 'f', 1));
    return *market;
}

Standin::Response marketResponse(const BucketMarket &market, bool withBody)
{
    if (market.bytes.isEmpty())
        return Standin::text(500, QStringLiteral("行情文件暂不可用"));
    Standin::Response response(200, withBody ? market.bytes : QByteArray(), "application/octet-stream");
    response.headers << HttpTestServer::Header("Last-Modified", market.lastModified);
    if (!withBody)
        response.headers << HttpTestServer::Header("Content-Length", QByteArray::number(market.bytes.size()));
    return response;
}

void installBucket(Standin &standin)
{
    standin.setSetting(QStringLiteral("bucketBaseUrl"), standin.url(QStringLiteral("/bucket")).toString());

    auto market = std::make_shared<std::shared_ptr<BucketMarket>>();
    Standin *owner = &standin;
    standin.route("HEAD", "/bucket/upload/test.bin", [owner, market](const Standin::Request &) {
        return marketResponse(marketOf(*owner, *market), false);
    });
    standin.route("GET", "/bucket/upload/test.bin", [owner, market](const Standin::Request &) {
        Standin::say(QStringLiteral("bucket: market file download"));
        return marketResponse(marketOf(*owner, *market), true);
    });

    standin.routePrefix("PUT", "/bucket/FavorJson/", [owner](const Standin::Request &request) {
        const QString name = Standin::pathTail(request, "/bucket/FavorJson/");
        // One plain file name; anything that could leave the folder is refused.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
            || name.startsWith(QLatin1Char('.')))
            return Standin::text(400, QStringLiteral("对象名称无效"));
        const QString folder = QDir(owner->stateDir()).filePath(QStringLiteral("bucket/FavorJson"));
        QDir().mkpath(folder);
        QSaveFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(request.body) != request.body.size()
            || !file.commit())
            return Standin::text(500, QStringLiteral("无法保存文件"));
        Standin::say(QStringLiteral("bucket: stored FavorJson/%1 (%2 bytes)").arg(name).arg(request.body.size()));
        return Standin::Response(200);
    });
}

} // namespace

TREVANO_STANDIN_SERVICE(installBucket)
