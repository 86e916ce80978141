#include "app/Startup.h"

#include "account/LoginDialog.h"
#include "app/StyleSheetLoader.h"
#include "data/ConfigPath.h"
#include "platform/AppLifecycle.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QNetworkProxyFactory>
#include <QTranslator>

#include <memory>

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
    useChineseLocale();
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    loadQtTranslation(QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    loadAppStyleSheet();
    removeStaleConfigLock();
}

void useChineseLocale()
{
    QLocale chinese(QLocale::Chinese, QLocale::China);
    // Figures keep their plain form: the Chinese locale would group digits by thousands.
    chinese.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(chinese);
}

bool loadQtTranslation(const QString &folder)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        qWarning().noquote() << QStringLiteral("未找到 Qt 的中文翻译 qtbase_zh_CN.qm，Qt 自带的按钮和菜单文字将显示为英文:")
                             << folder;
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

int runApplication(const LoginGate::DialogRunner &runLoginDialog)
{
    // The dialog lives until the event loop has ended: a reply or timer of its own may still
    // be delivered after its modal run.
    std::unique_ptr<LoginDialog> loginDialog;
    // The window loads the market and runs the first analysis while still hidden; its timers
    // and replies are served while the login waits.
    auto window = std::make_unique<MainWindow>();

    LoginGate::DialogRunner runDialog = runLoginDialog;
    if (!runDialog) {
        runDialog = [&loginDialog] {
            loginDialog = std::make_unique<LoginDialog>();
            return loginDialog->exec();
        };
    }
    const bool loggedIn = LoginGate::letIn(runDialog);
    // Until here only nested event loops have run, and QCoreApplication::exit ends just those:
    // the event loop below would start afresh and never see a quit asked for meanwhile.
    if (AppLifecycle::quitRequested())
        return AppLifecycle::requestedExitCode();
    if (!loggedIn)
        return 0;

    window->show();
    return QApplication::exec();
}
