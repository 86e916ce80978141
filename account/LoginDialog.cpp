/*
 * Runs the login dialog's two routes to a session. The phone route asks for an SMS code, then
 * posts phone and code; a good reply is stored through StoredSession, copied into UserManager, and
 * the dialog accepts after a short delay. The WeChat route creates a scene under a fresh UUID,
 * opens the QR page in the browser carrying that id, and polls the scene until it reports success;
 * the open id then either logs in silently to a bound account or leads to the bind page, where a
 * phone login binds it. Handlers check the done flag, and the WeChat ones the current scene and
 * page, so late answers change nothing.
 */
#include "account/LoginDialog.h"

#include "account/BackendClient.h"
#include "account/LoginDialogUi.h"
#include "account/StoredSession.h"
#include "account/UserManager.h"
#include "platform/FramelessWindowAgent.h"

#include <QDebug>
#include <QDesktopServices>
#include <QIcon>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QUuid>

namespace {

// These are stackedWidget indexes, so they must match the page order in the form.
enum Page { PhonePage = 0, WechatPage = 1, BindPage = 2 };

const QString SendCodeText = QStringLiteral("获取验证码");
const QString LoginText = QStringLiteral("登录 / 注册");
const QString BindText = QStringLiteral("确认绑定");

// The WeChat page's own two lines: waiting for the scan, or an attempt that ended, before the
// browser could show the QR code or after the scan (the message below says why).
const QString WaitingTip = QStringLiteral("正在等待微信授权...");
const QString WaitingSubTip = QStringLiteral("请在弹出的系统浏览器中完成扫码\n(授权成功后此窗口将自动跳转)");
const QString NotStartedTip = QStringLiteral("微信授权未能开始");
const QString LookupFailedTip = QStringLiteral("未能查询微信账号");
const QString EndedSubTip = QStringLiteral("请查看下方提示\n(再次点击“微信扫码”可重新开始)");
// Followed by the cause, a whole sentence, so that a refused request, a fault of the server or
// a missing setting is not taken for a network problem.
const QString WechatStartFailed = QStringLiteral("获取微信环境失败：");

// Style sheet rules keyed on dynamic properties such as status and active only take effect after
// the widget is polished again.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

LoginDialog::LoginDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::LoginDialog)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("软件登录"));
    setWindowIcon(QIcon(QStringLiteral(":/res/Trevano.ico")));
    setFixedSize(360, 480);

    FramelessWindowAgent::install(this, ui->titleBar, nullptr, nullptr, ui->pbt_close);
    setObjectName(QStringLiteral("LoginDialog"));

    // One settings read serves both the client and the three WeChat values.
    const ServiceSettings settings;
    backend = new BackendClient(settings, this);
    wechatAppId = settings.value(QString::fromLatin1(ServiceSettings::WechatAppId));
    wechatCallbackUrl = settings.value(QString::fromLatin1(ServiceSettings::WechatCallbackUrl));
    wechatQrConnectUrl = settings.url(QString::fromLatin1(ServiceSettings::WechatQrConnectUrl));

    countdownTimer = new QTimer(this);
    countdownTimer->setObjectName(QStringLiteral("countdownTimer"));
    connect(countdownTimer, &QTimer::timeout, this, &LoginDialog::updateCountdown);
    pollTimer = new QTimer(this);
    pollTimer->setObjectName(QStringLiteral("pollTimer"));
    connect(pollTimer, &QTimer::timeout, this, &LoginDialog::pollWechatResult);
    // A finished dialog no longer logs anyone in: the poll ends with it.
    connect(this, &QDialog::finished, this, [this] {
        done = true;
        pollTimer->stop();
    });

    ui->stackedWidget->setCurrentIndex(PhonePage);
    setMessage(QString(), false);
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setCursor(Qt::PointingHandCursor);
    // Starts on the phone page with its tab marked active and no poll running.
    on_tabPhoneBtn_clicked();
}

LoginDialog::~LoginDialog()
{
    delete ui;
}

void LoginDialog::setMessage(const QString &text, bool isError)
{
    ui->msgLabel->setText(text);
    ui->msgLabel->setProperty("status", isError ? "error" : "success");
    repolish(ui->msgLabel);
}

void LoginDialog::setActiveTab(QPushButton *active, QPushButton *inactive)
{
    active->setProperty("active", true);
    inactive->setProperty("active", false);
    repolish(active);
    repolish(inactive);
}

void LoginDialog::on_tabPhoneBtn_clicked()
{
    // Leaving for the phone page ends any scan poll; a reply already in flight is then dropped by
    // wechatPageCurrent.
    pollTimer->stop();
    ui->stackedWidget->setCurrentIndex(PhonePage);
    setActiveTab(ui->tabPhoneBtn, ui->tabWeChatBtn);
}

