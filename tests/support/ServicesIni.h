#pragma once

#include "data/ServiceSettings.h"

#include <QFile>
#include <QSettings>
#include <QUrl>

inline void removeServices()
{
    QFile::remove(ServiceSettings::defaultFilePath());
}

// Writes services.ini where the program reads it (tests run in QStandardPaths' test mode), with
// the backend at `backend` and the installer publisher `publisher` (either left out when empty).
inline void writeServices(const QUrl &backend, const QString &publisher = QString())
{
    removeServices();
    QSettings ini(ServiceSettings::defaultFilePath(), QSettings::IniFormat);
    if (!backend.isEmpty()) {
        ini.setValue(ServiceSettings::BackendBaseUrl, backend.toString());
        ini.setValue(ServiceSettings::BackendApplicationId, QStringLiteral("0123456789abcdef0123456789abcdef"));
        ini.setValue(ServiceSettings::BackendRestApiKey, QStringLiteral("fedcba9876543210fedcba9876543210"));
    }
    if (!publisher.isEmpty())
        ini.setValue(ServiceSettings::InstallerPublisher, publisher);
    ini.sync();
}
