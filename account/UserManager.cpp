#include "account/UserManager.h"

#include "account/BackendClient.h"

UserManager *UserManager::instance()
{
    static UserManager *manager = new UserManager;
    return manager;
}

UserManager::UserManager()
    : backend(new BackendClient(this))
{
}

void UserManager::autoLogin(const QString &id, const QString &token)
{
    userId = id;
    sessionToken = token;
    backend->send(BackendRequest::currentUser(id, token), this, [this, id, token](const BackendReply &reply) {
        // The session this check was made for may have been replaced while it ran.
        const bool current = userId == id && sessionToken == token;
        if (!reply.ok) {
            if (current)
                clearSession();
            emit autoLoginFinished(false);
            return;
        }
        if (current) {
            // Any answer without an error is a valid session; a body that is not JSON reads
            // as an empty object and leaves the phone empty.
            const QString mobile = reply.json.value(QStringLiteral("mobilePhoneNumber")).toString();
            phone = mobile.isEmpty() ? reply.json.value(QStringLiteral("username")).toString() : mobile;
        }
        emit autoLoginFinished(true);
    });
}

void UserManager::clearSession()
{
    userId.clear();
    phone.clear();
    sessionToken.clear();
}
