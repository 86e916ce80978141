#include "platform/AppLifecycle.h"

#include <QCoreApplication>
#include <QProcess>

namespace AppLifecycle {
namespace {

QuitHook &quitHook()
{
    static QuitHook hook;
    return hook;
}

StartHook &startHook()
{
    static StartHook hook;
    return hook;
}

} // namespace

void quit(int exitCode)
{
    if (quitHook())
        quitHook()(exitCode);
    else
        QCoreApplication::exit(exitCode);
}

bool startDetached(const QString &program, const QStringList &arguments)
{
    if (startHook())
        return startHook()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

bool restart()
{
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!startDetached(QCoreApplication::applicationFilePath(), arguments))
        return false;
    quit(0);
    return true;
}

QuitHook setQuitHook(QuitHook hook)
{
    QuitHook previous = std::move(quitHook());
    quitHook() = std::move(hook);
    return previous;
}

StartHook setStartHook(StartHook hook)
{
    StartHook previous = std::move(startHook());
    startHook() = std::move(hook);
    return previous;
}

} // namespace AppLifecycle
