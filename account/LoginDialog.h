#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QString>

class BackendClient;
struct BackendReply;
class QKeyEvent;
class QPushButton;
class QTimer;

namespace Ui {
class LoginDialog;
}

// The gate in front of the main window: phone number and SMS code, WeChat QR login (in the
// system browser, with a login scene on the backend polled every 2000 ms), and the binding of
// a phone number after a first WeChat login. Every path ends in handleLoginSuccess, which
// stores the session in config.ini and UserManager and accepts the dialog 1200 ms later.
//
// Once the dialog is done, or its WeChat page is no longer the current one, the WeChat poll
// stops and late scene and poll replies are ignored, so a hidden dialog cannot log another
// account in behind the user's back.
class LoginDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LoginDialog(QWidget *parent = nullptr);
    ~LoginDialog() override;

    static constexpr int CountdownStartSeconds = 60;
    static constexpr int CountdownIntervalMs = 1000;
    static constexpr int PollIntervalMs = 2000;
    static constexpr int AcceptDelayMs = 1200;

    void setMessage(const QString &text, bool isError);
    void requestSmsCode(const QString &phone, QPushButton *button);
    // Stores the session of a login reply; "登录失败" when it lacks a token or id or has "error".
    void handleLoginSuccess(const QJsonObject &reply);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_tabPhoneBtn_clicked();
    void on_tabWeChatBtn_clicked();
    void on_sendCodeBtn_clicked();
    void on_loginBtn_clicked();
    void on_bindSendCodeBtn_clicked();
    void on_bindBtn_clicked();
    void on_cancelBindBtn_clicked();
    void updateCountdown();
    void pollWechatResult();

private:
    void setActiveTab(QPushButton *active, QPushButton *inactive);
    // The texts of one of the two phone logins (the phone page's, the bind page's).
    struct PhoneLoginTexts
    {
        QString busy;    // the button's while the request runs
        QString idle;    // the button's once it works again
        QString refused; // the backend turned the code down
        QString failed;  // put before the cause of any other failure
    };
    void sendPhoneLogin(QPushButton *button, const PhoneLoginTexts &texts, const QString &phone,
                        const QString &code);
    void finishLogin();
    void onSceneCreated();
    void onScenePollReply(const QString &scene, const QJsonObject &reply);
    void onOpenIdLookupReply(const QJsonObject &reply);
    void onOpenIdLookupFailed(const QString &scene, const BackendReply &reply);
    void onSilentLoginReply(bool ok, const QJsonObject &reply);
    void showWechatTips(const QString &tip, const QString &subTip);
    void wechatEnded(const QString &tip, const QString &reason);
    bool wechatPageCurrent(const QString &scene) const;
    QUrl qrConnectPage() const;

    Ui::LoginDialog *ui = nullptr;
    BackendClient *backend = nullptr;
    QTimer *countdownTimer = nullptr;
    int countdownSeconds = CountdownStartSeconds;
    QString pendingOpenId;
    QPushButton *countdownButton = nullptr;
    QTimer *pollTimer = nullptr;
    QString sceneId;
    QString wechatAppId;
    QString wechatCallbackUrl;
    QUrl wechatQrConnectUrl;
    bool done = false;
};
