#include "cloud/FavoritesUploader.h"

#include "account/ReplyLimits.h"
#include "cloud/TransferSlot.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

FavoritesUploader::FavoritesUploader(QNetworkAccessManager *manager, TransferSlot *slot,
                                     const ServiceSettings &settings, QObject *parent)
    : QObject(parent)
    , network(manager)
    , transfer(slot)
    , bucket(settings.url(ServiceSettings::BucketBaseUrl))
{
}

void FavoritesUploader::markUploaded(const QString &filePath)
{
    lastUploaded = QFileInfo(filePath).lastModified();
}

QNetworkReply *FavoritesUploader::uploadIfChanged(const QString &filePath)
{
    const QFileInfo info(filePath);
    if (!info.exists() || transfer->isBusy())
        return nullptr;
    const QDateTime modified = info.lastModified();
    if (lastUploaded.isValid() && !(lastUploaded < modified))
        return nullptr;
    if (bucket.isEmpty())
        return nullptr; // no bucket configured: the settings class has logged the missing name

    // The bytes are taken in one go before sending: a favorite toggled during the upload
    // rewrites the file, and streaming from it could send a mix of both versions.
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray body = file.readAll();
    file.close();

    QNetworkRequest request(
        ServiceSettings::appendPath(bucket, QStringLiteral("/FavorJson/%1").arg(info.fileName())));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    ReplyLimits::prepare(&request);
    QNetworkReply *reply = network->put(request, body);
    // The bucket's answer is read (and dropped) within the cap, and the upload ends within its
    // limits, so a bucket that never answers cannot keep the transfer slot.
    ReplyLimits::limit(reply, ReplyLimits::current().upload);
    transfer->occupy(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, modified] {
        const bool ok = reply->error() == QNetworkReply::NoError;
        if (ok)
            lastUploaded = modified;
        reply->deleteLater();
        emit uploadFinished(ok);
    });
    return reply;
}
