#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QString>

class BackendClient;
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
    void sendPhoneLogin(QPushButton *button, const QString &busyText, const QString &idleText,
                        const QString &failureText, const QString &phone, const QString &code);
    void finishLogin();
    void onSceneCreated();
    void onScenePollReply(const QString &scene, const QJsonObject &reply);
    void onOpenIdLookupReply(const QJsonObject &reply);
    void onSilentLoginReply(bool ok, const QJsonObject &reply);
    void showWechatWaiting(bool waiting);
    void wechatNotStarted(const QString &reason);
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
