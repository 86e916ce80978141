#pragma once

#include "cloud/UpdateDialog.h"
#include "tests/support/Child.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

// The update dialog on screen, or null.
inline UpdateDialog *visibleUpdateDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<UpdateDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Cancels the dialog as a user would, `how` being "cancel button", "close button", "Escape" or
// "window closed".
inline void cancelUpdateDialog(UpdateDialog *dialog, const QString &how)
{
    if (how == QLatin1String("cancel button"))
        QTest::mouseClick(child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    else if (how == QLatin1String("close button"))
        QTest::mouseClick(child<QPushButton>(dialog, "pbt_close"), Qt::LeftButton);
    else if (how == QLatin1String("Escape"))
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        dialog->close();
}
