#pragma once

#include <QObject>
#include <QString>

class BackendClient;
class QJsonObject;

// The logged-in user's session, one per process. The three session fields are plain data:
// the login dialog fills them after a login, the user centre reads them and logs out. The
// manager itself never touches config.ini; the token lives there (owner-only, StoredSession)
// and here only, and is never logged.
class UserManager : public QObject
{
    Q_OBJECT

public:
    // Built on first use with the backend settings of services.ini; lives as long as the
    // application object.
    static UserManager *instance();

    // Stores both into the session at once and checks them against the backend; answers with
    // exactly one autoLoginFinished per call. A reply that arrives after the session was
    // replaced (a login through the dialog, another autoLogin with other values) reports its
    // result but leaves the newer session alone. A backend silent for the session check's
    // limit (ReplyLimits, 3 s) counts as a refusal.
    void autoLogin(const QString &userId, const QString &sessionToken);
    void clearSession();

    // The account's phone number from its user row, or its user name where it has none.
    static QString phoneOf(const QJsonObject &userRow);

    QString userId;
    QString phone; // the account's phone number, or its user name where it has none
    QString sessionToken;

signals:
    void autoLoginFinished(bool ok);

private:
    explicit UserManager(QObject *parent);

    BackendClient *backend = nullptr;
};
