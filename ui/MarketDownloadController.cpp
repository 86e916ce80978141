/*
 * Ties the download button to a DataUpdateChecker and a MarketDownload, both made in the
 * constructor as children of this controller. A poll timer runs checkDataSilently, which only
 * relabels the button. A press runs checkAndDownload, whose status goes to handleDataStatus and
 * may lead to startDownload. While a download runs the poll is stopped, and the timeout and
 * finished handlers restart it.
 */
#include "ui/MarketDownloadController.h"

#include "cloud/MarketDownload.h"
#include "data/DataUpdateChecker.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtMath>

#include <utility>

namespace {

// How long each status message asks to be shown, in ms.
constexpr int StatusMessageMs = 8000;
const char NeedsUpdateText[] = "点击更新数据";
const char UpToDateText[] = "数据源已最新";

} // namespace

MarketDownloadController::MarketDownloadController(QPushButton *button, QNetworkAccessManager *network,
                                                   TransferSlot *slot, const QUrl &marketUrl,
                                                   const QString &marketFilePath,
                                                   std::function<bool()> marketLoaded, QObject *parent)
    : QObject(parent)
    , button(button)
    , marketPath(marketFilePath)
{
    dataChecker = new DataUpdateChecker(network, this);
    dataChecker->setUrl(marketUrl);
    // The stamp lies in the market file's folder; for example, data/market.bin gives
    // data/kline_cache.timebin.
    dataChecker->setStampPath(QFileInfo(marketPath).dir().filePath(QStringLiteral("kline_cache.timebin")));
    dataChecker->setMarketLoaded(std::move(marketLoaded));

    marketDownload = new MarketDownload(network, slot, this);
    connect(marketDownload, &MarketDownload::progress, this, &MarketDownloadController::onDownloadProgress);
    connect(marketDownload, &MarketDownload::timedOut, this, &MarketDownloadController::onDownloadTimeout);
    connect(marketDownload, &MarketDownload::finished, this, &MarketDownloadController::onDownloadFinished);
    connect(button, &QPushButton::clicked, this, &MarketDownloadController::checkAndDownload);

    dataPollTimer = new QTimer(this);
    connect(dataPollTimer, &QTimer::timeout, this, &MarketDownloadController::checkDataSilently);
    dataPollTimer->start(PollIntervalMs);
    // The first check runs now instead of after the first 30-minute interval.
    checkDataSilently();
}

bool MarketDownloadController::takeDownloadedMarket(KLineDataMap &market)
{
    return marketDownload->takeCheckedMarket(market);
}

QString MarketDownloadController::localVersionText() const
{
    const QDateTime stamp = dataChecker->localStampTime();
    return stamp.isValid() ? stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                           : QStringLiteral("无记录");
}

void MarketDownloadController::checkDataSilently()
{
    // The QPointer becomes null if the controller is destroyed before the check answers, and the
    // callback then does nothing.
    QPointer<MarketDownloadController> self(this);
    dataChecker->check([self](DataStatus status) {
        if (self)
            self->updateButtonForStatus(status);
    });
}

void MarketDownloadController::updateButtonForStatus(DataStatus status)
{
    switch (status) {
    case NoLocalStamp:
    case UpdateAvailable:
        button->setText(QString::fromUtf8(NeedsUpdateText));
        break;
    case UpToDate:
    case CheckFailed:
        // A failed silent check looks like an up-to-date one; only the user's check says more.
        button->setText(QString::fromUtf8(UpToDateText));
        break;
    }
}

void MarketDownloadController::checkAndDownload()
{
    // Taken before the check, so the messages quote the stamp as it was at the press.
    const QString version = localVersionText();
    emit statusMessage(QStringLiteral("正在检查云端数据... 当前本地版本: %1").arg(version), 3, StatusMessageMs);
    QPointer<MarketDownloadController> self(this);
    dataChecker->check([self, version](DataStatus status) {
        if (self)
            self->handleDataStatus(status, version);
    });
}

void MarketDownloadController::handleDataStatus(DataStatus status, const QString &versionText)
{
    switch (status) {
    case NoLocalStamp:
        emit statusMessage(QStringLiteral("本地暂无数据记录，正在为您下载最新数据..."), 3, StatusMessageMs);
        startDownload();
        break;
    case UpToDate:
        emit statusMessage(QStringLiteral("当前数据已是最新 (%1)，无需重新下载。").arg(versionText), 2,
                           StatusMessageMs);
        break;
    case UpdateAvailable:
        emit statusMessage(QStringLiteral("发现新数据，开始下载... (当前旧版本: %1)").arg(versionText), 3,
                           StatusMessageMs);
        startDownload();
        break;
    case CheckFailed:
        emit statusMessage(QStringLiteral("网络异常或云端文件不可用，请检查网络连接。"), 1, StatusMessageMs);
        break;
    }
}

