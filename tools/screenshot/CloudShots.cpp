#include "tools/screenshot/CloudShots.h"

#include "cloud/MessageCenterDialog.h"
#include "cloud/UpdateDialog.h"
#include "cloud/UpdateManager.h"

#include "tools/screenshot/ServicesIniSwap.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

bool grabTo(QWidget &dialog, QWidget &window, const SaveShot &save, const QString &file)
{
    // Centres the dialog on the window. For example, a window at (0,0,1600,1000) has centre
    // (799,499) and a 400x300 dialog's rect has centre (199,149), so the dialog moves to
    // (600,350).
    dialog.move(window.geometry().center() - dialog.rect().center());
    dialog.show();
    return QTest::qWaitForWindowExposed(&dialog) && save(dialog, file);
}

} // namespace

bool saveUpdateDialogs(QWidget &window, const SaveShot &save)
{
    // The stand-in as `TREVANO_STANDIN_UPDATE=optional bash scripts/run.sh` starts it: the
    // offer and the installer are what a user of the stand-in gets.
    qputenv("TREVANO_STANDIN_UPDATE", "optional");
    Standin standin;
    const bool listening = standin.listen();
    if (listening)
        standin.installServices();
    qunsetenv("TREVANO_STANDIN_UPDATE");
    const ServicesIniSwap swap(standin);
    if (!listening || !swap.ok)
        return false;
    static QTemporaryDir downloads; // what the download leaves goes when the program ends
    UpdateManager *manager = UpdateManager::instance();
    manager->setDownloadFolder(downloads.path());

    // The spy is attached before checkForUpdate so the offer is recorded. The first argument of
    // its first emission carries the VersionInfo.
    QSignalSpy offered(manager, &UpdateManager::updateAvailable);
    manager->checkForUpdate();
    if (!offered.wait(10000)) {
        QTextStream(stderr) << "trevano-screenshot: the stand-in offered no update\n";
        return false;
    }
    const VersionInfo offer = offered.first().first().value<VersionInfo>();
    UpdateDialog dialog(offer, &window);
    if (!grabTo(dialog, window, save, QStringLiteral("20-update-dialog.png")))
        return false;
    // The dialog is only hidden, because the same dialog later starts the download and shows the
    // refusal.
    dialog.hide();

    // TREVANO_STANDIN_UPDATE=forced offers the same version with the forced flag set. Nothing
    // cancels this dialog: that would end the program.
    VersionInfo forcedOffer = offer;
    forcedOffer.isForce = true;
    UpdateDialog forced(forcedOffer, &window);
    const bool forcedSaved = grabTo(forced, window, save, QStringLiteral("23-update-forced.png"));
    forced.hide();
    if (!forcedSaved)
        return false;

    // The sample installer is not signed: the dialog says it was refused and removed.
    QSignalSpy failed(manager, &UpdateManager::downloadError);
    dialog.findChild<QPushButton *>(QStringLiteral("btnUpdate"))->click();
    if (!failed.wait(30000)) {
        QTextStream(stderr) << "trevano-screenshot: the unsigned sample installer was not refused\n";
        return false;
    }
    const bool saved = grabTo(dialog, window, save, QStringLiteral("21-update-refused.png"));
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
    // The notice is recorded as read before the dialog is built, so the dialog shows one of the
    // three notices as read.
    MessageCenterDialog::appendIdToList(QLatin1String(MessageCenterDialog::ReadKey), QStringLiteral("sample03"));
    MessageCenterDialog dialog(notices, &window);
    const bool saved = grabTo(dialog, window, save, QStringLiteral("22-message-centre.png"));
    dialog.hide();
    return saved;
}
