/*
 * Builds the search-history drop-down as a frameless tool window. An outer layout's margin leaves
 * room for the shadow, an inner styled panel sits inside it, and the list's items carry custom row
 * widgets. showEntries() rebuilds every row, sizes the window from the anchor's width and the
 * number of rows, and places it under the anchor. A click on an item emits entryPicked with the
 * text stored in the item's UserRole, and a row's delete button emits entryDeleted. Hover styling
 * comes from this object's event filter, which sets a "hovered" property on a row and its label
 * and repolishes both so the style-sheet selectors take effect.
 */
#include "ui/SearchHistoryPopup.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Transparent band around the panel that the drop shadow is drawn into. It becomes 0 when there is
// no shadow.
constexpr int ShadowMargin = 20;
constexpr int PanelPadding = 4; // above the first row and below the last

} // namespace

SearchHistoryPopup::SearchHistoryPopup(QWidget *parent, bool withShadow)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                         | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
    , shadowMargin(withShadow ? ShadowMargin : 0)
{
    // The window is see-through only with a shadow. Without one the margins are 0 and the opaque
    // panel fills the whole window.
    setAttribute(Qt::WA_TranslucentBackground, withShadow);
    // Together with WindowDoesNotAcceptFocus, showing the popup leaves the search box active, so
    // typing goes on.
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(shadowMargin, shadowMargin, shadowMargin, shadowMargin);

    auto *inner = new QFrame(this);
    inner->setObjectName(QStringLiteral("historyPanel"));
    // By name: labels are frames too, and a rule for every QFrame would box each entry. Round
    // corners only where the window's own corners are see-through.
    inner->setStyleSheet(QStringLiteral(
        "QFrame#historyPanel { background-color: #FFFFFF; border: 1px solid #E4E7ED; border-radius: %1px; }")
                             .arg(withShadow ? 8 : 0));
    if (withShadow) {
        // The effect is parented to the panel it decorates, so it is freed with the panel.
        auto *shadow = new QGraphicsDropShadowEffect(inner);
        shadow->setOffset(0, 4);
        shadow->setColor(QColor(0, 0, 0, 30));
        shadow->setBlurRadius(15);
        inner->setGraphicsEffect(shadow);
    }
    outer->addWidget(inner);

    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, PanelPadding, 0, PanelPadding);
    innerLayout->setSpacing(0);

    historyList = new QListWidget(inner);
    historyList->setFrameShape(QFrame::NoFrame);
    // Without focus the list cannot take the keyboard from the search box when a row is clicked.
    historyList->setFocusPolicy(Qt::NoFocus);
    historyList->setMouseTracking(true);
    historyList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    historyList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row widgets draw their own hover box: the item's would lie under them.
    historyList->setStyleSheet(QStringLiteral(
        "QListWidget { background: transparent; border: none; outline: none; }"
        "QListWidget::item { min-height: 36px; border: none; }"
        "QListWidget::item:hover, QListWidget::item:selected { background: transparent; }"
        "QScrollBar:vertical { width: 6px; background: transparent; }"
        "QScrollBar::handle:vertical { background: #DCDFE6; border-radius: 3px; min-height: 20px; }"
        "QScrollBar::handle:vertical:hover { background: #C0C4CC; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"));
    innerLayout->addWidget(historyList);

    // The item has no display text of its own; the entry's text is kept in UserRole by
    // showEntries().
    connect(historyList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        emit entryPicked(item->data(Qt::UserRole).toString());
    });
}

QWidget *SearchHistoryPopup::rowWidget(const QString &text)
{
    // The row has no parent until setItemWidget() places it in the list.
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("historyCustomItem"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral(
        "QWidget#historyCustomItem { background: transparent; border: 1px solid transparent; border-radius: 6px;"
        " margin: 0px 4px 2px 4px; }"
        "QWidget#historyCustomItem[hovered=\"true\"] { background-color: #F2F6FC; border-color: #D9E6F7; }"
        "QWidget#historyCustomItem QLabel { color: black; background: transparent; font-size: 14px;"
        " font-family: 'Microsoft YaHei', 'Noto Sans CJK SC'; }"
        "QWidget#historyCustomItem QLabel[hovered=\"true\"] { color: #0066CC; font-weight: bold; }"));
    // A style sheet cannot select a label by its row's hover state: the row marks itself and
    // its label.
    row->installEventFilter(this);

    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 0, 8, 0);
    layout->setSpacing(0);

    auto *label = new QLabel(text, row);
    label->setAttribute(Qt::WA_TransparentForMouseEvents); // a click reaches the list item
    layout->addWidget(label);
    layout->addStretch();

    auto *remove = new QPushButton(QStringLiteral("×"), row);
    remove->setFixedSize(20, 20);
    remove->setProperty("class", QStringLiteral("glyph"));
    remove->setCursor(Qt::PointingHandCursor);
    remove->setStyleSheet(QStringLiteral(
        "QPushButton { color: #C0C4CC; background: transparent; border: none; font-size: 18px; "
        "font-weight: bold; padding-bottom: 2px; }QPushButton:hover { color: #F56C6C; }"));
    // The lambda holds its own copy of the text, so the signal names the entry this row was built
    // for.
    connect(remove, &QPushButton::clicked, this, [this, text] { emit entryDeleted(text); });
    layout->addWidget(remove);
    return row;
}

bool SearchHistoryPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        auto *row = qobject_cast<QWidget *>(watched);
        // Only rows install this filter, so `watched` is a row. findChild() finds its text label,
        // since the delete button is not a QLabel.
        for (QWidget *marked : {row, static_cast<QWidget *>(watched->findChild<QLabel *>())}) {
            if (!marked)
                continue;
            marked->setProperty("hovered", event->type() == QEvent::Enter);
            // A changed dynamic property does not re-evaluate the style sheet's selectors by
            // itself; unpolish and polish make the [hovered] rules apply.
            marked->style()->unpolish(marked);
            marked->style()->polish(marked);
        }
    }
    // Never consumes the event, so the row still gets its Enter and Leave.
    return QFrame::eventFilter(watched, event);
}

void SearchHistoryPopup::showEntries(const QStringList &texts, QWidget *anchor)
{
    // clear() deletes the old items together with their row widgets before the new rows go in.
    historyList->clear();
    for (const QString &text : texts) {
        auto *item = new QListWidgetItem(historyList);
        item->setData(Qt::UserRole, text);
        // Width 0: only the height is set, and the list gives the row its full width.
        item->setSizeHint(QSize(0, RowHeight));
        historyList->setItemWidget(item, rowWidget(text));
    }

    // Three texts give 3 × 38 = 114 pixels; ten texts give 6 × 38 = 228, and the list scrolls
    // through the rest.
    const int listHeight = qMin(texts.size(), VisibleRows) * RowHeight;
    historyList->setFixedHeight(listHeight);
    // For a 300 pixel box with three entries and a shadow: 300 + 40 = 340 wide and 114 + 8 + 40 =
    // 162 high.
    setFixedSize(anchor->width() + 2 * shadowMargin, listHeight + 2 * PanelPadding + 2 * shadowMargin);
    // The white frame sits flush with the box's left edge, 2 pixels below its bottom edge.
    move(anchor->mapToGlobal(QPoint(-shadowMargin, anchor->height() + 2 - shadowMargin)));
    show();
}
