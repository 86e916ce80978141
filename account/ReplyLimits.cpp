#include "account/ReplyLimits.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Set on a reply that limitSize() aborted.
const char *const TooLargeProperty = "trevanoReplyTooLarge";

ReplyLimits &limits()
{
    static ReplyLimits values;
    return values;
}

} // namespace

ReplyLimits ReplyLimits::current()
{
    return limits();
}

void ReplyLimits::setCurrent(const ReplyLimits &values)
{
    limits() = values;
}

void ReplyLimits::limitSilence(QNetworkRequest *request, int silenceMs)
{
    request->setTransferTimeout(silenceMs);
}

void ReplyLimits::limitSize(QNetworkReply *reply)
{
    const qint64 cap = limits().maxBytes;
    // One byte more than the cap fits, so that a reply that passes it shows it; Qt stops
    // reading from the connection while the buffer is full.
    reply->setReadBufferSize(cap + 1);
    const auto cutOff = [reply] {
        if (!reply->isRunning())
            return;
        reply->setProperty(TooLargeProperty, true);
        reply->abort(); // finishes the reply at once, with OperationCanceledError
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cap, cutOff] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > cap)
            cutOff();
    });
    // Readers of these replies take the body whole once it has finished, so what is
    // available is all that has come.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, cap, cutOff] {
        if (reply->bytesAvailable() > cap)
            cutOff();
    });
}

QByteArray ReplyLimits::body(QNetworkReply *reply)
{
    return reply->isOpen() ? reply->readAll() : QByteArray();
}

QString ReplyLimits::errorText(const QNetworkReply *reply)
{
    if (reply->property(TooLargeProperty).toBool())
        return QStringLiteral("服务器的回复过大，已停止接收。");
    // The program aborts a request of its own only for these limits; an abort that is not
    // the size cap's is the silence limit's.
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return QStringLiteral("服务器长时间没有响应，已放弃等待。");
    return reply->errorString();
}
