// The account button of the main window opens the user centre.

#include "ui/MainWindow.h"

#include "account/UserInfoDialog.h"

void MainWindow::on_pbt_userinfo_clicked()
{
    UserInfoDialog dialog(this);
    dialog.exec();
}
