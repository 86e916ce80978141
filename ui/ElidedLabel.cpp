#include "ui/ElidedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

// Enough for a character or two and the ellipsis.
constexpr int leastCharacters = 3;

} // namespace

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    setWordWrap(false);
}

QString ElidedLabel::oneLineText() const
{
    const bool rich = textFormat() == Qt::RichText
        || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()));
    QString line = rich ? QTextDocumentFragment::fromHtml(text()).toPlainText() : text();
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

QRect ElidedLabel::textRect() const
{
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

QString ElidedLabel::elided(const QString &line) const
{
    return fontMetrics().elidedText(line, Qt::ElideRight, qMax(0, textRect().width()));
}

QString ElidedLabel::shownText() const
{
    return elided(oneLineText());
}

QSize ElidedLabel::minimumSizeHint() const
{
    ensurePolished();
    const QMargins m = contentsMargins();
    const int around = 2 * margin();
    return QSize(leastCharacters * fontMetrics().averageCharWidth() + m.left() + m.right() + around,
                 fontMetrics().height() + m.top() + m.bottom() + around);
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QString whole = oneLineText();
    const QString shown = elided(whole);
    // Set while painting: text() is not virtual, so this is the first moment a new text or
    // width is known for certain. Changing the tooltip repaints nothing.
    const QString tip = shown == whole ? QString() : whole;
    if (toolTip() != tip)
        setToolTip(tip);
    style()->drawItemText(&painter, textRect(), int(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), shown, foregroundRole());
}
