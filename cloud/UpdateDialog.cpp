/*
 * Shows the update offer for one VersionInfo and runs the installer download through the
 * UpdateManager singleton. The constructor builds the form, fills it from info and connects the
 * manager's progress, finished and error signals. The update button starts the download and
 * disables both buttons; progress moves the bar and label; an error re-enables the buttons and
 * shows the message. The downloading flag, set on start and cleared on error, tells reject whether
 * cancelling must stop the manager's download. For a forced update, reject quits the program
 * instead.
 */
#include "cloud/UpdateDialog.h"

#include "cloud/UpdateManager.h"
#include "platform/AppLifecycle.h"
#include "platform/FramelessWindowAgent.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Raw string literals, applied through QString::fromUtf8 in the constructor.
const char UpdateButtonStyle[] = R"(
        QPushButton { background-color: #1677FF; color: white; border-radius: 6px; padding: 8px 16px; font-size: 13px; font-weight: bold; border: none; }
        QPushButton:hover { background-color: #4096FF; }
        QPushButton:disabled { background-color: #A8C6FA; color: #FFFFFF; }
    )";

const char CancelButtonStyle[] = R"(
        QPushButton { background-color: #F2F3F5; color: #4E5969; border-radius: 6px; padding: 8px 16px; font-size: 13px; font-weight: bold; border: none; }
        QPushButton:hover { background-color: #E5E6EB; }
        QPushButton:disabled { background-color: #F2F3F5; color: #C9CDD4; }
    )";

const char CloseButtonStyle[] = R"(
        QPushButton { border: none; background: transparent; font-size: 18px; color: #86909C; border-radius: 4px; }
        QPushButton:hover { background-color: #F53F3F; color: #FFFFFF; }
        QPushButton:pressed { background-color: #D73030; }
    )";

// Errors in a red that reads on the white dialog (5.6:1; the lighter #F56C6C gave 2.9:1).
const QString ErrorLine = QStringLiteral("<font color='#C62828'>下载失败：%1</font>");

// The error line keeps to a few lines of the fixed-size dialog whatever the message holds.
constexpr int ErrorMessageMostChars = 200;
// Past this many characters without a blank, a run (an address, say) may break anywhere:
// word wrapping alone would let it stick out of the dialog.
constexpr int LongestUnbrokenRun = 12;
// An invisible character at which QLabel's word wrap may break a line.
const QChar ZeroWidthSpace(0x200B);

// Caps the message at ErrorMessageMostChars and makes long unbroken runs breakable. A
// 250-character message is cut to 199 characters plus an ellipsis, 200 in all.
QString wrappableMessage(const QString &message)
{
    QString shown = message;
    if (shown.size() > ErrorMessageMostChars) {
        shown.truncate(ErrorMessageMostChars - 1);
        // If the cut left a lone high surrogate at the end, it is dropped, so the ellipsis never
        // follows half a character.
        if (shown.at(shown.size() - 1).isHighSurrogate())
            shown.chop(1);
        shown += QChar(0x2026);
    }
    QString wrappable;
    int run = 0;
    for (const QChar c : qAsConst(shown)) {
        wrappable += c;
        // Blanks reset the count. Once a run reaches 12 characters, every further character of
        // that run is followed by a zero-width space: 16 characters without a blank get 5.
        run = c.isSpace() ? 0 : run + 1;
        // Never inserted between the two halves of a surrogate pair.
        if (run >= LongestUnbrokenRun && !c.isHighSurrogate())
            wrappable += ZeroWidthSpace;
    }
    return wrappable;
}

QFont boldFont(const QWidget *widget, int pointSize = -1)
{
    QFont font = widget->font();
    // The default of -1 keeps the widget's own point size.
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setBold(true);
    return font;
}

} // namespace

UpdateDialog::UpdateDialog(const VersionInfo &info, QWidget *parent)
    : QDialog(parent)
    , info(info)
{
    buildForm();
    setWindowTitle(QStringLiteral("发现新版本"));
    // The fixed size is why the error text is capped and made breakable.
    setFixedSize(450, 420);

    closeButton->setStyleSheet(QString::fromUtf8(CloseButtonStyle));
    // The close button closes the window, and QDialog turns that into reject().
    FramelessWindowAgent::install(this, titleBar, nullptr, nullptr, closeButton);

    // The bar and label stay hidden until a download starts.
    progressBar->hide();
    progressLabel->hide();
    // Both cancel buttons stay for a forced update, so the dialog says what they do.
    forcedLabel->setVisible(info.isForce);

    versionLabel->setText(QStringLiteral("最新版本: %1").arg(info.versionName));
    // The backend stores line breaks of the notes as the two characters backslash and n.
    QString notes = info.releaseNotes;
    notes.replace(QLatin1String("\\n"), QLatin1String("\n"));
    // setPlainText, together with setAcceptRichText(false), keeps the notes from being read as
    // markup.
    notesTextEdit->setPlainText(notes);

    btnUpdate->setCursor(Qt::PointingHandCursor);
    btnCancel->setCursor(Qt::PointingHandCursor);
    btnUpdate->setStyleSheet(QString::fromUtf8(UpdateButtonStyle));
    btnCancel->setStyleSheet(QString::fromUtf8(CancelButtonStyle));

    // The manager is shared. These connections end when the dialog is destroyed.
    UpdateManager *manager = UpdateManager::instance();
    connect(manager, &UpdateManager::downloadProgress, this, &UpdateDialog::onDownloadProgress);
    connect(manager, &UpdateManager::downloadFinished, this, &UpdateDialog::onDownloadFinished);
    connect(manager, &UpdateManager::downloadError, this, &UpdateDialog::onDownloadError);
}

void UpdateDialog::buildForm()
{
    setObjectName(QStringLiteral("UpdateDialog"));
    setStyleSheet(QStringLiteral("QDialog { background-color: #FFFFFF; border-radius: 8px; }"));

    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    titleBar->setFixedHeight(40);
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setObjectName(QStringLiteral("horizontalLayout_title"));
    titleLayout->setContentsMargins(15, 5, 10, 0);
    auto *titleLabel = new QLabel(QStringLiteral("软件更新"), titleBar);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setFont(boldFont(titleLabel));
    titleLabel->setStyleSheet(QStringLiteral("color: #1D2129;"));
    titleLayout->addWidget(titleLabel);
    titleLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    closeButton = new QPushButton(QStringLiteral("×"), titleBar);
    closeButton->setObjectName(QStringLiteral("pbt_close"));
    closeButton->setFixedSize(30, 30);
    titleLayout->addWidget(closeButton);
    verticalLayout->addWidget(titleBar);

    auto *contentWidget = new QWidget(this);
    contentWidget->setObjectName(QStringLiteral("contentWidget"));
    auto *content = new QVBoxLayout(contentWidget);
    content->setObjectName(QStringLiteral("verticalLayout_content"));
    content->setSpacing(12);
    content->setContentsMargins(24, 10, 24, 24);

    versionLabel = new QLabel(QStringLiteral("最新版本: v1.0.0"), contentWidget);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    versionLabel->setTextFormat(Qt::PlainText);
    versionLabel->setFont(boldFont(versionLabel, 13));
    versionLabel->setStyleSheet(QStringLiteral("color: #1677FF;"));
    content->addWidget(versionLabel);

    forcedLabel = new QLabel(QStringLiteral("此版本必须安装后才能继续使用，取消或关闭将退出程序。"), contentWidget);
    forcedLabel->setObjectName(QStringLiteral("forcedLabel"));
    forcedLabel->setWordWrap(true);
    // A warning, not a failure: orange beside the errors' red, 5.2:1 on the white dialog.
    forcedLabel->setStyleSheet(QStringLiteral("color: #C2410C; font-size: 13px;"));
    content->addWidget(forcedLabel);

    notesTextEdit = new QTextEdit(contentWidget);
    notesTextEdit->setObjectName(QStringLiteral("notesTextEdit"));
    notesTextEdit->setReadOnly(true);
    notesTextEdit->setAcceptRichText(false);
    notesTextEdit->setStyleSheet(QStringLiteral(
        "QTextEdit { border: 1px solid #E5E6EB; border-radius: 6px; padding: 12px; "
        "background-color: #F7F8FA; color: #4E5969; font-size: 13px; line-height: 1.5; }"));
    content->addWidget(notesTextEdit);

    progressBar = new QProgressBar(contentWidget);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setFixedHeight(8);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    progressBar->setStyleSheet(QStringLiteral(
        "QProgressBar { border: none; background-color: #E5E6EB; border-radius: 4px; text-align: center; }"
        "QProgressBar::chunk { background-color: #1677FF; border-radius: 4px; }"));
    content->addWidget(progressBar);

    progressLabel = new QLabel(QStringLiteral("正在准备下载..."), contentWidget);
    progressLabel->setObjectName(QStringLiteral("progressLabel"));
    QFont small = progressLabel->font();
    small.setPointSize(9);
    progressLabel->setFont(small);
    progressLabel->setAlignment(Qt::AlignCenter);
    // A long failure wraps; the release notes above give up the room it needs.
    progressLabel->setWordWrap(true);
    progressLabel->setStyleSheet(QStringLiteral("color: #86909C;"));
    content->addWidget(progressLabel);

    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout_buttons"));
    buttons->setContentsMargins(0, 10, 0, 0);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnCancel = new QPushButton(QStringLiteral("以后再说"), contentWidget);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setMinimumSize(100, 36);
    buttons->addWidget(btnCancel);
    btnUpdate = new QPushButton(QStringLiteral("立即更新"), contentWidget);
    btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
    btnUpdate->setMinimumSize(100, 36);
    buttons->addWidget(btnUpdate);
    content->addLayout(buttons);
    verticalLayout->addWidget(contentWidget);

    // Wires on_btnUpdate_clicked and on_btnCancel_clicked by object name, so the buttons' names
    // must already be set and must stay "btnUpdate" and "btnCancel".
    QMetaObject::connectSlotsByName(this);
}

void UpdateDialog::reject()
{
    if (info.isForce) {
        // Returns without QDialog::reject, so the dialog is never closed normally here.
        AppLifecycle::quit(0);
        return;
    }
    // Put off means not now: an installer still on its way would otherwise end the program
    // later, unasked, and keep later offers from downloading.
    if (downloading)
        UpdateManager::instance()->cancelDownload();
    QDialog::reject();
}

void UpdateDialog::on_btnUpdate_clicked()
{
    btnUpdate->setEnabled(false);
    btnUpdate->setText(QStringLiteral("正在下载..."));
    // The cancel button is off during the download. The close button and Escape still reach
    // reject, which cancels the download.
    btnCancel->setEnabled(false);
    progressBar->show();
    progressLabel->show();
    progressLabel->setText(QStringLiteral("正在连接下载服务器..."));
    // Set before the call. downloadInstaller can emit downloadError before returning (unsafe
    // address, or the file cannot be opened), and onDownloadError then clears the flag at once.
    downloading = true;
    UpdateManager::instance()->downloadInstaller(info.downloadUrl);
}

void UpdateDialog::on_btnCancel_clicked()
{
    reject();
}

void UpdateDialog::onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    // With no announced size, the bar and label keep their last values.
    if (bytesTotal <= 0)
        return; // size not announced
    // Multiplied in 64 bits before dividing. Example: 5242880 of 20971520 bytes gives 25, shown as
    // "25%  (5.0 MB / 20.0 MB)".
    const qint64 percent = bytesReceived * 100 / bytesTotal;
    progressBar->setValue(static_cast<int>(percent));
    const double receivedMb = bytesReceived / 1024.0 / 1024.0;
    const double totalMb = bytesTotal / 1024.0 / 1024.0;
    progressLabel->setText(QStringLiteral("正在下载: %1%  (%2 MB / %3 MB)")
                               .arg(percent)
                               .arg(receivedMb, 0, 'f', 1)
                               .arg(totalMb, 0, 'f', 1));
}

void UpdateDialog::onDownloadFinished(const QString &)
{
    progressBar->setValue(100);
    // UpdateManager emits this once the installer has passed its check and is about to start.
    // downloading stays true, and if the start fails a downloadError follows, re-enabling the
    // buttons.
    progressLabel->setText(QStringLiteral("<font color='#07C160'>下载完成，正在启动安装向导...</font>"));
    btnUpdate->setText(QStringLiteral("即将重启"));
}

void UpdateDialog::onDownloadError(const QString &message)
{
    // The manager has already discarded the file, so reject has nothing left to cancel.
    downloading = false;
    btnUpdate->setEnabled(true);
    btnUpdate->setText(QStringLiteral("重新下载"));
    // For a forced update the cancel button stays disabled after a failure. The close button still
    // leads to reject and the program ends.
    btnCancel->setEnabled(!info.isForce);
    // The message may carry the server's own words; they are shown, never read as markup.
    progressLabel->setText(ErrorLine.arg(wrappableMessage(message).toHtmlEscaped()));
}
