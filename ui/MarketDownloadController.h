#pragma once

#include "data/DataStatus.h"
#include "data/KLineData.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class DataUpdateChecker;
class MarketDownload;
class QNetworkAccessManager;
class QPushButton;
class QTimer;
class TransferSlot;

// The main window's side of the market-file road: the silent freshness check at start and
// every 30 minutes (it only sets the text of the download button), the user's press of that
// button (the state in the status area, and a download when there is something to download),
// and the download with its progress on the button and its time limit. After a successful
// download the stamp is renewed and, 100 ms later, marketReplaced() asks the window to reload.
class MarketDownloadController : public QObject
{
    Q_OBJECT

public:
    static constexpr int PollIntervalMs = 1800000;
    static constexpr int ReloadDelayMs = 100;

    // `marketUrl` is the market file on the bucket (empty when the bucket is not configured);
    // the download replaces `marketFilePath`, and the stamp lies beside it. `marketLoaded`
    // says whether a market read from that file is held (DataUpdateChecker::setMarketLoaded):
    // without one every check answers as without a stamp, and a press downloads. Starts the
    // poll and checks once.
    MarketDownloadController(QPushButton *button, QNetworkAccessManager *network, TransferSlot *slot,
                             const QUrl &marketUrl, const QString &marketFilePath,
                             std::function<bool()> marketLoaded = {}, QObject *parent = nullptr);

    DataUpdateChecker *checker() const { return dataChecker; }
    MarketDownload *download() const { return marketDownload; }
    QTimer *pollTimer() const { return dataPollTimer; }
    QString marketFilePath() const { return marketPath; }
    // After marketReplaced(): the new market as the download's check read it, once.
    bool takeDownloadedMarket(KLineDataMap &market);

    // "yyyy-MM-dd HH:mm:ss" of the local stamp, or "无记录".
    QString localVersionText() const;

public slots:
    void checkDataSilently();
    // The user's press of the download button.
    void checkAndDownload();
    void handleDataStatus(DataStatus status, const QString &versionText);
    void startDownload();
    void onDownloadProgress(qint64 received, qint64 total);

signals:
    void statusMessage(const QString &text, int level, int ms);
    // The market file has been replaced; the data should be read again.
    void marketReplaced();

private:
    void updateButtonForStatus(DataStatus status);
    void onDownloadTimeout();
    void onDownloadFinished(bool ok);
    // The status text of a failed download: why, and a retry only where one can help.
    QString failureText() const;
    static QString sizeText(qint64 bytes);

    QPushButton *button = nullptr;
    QString marketPath;
    DataUpdateChecker *dataChecker = nullptr;
    MarketDownload *marketDownload = nullptr;
    QTimer *dataPollTimer = nullptr;
};
