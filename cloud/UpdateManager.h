#pragma once

#include "cloud/DownloadBounds.h"
#include "cloud/VersionInfo.h"
#include "platform/InstallerVerifier.h"

#include <QFile>
#include <QObject>
#include <QString>

#include <memory>

struct BackendReply;
class QNetworkAccessManager;
class QNetworkReply;

// Asks the backend whether a newer version has been released, and on request downloads its
// installer into the user's download folder and starts it, ending the program.
//
// An installer is started only after InstallerVerifier has found a valid code signature by
// the publisher named by the setting installerPublisher; otherwise the file is removed and
// downloadError says why.
//
// The installer's address comes from the backend's version table and is not trusted: only an
// https address (or http to this computer) is fetched, and so is every redirect. Its body is
// asked for uncompressed, written to disk as it arrives and may not pass a size cap; a transfer
// that brings nothing for a while, too little in a window, or does not end by its deadline
// ends. Every failure, and a cancel, removes the partial file.
class UpdateManager : public QObject
{
    Q_OBJECT

public:
    // The program's one instance, owned by the application object.
    static UpdateManager *instance();

    explicit UpdateManager(QObject *parent = nullptr);
    ~UpdateManager() override;

    static constexpr int CurrentVersionCode = 103;
    // Far above any real installer (a few tens of MB).
    static constexpr qint64 DefaultMaxInstallerBytes = 1024LL * 1024 * 1024;
    // A download that brings no byte for this long ends.
    static constexpr int DefaultStallTimeoutMs = 60000;
    // Nor may it bring too little in a window (DownloadBounds), or take longer than the
    // deadline (a real installer takes minutes even on a slow line).
    static constexpr int DefaultDeadlineMs = 30 * 60 * 1000;

    // Sends the version query; answers with updateAvailable or noUpdateAvailable, or not at
    // all when the query fails, the backend is not configured or it knows no version.
    void checkForUpdate();

    // Downloads the installer at `url`; ignored while a download or its check runs.
    void downloadInstaller(const QString &url);
    bool isBusy() const;
    // Stops a running download (or drops the installer whose check runs) and removes the file,
    // without a word: the user has turned the offer down.
    void cancelDownload();

    // Where installers are saved: the user's download folder, created when it is missing.
    QString downloadFolder() const { return folder; }
    void setDownloadFolder(const QString &path) { folder = path; }

    void setMaxInstallerBytes(qint64 bytes) { bounds.setMaxBytes(bytes); }
    void setStallTimeout(int ms) { stallTimeoutMs = ms; }
    void setRateWindow(int ms) { rateWindowMs = ms; }
    void setDeadline(int ms) { deadlineMs = ms; }

    // Replaces the installer check (a test points it at its own trusted roots).
    void setInstallerVerifier(std::unique_ptr<InstallerVerifier> verifier);

    // The text of downloadError for an installer that did not pass the check.
    static QString rejectionMessage(InstallerVerifier::Outcome outcome);

signals:
    void updateAvailable(VersionInfo info);
    void noUpdateAvailable();
    void downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void downloadFinished(QString filePath);
    void downloadError(QString message);

private slots:
    void onDownloadReadyRead();
    void onDownloadFinished();

private:
    void onCheckReply(const BackendReply &reply);
    // Appends what the reply has to the file; the reason to stop, or empty.
    QString writeAvailable(QNetworkReply *reply);
    void checkAnnouncedLength();
    void stopDownload(const QString &reason);
    void discardDownloadFile();
    void failDownload(const QString &message);
    static QString transferFailureText(const QNetworkReply *reply);
    void verifyInstaller(const QString &filePath);
    void onInstallerChecked(const QString &filePath, InstallerVerifier::Outcome outcome);

    QNetworkAccessManager *network = nullptr;
    QNetworkReply *downloadReply = nullptr;
    QFile downloadFile; // open while an installer is being downloaded
    QString folder;
    DownloadBounds bounds{DefaultMaxInstallerBytes};
    int stallTimeoutMs = DefaultStallTimeoutMs;
    int rateWindowMs = DownloadBounds::DefaultRateWindowMs;
    int deadlineMs = DefaultDeadlineMs;
    QString stopReason; // why the download was stopped here; the reply is then aborted
    QString checkedFile; // the installer whose check runs; empty when none
    // Shared with the worker thread that runs a check, so replacing it cannot pull it away.
    std::shared_ptr<const InstallerVerifier> verifier;
};
