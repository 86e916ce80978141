#pragma once

#include <functional>

class QWidget;

// The login in front of the main window: the session stored in config.ini is checked silently
// first; only when that fails or takes too long does the login dialog run.
namespace LoginGate {

// How long start-up waits for the silent check before it shows the login dialog.
constexpr int AutoLoginTimeoutMs = 3000;

// Reads sessionToken and userId from config.ini; when both are set, has UserManager check them
// and waits (serving the event loop) for its answer or timeoutMs, whichever comes first.
// True only when the backend accepted the session in time.
bool silentLogin(int timeoutMs = AutoLoginTimeoutMs);

// Runs the login dialog modally; returns its exec() result.
using DialogRunner = std::function<int()>;

// True when the user may in: the stored session was accepted, or else `runDialog` (which runs
// the login dialog) returned QDialog::Accepted. After a quit asked for during the silent check
// the dialog is not run and the answer is false.
bool letIn(const DialogRunner &runDialog);

} // namespace LoginGate
