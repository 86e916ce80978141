#pragma once

#include "analysis/FilterCondition.h"
#include "data/GoodsInfo.h"
#include "data/KLineData.h"

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class AccumulationAnalyzer;
class AdvantageKlineAnalyzer;
class BacktestWindow;
class CustomFilterAnalyzer;
class FavoriteManager;
class FavoritesUploader;
class GoodsNameResolver;
class HelpDialog;
class IAnalyzer;
class ItemCategoryIndex;
class KlineAnalysis;
class MarketDownloadController;
class NoticeController;
class ParamDialog;
class QAbstractButton;
class QButtonGroup;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;
class QTimer;
class QVBoxLayout;
class MarketRead;
class SearchController;
class SelectionPanel;
class TransferSlot;
class UpdateController;
class VolumeAnomalyAnalyzer;
class VolumeRankAnalyzer;

namespace Ui {
class MainWindow;
}

// The program's one main window: a frameless window with its own title bar, the filter,
// analysis, parameter and date cards on the left, the result table in the middle and the
// selected item's chart and statistics on the right, above a status bar.
//
// It holds two market data sets: allData (the whole last load) and filteredData (what the
// category, wear and sticker-type filters leave). Filter and analysis-type choices never run
// an analysis; only "应用筛选" does, over filteredData, into the one result table.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Coloured message at the left of the status bar, cleared after `ms` milliseconds unless
    // a later message replaced it first (that one then stays for its own time).
    // Levels: 0 error, 1 warning, 2 success, anything else information.
    void showStatusMessage(const QString &text, int level, int ms);

    static QString statusColor(int level);

    // (Re)loads the market file and the item names, rebuilds the categories, narrows the new
    // market by the category, wear and sticker-type choices on show and runs the chosen
    // analysis on what they leave. A file that cannot be read changes nothing but the status
    // bar, which says so.
    void loadData();
    static QString marketFilePath();

    // Runs the parameter preset dialog (made on first use and kept). No control of the window
    // opens it in this version, so it is a plain method: as a slot its name would have
    // connectSlotsByName look for a widget "pbt_paramSet" and warn.
    void on_pbt_paramSet_clicked();

private slots:
    bool syncParamToIni(); // false, and said, when config.ini could not be written
    void onAnalysisCompleted();
    void onAnalysisError(const QString &error);
    void onDateChanged();
    void on_pbt_applyparam_clicked();
    void on_pbt_today_clicked();
    void on_pbt_preday_clicked();
    void on_pbt_nextday_clicked();
    void on_pbt_defaultdate_clicked();
    void uploadFavoritesIfChanged();
    void onCustomFilterButtonClicked();
    void on_pbt_top_ai_clicked();
    void on_pbt_help_clicked();
    void on_pbt_backtest_clicked();
    void on_pbt_userinfo_clicked(); // MainWindowUserInfo.cpp

