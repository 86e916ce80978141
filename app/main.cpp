#include "app/StyleSheetLoader.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QNetworkProxyFactory>

int main(int argc, char *argv[])
{
    // The resources live in trevanolib, a static library: register them explicitly.
    initTrevanoResources();

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);

    QApplication app(argc, argv);
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    loadAppStyleSheet();

    // The window loads the market and runs the first analysis while still hidden.
    auto *window = new MainWindow;
    window->show();
    const int exitCode = app.exec();
    delete window;
    return exitCode;
}