void LoginDialog::on_sendCodeBtn_clicked()
{
    requestSmsCode(ui->phoneEdit->text().trimmed(), ui->sendCodeBtn);
}

void LoginDialog::on_bindSendCodeBtn_clicked()
{
    requestSmsCode(ui->bindPhoneEdit->text().trimmed(), ui->bindSendCodeBtn);
}

void LoginDialog::requestSmsCode(const QString &phone, QPushButton *button)
{
    setMessage(QString(), false);
    // Only the length is checked, so any eleven characters pass.
    if (phone.size() != 11) {
        setMessage(QStringLiteral("请输入正确的11位手机号"), true);
        return;
    }
    // The button stays disabled until the request fails or the countdown ends, so one click sends
    // one request.
    button->setEnabled(false);
    button->setText(QStringLiteral("发送中..."));
    backend->send(BackendRequest::requestSmsCode(phone), this, [this, button](const BackendReply &reply) {
        if (!reply.ok) {
            button->setEnabled(true);
            button->setText(SendCodeText);
            // The backend's own words where it sends some; otherwise what went wrong, so that
            // only a missing answer asks to check the network.
            setMessage(reply.serverError(QStringLiteral("发送失败：") + reply.failureText), true);
            return;
        }
        setMessage(QStringLiteral("验证码发送成功"), false);
        // A count already running for the other page's button hands over to this one; the
        // earlier button is no longer counted, so it is given back at once.
        if (countdownButton && countdownButton != button && countdownTimer->isActive()) {
            countdownButton->setText(SendCodeText);
            countdownButton->setEnabled(true);
        }
        countdownButton = button;
        countdownSeconds = CountdownStartSeconds;
        countdownTimer->start(CountdownIntervalMs);
    });
}

void LoginDialog::updateCountdown()
{
    // Decrements before showing, so the first tick already reads one less than the start; at zero
    // the timer stops and the button is given back.
    --countdownSeconds;
    if (countdownSeconds <= 0) {
        countdownTimer->stop();
        if (countdownButton) {
            countdownButton->setText(SendCodeText);
            countdownButton->setEnabled(true);
        }
        return;
    }
    if (countdownButton)
        countdownButton->setText(QStringLiteral("%1秒后重发").arg(countdownSeconds));
}

void LoginDialog::on_loginBtn_clicked()
{
    // The texts shown while busy and when idle, then the refusal message and the prefix for other
    // failures.
    const PhoneLoginTexts texts{QStringLiteral("正在登录..."), LoginText,
                                QStringLiteral("验证码错误或已过期！"), QStringLiteral("登录失败：")};
    sendPhoneLogin(ui->loginBtn, texts, ui->phoneEdit->text().trimmed(), ui->codeEdit->text().trimmed());
}

void LoginDialog::on_bindBtn_clicked()
{
    const PhoneLoginTexts texts{QStringLiteral("正在绑定并登录..."), BindText,
                                QStringLiteral("验证码错误！"), QStringLiteral("绑定失败：")};
    sendPhoneLogin(ui->bindBtn, texts, ui->bindPhoneEdit->text().trimmed(), ui->bindCodeEdit->text().trimmed());
}

void LoginDialog::sendPhoneLogin(QPushButton *button, const PhoneLoginTexts &texts, const QString &phone,
                                 const QString &code)
{
    // Blank fields after trimming block the request; unlike the code request, the phone length is
    // not checked here.
    if (phone.isEmpty() || code.isEmpty()) {
        setMessage(QStringLiteral("信息不能为空！"), true);
        return;
    }
    button->setEnabled(false);
    button->setText(texts.busy);
    backend->send(BackendRequest::phoneLogin(phone, code), this, [this, button, texts](const BackendReply &reply) {
        if (!reply.ok) {
            // Only the backend's own refusal says anything about the code; when no answer came,
            // the user learns what went wrong instead of asking for one new code after another.
            setMessage(reply.failure == BackendReply::Refused ? texts.refused : texts.failed + reply.failureText,
                       true);
            button->setEnabled(true);
            button->setText(texts.idle);
            return;
        }
        // On success the button stays disabled; handleLoginSuccess re-enables it only when the
        // reply lacks a token or id.
        handleLoginSuccess(reply.json);
    });
}

