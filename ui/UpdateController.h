#pragma once

#include "cloud/VersionInfo.h"

#include <QObject>

#include <optional>

class QWidget;

// The main window's part of the update: asks UpdateManager for a newer version shortly after
// the window is built and opens the update dialog when there is one (modal when the update
// is forced). An offer that comes while the window is still hidden (the login has not let the
// user in yet) waits until the window shows: opened earlier, it would lie under the login
// dialog, or the login dialog's modality would block it.
class UpdateController : public QObject
{
    Q_OBJECT

public:
    // Starts the check UpdateCheckDelayMs after construction.
    explicit UpdateController(QWidget *window);

    static constexpr int UpdateCheckDelayMs = 100;

public slots:
    void onUpdateAvailable(const VersionInfo &info);
    void onNoUpdateAvailable();
    void startUpdateCheck();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openUpdateDialog(const VersionInfo &info);

    QWidget *window = nullptr;
    std::optional<VersionInfo> heldOffer;
};
