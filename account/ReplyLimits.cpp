#include "account/ReplyLimits.h"

#include "data/ReplyErrorText.h"
#include "data/ReplyGuard.h"

#include <QBuffer>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// The body of a size-limited reply as it has come, a child of the reply.
const char *const CollectedName = "trevanoCollectedBody";
constexpr qint64 FlowBytes = 64 * 1024;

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

void ReplyLimits::prepare(QNetworkRequest *request)
{
    ReplyGuard::prepare(request);
}

void ReplyLimits::limit(QNetworkReply *reply, const Timing &timing)
{
    const qint64 cap = limits().maxBytes;
    ReplyGuard::Limits bounds;
    bounds.maxBytes = cap;
    bounds.silenceMs = timing.silenceMs;
    bounds.deadlineMs = timing.deadlineMs;
    ReplyGuard *guard = ReplyGuard::watch(reply, bounds);

    // Qt hands over at most this much at a time and then waits until it has been taken, so a
    // busy GUI thread falls behind a fast server by little more than this and the socket's own
    // buffer.
    ReplyGuard::limitReadAhead(reply, qMin<qint64>(cap + 1, FlowBytes));
    auto *collected = new QBuffer(reply);
    collected->setObjectName(QLatin1String(CollectedName));
    collected->open(QIODevice::WriteOnly);
    // Taken off as it comes: Qt reads on only once its buffer has been emptied, so a body left
    // there could stall just short of the cap instead of passing it.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, collected, guard, cap] {
        collected->write(reply->readAll());
        if (collected->size() > cap)
            guard->fail(ReplyGuard::TooLarge);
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

QString ReplyLimits::errorText(const QNetworkReply *reply, const QByteArray &body)
{
    const ReplyGuard::Failure failure = ReplyGuard::failureOf(reply);
    return failure != ReplyGuard::None ? ReplyGuard::text(failure) : ReplyErrorText::of(reply, body);
}
