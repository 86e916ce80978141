#include "ui/ButtonWidth.h"

#include <QPushButton>

void keepTextWidth(QPushButton *button, int least, int most)
{
    button->ensurePolished(); // the style sheet's font and padding
    const int needed = button->sizeHint().width();
    button->setMinimumWidth(qMax(least, needed));
    button->setMaximumWidth(qMax(most, needed));
}
