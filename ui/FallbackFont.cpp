/*
 * Puts Noto Sans CJK SC behind the font's own family as a second family.
 */
#include "ui/FallbackFont.h"

#include <QStringList>

QFont withCjkFallback(QFont font)
{
    font.setFamilies({font.family(), QStringLiteral("Noto Sans CJK SC")});
    return font;
}