void LoginDialog::handleLoginSuccess(const QJsonObject &reply)
{
    const QString token = reply.value(QStringLiteral("sessionToken")).toString();
    const QString id = reply.value(QStringLiteral("objectId")).toString();
    // An ok reply may still lack token or id; both buttons are reset because either page can have
    // sent the request.
    if (token.isEmpty() || id.isEmpty() || reply.contains(QStringLiteral("error"))) {
        setMessage(QStringLiteral("登录失败"), true);
        ui->loginBtn->setEnabled(true);
        ui->loginBtn->setText(LoginText);
        ui->bindBtn->setEnabled(true);
        ui->bindBtn->setText(BindText);
        return;
    }
    // The session is stored before any binding, so a failed binding still leaves the user logged
    // in.
    StoredSession::write(id, token);

    UserManager *session = UserManager::instance();
    session->sessionToken = token;
    session->userId = id;
    session->phone = UserManager::phoneOf(reply);

    // A pending open id is bound to the account just logged in; the silent login clears it
    // beforehand, so only phone logins bind.
    if (pendingOpenId.isEmpty()) {
        finishLogin();
        return;
    }
    backend->send(BackendRequest::bindWechat(id, token, pendingOpenId), this, [this](const BackendReply &answer) {
        // The session is stored already; a failed binding only loses the WeChat shortcut.
        if (!answer.ok)
            qDebug().noquote() << "binding the WeChat account failed:" << answer.errorText;
        finishLogin();
    });
}

void LoginDialog::finishLogin()
{
    // Cleared so that a later login in the same dialog does not bind the open id again.
    pendingOpenId.clear();
    setMessage(QStringLiteral("验证成功，欢迎回来"), false);
    // The delay leaves the success message visible before the dialog closes.
    QTimer::singleShot(AcceptDelayMs, this, &QDialog::accept);
}

void LoginDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter triggers only the current page's enabled button, so a busy request is not sent twice;
    // on the WeChat page it does nothing, and it is never passed on to QDialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const int page = ui->stackedWidget->currentIndex();
        if (page == PhonePage && ui->loginBtn->isEnabled())
            on_loginBtn_clicked();
        else if (page == BindPage && ui->bindBtn->isEnabled())
            on_bindBtn_clicked();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- WeChat ----------------------------------------------------------------------------

void LoginDialog::on_tabWeChatBtn_clicked()
{
    ui->stackedWidget->setCurrentIndex(WechatPage);
    setActiveTab(ui->tabWeChatBtn, ui->tabPhoneBtn);
    showWechatTips(WaitingTip, WaitingSubTip);
    pollTimer->stop();
    // Each click starts a new attempt under a new id; replies carrying an older id fail
    // wechatPageCurrent and are dropped.
    sceneId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    setMessage(QStringLiteral("正在获取微信安全登录环境..."), false);

    // The id is copied into the handler so the check compares the attempt this request belongs to,
    // not whatever sceneId holds later.
    const QString scene = sceneId;
    backend->send(BackendRequest::createScene(scene), this, [this, scene](const BackendReply &reply) {
        if (!wechatPageCurrent(scene))
            return;
        if (!reply.ok) {
            wechatEnded(NotStartedTip, WechatStartFailed + reply.failureText);
            return;
        }
        onSceneCreated();
    });
}

void LoginDialog::showWechatTips(const QString &tip, const QString &subTip)
{
    ui->tipLabel->setText(tip);
    ui->subTipLabel->setText(subTip);
}

// Nothing polls after this, so nothing on the page may say that the dialog is waiting.
void LoginDialog::wechatEnded(const QString &tip, const QString &reason)
{
    showWechatTips(tip, EndedSubTip);
    setMessage(reason, true);
}

bool LoginDialog::wechatPageCurrent(const QString &scene) const
{
    // All three must hold: the dialog is not finished, the attempt is the newest, and the WeChat
    // page is still shown.
    return !done && scene == sceneId && ui->stackedWidget->currentIndex() == WechatPage;
}

QUrl LoginDialog::qrConnectPage() const
{
    if (wechatQrConnectUrl.isEmpty())
        return QUrl();
    // Joined as encoded bytes, so the percent-encoded values are not encoded a second time; the
    // scene id travels as the state parameter.
    QByteArray page = wechatQrConnectUrl.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    page += "?appid=" + wechatAppId.toUtf8().toPercentEncoding()
            + "&redirect_uri=" + wechatCallbackUrl.toUtf8().toPercentEncoding()
            + "&response_type=code&scope=snsapi_login&state=" + sceneId.toUtf8().toPercentEncoding()
            + "#wechat_redirect";
    return QUrl::fromEncoded(page, QUrl::TolerantMode);
}

void LoginDialog::onSceneCreated()
{
    const QUrl page = qrConnectPage();
    if (page.isEmpty()) {
        // The page address is unset or not an http(s) address (the settings class has logged
        // which); the message names the setting, as for the other services.
        wechatEnded(NotStartedTip, WechatStartFailed
                                       + QStringLiteral("未设置微信登录页面地址（wechatQrConnectUrl），无法打开扫码页面。"));
        return;
    }
    if (!QDesktopServices::openUrl(page)) {
        // Nobody can scan a page that never opened: no poll, and the user learns what to do.
        wechatEnded(NotStartedTip, QStringLiteral("无法打开浏览器，请设置默认浏览器后重试，或使用手机号登录"));
        return;
    }
    setMessage(QStringLiteral("请在弹出的浏览器中扫码授权"), false);
    // Polling starts only once the browser page has opened.
    pollTimer->start(PollIntervalMs);
}

