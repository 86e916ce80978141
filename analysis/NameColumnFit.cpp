#include "analysis/NameColumnFit.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

NameColumnFit *NameColumnFit::install(QTableView *table, int nameColumn)
{
    auto *fit = table->findChild<NameColumnFit *>(QString(), Qt::FindDirectChildrenOnly);
    if (!fit)
        fit = new NameColumnFit(table);
    fit->name = nameColumn;
    fit->userWidth = 0;
    table->setTextElideMode(Qt::ElideRight);
    table->setWordWrap(false); // a long name is cut on its one line, not broken into two
    table->horizontalHeader()->setStretchLastSection(false); // the name column takes the slack
    fit->applyResizeModes();
    fit->fitHeaderHints();
    fit->scheduleFit();
    return fit;
}

NameColumnFit::NameColumnFit(QTableView *view)
    : QObject(view)
    , table(view)
    , pendingFit(new QTimer(this))
{
    // Figure columns sized to their contents change inside the header's own pass over all
    // sections, which then writes every size it measured, the name column's old one included:
    // the name column is fitted after that pass.
    pendingFit->setSingleShot(true);
    pendingFit->setInterval(0);
    connect(pendingFit, &QTimer::timeout, this, &NameColumnFit::fit);

    QHeaderView *header = table->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &NameColumnFit::onSectionResized);
    connect(header, &QHeaderView::sectionCountChanged, this, [this] {
        applyResizeModes(); // a new section has the header's general mode
        fitHeaderHints();
        scheduleFit();
    });
    connect(table->model(), &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation, int first, int last) {
                if (orientation == Qt::Horizontal)
                    fitHeaderHints(first, last); // a hint that is already right is not set again
            });
    header->installEventFilter(this);
    table->viewport()->installEventFilter(this);
    watchedHeader = header;
    watchedViewport = table->viewport();
}

void NameColumnFit::setFiguresFollowContents(bool followContents)
{
    follow = followContents;
    applyResizeModes();
    scheduleFit();
}

void NameColumnFit::applyResizeModes()
{
    QHeaderView *header = table->horizontalHeader();
    const QHeaderView::ResizeMode figures = follow ? QHeaderView::ResizeToContents : QHeaderView::Interactive;
    for (int section = 0; section < header->count(); ++section) {
        const QHeaderView::ResizeMode mode = section == name ? QHeaderView::Interactive : figures;
        if (header->sectionResizeMode(section) != mode)
            header->setSectionResizeMode(section, mode);
    }
}

void NameColumnFit::fitHeaderHints(int first, int last)
{
    QAbstractItemModel *model = table->model();
    last = last < 0 ? model->columnCount() - 1 : qMin(last, model->columnCount() - 1);
    for (int section = qMax(first, 0); section <= last; ++section) {
        const QSize hint = headerHint(section);
        if (model->headerData(section, Qt::Horizontal, Qt::SizeHintRole).toSize() != hint)
            model->setHeaderData(section, Qt::Horizontal, hint, Qt::SizeHintRole);
    }
}

QSize NameColumnFit::headerHint(int section) const
{
    QHeaderView *header = table->horizontalHeader();
    header->ensurePolished(); // the style sheet's font and padding
    QStyleOptionHeader option;
    option.initFrom(header);
    option.section = section;
    option.orientation = Qt::Horizontal;
    option.textAlignment = header->defaultAlignment();
    option.text = table->model()->headerData(section, Qt::Horizontal).toString();
    option.sortIndicator = QStyleOptionHeader::None;
    return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header);
}

void NameColumnFit::scheduleFit()
{
    pendingFit->start();
}

void NameColumnFit::fit()
{
    QHeaderView *header = table->horizontalHeader();
    if (name < 0 || name >= header->count() || header->isSectionHidden(name))
        return;
    int figures = 0;
    for (int section = 0; section < header->count(); ++section) {
        if (section != name && !header->isSectionHidden(section))
            figures += header->sectionSize(section);
    }
    const int room = table->viewport()->width() - figures;
    const int width = std::max({int(MinimumNameWidth), room, userWidth});
    if (header->sectionSize(name) == width)
        return;
    const QScopedValueRollback<bool> fitNow(fitting, true);
    header->resizeSection(name, width);
}

void NameColumnFit::onSectionResized(int section, int, int newSize)
{
    if (fitting)
        return;
    // Nothing but the user resizes the name column, whose width this fit alone sets.
    if (section == name)
        userWidth = newSize;
    scheduleFit();
}

bool NameColumnFit::eventFilter(QObject *watched, QEvent *event)
{
    // Compared with the pointers kept at the start: while the table is being destroyed its
    // header and viewport still get events, but the table is no longer a QTableView to ask.
    if (watched == watchedHeader) {
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
            fitHeaderHints();
    } else if (watched == watchedViewport) {
        if (event->type() == QEvent::Resize && table->viewport()->width() != lastViewportWidth) {
            lastViewportWidth = table->viewport()->width();
            scheduleFit();
        } else if (event->type() == QEvent::ToolTip && showWholeName(static_cast<QHelpEvent *>(event))) {
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool NameColumnFit::showWholeName(const QHelpEvent *event)
{
    const QModelIndex index = table->indexAt(event->pos());
    if (!index.isValid() || index.column() != name || !index.data(Qt::ToolTipRole).isNull())
        return false;
    // The same measure that sizes a column to its contents: more than the cell has, so cut.
    const QRect cell = table->visualRect(index);
    if (table->sizeHintForIndex(index).width() <= cell.width())
        return false;
    QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), table->viewport(), cell);
    return true;
}
