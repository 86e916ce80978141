/*
 * Builds one notice card: a header row with title and date, the wrapped content, and a row with
 * the mark-read and delete buttons. All texts are set as plain text. The buttons only report the
 * card's id through markAsReadRequested and deleteRequested, leaving storage and removal to the
 * listener. The one exception is marking read, which also switches the card to its read look
 * through setReadState.
 */
#include "cloud/MessageItemWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The #msgCard selector matches the card's object name, so the background and border apply to the
// card itself and not to its child labels. The QPushButton rules reach both buttons.
const char CardStyle[] =
    "#msgCard { background-color: #FFFFFF; border-radius: 8px; border: 1px solid #E2E2E6; }"
    "QPushButton { background-color: #F9F9FB; border: 1px solid #E2E2E6; border-radius: 4px; "
    "padding: 4px 10px; color: #333333; font-size: 12px; }"
    "QPushButton:hover { background-color: #FFFFFF; border: 1px solid #0084FF; color: #0084FF; }";

// Backend texts are shown as they are: no markup is rendered and no link can be followed.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // PlainText stops Qt's automatic detection, which would render text that looks like HTML as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setText(text);
    return label;
}

} // namespace

MessageItemWidget::MessageItemWidget(const QString &id, const QString &title,
                                     const QString &content, const QString &date, bool isRead,
                                     QWidget *parent)
    : QWidget(parent)
    , id(id)
{
    // This is the name CardStyle's #msgCard selector matches.
    setObjectName(QStringLiteral("msgCard"));
    // A plain QWidget paints no style-sheet background without this.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QString::fromLatin1(CardStyle));

    // titleLabel and markReadButton are members because setReadState restyles them later. Both
    // must exist before the call below.
    titleLabel = plainLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    auto *contentLabel = plainLabel(content, this);
    contentLabel->setObjectName(QStringLiteral("contentLabel"));
    contentLabel->setWordWrap(true);
    auto *dateLabel = plainLabel(date, this);
    dateLabel->setObjectName(QStringLiteral("dateLabel"));
    dateLabel->setStyleSheet(QStringLiteral("color: #999999; font-size: 11px;"));
    markReadButton = new QPushButton(QStringLiteral("标记已读"), this);
    markReadButton->setObjectName(QStringLiteral("markReadButton"));
    auto *deleteButton = new QPushButton(QStringLiteral("删除"), this);
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
    // Called before the layout is built, since it only sets a style sheet and visibility.
    setReadState(isRead);

    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout();
    header->addWidget(titleLabel);
    header->addStretch();
    header->addWidget(dateLabel);
    layout->addLayout(header);
    layout->addWidget(contentLabel);
    auto *actions = new QHBoxLayout();
    actions->addStretch();
    actions->addWidget(markReadButton);
    actions->addWidget(deleteButton);
    layout->addLayout(actions);

    connect(markReadButton, &QPushButton::clicked, this, [this] {
        // this->id is the member. The constructor's id parameter is a reference that does not
        // outlive the constructor, and the lambda captures only this.
        emit markAsReadRequested(this->id);
        // The card turns read at once, whatever the listener does with the request.
        setReadState(true);
    });
    connect(deleteButton, &QPushButton::clicked, this, [this] { emit deleteRequested(this->id); });
}

void MessageItemWidget::setReadState(bool isRead)
{
    titleLabel->setStyleSheet(isRead ? QStringLiteral("font-weight: normal; color: #888888;")
                                     : QStringLiteral("font-weight: bold; color: #333333;"));
    // Once read, the card no longer offers the button, so a read notice cannot be marked a second
    // time from this card.
    markReadButton->setVisible(!isRead);
}
