#include "tools/screenshot/CloudShots.h"

#include "cloud/MessageCenterDialog.h"
#include "cloud/UpdateDialog.h"
#include "cloud/UpdateManager.h"

#include <QHostAddress>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool grabTo(QWidget &dialog, QWidget &window, const SaveShot &save, const QString &file)
{
    dialog.move(window.geometry().center() - dialog.rect().center());
    dialog.show();
    return QTest::qWaitForWindowExposed(&dialog) && save(dialog, file);
}

} // namespace

bool saveUpdateDialogs(QWidget &window, const SaveShot &save)
{
    // A server that takes the download request and never answers keeps the dialog downloading.
    QTcpServer silent;
    if (!silent.listen(QHostAddress::LocalHost))
        return false;
    static QTemporaryDir downloads; // the partial download is removed when the program ends
    UpdateManager::instance()->setDownloadFolder(downloads.path());

    VersionInfo info;
    info.versionCode = 104;
    info.versionName = QStringLiteral("v1.0.4");
    info.downloadUrl = QStringLiteral("http://127.0.0.1:%1/Trevano_Setup.exe").arg(silent.serverPort());
    info.releaseNotes = QStringLiteral("1. 新增系统通知与消息中心\\n2. 回测的交易明细可按任意列排序\\n"
                                       "3. 修复部分饰品名称显示不全的问题\\n4. 数据更新速度提升");
    UpdateDialog dialog(info, &window);
    if (!grabTo(dialog, window, save, QStringLiteral("20-update-dialog.png")))
        return false;

    dialog.findChild<QPushButton *>(QStringLiteral("btnUpdate"))->click();
    emit UpdateManager::instance()->downloadProgress(5242880, 20971520);
    const bool saved = grabTo(dialog, window, save, QStringLiteral("21-update-download.png"));
    dialog.hide();
    return saved;
}

bool saveMessageCentre(QWidget &window, const SaveShot &save)
{
    auto notice = [](const char *id, const QString &title, const QString &content, const char *date) {
        NoticeInfo info;
        info.objectId = QString::fromLatin1(id);
        info.title = title;
        info.content = content;
        info.date = QString::fromLatin1(date);
        return info;
    };
    const QList<NoticeInfo> notices{
        notice("sample01", QStringLiteral("数据更新时间调整"),
               QStringLiteral("行情文件每日 08:00 前更新完毕，更新期间下载可能较慢，请稍后重试。"), "2026-12-05"),
        notice("sample02", QStringLiteral("新增回测实验室"),
               QStringLiteral("可在标题栏的“回测”中按吸筹信号分析的条件回放历史行情，查看逐笔交易与胜率、平均净收益等统计。"), "2026-12-03"),
        notice("sample03", QStringLiteral("系统维护通知"),
               QStringLiteral("服务器将于周六 02:00 至 04:00 维护，届时登录与通知暂不可用。"), "2026-12-01"),
    };
    MessageCenterDialog::appendIdToList(QLatin1String(MessageCenterDialog::ReadKey), QStringLiteral("sample03"));
    MessageCenterDialog dialog(notices, &window);
    const bool saved = grabTo(dialog, window, save, QStringLiteral("22-message-centre.png"));
    dialog.hide();
    return saved;
}
