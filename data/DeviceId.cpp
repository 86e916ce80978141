/*
 * Derives the device id by hashing the machine's unique id together with its host name, so the
 * same machine gives the same id on every call.
 */
#include "data/DeviceId.h"

#include <QCryptographicHash>
#include <QSysInfo>

QString deviceId()
{
    return deviceIdFor(QSysInfo::machineUniqueId(), QSysInfo::machineHostName());
}

QString deviceIdFor(const QByteArray &machineUniqueId, const QString &hostName)
{
    // The machine id goes in as hex, so its raw bytes survive the conversion to text.
    const QString text = QStringLiteral("%1|%2")
                             .arg(QString::fromLatin1(machineUniqueId.toHex()), hostName);
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}
