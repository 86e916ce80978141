#pragma once

#include <QStorageInfo>
#include <QString>

class QNetworkReply;

// The bounds of a download that is written to disk as it arrives. Nothing from outside is
// trusted to be small: a body may be larger than any real file or never end, and the disk may
// fill up. The file may grow to maxBytes; a reply that announces more is refused before its
// body; and, when a reserve is set, no write may leave less than the reserve free on the
// file's disk, so that a download never takes the last room other programs need.
class DownloadBounds
{
public:
    enum Verdict {
        Fits,
        TooLarge, // beyond the size cap
        DiskLow,  // would leave less than the reserve free on the disk
    };

    // What the network layer may hold for the reader before it waits for the disk: downloads
    // stream to their file and never hold it in memory.
    static constexpr qint64 ReadBufferBytes = 1024 * 1024;

    explicit DownloadBounds(qint64 maxBytes, qint64 minFreeBytes = 0);

    void setMaxBytes(qint64 bytes) { maxBytes = bytes; }
    void setMinFreeBytes(qint64 bytes) { minFreeBytes = bytes; }

    // Starts counting for a new download into `filePath` (already created).
    void begin(const QString &filePath);
    // Whether the body that the reply announces (Content-Length) stays within the cap.
    Verdict checkAnnounced(const QNetworkReply &reply) const;
    // Whether `count` more bytes may be written; they are counted when they may.
    Verdict admit(qint64 count);

private:
    void measureFree();
    qint64 freeAfter(qint64 count) const;

    qint64 maxBytes;
    qint64 minFreeBytes;
    qint64 written = 0;
    QStorageInfo storage;
    qint64 freeBytes = -1;  // as last measured; negative when the disk cannot say
    qint64 unmeasured = 0;  // written since then
};
