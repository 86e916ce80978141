#pragma once

#include "data/KLineData.h"

#include <QItemSelection>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class FavoriteManager;
class GoodsNameResolver;
class KLineWidget;
class MarketStatsWidget;

namespace Ui {
class MainWindow;
}

// What the main window does with the selected row of its result table: the embedded K-line
// chart and market statistics of the item, the selected-item label with the item's web page,
// the favorite toggle, the favorites view, previous/next and the pop-out chart.
//
// Every table the window shows keeps the item id in column 1 and the name in column 2. Items
// are looked up in the whole loaded market, never in the filtered part.
class SelectionPanel : public QObject
{
    Q_OBJECT

public:
    using ResolverSource = std::function<const GoodsNameResolver *()>;

    // `allData` and the resolver source are the window's own and are read at each use;
    // `itemPageBase` is the item-price site (empty when not configured).
    SelectionPanel(Ui::MainWindow *form, FavoriteManager *favorites, const KLineDataMap *allData,
                   ResolverSource resolver, const QUrl &itemPageBase, QObject *parent = nullptr);

    QString selectedId() const { return currentId; }
    QUrl itemPageUrl() const { return pageUrl; }
    // The first selected row (-1 when none), the item id in a row, an item's K-lines in the
    // whole market (null when absent) and its display name.
    int firstSelectedRow() const;
    QString idAt(int row) const;
    const QVector<KLineData> *seriesOf(const QString &id) const;
    QString nameOf(const QString &id) const;
    KLineWidget *klineWidget() const;
    MarketStatsWidget *marketStatsWidget() const;

public slots:
    void onTableSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    // Both select the row first when it is not selected yet; the selection then shows both
    // panels, and the chart is not built a second time.
    void showKLineForRow(int row);
    void showMarketStatsForRow(int row);
    // Selects the row and shows its chart and statistics, each built once, also when the row
    // was selected already (the panels then follow the data as it is now).
    void showRow(int row);
    void showPrevious();
    void showNext();
    void popOutChart();
    void removePanels();
    void toggleFavorite();
    void showFavorites();
    void onLabelClicked();

signals:
    void statusMessage(const QString &text, int level, int ms);
    // The favorites view has been filled; the window then uploads a changed favorites file.
    void favoritesShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupResultTable();
    void setFavoriteButton(bool favorite);

    Ui::MainWindow *ui;
    FavoriteManager *favoriteManager;
    const KLineDataMap *data;
    ResolverSource resolver;
    QUrl itemPageBase;

    QString currentId;
    QUrl pageUrl;
    QPointer<KLineWidget> chart;
    QPointer<MarketStatsWidget> stats;
    int selectionShows = 0; // counts the selections that showed the panels
};