void LoginDialog::pollWechatResult()
{
    // Nothing to look up before the first attempt has created an id.
    if (sceneId.isEmpty())
        return;
    const QString scene = sceneId;
    backend->send(BackendRequest::findScene(scene), this, [this, scene](const BackendReply &reply) {
        // Failed polls are ignored; the next tick simply asks again.
        if (reply.ok)
            onScenePollReply(scene, reply.json);
    });
}

void LoginDialog::onScenePollReply(const QString &scene, const QJsonObject &reply)
{
    // A stopped timer means a success for this scene was already handled, so a second reply
    // arriving later does nothing.
    if (!wechatPageCurrent(scene) || !pollTimer->isActive())
        return;
    // Only the first result row is read; any status other than "success" leaves the timer running
    // for the next poll.
    const QJsonObject row = reply.value(QStringLiteral("results")).toArray().first().toObject();
    if (row.value(QStringLiteral("status")).toString() != QLatin1String("success"))
        return;
    pollTimer->stop();
    // The open id is taken from the row's sessionToken field and stays pending for either the
    // silent login or a binding.
    pendingOpenId = row.value(QStringLiteral("sessionToken")).toString();
    // The used scene row is deleted and its answer ignored.
    backend->send(BackendRequest::deleteScene(row.value(QStringLiteral("objectId")).toString()), this,
                  [](const BackendReply &) {});
    backend->send(BackendRequest::findUserByOpenId(pendingOpenId), this, [this, scene](const BackendReply &answer) {
        // Only done is tested here; the failure path checks scene and page itself in
        // onOpenIdLookupFailed.
        if (done)
            return;
        if (answer.ok)
            onOpenIdLookupReply(answer.json);
        else
            onOpenIdLookupFailed(scene, answer);
    });
}

// The scan is done and nothing polls any more; only a new attempt or the phone page goes on.
// The open id stays pending, so a phone login binds it as usual.
void LoginDialog::onOpenIdLookupFailed(const QString &scene, const BackendReply &reply)
{
    if (!wechatPageCurrent(scene))
        return;
    wechatEnded(LookupFailedTip, QStringLiteral("扫码后查询微信账号失败：%1请再次点击“微信扫码”，或使用手机号登录")
                                     .arg(reply.failureText));
}

void LoginDialog::onOpenIdLookupReply(const QJsonObject &reply)
{
    const QJsonArray rows = reply.value(QStringLiteral("results")).toArray();
    // No account holds this open id: the bind page opens with both tabs hidden, so leaving it
    // takes the cancel button or closing the dialog.
    if (rows.isEmpty()) {
        ui->stackedWidget->setCurrentIndex(BindPage);
        ui->tabPhoneBtn->hide();
        ui->tabWeChatBtn->hide();
        ui->titleLabel->setText(QStringLiteral("安全绑定"));
        setMessage(QStringLiteral("微信授权成功！首次登录请绑定手机号"), false);
        return;
    }
    setMessage(QStringLiteral("检测到已绑定账号，正在静默登录..."), false);
    // The stored phone number serves as user name and the open id as password, the value
    // bindWechat stores as password.
    const QString phone = rows.first().toObject().value(QStringLiteral("mobilePhoneNumber")).toString();
    backend->send(BackendRequest::wechatLogin(phone, pendingOpenId), this, [this](const BackendReply &answer) {
        if (!done)
            onSilentLoginReply(answer.ok, answer.json);
    });
}

void LoginDialog::onSilentLoginReply(bool ok, const QJsonObject &reply)
{
    // Cleared before handleLoginSuccess, so a silent login does not bind the open id a second
    // time.
    pendingOpenId.clear();
    if (!ok) {
        setMessage(QStringLiteral("自动登录失败，请使用手机号重新验证"), true);
        // Falls back to the phone page, which also stops any poll.
        on_tabPhoneBtn_clicked();
        return;
    }
    handleLoginSuccess(reply);
}

void LoginDialog::on_cancelBindBtn_clicked()
{
    // Dropping the open id means the next phone login binds nothing; tabs and title come back
    // because the bind page hid them.
    pendingOpenId.clear();
    on_tabPhoneBtn_clicked();
    ui->tabPhoneBtn->show();
    ui->tabWeChatBtn->show();
    ui->titleLabel->setText(QStringLiteral("安全登录"));
    setMessage(QStringLiteral("已取消绑定，请使用手机号直接登录"), false);
}
