#include "data/DataUpdateChecker.h"

#include "data/ReplyGuard.h"

#include "platform/ReplaceFile.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtEndian>

#include <limits>

DataUpdateChecker::DataUpdateChecker(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , network(network)
{
}

QByteArray DataUpdateChecker::stampBytes(qint64 secondsSinceEpoch)
{
    QByteArray bytes(StampSize, Qt::Uninitialized);
    qToLittleEndian<qint64>(secondsSinceEpoch, bytes.data());
    qToLittleEndian<quint32>(quint32(quint64(secondsSinceEpoch)) ^ StampMask, bytes.data() + 8);
    return bytes;
}

QDateTime DataUpdateChecker::lastModified(const QNetworkReply &reply)
{
    return QDateTime::fromString(QString::fromLatin1(reply.rawHeader("Last-Modified")), Qt::RFC2822Date);
}

bool DataUpdateChecker::readStamp(QDateTime &stamp) const
{
    QFile file(stampPath);
    if (stampPath.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() != StampSize)
        return false;
    const QByteArray bytes = file.read(StampSize);
    if (bytes.size() != StampSize)
        return false;
    const qint64 seconds = qFromLittleEndian<qint64>(bytes.constData());
    // Good only when it is byte for byte what writing that stamp gives: the check word agrees.
    if (bytes != stampBytes(seconds))
        return false;
    // A date-time holds its instant in 64-bit milliseconds; seconds beyond that would wrap
    // around into another date (2^62 reads back as the epoch). A day's margin keeps the stamp's
    // local time, shown to the user, within that range as well.
    constexpr qint64 MaxSeconds = std::numeric_limits<qint64>::max() / 1000 - 86400;
    if (seconds > MaxSeconds || seconds < -MaxSeconds)
        return false;
    const QDateTime read = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    if (!read.isValid())
        return false;
    stamp = read;
    return true;
}

bool DataUpdateChecker::writeStamp(const QDateTime &stamp) const
{
    // Written aside and renamed into place: a failed write never leaves half a stamp.
    return stamp.isValid() && !stampPath.isEmpty()
        && writeFileWhole(stampPath, stampBytes(stamp.toSecsSinceEpoch()));
}

bool DataUpdateChecker::stampInForce(QDateTime &stamp) const
{
    return (!marketLoaded || marketLoaded()) && readStamp(stamp);
}

QDateTime DataUpdateChecker::localStampTime() const
{
    QDateTime stamp;
    if (!stampInForce(stamp))
        return QDateTime();
    return stamp.toTimeSpec(Qt::LocalTime);
}

void DataUpdateChecker::check(std::function<void(DataStatus)> done)
{
    // Without an address (or a network to ask it through) there is nothing to ask, whatever
    // the stamp says.
    if (!network || !url_.isValid() || url_.isEmpty()) {
        done(CheckFailed);
        return;
    }
    QDateTime stamp;
    if (!stampInForce(stamp)) {
        done(NoLocalStamp);
        return;
    }

    QNetworkRequest request(url_);
    ReplyGuard::prepare(&request);
    QNetworkReply *reply = network->head(request);
    // A server that accepts the connection and never answers, or trickles its headers, must
    // not keep the check open.
    ReplyGuard::Limits limits;
    limits.deadlineMs = checkTimeoutMs;
    ReplyGuard::watch(reply, limits);
    // Freed also when this checker goes first and its handler below is disconnected.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    connect(reply, &QNetworkReply::finished, this, [reply, stamp, done] {
        // An error reply, or one without a usable Last-Modified, fails the check.
        const QDateTime modified =
            reply->error() == QNetworkReply::NoError ? lastModified(*reply) : QDateTime();
        if (!modified.isValid())
            done(CheckFailed);
        else
            done(stamp < modified ? UpdateAvailable : UpToDate);
    });
}
