#pragma once

#include "data/ServiceSettings.h"

#include <QDateTime>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class TransferSlot;

// Puts the favorites file on the bucket (PUT <bucketBaseUrl>/FavorJson/<file name>) when it has
// changed since the last successful upload. Silent by design: a failed upload is simply tried
// again at the next call. The upload is bounded like a backend request (ReplyLimits): its
// transfer slot is free again however the bucket behaves.
class FavoritesUploader : public QObject
{
    Q_OBJECT

public:
    FavoritesUploader(QNetworkAccessManager *manager, TransferSlot *slot,
                      const ServiceSettings &settings, QObject *parent = nullptr);

    // Takes the file's current last-modified time as uploaded, so a file that has not changed
    // since the start is not sent.
    void markUploaded(const QString &filePath);
    QDateTime uploadedAt() const { return lastUploaded; }

    // Starts the upload when the file exists, is newer than the last upload and the transfer
    // slot is free; returns the running reply, or null when nothing was started.
    QNetworkReply *uploadIfChanged(const QString &filePath);

signals:
    void uploadFinished(bool ok);

private:
    QNetworkAccessManager *network = nullptr;
    TransferSlot *transfer = nullptr;
    QUrl bucket;
    QDateTime lastUploaded;
};
