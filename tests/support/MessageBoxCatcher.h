#pragma once

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QTimer>

// Answers every message box that opens while it lives with OK, and remembers what each one
// said. It polls, so it also catches boxes opened from inside a nested event loop.
class MessageBoxCatcher
{
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        Qt::TextFormat textFormat;
    };

    MessageBoxCatcher()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxes.append({box->windowTitle(), box->text(), box->icon(), box->textFormat()});
                box->done(QMessageBox::Ok);
            }
        });
        timer.start(5);
    }

    QList<Box> boxes;

private:
    QTimer timer;
};
