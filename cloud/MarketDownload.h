#pragma once

#include "cloud/DownloadBounds.h"
#include "data/KLineData.h"
#include "data/ReplyGuard.h"

#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class TransferSlot;

// Downloads the market file. The bytes go, as they arrive, to "<market file>.part" beside it;
// every write is checked. Only a finished transfer whose file reads whole with the market-file
// reader and holds at least one item replaces the market file (in one move); anything else (an
// error reply, a page that is not a market file, a market without items, a body cut short, a
// failed write, a body beyond the size cap, a disk running low, the time limit, a server that
// sends too little in a window (DownloadBounds), a compressed body, an unsafe redirect)
// removes the part file, leaves the market file as it was, and failure() says which.
//
// The download takes the shared transfer slot, so it never runs beside the favorites upload.
class MarketDownload : public QObject
{
    Q_OBJECT

public:
    enum StartResult {
        Started,
        Busy,       // another transfer holds the slot
        CannotSave, // the part file cannot be opened for writing
    };

    enum Failure {
        NoFailure,
        NetworkFailed, // an error reply, a broken connection, the time limit
        TooSlow,       // silent for a window, or below the least rate
        Refused,       // a compressed body or an unsafe redirect (ReplyGuard says which)
        TooLarge,      // the file would pass the size cap
        NotUsable,     // not a whole, readable market file with at least one item
        DiskLow,       // keeping it would leave less than the reserve free on the disk
        WriteFailed,
    };

    static constexpr int DefaultTimeLimitMs = 600000;
    // Far above any market file the bucket serves (about 200 MB for 5,000 items over 700 days).
    static constexpr qint64 DefaultMaxBytes = 4LL * 1024 * 1024 * 1024;
    // The room a download always leaves on the disk of the application-data folder.
    static constexpr qint64 DefaultMinFreeBytes = 512LL * 1024 * 1024;

    MarketDownload(QNetworkAccessManager *network, TransferSlot *slot, QObject *parent = nullptr);
    ~MarketDownload() override;

    void setTimeLimit(int ms) { timeLimitMs = ms; }
    void setRateWindow(int ms) { rateWindowMs = ms; }
    void setMaxBytes(qint64 bytes) { bounds.setMaxBytes(bytes); }
    void setMinFreeBytes(qint64 bytes) { bounds.setMinFreeBytes(bytes); }

    StartResult start(const QUrl &url, const QString &marketFilePath);

    // Why the last download failed; NoFailure after a success.
    Failure failure() const { return failed; }
    // With Refused: what the reply was refused for.
    QString refusalText() const { return ReplyGuard::text(cutBy); }
    // With DiskLow: the free room the whole download needs (at least), reserve included.
    qint64 neededFreeBytes() const { return bounds.neededFreeBytes(); }
    qint64 maxBytes() const { return bounds.maxBytes(); }

    // The reply's Last-Modified of the last successful download; invalid when it had none.
    QDateTime lastModified() const { return modified; }

    static QString partFilePath(const QString &marketFilePath);

    // The market of the last successful download as its check read it, handed over once so
    // the reload need not read the file again; false when there is none.
    bool takeCheckedMarket(KLineDataMap &market);

signals:
    void progress(qint64 received, qint64 total);
    // The time limit was reached; the transfer is aborted and finished(false) follows.
    void timedOut();
    // ok: the market file has been replaced by the downloaded one.
    void finished(bool ok);

private:
    void writeAvailable();
    void checkAnnouncedLength();
    void stop(Failure why);
    // Stops for a bound that was reached; false when the bytes fit.
    bool stopUnlessFits(DownloadBounds::Verdict verdict);
    void onFinished();
    void onTimeout();
    Failure completePartFile();
    static Failure transferFailure(ReplyGuard::Failure cut);
    void discardPartFile();

    QNetworkAccessManager *network = nullptr;
    TransferSlot *transfer = nullptr;
    QPointer<QNetworkReply> reply;
    QTimer *limitTimer = nullptr;
    QFile partFile;
    QString marketPath;
    DownloadBounds bounds{DefaultMaxBytes, DefaultMinFreeBytes};
    bool stopped = false; // a write failed or a bound was reached; the reply is aborted
    Failure failed = NoFailure;
    ReplyGuard::Failure cutBy = ReplyGuard::None; // what the guard cut the last reply off for
    QDateTime modified;
    std::optional<KLineDataMap> checkedMarket; // from the last good download until taken
    int timeLimitMs = DefaultTimeLimitMs;
    // A transfer silent for a window, or too slow in one, ends: a trickle would hold the
    // transfer slot from the favorites upload until the time limit.
    int rateWindowMs = DownloadBounds::DefaultRateWindowMs;
};
