#pragma once

#include <QDialog>
#include <QString>

class BackendClient;

namespace Ui {
class UserInfoDialog;
}

// The account page: the logged-in account's phone number, fetched from the backend at each
// opening and shown masked, and the logout, which empties the session, removes it from
// config.ini and restarts the program at the login dialog.
class UserInfoDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UserInfoDialog(QWidget *parent = nullptr);
    ~UserInfoDialog() override;

    // "138****0000" for 11 characters; other non-empty numbers unchanged; "未绑定" for none.
    static QString maskedPhone(const QString &phone);

    void fetchUserInfo();

private slots:
    void on_pbt_logout_clicked();

private:
    Ui::UserInfoDialog *ui = nullptr;
    BackendClient *backend = nullptr;
};
