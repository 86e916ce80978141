#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QJsonObject;

// One system notice of the backend's SystemNotice table.
struct NoticeInfo
{
    QString objectId;
    QString title;
    QString content;
    QString date; // the first ten characters of the row's creation time
    int type = 0; // carried along, not shown

    // Texts missing or of another JSON type read as empty, a type that is not a number as 0.
    static NoticeInfo fromRow(const QJsonObject &row);

    // The rows of a notice query's answer, in order, without those whose id is in `deleted`
    // (exact comparison). An answer without a "results" array has none.
    static QList<NoticeInfo> listFromReply(const QJsonObject &reply, const QStringList &deleted);

    // How many of `notices` have an id that is not in `read` (exact comparison).
    static int unreadCount(const QList<NoticeInfo> &notices, const QStringList &read);
};
Q_DECLARE_TYPEINFO(NoticeInfo, Q_MOVABLE_TYPE);
