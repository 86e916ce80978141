#pragma once

#include "data/DataStatus.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

// Tells whether the bucket holds a newer market file than the one last downloaded, without
// downloading it: a HEAD request for the file, its Last-Modified compared with the local stamp
// file kline_cache.timebin.
//
// The stamp file is 12 bytes, little-endian: the stamp as signed 64-bit seconds since the
// epoch (UTC), then a 32-bit check word, the stamp's low 32 bits exclusive-or StampMask. A file
// of another size or with a wrong check word is no stamp, which only makes the next check ask
// for a download.
class DataUpdateChecker : public QObject
{
    Q_OBJECT

public:
    static constexpr quint32 StampMask = 0x5A3C96E1u;
    static constexpr int StampSize = 12;
    // A HEAD request that has not ended by then fails the check.
    static constexpr int DefaultCheckTimeoutMs = 30000;

    // `network` sends the HEAD requests; reading and writing the stamp needs none.
    explicit DataUpdateChecker(QNetworkAccessManager *network = nullptr, QObject *parent = nullptr);

    void setUrl(const QUrl &address) { url_ = address; }
    QUrl url() const { return url_; }
    void setStampPath(const QString &path) { stampPath = path; }
    void setCheckTimeout(int ms) { checkTimeoutMs = ms; }
    // Asked at every check: whether the program holds a market read from the local file. The
    // stamp speaks for that file only while it does; without a market (the file missing or
    // unreadable) a check answers NoLocalStamp and localStampTime() is invalid, as without a
    // stamp, so that a download can bring the market back. The stamp file stays as it is, and
    // decides again once a market is loaded. Unset, a market is taken as loaded.
    void setMarketLoaded(std::function<bool()> loaded) { marketLoaded = std::move(loaded); }

    // Calls `done` exactly once: before returning when there is no usable address or network,
    // or no valid stamp in force (no request is sent then), otherwise from the reply handler on
    // this thread.
    // Checks may overlap; each keeps its own reply, stamp and callback.
    void check(std::function<void(DataStatus)> done);

    // The stamp file as it is, whether a market is loaded or not.
    bool readStamp(QDateTime &stamp) const;
    // Replaces the stamp file whole; an invalid date-time or a file that cannot be written
    // leaves the old stamp as it was.
    bool writeStamp(const QDateTime &stamp) const;
    // The stamp in local time; invalid when there is no valid stamp in force.
    QDateTime localStampTime() const;

    // The 12 bytes of the stamp file for `secondsSinceEpoch`.
    static QByteArray stampBytes(qint64 secondsSinceEpoch);
    // The reply's Last-Modified; invalid when it is missing or does not read as an RFC 2822 date.
    static QDateTime lastModified(const QNetworkReply &reply);

private:
    // The stamp, when there is a valid one and a market for it to speak for.
    bool stampInForce(QDateTime &stamp) const;

    QUrl url_;
    QString stampPath;
    QNetworkAccessManager *network = nullptr;
    int checkTimeoutMs = DefaultCheckTimeoutMs;
    std::function<bool()> marketLoaded;
};
