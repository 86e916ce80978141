#include "account/LoginDialog.h"
#include "app/LoginGate.h"
#include "app/Startup.h"
#include "ui/MainWindow.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    prepareApplication();
    QApplication app(argc, argv);
    setUpApplication();

    // The window loads the market and runs the first analysis while still hidden; its timers
    // and replies are served while the login waits.
    auto *window = new MainWindow;

    // The dialog lives until the event loop has ended: a reply or timer of its own may still
    // be delivered after its modal run.
    std::unique_ptr<LoginDialog> loginDialog;
    const bool loggedIn = LoginGate::letIn([&loginDialog] {
        loginDialog = std::make_unique<LoginDialog>();
        return loginDialog->exec();
    });
    if (!loggedIn) {
        delete window;
        return 0;
    }

    window->show();
    const int exitCode = app.exec();
    delete window;
    return exitCode;
}
