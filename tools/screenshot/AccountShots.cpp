#include "tools/screenshot/AccountShots.h"

#include "account/LoginDialog.h"
#include "account/UserInfoDialog.h"
#include "data/ServiceSettings.h"
#include "tests/support/Child.h"
#include "tools/screenshot/ServicesIniSwap.h"
#include "tools/standin/Standin.h"

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

namespace {

// Takes the page the WeChat tab would open in the browser.
class PageSink : public QObject
{
    Q_OBJECT

public slots:
    // The signature matches the slot that setUrlHandler calls by name, so links are swallowed
    // without opening anything.
    void open(const QUrl &) {}
};

// Polls the dialog's msgLabel for up to ten seconds until its text equals the given text exactly,
// and logs to stderr if it never does.
bool messageBecomes(LoginDialog &dialog, const QString &text)
{
    auto *label = child<QLabel>(&dialog, "msgLabel");
    const bool shown = QTest::qWaitFor([&] { return label->text() == text; }, 10000);
    if (!shown)
        QTextStream(stderr) << "trevano-screenshot: the login dialog never said " << text << "\n";
    return shown;
}

// The WeChat page of a system where no browser opens: no page handler, and no browser program
// to be found while the tab is clicked again.
bool saveWechatWithoutBrowser(LoginDialog &dialog, const SaveShot &save)
{
    // With the sink unset and PATH pointing at an empty temporary folder, the desktop services
    // find neither a handler nor a browser program. The http and https handlers stay unset after
    // this function, and saveAccountShots unsets them again at its end.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    const QTemporaryDir noPrograms;
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    const QByteArray defaultBrowser = qgetenv("DEFAULT_BROWSER");
    qputenv("PATH", QFile::encodeName(noPrograms.path()));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    child<QPushButton>(&dialog, "tabWeChatBtn")->click();
    // The picture is taken only if the no-browser message appears, and the environment below is
    // restored either way.
    const bool saved = messageBecomes(dialog, QStringLiteral("无法打开浏览器，请设置默认浏览器后重试，或使用手机号登录"))
            && save(dialog, QStringLiteral("33-login-wechat-no-browser.png"));
    qputenv("PATH", path);
    // BROWSER and DEFAULT_BROWSER are set back only when they held a value, so a variable that was
    // unset stays unset.
    if (!browser.isEmpty())
        qputenv("BROWSER", browser);
    if (!defaultBrowser.isEmpty())
        qputenv("DEFAULT_BROWSER", defaultBrowser);
    return saved;
}

bool saveLoginPages(const SaveShot &save)
{
    LoginDialog dialog;
    dialog.move(80, 80);
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return false;

    const QString phone = QStringLiteral("13812345678");
    child<QLineEdit>(&dialog, "phoneEdit")->setText(phone);
    child<QPushButton>(&dialog, "sendCodeBtn")->click();
    if (!messageBecomes(dialog, QStringLiteral("验证码发送成功")))
        return false;
    const QString code = Standin::lastSaid().section(QLatin1Char(' '), -1);
    QMetaObject::invokeMethod(&dialog, "updateCountdown"); // one second into the countdown
    child<QLineEdit>(&dialog, "codeEdit")->setText(code);
    if (!save(dialog, QStringLiteral("30-login-phone.png")))
        return false;

    child<QPushButton>(&dialog, "tabWeChatBtn")->click();
    if (!messageBecomes(dialog, QStringLiteral("请在弹出的浏览器中扫码授权"))
        || !save(dialog, QStringLiteral("31-login-wechat.png")))
        return false;
    if (!saveWechatWithoutBrowser(dialog, save))
        return false;

    // Switching back to the phone tab makes the login button use the phone number and code typed
    // above.
    child<QPushButton>(&dialog, "tabPhoneBtn")->click();
    child<QPushButton>(&dialog, "loginBtn")->click();
    if (!QTest::qWaitFor([&] { return dialog.result() == QDialog::Accepted; }, 10000)) {
        QTextStream(stderr) << "trevano-screenshot: the login did not complete\n";
        return false;
    }
    return true;
}

bool saveUserCentre(QWidget &window, const SaveShot &save)
{
    bool saved = false;
    // The timer is queued before the click because the modal dialog opened by pbt_userinfo runs
    // inside click(). The timer fires in that dialog's event loop, waits for the masked number
    // that shows the user data has loaded, saves the picture and closes the dialog, which lets
    // click() return.
    QTimer::singleShot(0, [&saved, &save] {
        auto *dialog = qobject_cast<UserInfoDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *value = child<QLabel>(dialog, "lblPhoneValue");
        if (QTest::qWaitFor([value] { return value->text().contains(QLatin1String("****")); }, 10000))
            saved = save(*dialog, QStringLiteral("32-user-centre.png"));
        dialog->close();
    });
    child<QPushButton>(&window, "pbt_userinfo")->click();
    if (!saved)
        QTextStream(stderr) << "trevano-screenshot: the user centre showed no number\n";
    return saved;
}

} // namespace

bool saveAccountShots(QWidget &window, const SaveShot &save)
{
    Standin standin;
    if (!standin.listen())
        return false;
    standin.installServices();
    const ServicesIniSwap swap(standin);
    if (!swap.ok)
        return false;
    PageSink sink;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &sink, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "open");
    const bool saved = saveLoginPages(save) && saveUserCentre(window, save);
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    return saved;
}

#include "AccountShots.moc"
