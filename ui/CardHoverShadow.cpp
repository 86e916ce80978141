/*
 * Gives each watched card frame a resting drop shadow and deepens it while the mouse is over the
 * card. One filter object can serve many cards, because the shadow's state lives in each card's
 * own effect.
 */
#include "ui/CardHoverShadow.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>

namespace {

void setShadow(QGraphicsDropShadowEffect *shadow, qreal dy, int alpha, qreal blur)
{
    shadow->setOffset(0, dy);
    shadow->setColor(QColor(0, 0, 0, alpha));
    shadow->setBlurRadius(blur);
}

} // namespace

CardHoverShadow::CardHoverShadow(QObject *parent)
    : QObject(parent)
{
}

void CardHoverShadow::watch(QFrame *card)
{
    auto *shadow = new QGraphicsDropShadowEffect(card);
    setShadow(shadow, 2, 20, 10);
    card->setGraphicsEffect(shadow);
    card->installEventFilter(this);
}

bool CardHoverShadow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        auto *card = qobject_cast<QFrame *>(watched);
        // Frames without the name prefix, or whose effect is not a drop shadow, are left
        // untouched.
        if (card && card->objectName().startsWith(QLatin1String("frame_card"))) {
            if (auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(card->graphicsEffect())) {
                if (event->type() == QEvent::Enter)
                    setShadow(shadow, 6, 40, 20);
                else
                    setShadow(shadow, 2, 20, 10);
            }
        }
    }
    // The base class returns false, so the card still receives its enter and leave events.
    return QObject::eventFilter(watched, event);
}
