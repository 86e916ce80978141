#pragma once

#include <QByteArray>
#include <QString>

// This machine's device id: names the favorites file, so that files uploaded from different
// machines do not collide. Recomputed on every call, never stored.
QString deviceId();

// The lowercase hex SHA-1 (40 characters) of the UTF-8 text "<machine id as lowercase hex>|<host
// name>". An empty machine id gives the digest of "|" followed by the host name.
QString deviceIdFor(const QByteArray &machineUniqueId, const QString &hostName);
