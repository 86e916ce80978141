#pragma once

#include "cloud/VersionInfo.h"

#include <QObject>

class QWidget;

// The main window's part of the update: asks UpdateManager for a newer version shortly after
// the window is built and opens the update dialog when there is one (modal when the update
// is forced, so that it shows even before the window itself).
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

private:
    QWidget *window = nullptr;
};
