#pragma once

#include "cloud/NoticeInfo.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QVBoxLayout;

// Lists the system notices as cards and lets the user mark them read or delete them. Both
// states live only on this computer: config.ini keeps the ids under ReadMessages and
// DeletedMessages, and deleted notices get no card.
class MessageCenterDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char *ReadKey = "ReadMessages";
    static constexpr const char *DeletedKey = "DeletedMessages";

    explicit MessageCenterDialog(const QList<NoticeInfo> &notices, QWidget *parent = nullptr);

    // The id list stored in config.ini under `key`; empty when missing.
    static QStringList loadIdList(const QString &key);
    // Adds `id` to the list under `key` unless it stands there already (exact comparison)
    // and writes the file at once; a present id leaves the file untouched. False when the
    // file could not be written.
    static bool appendIdToList(const QString &key, const QString &id);

signals:
    void messageStateChanged();
    // config.ini could not be written: the read or deleted mark is lost at the next start.
    void stateNotSaved();

private:
    void markAsRead(const QString &id);
    void deleteNotice(const QString &id);

    QVBoxLayout *listLayout = nullptr;
};
