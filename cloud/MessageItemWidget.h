#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// One notice card of the message centre: title, date, content and the buttons "标记已读" and
// "删除". Texts come from the backend and are shown as plain text.
class MessageItemWidget : public QWidget
{
    Q_OBJECT

public:
    MessageItemWidget(const QString &id, const QString &title, const QString &content,
                      const QString &date, bool isRead, QWidget *parent = nullptr);

    QString noticeId() const { return id; }
    // Read: normal grey title, no mark-read button; unread: bold dark title with the button.
    void setReadState(bool isRead);

signals:
    void markAsReadRequested(const QString &id);
    void deleteRequested(const QString &id);

private:
    QString id;
    QLabel *titleLabel = nullptr;
    QPushButton *markReadButton = nullptr;
};
