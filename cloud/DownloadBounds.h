#pragma once

#include "data/ReplyGuard.h"

#include <QStorageInfo>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

// The bounds of a download that is written to disk as it arrives: the file may grow to
// maxBytes, and, when a reserve is set, no write may leave less than the reserve free on the
// file's disk, so that a download never takes the last room other programs need. A reply that
// announces (Content-Length) more than the cap, or more than the disk can take beside the
// reserve, is refused before its body. get() sends a download with the least pace every
// download keeps; how long a transfer may take in all, each download sets for itself.
class DownloadBounds
{
public:
    enum Verdict {
        Fits,
        TooLarge, // beyond the size cap
        DiskLow,  // would leave less than the reserve free on the disk
    };

    // What the network layer hands over at a time: downloads stream to their file and never
    // hold it in memory. Qt's reader then waits until it has been written.
    static constexpr qint64 ReadBufferBytes = 1024 * 1024;
    // A download that brings less than this in one window ends: a trickle would otherwise hold
    // its transfer until the time limit.
    static constexpr qint64 MinBytesPerWindow = 64 * 1024;
    static constexpr int DefaultRateWindowMs = 60000;

    // Sends the GET of a download: the body asked for uncompressed, every redirect checked,
    // ReadBufferBytes handed over at a time, and a ReplyGuard that keeps the transfer to `pace`
    // with at least MinBytesPerWindow in each of its windows. The size and the disk are this
    // class's to check as the bytes come.
    static QNetworkReply *get(QNetworkAccessManager *network, const QUrl &url, ReplyGuard::Limits pace);

    explicit DownloadBounds(qint64 maxBytes, qint64 minFreeBytes = 0);

    void setMaxBytes(qint64 bytes) { capBytes = bytes; }
    void setMinFreeBytes(qint64 bytes) { minFreeBytes = bytes; }
    qint64 maxBytes() const { return capBytes; }

    // Starts counting for a new download into `filePath` (already created).
    void begin(const QString &filePath);
    // Whether the body that the reply announces (Content-Length) fits the cap and the disk.
    Verdict checkAnnounced(const QNetworkReply &reply);
    // Whether `count` more bytes may be written; they are counted when they may.
    Verdict admit(qint64 count);

    // After DiskLow: the free room the whole file needs, reserve included; the announced length
    // when there was one, else what had come so far (so "at least").
    qint64 neededFreeBytes() const { return needed; }

private:
    void measureFree();
    qint64 freeAfter(qint64 count) const;

    qint64 capBytes;
    qint64 minFreeBytes;
    qint64 written = 0;
    qint64 announced = -1;
    qint64 needed = 0;
    QStorageInfo storage;
    qint64 freeBytes = -1;  // as last measured; negative when the disk cannot say
    qint64 unmeasured = 0;  // written since then
};
