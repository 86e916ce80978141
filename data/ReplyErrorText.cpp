/*
 * Turns a failed network reply into a sentence for the user. A reply without an HTTP error status
 * keeps Qt's own error text. A status of 400 or above gets a sentence that names its number, and
 * the service's own message from a JSON body is added on a new line when there is one.
 * serviceMessage extracts that message, and elided keeps it within MaxMessageLength characters.
 */
#include "data/ReplyErrorText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

constexpr int FirstErrorStatus = 400;
constexpr int FirstServerStatus = 500;

QString elided(const QString &text)
{
    if (text.size() <= ReplyErrorText::MaxMessageLength)
        return text;
    // One place is left for the ellipsis, so the result is exactly MaxMessageLength long. A
    // 250-character text becomes 199 characters plus the ellipsis, or 198 plus it when a surrogate
    // pair would be split.
    int kept = ReplyErrorText::MaxMessageLength - 1;
    // A character outside the basic plane is not split into a lone half.
    if (text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + QChar(0x2026);
}

} // namespace

QString ReplyErrorText::of(const QNetworkReply *reply, const QByteArray &body)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply with no HTTP response at all also lands here, because the missing attribute converts
    // to 0.
    if (status < FirstErrorStatus)
        return reply->errorString();
    const QString message = serviceMessage(body);
    if (message.isEmpty())
        return forStatus(status);
    return forStatus(status) + QStringLiteral("\n服务返回：") + message;
}

QString ReplyErrorText::forStatus(int status)
{
    if (status >= FirstServerStatus)
        return QStringLiteral("服务器暂时出现故障，请稍后重试（HTTP %1）。").arg(status);
    const QString refused = QStringLiteral("服务器拒绝了请求（HTTP %1）").arg(status);
    switch (status) {
    case 401:
        return refused + QStringLiteral("：密钥无效或未获授权。");
    case 403:
        return refused + QStringLiteral("：没有访问权限。");
    case 404:
        return refused + QStringLiteral("：请求的地址不存在。");
    case 429:
        return refused + QStringLiteral("：请求过于频繁，请稍后重试。");
    default:
        return refused + QStringLiteral("。");
    }
}

QString ReplyErrorText::serviceMessage(const QByteArray &body)
{
    // A body that is not JSON, is not an object, or lacks "error" yields an undefined value whose
    // toString() is empty. A non-string "error" or "message" gives empty text the same way.
    const QJsonValue error = QJsonDocument::fromJson(body).object().value(QStringLiteral("error"));
    const QJsonValue message = error.isObject() ? error.toObject().value(QStringLiteral("message")) : error;
    // Collapsed to one line: the message is a cause, not a page of the service's own layout.
    return elided(message.toString().simplified());
}
