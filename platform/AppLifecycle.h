#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Ending the program, restarting it and starting another program detached all go through
// here. Tests replace the hooks: after a real QCoreApplication::quit() every event loop of a
// test process returns at once, and a test must never start a real installer.
namespace AppLifecycle {

using QuitHook = std::function<void(int exitCode)>;
using StartHook = std::function<bool(const QString &program, const QStringList &arguments)>;

// Ends the program with exitCode (by default through QCoreApplication::exit). The request is
// kept: QCoreApplication::exit ends only the event loops that run when it is called, and the
// main loop, started later, would never see a quit asked for from a nested loop before it.
void quit(int exitCode = 0);

// Whether quit() has been asked for, and the exit code of the latest request.
bool quitRequested();
int requestedExitCode();

// Forgets the quit requests so far; for a process that starts the program more than once.
void clearQuitRequest();

// Starts program with arguments as a detached process; false when it could not be started.
bool startDetached(const QString &program, const QStringList &arguments = QStringList());

// Starts this program again, detached and with its own arguments, then quits with 0.
// False (and no quit) when the new instance could not be started.
bool restart();

// Replace the hooks; an empty function puts the default back. Each returns the hook it replaced.
QuitHook setQuitHook(QuitHook hook);
StartHook setStartHook(StartHook hook);

} // namespace AppLifecycle
