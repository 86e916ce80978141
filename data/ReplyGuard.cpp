#include "data/ReplyGuard.h"

#include "data/ServiceSettings.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

void ReplyGuard::prepare(QNetworkRequest *request)
{
    // Set by hand, Qt takes the header as it is and unpacks nothing; left unset, Qt would offer
    // gzip and deflate and inflate whatever came, however large, ahead of every cap.
    request->setRawHeader("Accept-Encoding", "identity");
}

void ReplyGuard::followRedirects(QNetworkRequest *request)
{
    request->setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          QNetworkRequest::UserVerifiedRedirectPolicy);
}

void ReplyGuard::limitReadAhead(QNetworkReply *reply, qint64 bytes)
{
    reply->setReadBufferSize(bytes);
    // Qt passes the size on to its network thread only once the transfer has started, and a
    // request with a body starts from the event loop: a size set before then never reaches the
    // reader, which then takes in all the server sends, while the reply holds back readyRead
    // and downloadProgress as long as more of it is queued, so no limit hears of the bytes
    // piling up. Set again once that start, queued ahead of this, has run.
    QMetaObject::invokeMethod(reply, [reply, bytes] { reply->setReadBufferSize(bytes); }, Qt::QueuedConnection);
}

ReplyGuard *ReplyGuard::watch(QNetworkReply *reply, const Limits &limits)
{
    return new ReplyGuard(reply, limits);
}

const ReplyGuard *ReplyGuard::of(const QNetworkReply *reply)
{
    return reply ? reply->findChild<ReplyGuard *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

ReplyGuard::Failure ReplyGuard::failureOf(const QNetworkReply *reply)
{
    const ReplyGuard *guard = of(reply);
    return guard ? guard->failure() : None;
}

QString ReplyGuard::text(Failure failure)
{
    switch (failure) {
    case None:
        return QString();
    case TooLarge:
        return QStringLiteral("服务器的回复过大，已停止接收。");
    case Silent:
        return QStringLiteral("服务器长时间没有响应，已放弃等待。");
    case TooSlow:
        return QStringLiteral("服务器响应过慢，已放弃等待。");
    case Compressed:
        return QStringLiteral("服务器的回复是压缩数据，已拒绝接收。");
    case UnsafeRedirect:
        return QStringLiteral("服务器把请求转到了不安全的地址（只接受 https 地址），已取消。");
    }
    return QString();
}

bool ReplyGuard::isSafeRedirect(const QUrl &origin, const QUrl &target)
{
    if (!ServiceSettings::isSecureAddress(target))
        return false;
    // Plain http is this computer talking to itself; a request from outside may not be led there.
    if (target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    return ServiceSettings::isSecureAddress(origin)
        && origin.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
}

ReplyGuard::ReplyGuard(QNetworkReply *reply, const Limits &limits)
    : QObject(reply)
    , reply(reply)
    , limits(limits)
    , origin(reply->url())
{
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyGuard::onMetaData);
    connect(reply, &QNetworkReply::downloadProgress, this, &ReplyGuard::onProgress);
    connect(reply, &QNetworkReply::uploadProgress, this, &ReplyGuard::noteActivity);
    connect(reply, &QNetworkReply::redirected, this, &ReplyGuard::onRedirected);
    connect(reply, &QNetworkReply::finished, this, [this] {
        const auto timers = findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        for (QTimer *timer : timers)
            timer->stop();
    });

    if (limits.silenceMs > 0) {
        silenceTimer = new QTimer(this);
        silenceTimer->setSingleShot(true);
        connect(silenceTimer, &QTimer::timeout, this, [this] { fail(Silent); });
        silenceTimer->start(limits.silenceMs);
    }
    if (limits.deadlineMs > 0) {
        auto *deadline = new QTimer(this);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this] { fail(TooSlow); });
        deadline->start(limits.deadlineMs);
    }
    if (limits.minBytesPerWindow > 0 && limits.windowMs > 0) {
        auto *window = new QTimer(this);
        connect(window, &QTimer::timeout, this, &ReplyGuard::onWindowEnd);
        window->start(limits.windowMs);
    }
}

void ReplyGuard::fail(Failure why)
{
    if (reason != None || !reply->isRunning())
        return;
    reason = why;
    reply->abort(); // finishes the reply at once, with OperationCanceledError
}

void ReplyGuard::noteActivity()
{
    if (silenceTimer)
        silenceTimer->start();
}

void ReplyGuard::onProgress(qint64 count)
{
    noteActivity();
    // Qt counts each response of a redirected transfer from zero again.
    if (count < lastProgress)
        lastProgress = 0;
    received += count - lastProgress;
    lastProgress = count;
    if (limits.maxBytes > 0 && received > limits.maxBytes)
        fail(TooLarge);
}

void ReplyGuard::onMetaData()
{
    noteActivity();
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity") {
        fail(Compressed);
        return;
    }
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (limits.maxBytes > 0 && announced.isValid() && received + announced.toLongLong() > limits.maxBytes)
        fail(TooLarge);
}

void ReplyGuard::onRedirected(const QUrl &target)
{
    noteActivity();
    if (!isSafeRedirect(origin, target)) {
        fail(UnsafeRedirect);
        return;
    }
    lastProgress = 0;
    const QVariant policy = reply->request().attribute(QNetworkRequest::RedirectPolicyAttribute);
    if (policy.toInt() == QNetworkRequest::UserVerifiedRedirectPolicy)
        emit reply->redirectAllowed();
}

void ReplyGuard::onWindowEnd()
{
    if (received - receivedAtWindowStart < limits.minBytesPerWindow)
        fail(TooSlow);
    receivedAtWindowStart = received;
}
