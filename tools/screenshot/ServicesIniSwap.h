#pragma once

#include "data/ServiceSettings.h"
#include "tools/standin/Standin.h"

#include <QFile>

// services.ini points at the stand-in while it lives, and is put back as it was after.
class ServicesIniSwap
{
public:
    explicit ServicesIniSwap(const Standin &standin)
        : path(ServiceSettings::defaultFilePath())
    {
        QFile file(path);
        hadFile = file.open(QIODevice::ReadOnly);
        if (hadFile)
            saved = file.readAll();
        ok = standin.writeServicesIni(path);
    }

    ~ServicesIniSwap()
    {
        QFile::remove(path);
        if (!hadFile)
            return;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(saved);
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }

    bool ok = false;

private:
    QString path;
    QByteArray saved;
    bool hadFile = false;
};
