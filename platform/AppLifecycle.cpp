/*
 * Sends quitting and detached starts through replaceable hooks, with function-local statics
 * holding both hooks and the latest quit request. quit records its exit code before calling the
 * hook or QCoreApplication::exit, so quitRequested and requestedExitCode report it whichever path
 * ran. restart starts the new instance through the same start hook and quits only when that start
 * succeeds.
 */
#include "platform/AppLifecycle.h"

#include <QCoreApplication>
#include <QProcess>

#include <optional>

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

std::optional<int> &quitRequest()
{
    static std::optional<int> exitCode;
    return exitCode;
}

} // namespace

void quit(int exitCode)
{
    quitRequest() = exitCode;
    if (quitHook())
        quitHook()(exitCode);
    else
        QCoreApplication::exit(exitCode);
}

bool quitRequested()
{
    return quitRequest().has_value();
}

int requestedExitCode()
{
    return quitRequest().value_or(0);
}

void clearQuitRequest()
{
    quitRequest().reset();
}

bool startDetached(const QString &program, const QStringList &arguments)
{
    if (startHook())
        return startHook()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

bool restart()
{
    // mid(1) drops the program's own path, which applicationFilePath() supplies instead.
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
