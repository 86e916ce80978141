// The main window's openers of the parameter preset dialog and the help window. Both are
// made on first use and kept, so they keep their state (page, tree, picture) between showings.

#include "ui/MainWindow.h"

#include "ui/HelpDialog.h"
#include "ui/ParamDialog.h"

void MainWindow::on_pbt_paramSet_clicked()
{
    if (!paramDialog)
        paramDialog = new ParamDialog(this);
    paramDialog->exec();
}

// The help window does not block: the user may read it while working in the main window.
void MainWindow::on_pbt_help_clicked()
{
    if (!helpDialog)
        helpDialog = new HelpDialog(this);
    helpDialog->show();
    helpDialog->raise();
    helpDialog->activateWindow();
}
