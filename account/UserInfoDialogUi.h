#pragma once

class QDialog;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace Ui {

// The user centre's form, in the shape uic would generate; slots are connected by name.
class UserInfoDialog
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QVBoxLayout *mainLayout = nullptr;
    QFrame *titleBar = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *titleLabel = nullptr;
    QPushButton *pbt_close = nullptr;
    QVBoxLayout *contentLayout = nullptr;
    QLabel *lblAvatar = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *lblPhoneTitle = nullptr;
    QLabel *lblPhoneValue = nullptr;
    QPushButton *pbt_logout = nullptr;
};

} // namespace Ui
