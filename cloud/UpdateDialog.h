#pragma once

#include "cloud/VersionInfo.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QWidget;

// Offers a newer version: its name and release notes, and a button that downloads and starts
// its installer through UpdateManager while a bar shows the progress.
//
// A forced update cannot be dismissed: cancelling it in any way (the cancel button, the
// close button, Escape, closing the window) ends the program, as a line under the version
// says.
class UpdateDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UpdateDialog(const VersionInfo &info, QWidget *parent = nullptr);

    // Cancelling: the program ends for a forced update, otherwise the dialog closes and a
    // download it started is cancelled.
    void reject() override;

private slots:
    void on_btnUpdate_clicked();
    void on_btnCancel_clicked();
    void onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void onDownloadFinished(const QString &filePath);
    void onDownloadError(const QString &message);

private:
    void buildForm();

    VersionInfo info;
    bool downloading = false; // this dialog's installer is on its way or being checked
    QWidget *titleBar = nullptr;
    QPushButton *closeButton = nullptr;
    QLabel *versionLabel = nullptr;
    QLabel *forcedLabel = nullptr; // shown for a forced update only
    QTextEdit *notesTextEdit = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *progressLabel = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnUpdate = nullptr;
};
