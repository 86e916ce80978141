#pragma once

#include <QObject>

class QFrame;

// Raises the drop shadow of a card while the mouse is over it and lets it rest again when the
// mouse leaves. Acts on frames whose object name begins with "frame_card" and that carry a
// QGraphicsDropShadowEffect.
class CardHoverShadow : public QObject
{
    Q_OBJECT

public:
    explicit CardHoverShadow(QObject *parent = nullptr);

    // Gives the card its resting shadow and starts watching it.
    void watch(QFrame *card);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