private:
    // Takes over a read of the market file and the names that is already under way.
    MainWindow(std::unique_ptr<MarketRead> read, QWidget *parent);

    // Frame
    void setupStatusBar();
    void setupWindowFrame();
    void setupSearchBox();
    void setupCards();
    void setupTitle();
    void setupParamPanelFrame();
    void setupSelectionPanel();

    // Analysis run, date and parameter panel
    void setupDateEdit();
    void connectAnalyzers();
    void buildParamPanel(int id);
    void clearParamPanel();
    void runVolumeRank();
    void runAdvantageKline();
    void runAccumulation();
    void runVolumeAnomaly();
    int currentAnalysisId() const; // the analysis the analysis button names

    // Custom screen: its rule lives in filterConditions and changes only through the dialog.
    void buildCustomFilterPage();
    void openCustomFilterDialog(QLabel *pageLabel);
    void runCustomFilter();

    // Data loading and market filters
    // loadData's work; `starting` for the constructor's first load, which builds the
    // categories beside the first run and shows the first row's chart a moment later.
    void loadMarket(bool starting);
    void rebuildFilteredData();
    // filteredData from the current choices over the loaded market, its count on pbt_nav_all.
    void applyMarketFilters();
    const KLineDataMap &baseSetOf(int categoryId) const;
    void setupCategoryPopup();
    void setupWearPopup();
    void setupStickerTypePopup();
    void setupAnalysisPopup();
    void selectCategory(int id);
    void chooseAnalysis(int id);
    void applyWearFilter(QAbstractButton *button, const QString &text);
    void applyStickerTypeFilter(QAbstractButton *button, const QString &text);
    void applyOptionChoice(const QList<QAbstractButton *> &options, QStringList &selected,
                           QAbstractButton *button, const QString &text);
    QPushButton *createCategoryPopupButton(const QString &key, const QString &text);
    QPushButton *createOptionPopupButton(const QString &key, const QString &text);
    QPushButton *createFilterButton(const char *name, const QString &key, const QString &text,
                                    int row);
    QFrame *createOptionPopup(const QString &namePrefix, const QString &iconKey,
                              const QStringList &options, QList<QAbstractButton *> &buttons);
    void showPopup(QPushButton *button, QFrame *popup);
    void decoratePopupButton(QAbstractButton *button, const QString &key, const QString &text,
                             bool withIndicator);
    void decorateCategoryButton(QAbstractButton *button, const QString &key, const QString &text,
                                int count, bool withIndicator);
    void updateCategoryCounts();
    void setCategoryCount(QObject *button, int count);
    void showDataTimeRange();
    int currentCategoryId() const;

    Ui::MainWindow *ui = nullptr;
    QButtonGroup *categoryGroup = nullptr;
    QFrame *categoryPopup = nullptr;
    QFrame *analysisPopup = nullptr;
    QButtonGroup *analysisGroup = nullptr;
    KlineAnalysis *klineAnalysis = nullptr;
    QLabel *statusMessageLabel = nullptr;
    QTimer *statusClearTimer = nullptr; // one for every message: a new message restarts it
    QLabel *dataRangeLabel = nullptr;
    QLabel *analysisDateLabel = nullptr;

    KLineDataMap allData;
    KLineDataMap filteredData;
    QList<GoodsInfo> goodsList;
    // Every resolver made so far stays alive: an analyzer or window handed an earlier one
    // may still read it after a reload. nameResolver is the newest.
    std::vector<std::unique_ptr<GoodsNameResolver>> nameResolvers;
    GoodsNameResolver *nameResolver = nullptr;

    VolumeRankAnalyzer *volumeRankAnalyzer = nullptr;
    AccumulationAnalyzer *accumulationAnalyzer = nullptr;
    AdvantageKlineAnalyzer *advantageKlineAnalyzer = nullptr;
    VolumeAnomalyAnalyzer *volumeAnomalyAnalyzer = nullptr;
    CustomFilterAnalyzer *customFilterAnalyzer = nullptr;
    QList<FilterCondition> filterConditions;
    QPointer<QLabel> customFilterPageLabel;
    HelpDialog *helpDialog = nullptr;
    ParamDialog *paramDialog = nullptr;
    QPointer<BacktestWindow> backtestWindow; // at most one; it deletes itself when closed
    std::unique_ptr<ItemCategoryIndex> categoryIndex;
    std::unique_ptr<MarketRead> marketRead;

    // Selected item, favorites and search
    FavoriteManager *favoriteManager = nullptr;
    SelectionPanel *selectionPanel = nullptr;
    SearchController *searchController = nullptr;
    QNetworkAccessManager *networkManager = nullptr;
    TransferSlot *transferSlot = nullptr; // the one running transfer: market download or favorites upload
    FavoritesUploader *favoritesUploader = nullptr;
    MarketDownloadController *marketDownload = nullptr;
    UpdateController *updateController = nullptr;
    NoticeController *noticeController = nullptr;

    QGridLayout *paramLayout = nullptr;
    QMap<QString, QLineEdit *> paramEdits;
    QString currentParamGroup;

    QPushButton *wearButton = nullptr;
    QFrame *wearPopup = nullptr;
    QList<QAbstractButton *> wearOptions;
    QStringList selectedWears;
    QPushButton *stickerTypeButton = nullptr;
    QFrame *stickerTypePopup = nullptr;
    QList<QAbstractButton *> stickerTypeOptions;
    QStringList selectedStickerTypes;
};
