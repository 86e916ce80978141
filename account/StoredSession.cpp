/*
 * Reads, writes and removes the stored session in the INI file at configPath(), with each call
 * opening its own QSettings.
 */
#include "account/StoredSession.h"

#include "data/ConfigPath.h"

#include <QSettings>

namespace StoredSession {
namespace {

const QString UserIdKey = QStringLiteral("userId");
const QString TokenKey = QStringLiteral("sessionToken");

} // namespace

Session read()
{
    const QSettings config(configPath(), QSettings::IniFormat);
    return {config.value(UserIdKey).toString(), config.value(TokenKey).toString()};
}

void write(const QString &userId, const QString &sessionToken)
{
    QSettings config(configPath(), QSettings::IniFormat);
    config.setValue(TokenKey, sessionToken);
    config.setValue(UserIdKey, userId);
    // Flushes both keys to disk before returning, so the session is stored as soon as write ends.
    config.sync();
}

bool remove()
{
    QSettings config(configPath(), QSettings::IniFormat);
    config.remove(TokenKey);
    config.remove(UserIdKey);
    config.remove(QStringLiteral("mobilePhoneNumber"));
    config.sync();
    // The status is read after sync, so a failed write reports false.
    return config.status() == QSettings::NoError;
}

} // namespace StoredSession
