/*
 * Turns the backend's notice query answer into NoticeInfo values and counts unread ones. Ids are
 * compared exactly against stored id lists.
 */
#include "cloud/NoticeInfo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

NoticeInfo NoticeInfo::fromRow(const QJsonObject &row)
{
    NoticeInfo notice;
    notice.objectId = row.value(QLatin1String("objectId")).toString();
    notice.title = row.value(QLatin1String("title")).toString();
    notice.content = row.value(QLatin1String("content")).toString();
    // left(10) keeps the first ten characters of createdAt. A shorter value is kept whole.
    notice.date = row.value(QLatin1String("createdAt")).toString().left(10);
    notice.type = row.value(QLatin1String("type")).toInt(0);
    return notice;
}

QList<NoticeInfo> NoticeInfo::listFromReply(const QJsonObject &reply, const QStringList &deleted)
{
    // A missing or non-array "results" gives an empty array, and so an empty list.
    const QJsonArray rows = reply.value(QLatin1String("results")).toArray();
    QList<NoticeInfo> notices;
    for (const QJsonValue &row : rows) {
        NoticeInfo notice = fromRow(row.toObject());
        if (!deleted.contains(notice.objectId, Qt::CaseSensitive))
            notices << notice;
    }
    return notices;
}

int NoticeInfo::unreadCount(const QList<NoticeInfo> &notices, const QStringList &read)
{
    // Example: with three notices and one of their ids in read, the result is 2.
    int unread = 0;
    for (const NoticeInfo &notice : notices) {
        if (!read.contains(notice.objectId, Qt::CaseSensitive))
            ++unread;
    }
    return unread;
}