void MarketDownloadController::startDownload()
{
    // marketFilePath() is the path given to the constructor.
    switch (marketDownload->start(dataChecker->url(), marketFilePath())) {
    case MarketDownload::Busy:
        emit statusMessage(QStringLiteral("正在下载中，请稍后..."), 1, StatusMessageMs);
        return;
    case MarketDownload::CannotSave:
        emit statusMessage(QStringLiteral("源数据无法保存。"), 1, StatusMessageMs);
        return;
    case MarketDownload::Started:
        // No silent check while the file is on its way; it starts afresh at the end.
        dataPollTimer->stop();
        return;
    }
}

void MarketDownloadController::onDownloadProgress(qint64 received, qint64 total)
{
    // With no known total, the button keeps its last text rather than dividing by zero.
    if (total <= 0)
        return;
    // Truncates rather than rounds: 999 of 1000 bytes shows 99%.
    const int percent = int(double(received) / double(total) * 100.0);
    button->setText(QStringLiteral("更新中 %1%").arg(percent));
}

void MarketDownloadController::onDownloadTimeout()
{
    emit statusMessage(QStringLiteral("下载超时，已中断下载，请重试。"), 1, StatusMessageMs);
    button->setText(QString::fromUtf8(NeedsUpdateText));
    // Restarts the poll that startDownload stopped.
    dataPollTimer->start(PollIntervalMs);
}

void MarketDownloadController::onDownloadFinished(bool ok)
{
    if (ok) {
        emit statusMessage(QStringLiteral("数据更新完成。"), 2, StatusMessageMs);
        button->setText(QString::fromUtf8(UpToDateText));
        // Without a usable Last-Modified the old stamp stays, and the next check compares
        // against it.
        dataChecker->writeStamp(marketDownload->lastModified());
        // marketReplaced is emitted 100 ms later from the event loop, after this handler has
        // returned.
        QTimer::singleShot(ReloadDelayMs, this, &MarketDownloadController::marketReplaced);
    } else {
        emit statusMessage(failureText(), 0, StatusMessageMs);
        button->setText(QString::fromUtf8(NeedsUpdateText));
    }
    // Both outcomes restart the poll; calling start on a running QTimer restarts its interval.
    dataPollTimer->start(PollIntervalMs);
}

QString MarketDownloadController::failureText() const
{
    // Only what a new try can mend asks for one.
    switch (marketDownload->failure()) {
    // No failure and a network failure fall through to the generic retry message at the end.
    case MarketDownload::NoFailure:
    case MarketDownload::NetworkFailed:
        break;
    case MarketDownload::TooSlow:
        return QStringLiteral("数据更新失败：服务器响应过慢，已放弃下载，请稍后重试。");
    case MarketDownload::Refused:
        return QStringLiteral("数据更新失败：%1").arg(marketDownload->refusalText());
    case MarketDownload::TooLarge:
        return QStringLiteral("数据更新失败：云端的数据文件超过 %1 的上限，无法使用。")
            .arg(sizeText(marketDownload->maxBytes()));
    case MarketDownload::NotUsable:
        return QStringLiteral("数据更新失败：云端的数据文件不是完整可读的行情数据，无法使用。");
    case MarketDownload::DiskLow:
        return QStringLiteral("数据更新失败：磁盘空间不足，更新数据至少需要 %1 可用空间，请清理磁盘后重试。")
            .arg(sizeText(marketDownload->neededFreeBytes()));
    case MarketDownload::WriteFailed:
        return QStringLiteral("数据更新失败：数据文件写入失败，请检查磁盘后重试。");
    }
    return QStringLiteral("数据更新失败，请重试。");
}

// Below 1 GiB, sizes round up to whole units: 1,572,864 bytes gives 2 MB and 1,500 bytes gives 2
// KB. From 1 GiB on, one decimal is shown, for example 1.5 GB.
QString MarketDownloadController::sizeText(qint64 bytes)
{
    constexpr double KiB = 1024.0;
    constexpr double MiB = 1024.0 * KiB;
    constexpr double GiB = 1024.0 * MiB;
    if (bytes >= GiB)
        return QStringLiteral("%1 GB").arg(bytes / GiB, 0, 'f', 1);
    if (bytes >= MiB)
        return QStringLiteral("%1 MB").arg(qCeil(bytes / MiB));
    return QStringLiteral("%1 KB").arg(qCeil(bytes / KiB));
}
