#include "ui/NoticeController.h"

#include "cloud/MessageCenterDialog.h"
#include "data/ServiceSettings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>

namespace {

// The active notices: where = {"isActive":true}, fixed and already percent-encoded.
QNetworkRequest noticeQueryRequest()
{
    const ServiceSettings settings;
    QUrl url = settings.url(ServiceSettings::BackendBaseUrl, QStringLiteral("/1/classes/SystemNotice"));
    if (url.isEmpty())
        return QNetworkRequest();
    url.setQuery(QStringLiteral("where=%7B%22isActive%22%3Atrue%7D"), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setRawHeader("X-Bmob-Application-Id",
                         settings.value(ServiceSettings::BackendApplicationId).toUtf8());
    request.setRawHeader("X-Bmob-REST-API-Key",
                         settings.value(ServiceSettings::BackendRestApiKey).toUtf8());
    return request;
}

} // namespace

NoticeController::NoticeController(QPushButton *noticeButton, QWidget *window)
    : QObject(window)
    , button(noticeButton)
    , window(window)
    , network(new QNetworkAccessManager(this))
{
    connect(button, &QPushButton::clicked, this, &NoticeController::openMessageCenter);
    fetchSystemNotices();
}

void NoticeController::fetchSystemNotices()
{
    const QNetworkRequest request = noticeQueryRequest();
    if (request.url().isEmpty())
        return; // backend not configured: the settings have logged which value is missing
    QNetworkReply *reply = network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onSystemNoticesReply(reply); });
}

void NoticeController::onSystemNoticesReply(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        return; // keep the notices and the button as they are
    const QStringList deleted = MessageCenterDialog::loadIdList(QLatin1String(MessageCenterDialog::DeletedKey));
    const QStringList read = MessageCenterDialog::loadIdList(QLatin1String(MessageCenterDialog::ReadKey));
    noticeList = NoticeInfo::listFromReply(reply->readAll(), deleted);
    showUnreadCount(NoticeInfo::unreadCount(noticeList, read));
}

void NoticeController::showUnreadCount(int unread)
{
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
    MessageCenterDialog dialog(noticeList, window);
    connect(&dialog, &MessageCenterDialog::messageStateChanged, this,
            &NoticeController::fetchSystemNotices);
    dialog.exec();
}
