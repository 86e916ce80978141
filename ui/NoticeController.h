#pragma once

#include "cloud/NoticeInfo.h"

#include <QList>
#include <QObject>

class BackendClient;
struct BackendReply;
class QPushButton;
class QWidget;

// The main window's system notices: fetches the active notices from the backend, shows the
// number of unread ones on the notice button and opens the message centre from it. Every
// change made in the message centre fetches the notices again.
class NoticeController : public QObject
{
    Q_OBJECT

public:
    // Connects the button and sends the first query.
    NoticeController(QPushButton *noticeButton, QWidget *window);

    // The active, not deleted notices of the last successful query.
    QList<NoticeInfo> notices() const { return noticeList; }

public slots:
    // Sends the notice query; nothing when the backend is not configured.
    void fetchSystemNotices();
    void openMessageCenter();

signals:
    void statusMessage(const QString &text, int level, int ms);

private:
    void onSystemNoticesReply(const BackendReply &reply);
    void showUnreadCount(int unread);

    QPushButton *button = nullptr;
    QWidget *window = nullptr;
    BackendClient *backend = nullptr;
    QList<NoticeInfo> noticeList;
};
