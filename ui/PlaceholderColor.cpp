/*
 * Gives every line edit, plain text edit and rich text edit in the application a placeholder
 * colour taken from its own palette. install() puts one application-wide filter in place, parented
 * to the application, which watches Polish and PaletteChange events on those widgets. For each of
 * the Active, Inactive and Disabled groups it sets PlaceholderText to hintColor(), a per-channel
 * blend of Text towards Base. The palette is written back only when some group differed, so the
 * PaletteChange that setPalette causes passes through again and stops.
 */
#include "ui/PlaceholderColor.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

constexpr double towardsBase = 0.55;

bool showsPlaceholder(const QObject *object)
{
    return qobject_cast<const QLineEdit *>(object) || qobject_cast<const QPlainTextEdit *>(object)
        || qobject_cast<const QTextEdit *>(object);
}

// For example, a text channel of 0 on a base of 255 gives 0 + 255 × 0.55 = 140.25, rounded to 140.
int blend(int from, int to)
{
    return qRound(from + (to - from) * towardsBase);
}

} // namespace

void PlaceholderColor::install()
{
    QCoreApplication *app = QCoreApplication::instance();
    // The filter is a direct child of the application, so finding one there means install() has
    // already run.
    if (!app || app->findChild<PlaceholderColor *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new PlaceholderColor(app));
}

QColor PlaceholderColor::hintColor(const QPalette &palette, int group)
{
    const auto colorGroup = QPalette::ColorGroup(group);
    const QColor text = palette.color(colorGroup, QPalette::Text);
    const QColor base = palette.color(colorGroup, QPalette::Base);
    // The three-argument QColor is opaque, whatever alpha the palette's colours carry.
    return QColor(blend(text.red(), base.red()), blend(text.green(), base.green()),
                  blend(text.blue(), base.blue()));
}

bool PlaceholderColor::eventFilter(QObject *watched, QEvent *event)
{
    // Polish: the style sheet has just set the palette; PaletteChange: someone set it again.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Polish || type == QEvent::PaletteChange) && showsPlaceholder(watched)) {
        // The cast holds because showsPlaceholder() lets only the three text widgets through, and
        // all of them are widgets.
        auto *widget = static_cast<QWidget *>(watched);
        QPalette palette = widget->palette();
        bool changed = false;
        for (int group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QColor hint = hintColor(palette, group);
            if (palette.color(QPalette::ColorGroup(group), QPalette::PlaceholderText) != hint) {
                palette.setColor(QPalette::ColorGroup(group), QPalette::PlaceholderText, hint);
                changed = true;
            }
        }
        if (changed)
            widget->setPalette(palette); // the PaletteChange it sends finds nothing to do
    }
    // The event is never swallowed; the widget still handles its polish or palette change.
    return QObject::eventFilter(watched, event);
}
