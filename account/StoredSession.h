#pragma once

#include <QString>

// The session as config.ini keeps it between runs: a login stores it, start-up reads it back
// for the silent check, the logout removes it. The token is never logged.
namespace StoredSession {

struct Session
{
    QString userId;
    QString sessionToken;
    bool isComplete() const { return !userId.isEmpty() && !sessionToken.isEmpty(); }
};

Session read();
void write(const QString &userId, const QString &sessionToken);
// Removes the session and any stored mobilePhoneNumber; false when config.ini could not be
// written, in which case the session is still stored.
bool remove();

} // namespace StoredSession
