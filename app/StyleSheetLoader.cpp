#include "app/StyleSheetLoader.h"

#include "ui/PlaceholderColor.h"

#include <QApplication>
#include <QFile>
#include <QtDebug>

void loadAppStyleSheet()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    app->setStyleSheet(loadStyleSheet(
            {QStringLiteral(":/qss/base.qss"), QStringLiteral(":/qss/button.qss")}));
    // The sheet's text colours would also colour every placeholder hint.
    PlaceholderColor::install();
}

QString loadStyleSheet(const QStringList &paths)
{
    QString styleSheet;
    for (const QString &path : paths)
        styleSheet += loadStyleFile(path);
    return styleSheet;
}

QString loadStyleFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << QStringLiteral("无法加载样式文件:") << path;
        return QString();
    }
    // fromUtf8 keeps a leading byte-order mark as U+FEFF, which the style sheet parser
    // would take for part of the first selector.
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(QChar::ByteOrderMark)))
        text.remove(0, 1);
    return text;
}

void initTrevanoResources()
{
    // Q_INIT_RESOURCE must be used outside any namespace.
    Q_INIT_RESOURCE(resources);
}
