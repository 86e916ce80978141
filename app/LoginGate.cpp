#include "app/LoginGate.h"

#include "account/UserManager.h"
#include "data/ConfigPath.h"

#include <QDebug>
#include <QDialog>
#include <QEventLoop>
#include <QSettings>
#include <QTimer>

namespace LoginGate {

bool silentLogin(int timeoutMs)
{
    const QSettings config(configPath(), QSettings::IniFormat);
    const QString token = config.value(QStringLiteral("sessionToken")).toString();
    const QString userId = config.value(QStringLiteral("userId")).toString();
    if (token.isEmpty() || userId.isEmpty())
        return false;

    qDebug().noquote() << QStringLiteral("检测到本地残留凭证，正在启用云端安全会话核验...");
    bool accepted = false;
    {
        // Loop and timer are the connections' context: once they are gone, a late answer no
        // longer reaches this function.
        QEventLoop loop;
        QTimer timer;
        QObject::connect(UserManager::instance(), &UserManager::autoLoginFinished, &loop,
                         [&loop, &accepted](bool ok) {
                             accepted = ok;
                             loop.quit();
                         });
        QObject::connect(&timer, &QTimer::timeout, &loop, [&loop] {
            qDebug().noquote() << QStringLiteral("自动登录超时，强制切断等待！");
            loop.quit();
        });
        timer.start(timeoutMs);
        UserManager::instance()->autoLogin(userId, token);
        loop.exec();
        timer.stop();
    }
    if (!accepted)
        qDebug().noquote() << QStringLiteral("本地凭证已过期或失效，自动切入全新登录拦截流...");
    return accepted;
}

bool letIn(const DialogRunner &runDialog)
{
    if (silentLogin())
        return true;
    return runDialog() == QDialog::Accepted;
}

} // namespace LoginGate
