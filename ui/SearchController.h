#pragma once

#include "data/KLineData.h"
#include "data/SearchHistory.h"
#include "ui/ItemSearch.h"

#include <QObject>

#include <functional>

class GoodsNameResolver;
class QLineEdit;
class QTableWidget;
class SearchHistoryPopup;

// The main window's search box: every change of its text searches the whole loaded market
// and lists the hits in the result table (in place of the last analysis); finished texts go
// into the search history, which a click into the box offers in a popup.
class SearchController : public QObject
{
    Q_OBJECT

public:
    using ResolverSource = std::function<const GoodsNameResolver *()>;

    // `popupParent` owns the history popup (the main window). `allData` and the resolver
    // source are the window's own and are read at each search.
    SearchController(QLineEdit *box, QTableWidget *table, const KLineDataMap *allData,
                     ResolverSource resolver, QWidget *popupParent, QObject *parent = nullptr);

    const SearchHistory &history() const { return searchHistory; }
    SearchHistoryPopup *popup() const { return historyPopup; }

public slots:
    void search(const QString &text);
    void addSearchHistory(const QString &text);
    // Rebuilds the popup's rows and shows it under the box; nothing without a history.
    void refreshSearchHistoryList();

signals:
    void statusMessage(const QString &text, int level, int ms);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QStringList searchHeaders();
    static QStringList headersOf(const QTableWidget *table);
    void fillTable(const QVector<SearchHit> &hits);
    void deleteHistoryEntry(const QString &text);
    void reportHistorySaveFailure();

    QLineEdit *searchBox;
    QTableWidget *table;
    QStringList replacedHeaders; // the headers the last search took over
    const KLineDataMap *data;
    ResolverSource resolver;
    SearchHistoryPopup *historyPopup;
    SearchHistory searchHistory;
    ItemSearch itemSearch;
};
