#include "app/Startup.h"

#include "app/StyleSheetLoader.h"
#include "data/ConfigPath.h"

#include <QCoreApplication>
#include <QNetworkProxyFactory>

void prepareApplication()
{
    // The resources live in trevanolib, a static library: register them explicitly.
    initTrevanoResources();

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
}

void setUpApplication()
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    loadAppStyleSheet();
    removeStaleConfigLock();
}
