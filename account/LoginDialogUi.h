#pragma once

class QDialog;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace Ui {

// The login dialog's form, written by hand in the shape uic would generate. The style sheet
// selects widgets by these object names and the dialog's on_<name>_<signal> slots are connected
// by name at the end of setupUi.
class LoginDialog
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QVBoxLayout *mainVerticalLayout = nullptr;
    QFrame *titleBar = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QLabel *titleLabel = nullptr;
    QPushButton *pbt_close = nullptr;
    QVBoxLayout *contentLayout = nullptr;
    QHBoxLayout *tabLayout = nullptr;
    QPushButton *tabPhoneBtn = nullptr;
    QPushButton *tabWeChatBtn = nullptr;
    QStackedWidget *stackedWidget = nullptr;

    QWidget *pagePhone = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QLineEdit *phoneEdit = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLineEdit *codeEdit = nullptr;
    QPushButton *sendCodeBtn = nullptr;
    QPushButton *loginBtn = nullptr;

    QWidget *pageWechat = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QLabel *wechatIconLabel = nullptr;
    QLabel *tipLabel = nullptr;
    QLabel *subTipLabel = nullptr;

    QWidget *pageBind = nullptr;
    QVBoxLayout *verticalLayout_4 = nullptr;
    QLineEdit *bindPhoneEdit = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QLineEdit *bindCodeEdit = nullptr;
    QPushButton *bindSendCodeBtn = nullptr;
    QPushButton *bindBtn = nullptr;
    QPushButton *cancelBindBtn = nullptr;

    QLabel *msgLabel = nullptr;

private:
    void setupTitleBar(QDialog *dialog);
    void setupPhonePage();
    void setupWechatPage();
    void setupBindPage();
};

} // namespace Ui
