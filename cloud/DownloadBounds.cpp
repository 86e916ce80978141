#include "cloud/DownloadBounds.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <limits>

namespace {

// The free space is measured again after this much has been written. In between, our own
// writes are subtracted from the last measurement, which keeps the check off the file
// system for every packet; what other programs write is seen at the next measurement.
constexpr qint64 RemeasureBytes = 64 * 1024 * 1024;

} // namespace

QNetworkReply *DownloadBounds::get(QNetworkAccessManager *network, const QUrl &url, ReplyGuard::Limits pace)
{
    QNetworkRequest request(url);
    ReplyGuard::prepare(&request);
    ReplyGuard::followRedirects(&request);
    QNetworkReply *reply = network->get(request);
    ReplyGuard::limitReadAhead(reply, ReadBufferBytes);
    pace.minBytesPerWindow = MinBytesPerWindow;
    ReplyGuard::watch(reply, pace);
    return reply;
}

DownloadBounds::DownloadBounds(qint64 maxBytes, qint64 minFreeBytes)
    : capBytes(maxBytes)
    , minFreeBytes(minFreeBytes)
{
}

void DownloadBounds::begin(const QString &filePath)
{
    written = 0;
    announced = -1;
    needed = 0;
    storage.setPath(filePath);
    measureFree();
}

DownloadBounds::Verdict DownloadBounds::checkAnnounced(const QNetworkReply &reply)
{
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid())
        return Fits; // not announced: the bytes are counted as they come
    announced = length.toLongLong();
    if (announced > capBytes)
        return TooLarge;
    if (minFreeBytes > 0) {
        measureFree();
        if (freeAfter(announced - written) < minFreeBytes) {
            needed = announced + minFreeBytes;
            return DiskLow;
        }
    }
    return Fits;
}

DownloadBounds::Verdict DownloadBounds::admit(qint64 count)
{
    if (count > capBytes - written)
        return TooLarge;
    if (minFreeBytes > 0) {
        if (unmeasured + count > RemeasureBytes || freeAfter(count) < minFreeBytes)
            measureFree();
        if (freeAfter(count) < minFreeBytes) {
            needed = qMax(announced, written + count) + minFreeBytes;
            return DiskLow;
        }
    }
    written += count;
    unmeasured += count;
    return Fits;
}

void DownloadBounds::measureFree()
{
    unmeasured = 0;
    if (minFreeBytes <= 0) {
        freeBytes = -1;
        return;
    }
    storage.refresh();
    freeBytes = storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
}

qint64 DownloadBounds::freeAfter(qint64 count) const
{
    // A disk that cannot say how full it is stops nothing here; a failed write still ends
    // the download.
    if (freeBytes < 0)
        return std::numeric_limits<qint64>::max();
    return freeBytes - unmeasured - count;
}
