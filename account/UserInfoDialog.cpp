/*
 * Runs the account page. The constructor builds the form and attaches the frameless title bar with
 * its close button, then starts fetchUserInfo. That reply fills the phone label and UserManager's
 * phone. Logout removes the stored session first, then the in-memory one, then restarts or quits.
 */
#include "account/UserInfoDialog.h"

#include "account/BackendClient.h"
#include "account/StoredSession.h"
#include "account/UserInfoDialogUi.h"
#include "account/UserManager.h"
#include "platform/AppLifecycle.h"
#include "platform/FramelessWindowAgent.h"

#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>

UserInfoDialog::UserInfoDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::UserInfoDialog)
{
    ui->setupUi(this);
    setFixedSize(320, 380);
    setWindowTitle(QStringLiteral("个人中心"));
    setObjectName(QStringLiteral("UserInfoDialog"));

    FramelessWindowAgent::install(this, ui->titleBar, nullptr, nullptr, ui->pbt_close);

    // Drawn larger than the label and cut to it, so the round frame shows no edge.
    ui->lblAvatar->setPixmap(QPixmap(QStringLiteral(":/res/user.png"))
                                 .scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    backend = new BackendClient(this);
    fetchUserInfo();
}

UserInfoDialog::~UserInfoDialog()
{
    delete ui;
}

QString UserInfoDialog::maskedPhone(const QString &phone)
{
    // The check is on length only. For example, "13812345678" becomes "138" + "****" + "5678" =
    // "138****5678".
    if (phone.size() == 11)
        return phone.left(3) + QStringLiteral("****") + phone.right(4);
    if (phone.isEmpty())
        return QStringLiteral("未绑定");
    return phone;
}

void UserInfoDialog::fetchUserInfo()
{
    // This placeholder is replaced on every path: by a missing-session notice, a network failure
    // or the masked number.
    ui->lblPhoneValue->setText(QStringLiteral("数据拉取中..."));
    UserManager *session = UserManager::instance();
    // No request is sent without both userId and token.
    if (session->userId.isEmpty() || session->sessionToken.isEmpty()) {
        ui->lblPhoneValue->setText(QStringLiteral("未登录异常"));
        return;
    }
    backend->send(BackendRequest::currentUser(session->userId, session->sessionToken), this,
                  [this](const BackendReply &reply) {
                      if (!reply.ok) {
                          ui->lblPhoneValue->setText(QStringLiteral("网络读取失败"));
                          return;
                      }
                      // A reply without the field gives an empty string, which shows as "未绑定".
                      const QString phone = reply.json.value(QStringLiteral("mobilePhoneNumber")).toString();
                      ui->lblPhoneValue->setText(maskedPhone(phone));
                      // Stored even when empty, so UserManager's phone follows what the backend
                      // just answered.
                      UserManager::instance()->phone = phone;
                  });
}

void UserInfoDialog::on_pbt_logout_clicked()
{
    if (QMessageBox::question(this, QStringLiteral("提示"), QStringLiteral("确定要退出当前登录账号吗？"),
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;

    // A session left in the file would log the next start in again: nothing is restarted then.
    if (!StoredSession::remove()) {
        QMessageBox::warning(this, QStringLiteral("提示"),
                             QStringLiteral("退出登录失败：无法写入 config.ini，登录信息仍保存在本机。"));
        return;
    }
    // Cleared only after the file removal succeeded. A failed write therefore leaves the file and
    // the in-memory session both intact.
    UserManager::instance()->clearSession();
    accept();
    // The program ends even when the new instance cannot be started: the session is gone.
    if (!AppLifecycle::restart())
        AppLifecycle::quit(0);
}
