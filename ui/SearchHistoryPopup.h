#pragma once

#include "platform/DesktopCompositing.h"

#include <QFrame>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
class QWidget;

// The drop-down under the search box that offers the search history: one row per text with a
// delete button, at most six rows high (it scrolls for more), each row boxed while the mouse
// is over it. Where the desktop composites windows, a soft shadow lies around a white rounded
// frame; elsewhere the shadow's translucent margin would show black, and the frame is drawn
// plain, flush with the window. A tool window that never takes the focus from the box.
class SearchHistoryPopup : public QFrame
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 38;
    static constexpr int VisibleRows = 6;

    explicit SearchHistoryPopup(QWidget *parent, bool withShadow = DesktopCompositing::isActive());

    // Fills the rows, sizes the popup to `anchor`'s width and shows it right under `anchor`.
    void showEntries(const QStringList &texts, QWidget *anchor);

    QListWidget *list() const { return historyList; }

signals:
    void entryPicked(const QString &text);
    void entryDeleted(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *rowWidget(const QString &text);

    QListWidget *historyList = nullptr;
    int shadowMargin = 0;
};
