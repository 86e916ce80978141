#include "data/ConfigPath.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>

QString configPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/config.ini");

    // QSettings saves through QSaveFile, which keeps the permissions of the file it replaces:
    // creating the file owner-only before anyone writes it keeps every later save owner-only.
    QFile file(path);
    if (!file.exists())
        file.open(QIODevice::WriteOnly);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

bool removeStaleConfigLock()
{
    QLockFile lock(configPath() + QStringLiteral(".lock"));
    return lock.removeStaleLockFile();
}
