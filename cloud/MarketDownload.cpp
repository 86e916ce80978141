#include "cloud/MarketDownload.h"

#include "cloud/TransferSlot.h"
#include "data/DataUpdateChecker.h"
#include "data/KlineCache.h"
#include "data/ReplyGuard.h"
#include "platform/ReplaceFile.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

MarketDownload::MarketDownload(QNetworkAccessManager *network, TransferSlot *slot, QObject *parent)
    : QObject(parent)
    , network(network)
    , transfer(slot)
    , limitTimer(new QTimer(this))
{
    limitTimer->setSingleShot(true);
    connect(limitTimer, &QTimer::timeout, this, &MarketDownload::onTimeout);
}

MarketDownload::~MarketDownload()
{
    if (reply) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // Also when the network manager went first and took the reply with it.
    if (partFile.isOpen())
        discardPartFile();
}

QString MarketDownload::partFilePath(const QString &marketFilePath)
{
    return marketFilePath + QStringLiteral(".part");
}

MarketDownload::StartResult MarketDownload::start(const QUrl &url, const QString &marketFilePath)
{
    // The download holds the slot while its reply lives, so a busy slot covers a running download.
    if (transfer->isBusy())
        return Busy;

    marketPath = marketFilePath;
    QDir().mkpath(QFileInfo(marketPath).absolutePath());
    partFile.setFileName(partFilePath(marketPath));
    if (!partFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return CannotSave;
    stopped = false;
    failed = NoFailure;
    cutBy = ReplyGuard::None;
    modified = QDateTime();
    checkedMarket.reset();
    bounds.begin(partFile.fileName());

    ReplyGuard::Limits pace;
    pace.silenceMs = rateWindowMs;
    pace.windowMs = rateWindowMs;
    reply = DownloadBounds::get(network, url, pace);
    transfer->occupy(reply);
    connect(reply, &QNetworkReply::metaDataChanged, this, &MarketDownload::checkAnnouncedLength);
    connect(reply, &QNetworkReply::downloadProgress, this, &MarketDownload::progress);
    connect(reply, &QNetworkReply::readyRead, this, &MarketDownload::writeAvailable);
    connect(reply, &QNetworkReply::finished, this, &MarketDownload::onFinished);
    limitTimer->start(timeLimitMs);
    return Started;
}

void MarketDownload::writeAvailable()
{
    if (!reply || stopped)
        return;
    const QByteArray bytes = reply->readAll();
    if (!stopUnlessFits(bounds.admit(bytes.size())) && partFile.write(bytes) != bytes.size())
        stop(WriteFailed);
}

void MarketDownload::checkAnnouncedLength()
{
    // Refused before the body: nothing of a file too large to keep is written.
    if (reply && !stopped)
        stopUnlessFits(bounds.checkAnnounced(*reply));
}

bool MarketDownload::stopUnlessFits(DownloadBounds::Verdict verdict)
{
    if (verdict == DownloadBounds::Fits)
        return false;
    stop(verdict == DownloadBounds::TooLarge ? TooLarge : DiskLow);
    return true;
}

void MarketDownload::stop(Failure why)
{
    stopped = true;
    failed = why;
    reply->abort(); // finishes the reply at once; onFinished discards the part file
}

void MarketDownload::onTimeout()
{
    if (!reply)
        return;
    emit timedOut();
    if (reply)
        reply->abort();
}

void MarketDownload::onFinished()
{
    limitTimer->stop();
    QNetworkReply *done = reply;
    if (!done)
        return;
    const bool transferred = done->error() == QNetworkReply::NoError;
    if (transferred)
        writeAvailable();
    reply.clear();
    done->deleteLater();

    cutBy = ReplyGuard::failureOf(done);
    if (!stopped)
        failed = transferred ? completePartFile() : transferFailure(cutBy);
    const bool ok = failed == NoFailure;
    if (ok)
        modified = DataUpdateChecker::lastModified(*done);
    else
        discardPartFile();
    emit finished(ok);
}

MarketDownload::Failure MarketDownload::transferFailure(ReplyGuard::Failure cut)
{
    switch (cut) {
    case ReplyGuard::None:
        return NetworkFailed;
    case ReplyGuard::Silent:
    case ReplyGuard::TooSlow:
        return TooSlow;
    case ReplyGuard::TooLarge:
        return TooLarge;
    case ReplyGuard::Compressed:
    case ReplyGuard::UnsafeRedirect:
        return Refused;
    }
    return NetworkFailed;
}

MarketDownload::Failure MarketDownload::completePartFile()
{
    const bool flushed = partFile.flush();
    partFile.close();
    if (!flushed || partFile.error() != QFileDevice::NoError)
        return WriteFailed;
    // Known good only when the program's own reader takes it whole: header and every record.
    // What it read is kept for the reload, which then need not read the file a second time.
    // A market without items reads well but is never a good download: it would replace the
    // user's market with nothing and renew the stamp, so no good file would be offered until
    // the bucket's file changes.
    checkedMarket.emplace();
    if (!loadKlineCache(partFile.fileName(), *checkedMarket) || checkedMarket->isEmpty()) {
        checkedMarket.reset();
        return NotUsable;
    }
    if (!replaceFile(partFile.fileName(), marketPath)) {
        checkedMarket.reset();
        return WriteFailed;
    }
    return NoFailure;
}

bool MarketDownload::takeCheckedMarket(KLineDataMap &market)
{
    if (!checkedMarket)
        return false;
    market.swap(*checkedMarket);
    checkedMarket.reset();
    return true;
}

void MarketDownload::discardPartFile()
{
    if (partFile.isOpen())
        partFile.close();
    QFile::remove(partFile.fileName());
}
