/*
 * Builds a ten-item market in memory and writes it where the main window reads it. The constructor
 * numbers the names 1 to 10 in list order and gives each a 30-day series. It then moves the
 * current directory into a temporary folder and writes the goods cache there; the destructor moves
 * back. The market file and config.ini sit in the shared application-data folder, so tests clear
 * them with clearAppData.
 */
#include "MarketFixture.h"

#include "tests/support/FixtureFile.h"
#include "tests/support/GoodsCacheWriter.h"
#include "tests/support/KlineCacheWriter.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

constexpr int Days = 30;

KLineData line(const QDate &day, double open, double close, qint64 volume)
{
    KLineData k;
    k.date = QDateTime(day, QTime(0, 0));
    k.open = open;
    k.close = close;
    k.high = qMax(open, close) * 1.001;
    k.low = qMin(open, close) * 0.999;
    k.volume = volume;
    return k;
}

// Day d = 0 is 29 days before lastDay and d = 29 is lastDay itself. Every open is 50 + id, so item
// 2 closes at 51.48 on even days and 52.52 on odd ones.
QVector<KLineData> seriesOf(int id, const QDate &lastDay)
{
    const double price = 50.0 + id;
    QVector<KLineData> series;
    for (int d = 0; d < Days; ++d) {
        const QDate day = lastDay.addDays(d - (Days - 1));
        const bool last = d == Days - 1;
        if (id == 4) { // a flat price box on steady volume, then a volume burst
            series << line(day, price, price, last ? 1000 : 40);
            continue;
        }
        const bool redTail = id <= 3 && d >= Days - 3;
        const double close = redTail ? price * 1.02 : price * (d % 2 ? 1.01 : 0.99);
        // Volume is 10 * id plus d % 3 before the last day and exactly 10 * id on it: item 2 has
        // 22 on day 5 and 20 on day 29.
        series << line(day, price, close, last ? 10 * id : 10 * id + d % 3);
    }
    return series;
}

} // namespace

MarketFixture::MarketFixture()
    : lastDay(QDate::currentDate().addDays(-1))
    , previousDir(QDir::currentPath())
{
    const QStringList names = {"AK-47 | 红线 (崭新出厂)", "AK-47 | 红线 (久经沙场)",
                               "AWP | 二西莫夫 (略有磨损)", "★ 蝴蝶刀 | 渐变之色 (崭新出厂)",
                               "★ 运动手套 | 潘多拉之盒 (战痕累累)", "印花 | 诺德维 | 2020",
                               "印花 | 诺德维（金色） | 2020", "印花 | 诺德维（全息） | 2020",
                               "命悬一线武器箱", "涂鸦 | 好运"};
    for (int i = 0; i < names.size(); ++i) {
        const int id = i + 1;
        goods.append(GoodsInfo{id, QStringLiteral("hash-%1").arg(id), names.at(i)});
        market.insert(QString::number(id), seriesOf(id, lastDay));
    }
    QDir::setCurrent(workDir.path());
    GoodsCacheWriter::save(workDir.filePath(QStringLiteral("goods_cache_clean.json")), goods,
                           QStringLiteral("2026-01-01"));
}

// The body runs before the members are destroyed, so the directory is left before QTemporaryDir
// removes its folder.
MarketFixture::~MarketFixture()
{
    QDir::setCurrent(previousDir);
}

QString MarketFixture::marketFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return folder + QStringLiteral("/kline_cache.bin");
}

QString MarketFixture::configFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/config.ini");
}

void MarketFixture::clearAppData()
{
    QFile::remove(marketFilePath());
    QFile::remove(configFilePath());
}

bool MarketFixture::writeMarket() const
{
    return writeMarket(market);
}

bool MarketFixture::writeMarket(const KLineDataMap &data) const
{
    return KlineCacheWriter::saveMarketFile(marketFilePath(), data);
}

bool MarketFixture::damageMarketFile() const
{
    return saveFixtureFile(marketFilePath(), QByteArrayLiteral("KLIN-not-a-market-file"));
}
