#include "cloud/UpdateManager.h"

#include "account/BackendClient.h"
#include "data/ReplyErrorText.h"
#include "data/ReplyGuard.h"
#include "data/ServiceSettings.h"
#include "platform/AppLifecycle.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString FileOpenFailed = QStringLiteral("无法创建临时下载文件，请检查系统磁盘权限。");
const QString WriteFailed = QStringLiteral("安装包写入失败，请检查磁盘空间和写入权限。");
const QString StartFailed = QStringLiteral("安装包已下载，但启动失败，请前往下载文件夹手动运行。");
const QString UnsafeAddress = QStringLiteral("安装包下载地址无效或不安全（只接受 https 地址），已取消下载。");
const QString TooLarge = QStringLiteral("安装包大小超出上限，已停止下载。");
const QString Stalled = QStringLiteral("长时间没有收到数据，下载已停止，请重试。");
const QString TooSlow = QStringLiteral("下载速度过慢，下载已停止，请稍后重试。");

} // namespace

UpdateManager *UpdateManager::instance()
{
    // Owned by the application, so that its network access ends before Qt's own teardown.
    static QPointer<UpdateManager> manager;
    if (!manager)
        manager = new UpdateManager(QCoreApplication::instance());
    return manager;
}

UpdateManager::UpdateManager(QObject *parent)
    : QObject(parent)
    , network(new QNetworkAccessManager(this))
    , folder(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
    , verifier(InstallerVerifier::createDefault())
{
    qRegisterMetaType<VersionInfo>();
}

UpdateManager::~UpdateManager()
{
    // A download cut short by the end of the program leaves no partial installer behind, nor
    // does one whose check had not ended: only a verified installer stays.
    cancelDownload();
}

bool UpdateManager::isBusy() const
{
    return downloadReply || !checkedFile.isEmpty();
}

void UpdateManager::setInstallerVerifier(std::unique_ptr<InstallerVerifier> replacement)
{
    verifier = std::move(replacement);
}

QString UpdateManager::rejectionMessage(InstallerVerifier::Outcome outcome)
{
    switch (outcome) {
    case InstallerVerifier::Outcome::Verified:
        return QString();
    case InstallerVerifier::Outcome::ToolMissing:
        return QStringLiteral("无法校验安装包的数字签名（未找到签名校验工具 osslsigncode），安装包已删除。");
    case InstallerVerifier::Outcome::PublisherNotSet:
        return QStringLiteral("未设置安装包的发布者，无法校验安装包的数字签名，安装包已删除。");
    case InstallerVerifier::Outcome::Unsigned:
        return QStringLiteral("安装包没有数字签名，校验未通过，安装包已删除。");
    case InstallerVerifier::Outcome::SignatureInvalid:
        return QStringLiteral("安装包的数字签名校验未通过，安装包已删除。");
    case InstallerVerifier::Outcome::WrongPublisher:
        return QStringLiteral("安装包的签名者不是预期的发布者，校验未通过，安装包已删除。");
    }
    return QStringLiteral("安装包的数字签名校验未通过，安装包已删除。");
}

void UpdateManager::checkForUpdate()
{
    // A client of its own per check reads the backend settings as they are now; without a
    // backend address nothing is sent and the failed answer is ignored like any other.
    auto *client = new BackendClient(this);
    client->send(BackendRequest::latestAppVersion(), this, [this, client](const BackendReply &reply) {
        client->deleteLater();
        onCheckReply(reply);
    });
}

void UpdateManager::onCheckReply(const BackendReply &reply)
{
    if (!reply.ok)
        return;
    VersionInfo newest;
    switch (VersionInfo::readCheckReply(reply.json, CurrentVersionCode, &newest)) {
    case VersionInfo::CheckResult::NewerVersion:
        emit updateAvailable(newest);
        break;
    case VersionInfo::CheckResult::NoNewerVersion:
        emit noUpdateAvailable();
        break;
    case VersionInfo::CheckResult::NoAnswer:
        break;
    }
}

void UpdateManager::downloadInstaller(const QString &url)
{
    if (isBusy())
        return;
    // A file:// address would be read from the local disk and go on to the check and the start.
    const QUrl address(url);
    if (!ServiceSettings::isSecureAddress(address)) {
        emit downloadError(UnsafeAddress);
        return;
    }

    downloadFile.setFileName(QDir(folder).filePath(
        QStringLiteral("Trevano_Setup_%1.exe").arg(QDateTime::currentMSecsSinceEpoch())));
    // Like a browser, the download folder is made when the desktop has none yet.
    // Unbuffered: each write reaches the disk at once, so a full disk shows at that write.
    if (!QDir().mkpath(folder)
        || !downloadFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        emit downloadError(FileOpenFailed);
        return;
    }
    stopReason.clear();
    bounds.begin(downloadFile.fileName());

    // Redirects are followed to https only (or within this computer), each checked.
    ReplyGuard::Limits pace;
    pace.silenceMs = stallTimeoutMs;
    pace.deadlineMs = deadlineMs;
    pace.windowMs = rateWindowMs;
    downloadReply = DownloadBounds::get(network, address, pace);
    connect(downloadReply, &QNetworkReply::metaDataChanged, this, &UpdateManager::checkAnnouncedLength);
    connect(downloadReply, &QNetworkReply::readyRead, this, &UpdateManager::onDownloadReadyRead);
    connect(downloadReply, &QNetworkReply::downloadProgress, this, &UpdateManager::downloadProgress);
    connect(downloadReply, &QNetworkReply::finished, this, &UpdateManager::onDownloadFinished);
}

QString UpdateManager::writeAvailable(QNetworkReply *reply)
{
    const QByteArray bytes = reply->readAll();
    if (bounds.admit(bytes.size()) != DownloadBounds::Fits)
        return TooLarge;
    // QFile writes until all is written or the disk refuses; a short count is a failed write.
    if (downloadFile.write(bytes) != bytes.size())
        return WriteFailed;
    return QString();
}

void UpdateManager::onDownloadReadyRead()
{
    if (!downloadFile.isOpen() || !downloadReply || !stopReason.isEmpty())
        return;
    const QString failure = writeAvailable(downloadReply);
    if (!failure.isEmpty())
        stopDownload(failure);
}

void UpdateManager::checkAnnouncedLength()
{
    // Refused before the body: nothing of a file too large to keep is written.
    if (downloadReply && stopReason.isEmpty() && bounds.checkAnnounced(*downloadReply) != DownloadBounds::Fits)
        stopDownload(TooLarge);
}

void UpdateManager::stopDownload(const QString &reason)
{
    stopReason = reason;
    downloadReply->abort(); // finishes the reply; onDownloadFinished cleans up
}

void UpdateManager::discardDownloadFile()
{
    // Closed first: remove() would skip the removal should its own close fail.
    downloadFile.close();
    downloadFile.remove();
}

void UpdateManager::failDownload(const QString &message)
{
    discardDownloadFile();
    emit downloadError(message);
}

void UpdateManager::onDownloadFinished()
{
    QNetworkReply *reply = downloadReply;
    if (!reply || !downloadFile.isOpen())
        return;
    downloadReply = nullptr;
    reply->deleteLater();

    if (!stopReason.isEmpty()) {
        failDownload(stopReason);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        failDownload(transferFailureText(reply));
        return;
    }
    const QString failure = writeAvailable(reply);
    if (!failure.isEmpty()) {
        failDownload(failure);
        return;
    }
    if (!downloadFile.flush()) {
        failDownload(WriteFailed);
        return;
    }
    downloadFile.close();
    if (downloadFile.error() != QFileDevice::NoError) {
        failDownload(WriteFailed);
        return;
    }
    verifyInstaller(downloadFile.fileName());
}

QString UpdateManager::transferFailureText(const QNetworkReply *reply)
{
    switch (ReplyGuard::failureOf(reply)) {
    case ReplyGuard::None:
        return ReplyErrorText::of(reply);
    case ReplyGuard::Silent:
        return Stalled;
    case ReplyGuard::TooSlow:
        return TooSlow;
    case ReplyGuard::TooLarge:
        return TooLarge;
    case ReplyGuard::UnsafeRedirect:
        return UnsafeAddress;
    case ReplyGuard::Compressed:
        return ReplyGuard::text(ReplyGuard::Compressed);
    }
    return ReplyErrorText::of(reply);
}

void UpdateManager::cancelDownload()
{
    if (downloadReply) {
        QNetworkReply *reply = downloadReply;
        downloadReply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        discardDownloadFile();
    }
    // A check under way goes on in its thread; its outcome is then dropped with the file.
    if (!checkedFile.isEmpty()) {
        QFile::remove(checkedFile);
        checkedFile.clear();
    }
}

void UpdateManager::verifyInstaller(const QString &filePath)
{
    checkedFile = filePath;
    const QString publisher = ServiceSettings().value(ServiceSettings::InstallerPublisher);
    const std::shared_ptr<const InstallerVerifier> check = verifier;
    auto *watcher = new QFutureWatcher<InstallerVerifier::Outcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, filePath] {
        watcher->deleteLater();
        onInstallerChecked(filePath, watcher->result());
    });
    // The check runs outside tools that may take a while; the window stays alive meanwhile.
    watcher->setFuture(QtConcurrent::run([check, filePath, publisher] {
        return check ? check->verify(filePath, publisher)
                     : InstallerVerifier::Outcome::ToolMissing;
    }));
}

void UpdateManager::onInstallerChecked(const QString &filePath, InstallerVerifier::Outcome outcome)
{
    if (filePath != checkedFile) {
        QFile::remove(filePath); // cancelled while it was checked
        return;
    }
    checkedFile.clear();
    if (outcome != InstallerVerifier::Outcome::Verified) {
        QFile::remove(filePath);
        emit downloadError(rejectionMessage(outcome));
        return;
    }
    emit downloadFinished(filePath);
    if (AppLifecycle::startDetached(filePath))
        AppLifecycle::quit(0);
    else
        emit downloadError(StartFailed);
}
