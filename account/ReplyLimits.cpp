#include "account/ReplyLimits.h"

#include <QBuffer>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Set on a reply that limitSize() aborted.
const char *const TooLargeProperty = "trevanoReplyTooLarge";
// The body of a size-limited reply as it has come, a child of the reply.
const char *const CollectedName = "trevanoCollectedBody";
constexpr qint64 FlowBytes = 64 * 1024;

ReplyLimits &limits()
{
    static ReplyLimits values;
    return values;
}

void cutOff(QNetworkReply *reply)
{
    if (!reply->isRunning())
        return;
    reply->setProperty(TooLargeProperty, true);
    reply->abort(); // finishes the reply at once, with OperationCanceledError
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
    // Qt hands over at most this much at a time and reads on once it has been taken, so a
    // busy GUI thread cannot fall behind a fast server by more than this.
    reply->setReadBufferSize(qMin<qint64>(cap + 1, FlowBytes));
    auto *collected = new QBuffer(reply);
    collected->setObjectName(QLatin1String(CollectedName));
    collected->open(QIODevice::WriteOnly);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cap] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > cap)
            cutOff(reply);
    });
    // Taken off as it comes: Qt reads on only once its buffer has been emptied, so a body left
    // there could stall just short of the cap instead of passing it.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, collected, cap] {
        collected->write(reply->readAll());
        if (collected->size() > cap)
            cutOff(reply);
    });
}

QByteArray ReplyLimits::body(QNetworkReply *reply)
{
    if (!reply->isOpen())
        return QByteArray();
    const auto *collected = reply->findChild<QBuffer *>(QLatin1String(CollectedName),
                                                        Qt::FindDirectChildrenOnly);
    return collected ? collected->data() + reply->readAll() : reply->readAll();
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
