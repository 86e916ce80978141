#include "ui/LineEditWidth.h"

#include <QFontMetrics>
#include <QLineEdit>

int lineEditWidthFor(QLineEdit *edit, const QStringList &texts)
{
    edit->ensurePolished(); // the style sheet's font and padding
    const QFontMetrics metrics(edit->font());
    int widest = 0;
    for (const QString &text : texts)
        widest = qMax(widest, metrics.horizontalAdvance(text));
    // The size hint makes room for seventeen 'x'; all the rest of it surrounds the text.
    const int around = edit->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    // A placeholder is drawn clear of the furthest left overhang of the font's characters.
    const int overhang = qMax(0, -metrics.minLeftBearing());
    const int cursor = 2;
    return around + widest + overhang + cursor;
}
