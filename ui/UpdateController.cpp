/*
 * Connects UpdateManager's two result signals, then starts the check from a single-shot timer
 * owned by the controller. An offer that arrives while the window is visible opens a dialog at
 * once. Otherwise it is parked in heldOffer and the controller filters the window's events until
 * the next Show.
 */
#include "ui/UpdateController.h"

#include "cloud/UpdateDialog.h"
#include "cloud/UpdateManager.h"

#include <QDebug>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

// Parented to the window, so the controller is destroyed with it.
UpdateController::UpdateController(QWidget *window)
    : QObject(window)
    , window(window)
{
    UpdateManager *manager = UpdateManager::instance();
    connect(manager, &UpdateManager::updateAvailable, this, &UpdateController::onUpdateAvailable);
    connect(manager, &UpdateManager::noUpdateAvailable, this, &UpdateController::onNoUpdateAvailable);
    QTimer::singleShot(UpdateCheckDelayMs, this, &UpdateController::startUpdateCheck);
}

void UpdateController::startUpdateCheck()
{
    UpdateManager::instance()->checkForUpdate();
}

void UpdateController::onNoUpdateAvailable()
{
    qDebug().noquote() << QStringLiteral("当前已是最新软件版本，无需更新。");
}

void UpdateController::onUpdateAvailable(const VersionInfo &info)
{
    if (window->isVisible()) {
        openUpdateDialog(info);
        return;
    }
    // A later offer before the window shows replaces this one.
    heldOffer = info;
    window->installEventFilter(this);
}

bool UpdateController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window && event->type() == QEvent::Show && heldOffer) {
        // Removed at the first Show that finds an offer, so later shows are not watched.
        window->removeEventFilter(this);
        // Opened from the event loop, not inside the show: a forced offer runs modally.
        QTimer::singleShot(0, this, [this] {
            // Emptying heldOffer before opening ensures the offer is shown only once.
            if (heldOffer)
                openUpdateDialog(*std::exchange(heldOffer, std::nullopt));
        });
    }
    // The Show event is passed on unchanged, never consumed.
    return QObject::eventFilter(watched, event);
}

void UpdateController::openUpdateDialog(const VersionInfo &info)
{
    auto *dialog = new UpdateDialog(info, window);
    // The dialog frees itself when closed, in both the exec and the show path.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (info.isForce)
        dialog->exec();
    else
        dialog->show();
}
