#include "data/DataUpdateChecker.h"

#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QtEndian>

DataUpdateChecker::DataUpdateChecker(QObject *parent)
    : QObject(parent)
{
}

QByteArray DataUpdateChecker::stampBytes(qint64 secondsSinceEpoch)
{
    QByteArray bytes(StampSize, Qt::Uninitialized);
    qToLittleEndian<qint64>(secondsSinceEpoch, bytes.data());
    qToLittleEndian<quint32>(quint32(quint64(secondsSinceEpoch)) ^ StampMask, bytes.data() + 8);
    return bytes;
}

bool DataUpdateChecker::readStamp(QDateTime &stamp) const
{
    QFile file(stampPath);
    if (stampPath.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() != StampSize)
        return false;
    const QByteArray bytes = file.read(StampSize);
    file.close();
    if (bytes.size() != StampSize)
        return false;
    const qint64 seconds = qFromLittleEndian<qint64>(bytes.constData());
    const quint32 checkWord = qFromLittleEndian<quint32>(bytes.constData() + 8);
    if ((quint32(quint64(seconds)) ^ StampMask) != checkWord)
        return false;
    const QDateTime read = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    if (!read.isValid())
        return false;
    stamp = read;
    return true;
}

bool DataUpdateChecker::writeStamp(const QDateTime &stamp) const
{
    if (!stamp.isValid() || stampPath.isEmpty())
        return false;
    // Written aside and renamed into place: a failed write never leaves half a stamp.
    QSaveFile file(stampPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = stampBytes(stamp.toSecsSinceEpoch());
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QDateTime DataUpdateChecker::localStampTime() const
{
    QDateTime stamp;
    if (!readStamp(stamp))
        return QDateTime();
    return stamp.toTimeSpec(Qt::LocalTime);
}

void DataUpdateChecker::check(std::function<void(DataStatus)> done)
{
    // Without an address there is nothing to ask, whatever the stamp says.
    if (!url_.isValid() || url_.isEmpty()) {
        done(CheckFailed);
        return;
    }
    QDateTime stamp;
    if (!readStamp(stamp)) {
        done(NoLocalStamp);
        return;
    }

    QNetworkRequest request(url_);
    // A server that accepts the connection and never answers must not keep the check open.
    request.setTransferTimeout(checkTimeoutMs);
    QNetworkReply *reply = manager.head(request);
    connect(reply, &QNetworkReply::finished, this, [reply, stamp, done] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            done(CheckFailed);
            return;
        }
        const QByteArray header = reply->rawHeader("Last-Modified");
        if (header.isEmpty()) {
            done(CheckFailed);
            return;
        }
        const QDateTime modified = QDateTime::fromString(QString::fromLatin1(header), Qt::RFC2822Date);
        if (!modified.isValid()) {
            done(CheckFailed);
            return;
        }
        done(stamp < modified ? UpdateAvailable : UpToDate);
    });
}
