#include "app/LoginGate.h"

#include "account/StoredSession.h"
#include "account/UserManager.h"
#include "platform/AppLifecycle.h"

#include <QDebug>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>

namespace LoginGate {

bool silentLogin(int timeoutMs)
{
    const StoredSession::Session stored = StoredSession::read();
    if (!stored.isComplete())
        return false;

    qDebug().noquote() << QStringLiteral("检测到本地残留凭证，正在启用云端安全会话核验...");
    bool accepted = false;
    {
        // The loop is the context of the answer and of the time limit: once it is gone, a late
        // answer or time-out no longer reaches this function.
        QEventLoop loop;
        QObject::connect(UserManager::instance(), &UserManager::autoLoginFinished, &loop,
                         [&loop, &accepted](bool ok) {
                             accepted = ok;
                             loop.quit();
                         });
        QTimer::singleShot(timeoutMs, &loop, [&loop] {
            qDebug().noquote() << QStringLiteral("自动登录超时，强制切断等待！");
            loop.quit();
        });
        UserManager::instance()->autoLogin(stored.userId, stored.sessionToken);
        loop.exec();
    }
    if (!accepted)
        qDebug().noquote() << QStringLiteral("本地凭证已过期或失效，自动切入全新登录拦截流...");
    return accepted;
}

bool letIn(const DialogRunner &runDialog)
{
    if (silentLogin())
        return true;
    // The program is ending (a quit came while the wait served the event loop): no login.
    if (AppLifecycle::quitRequested())
        return false;
    return runDialog() == QDialog::Accepted;
}

} // namespace LoginGate
