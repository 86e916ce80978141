#pragma once

#include "data/ServiceSettings.h"

#include <QFile>
#include <QSettings>
#include <QUrl>

// Writes services.ini where the program reads it (tests run in QStandardPaths' test mode), with
// the backend at `backend` and the installer publisher `publisher` (either left out when empty).
inline void writeServices(const QUrl &backend, const QString &publisher = QString())
{
    QFile::remove(ServiceSettings::defaultFilePath());
    QSettings ini(ServiceSettings::defaultFilePath(), QSettings::IniFormat);
    if (!backend.isEmpty()) {
        ini.setValue(QStringLiteral("backendBaseUrl"), backend.toString());
        ini.setValue(QStringLiteral("backendApplicationId"), QStringLiteral("0123456789abcdef0123456789abcdef"));
        ini.setValue(QStringLiteral("backendRestApiKey"), QStringLiteral("fedcba9876543210fedcba9876543210"));
    }
    if (!publisher.isEmpty())
        ini.setValue(QStringLiteral("installerPublisher"), publisher);
    ini.sync();
}

inline void removeServices()
{
    QFile::remove(ServiceSettings::defaultFilePath());
}
