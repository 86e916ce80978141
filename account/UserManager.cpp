#include "account/UserManager.h"

#include "account/BackendClient.h"
#include "account/ReplyLimits.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QPointer>

UserManager *UserManager::instance()
{
    // Owned by the application: its network access must end before Qt's own teardown, or a
    // request still being sent at exit runs on in Qt's network thread while the process unwinds.
    static QPointer<UserManager> manager;
    if (!manager)
        manager = new UserManager(QCoreApplication::instance());
    return manager;
}

UserManager::UserManager(QObject *parent)
    : QObject(parent)
    , backend(new BackendClient(this))
{
}

QString UserManager::phoneOf(const QJsonObject &userRow)
{
    const QString mobile = userRow.value(QStringLiteral("mobilePhoneNumber")).toString();
    return mobile.isEmpty() ? userRow.value(QStringLiteral("username")).toString() : mobile;
}

void UserManager::autoLogin(const QString &id, const QString &token)
{
    userId = id;
    sessionToken = token;
    // Start-up waits only so long for this answer; the request gives up no later.
    const BackendRequest check = BackendRequest::currentUser(id, token)
                                     .setTiming(ReplyLimits::current().sessionCheck);
    backend->send(check, this, [this, id, token](const BackendReply &reply) {
        // The session this check was made for may have been replaced while it ran.
        const bool current = userId == id && sessionToken == token;
        if (!reply.ok) {
            if (current)
                clearSession();
            emit autoLoginFinished(false);
            return;
        }
        // Any answer without an error is a valid session; a body that is not JSON reads as an
        // empty object and leaves the phone empty.
        if (current)
            phone = phoneOf(reply.json);
        emit autoLoginFinished(true);
    });
}

void UserManager::clearSession()
{
    userId.clear();
    phone.clear();
    sessionToken.clear();
}
