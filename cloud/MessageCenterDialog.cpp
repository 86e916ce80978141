/*
 * Builds the notice dialog: a title bar with a close button above a scroll area whose layout holds
 * one MessageItemWidget card for each notice not in the deleted list of config.ini. The read and
 * deleted lists are loaded once, when the dialog is built. Each card's requests come back to
 * markAsRead or deleteNotice. These append the id to the matching list, write the file at once and
 * emit messageStateChanged, plus stateNotSaved when the write failed. listLayout is shared by the
 * constructor, which fills it, and deleteNotice, which takes cards out of it.
 */
#include "cloud/MessageCenterDialog.h"

#include "cloud/MessageItemWidget.h"
#include "data/ConfigPath.h"
#include "platform/FramelessWindowAgent.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpacerItem>
#include <QVBoxLayout>

MessageCenterDialog::MessageCenterDialog(const QList<NoticeInfo> &notices, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MessageCenterDialog"));
    setWindowTitle(QStringLiteral("系统通知"));
    resize(450, 600);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setObjectName(QStringLiteral("mainLayout"));
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);

    auto *titleBar = new QFrame(this);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    titleBar->setFixedHeight(35);
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setObjectName(QStringLiteral("horizontalLayout"));
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(15, 0, 5, 0);
    auto *titleLabel = new QLabel(QStringLiteral("系统通知"), titleBar);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLayout->addWidget(titleLabel);
    titleLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *closeButton = new QPushButton(QStringLiteral("✕"), titleBar);
    closeButton->setObjectName(QStringLiteral("pbt_close"));
    closeButton->setFixedSize(30, 30);
    closeButton->setFlat(true);
    titleLayout->addWidget(closeButton);
    mainLayout->addWidget(titleBar);

    auto *scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setWidgetResizable(true);
    // No parent here: setWidget hands the contents to the scroll area, which owns and deletes it.
    auto *contents = new QWidget();
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    // Only a starting size: with setWidgetResizable(true) the scroll area sizes the contents to
    // its viewport.
    contents->setGeometry(0, 0, 450, 565);
    scrollArea->setWidget(contents);
    mainLayout->addWidget(scrollArea);

    FramelessWindowAgent::install(this, titleBar, nullptr, nullptr, closeButton);

    scrollArea->setStyleSheet(
        QStringLiteral("QScrollArea { border: none; background-color: transparent; }"));
    contents->setStyleSheet(QStringLiteral("background-color: transparent;"));
    // Cards are added to this layout, and deleteNotice later removes them from it.
    listLayout = new QVBoxLayout(contents);
    listLayout->setSpacing(12);
    listLayout->setContentsMargins(15, 15, 15, 15);

    // Read once here. A key missing from the file gives an empty list, so every notice is then
    // shown, and shown unread.
    const QStringList read = loadIdList(QLatin1String(ReadKey));
    const QStringList deleted = loadIdList(QLatin1String(DeletedKey));
    for (const NoticeInfo &notice : notices) {
        // Exact comparison: ids that differ only in letter case count as different notices.
        if (deleted.contains(notice.objectId, Qt::CaseSensitive))
            continue;
        // The card's look comes from the read list. With read = {"a1"}, notice "a1" gets a grey
        // title and no mark-read button.
        auto *card = new MessageItemWidget(notice.objectId, notice.title, notice.content,
                                           notice.date,
                                           read.contains(notice.objectId, Qt::CaseSensitive),
                                           contents);
        listLayout->addWidget(card);
        connect(card, &MessageItemWidget::deleteRequested, this, &MessageCenterDialog::deleteNotice);
        connect(card, &MessageItemWidget::markAsReadRequested, this, &MessageCenterDialog::markAsRead);
    }
    // The trailing stretch keeps the cards packed at the top when they do not fill the area, and
    // it stays last after cards are removed.
    listLayout->addStretch();
}

QStringList MessageCenterDialog::loadIdList(const QString &key)
{
    // Read only. A missing key gives an invalid QVariant, whose toStringList() is empty.
    const QSettings settings(configPath(), QSettings::IniFormat);
    return settings.value(key).toStringList();
}

bool MessageCenterDialog::appendIdToList(const QString &key, const QString &id)
{
    QSettings settings(configPath(), QSettings::IniFormat);
    QStringList ids = settings.value(key).toStringList();
    // A duplicate writes nothing and counts as success, so repeated clicks never grow the list.
    if (ids.contains(id, Qt::CaseSensitive))
        return true;
    ids << id;
    settings.setValue(key, ids);
    // sync writes now, so the status read next reports this write and not some later one.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void MessageCenterDialog::markAsRead(const QString &id)
{
    if (!appendIdToList(QLatin1String(ReadKey), id))
        emit stateNotSaved();
    // Emitted whether or not the write succeeded, because the card on screen has already changed.
    emit messageStateChanged();
}

void MessageCenterDialog::deleteNotice(const QString &id)
{
    // sender() is the card that emitted deleteRequested. If the slot is called without a sender,
    // only the id is stored.
    if (auto *card = qobject_cast<MessageItemWidget *>(sender())) {
        // Taken out of the layout and hidden first, so the other cards close the gap at once.
        listLayout->removeWidget(card);
        card->hide();
        // Deferred, because this slot runs inside the card's own button handler; deleting the card
        // now would destroy an object whose code is still running.
        card->deleteLater();
    }
    if (!appendIdToList(QLatin1String(DeletedKey), id))
        emit stateNotSaved();
    emit messageStateChanged();
}
