#include "app/Startup.h"
#include "ui/MainWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    prepareApplication();
    QApplication app(argc, argv);
    setUpApplication();

    // The window loads the market and runs the first analysis while still hidden.
    auto *window = new MainWindow;
    window->show();
    const int exitCode = app.exec();
    delete window;
    return exitCode;
}
