#include "ui/SearchHistoryPopup.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

SearchHistoryPopup::SearchHistoryPopup(QWidget *parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                         | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20); // room for the shadow

    auto *inner = new QFrame(this);
    inner->setObjectName(QStringLiteral("historyPanel"));
    // By name: labels are frames too, and a rule for every QFrame would box each entry.
    inner->setStyleSheet(QStringLiteral(
        "QFrame#historyPanel { background-color: #FFFFFF; border: 1px solid #E4E7ED; border-radius: 8px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(inner);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 30));
    shadow->setBlurRadius(15);
    inner->setGraphicsEffect(shadow);
    outer->addWidget(inner);

    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 4, 0, 4);
    innerLayout->setSpacing(0);

    historyList = new QListWidget(inner);
    historyList->setFrameShape(QFrame::NoFrame);
    historyList->setFocusPolicy(Qt::NoFocus);
    historyList->setMouseTracking(true);
    historyList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    historyList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    historyList->setStyleSheet(QStringLiteral(
        "QListWidget { background: transparent; border: none; outline: none; }"
        "QListWidget::item { min-height: 36px; padding-left: 14px; border-radius: 6px;"
        " margin-bottom: 2px; margin-left: 4px; margin-right: 4px; }"
        "QListWidget::item:hover { background-color: #F2F6FC; }"
        "QScrollBar:vertical { width: 6px; background: transparent; }"
        "QScrollBar::handle:vertical { background: #DCDFE6; border-radius: 3px; min-height: 20px; }"
        "QScrollBar::handle:vertical:hover { background: #C0C4CC; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"));
    innerLayout->addWidget(historyList);

    connect(historyList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        emit entryPicked(item->data(Qt::UserRole).toString());
    });
}

QWidget *SearchHistoryPopup::rowWidget(const QString &text)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("historyCustomItem"));
    row->setStyleSheet(QStringLiteral(
        "QWidget#historyCustomItem { background: transparent; }"
        "QWidget#historyCustomItem QLabel { color: black; font-size: 14px; font-family: 'Microsoft YaHei', 'Noto Sans CJK SC'; }"
        "QWidget#historyCustomItem QLabel[hovered=\"true\"] { color: #0066CC; font-weight: bold; }"));
    // A style sheet cannot select a label by its row's hover state: the row marks its label.
    row->installEventFilter(this);

    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 8, 0);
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
    connect(remove, &QPushButton::clicked, this, [this, text] { emit entryDeleted(text); });
    layout->addWidget(remove);
    return row;
}

bool SearchHistoryPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        if (auto *label = watched->findChild<QLabel *>()) {
            label->setProperty("hovered", event->type() == QEvent::Enter);
            label->style()->unpolish(label);
            label->style()->polish(label);
        }
    }
    return QFrame::eventFilter(watched, event);
}

void SearchHistoryPopup::showEntries(const QStringList &texts, QWidget *anchor)
{
    historyList->clear();
    for (const QString &text : texts) {
        auto *item = new QListWidgetItem(historyList);
        item->setData(Qt::UserRole, text);
        item->setSizeHint(QSize(0, RowHeight));
        historyList->setItemWidget(item, rowWidget(text));
    }

    const int listHeight = qMin(texts.size(), VisibleRows) * RowHeight;
    historyList->setFixedHeight(listHeight);
    setFixedSize(anchor->width() + 40, listHeight + 48);
    // With the 20-pixel margins the white frame sits flush with the box's left edge, 2 pixels
    // below its bottom edge.
    move(anchor->mapToGlobal(QPoint(-20, anchor->height() - 18)));
    show();
}
