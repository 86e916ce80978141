/*
 * Starts the program: attributes before the QApplication exists, setup once it does, then login
 * and the event loop.
 */
#include "app/Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    prepareApplication();
    QApplication app(argc, argv);
    setUpApplication();
    return runApplication();
}
