#pragma once

#include <QObject>

class QHelpEvent;
class QSize;
class QTableView;
class QTimer;

// How a table of items shares its width: every figure column is as wide as its contents, so
// no figure is ever cut; the name column takes the rest of the view's width, never less than
// MinimumNameWidth. A name that does not fit ends in "…" and shows whole in its tooltip. The
// user may still widen the name column by hand; that width holds, also through resizes of
// the window, until the table is filled anew.
//
// A header asks for its text and the style's padding, where the style sheet keeps the sort
// arrow's room; the base style's own room for the arrow would widen every figure column by as
// much again.
//
// One fit lives on each table (as its child) and follows the table's columns as they change.
class NameColumnFit : public QObject
{
    Q_OBJECT

public:
    static constexpr int MinimumNameWidth = 160;

    // The table's fit, made on first use, now for `nameColumn`: sets the columns' sizing and
    // the view's eliding, forgets a width the user gave the name column and fits it again.
    // Call it whenever the table is filled anew.
    static NameColumnFit *install(QTableView *table, int nameColumn);

    // Sizing the figure columns to their contents measures every row on each change of rows,
    // sorting or sort indicator. While many rows are written they keep their widths instead
    // (false), and are sized once when that ends (true).
    void setFiguresFollowContents(bool follow);
    bool figuresFollowContents() const { return follow; }

    int nameColumn() const { return name; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit NameColumnFit(QTableView *table);

    void applyResizeModes();
    // The headers' size hints, of sections `first` to `last` (-1: to the end).
    void fitHeaderHints(int first = 0, int last = -1);
    QSize headerHint(int section) const;
    void scheduleFit();
    void fit();
    void onSectionResized(int section, int oldSize, int newSize);
    // Shows a cut name whole; false when the event is not about one.
    bool showWholeName(const QHelpEvent *event);

    QTableView *table;
    const QObject *watchedHeader = nullptr;
    const QObject *watchedViewport = nullptr;
    QTimer *pendingFit;
    int name = -1;
    bool follow = true;
    bool fitting = false; // the name column is being resized by fit()
    int userWidth = 0;    // what the user dragged the name column to; 0 when untouched
    int lastViewportWidth = -1;
};
