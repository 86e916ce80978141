/*
 * Keeps the button's unread badge in step with the backend's active notices. The constructor sends
 * the first query. Each successful reply drops locally deleted notices, stores the rest and
 * recounts the unread ones against the stored read ids. Opening the message centre shows the
 * stored list, and every state change made there triggers a new query.
 */
#include "ui/NoticeController.h"

#include "account/BackendClient.h"
#include "cloud/MessageCenterDialog.h"

#include <QPushButton>

// As a child of the window, the controller is destroyed with it, and the backend client is
// destroyed with the controller.
NoticeController::NoticeController(QPushButton *noticeButton, QWidget *window)
    : QObject(window)
    , button(noticeButton)
    , window(window)
    , backend(new BackendClient(this))
{
    connect(button, &QPushButton::clicked, this, &NoticeController::openMessageCenter);
    fetchSystemNotices();
}

void NoticeController::fetchSystemNotices()
{
    // Without a backend address nothing is sent, and the failed answer changes nothing.
    backend->send(BackendRequest::activeNotices(), this,
                  [this](const BackendReply &reply) { onSystemNoticesReply(reply); });
}

void NoticeController::onSystemNoticesReply(const BackendReply &reply)
{
    if (!reply.ok)
        return; // keep the notices and the button as they are
    // Deleted ids remove notices from the stored list, while read ids only lower the badge count.
    const QStringList deleted = MessageCenterDialog::loadIdList(QLatin1String(MessageCenterDialog::DeletedKey));
    const QStringList read = MessageCenterDialog::loadIdList(QLatin1String(MessageCenterDialog::ReadKey));
    noticeList = NoticeInfo::listFromReply(reply.json, deleted);
    showUnreadCount(NoticeInfo::unreadCount(noticeList, read));
}

void NoticeController::showUnreadCount(int unread)
{
    // A count of zero also clears the highlight style set for unread notices.
    if (unread < 1) {
        button->setText(QStringLiteral("通知"));
        button->setStyleSheet(QString());
    } else {
        button->setText(QStringLiteral("通知 (%1)").arg(unread));
        button->setStyleSheet(QStringLiteral("color: #E6A23C; font-weight: bold;"));
    }
}

void NoticeController::openMessageCenter()
{
    // The dialog is modal and lives on the stack, so its connections end when exec() returns.
    MessageCenterDialog dialog(noticeList, window);
    connect(&dialog, &MessageCenterDialog::messageStateChanged, this,
            &NoticeController::fetchSystemNotices);
    connect(&dialog, &MessageCenterDialog::stateNotSaved, this, [this] {
        // Level 0 with an 8-second display time.
        emit statusMessage(QStringLiteral("通知的已读或删除状态无法保存到 config.ini"), 0, 8000);
    });
    dialog.exec();
}
