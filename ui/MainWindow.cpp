/*
 * Main window that loads the market K-line data, filters it by category, wear and sticker type,
 * and runs the analysis picked from a popup over the filtered set, with results going to the
 * shared table. Construction wires the UI, popups, analyzers and controllers, then
 * loadMarket(true) finishes the read started before the window existed and performs the first run;
 * later reloads arrive from the download controller through loadData. Analysis parameters live in
 * config.ini: the panel is rebuilt for each analysis, written back on each finished edit and again
 * before each run, and every run reads them back from the file. The chosen category and analysis
 * are dynamic properties on the two main buttons, while allData, filteredData and the current name
 * resolver reach the search, the selection panel and the analyzers through pointers or getters.
 */
#include "ui/MainWindow.h"

#include "analysis/AccumulationAnalyzer.h"
#include "analysis/AdvantageKlineAnalyzer.h"
#include "analysis/CustomFilterAnalyzer.h"
#include "analysis/VolumeAnomalyAnalyzer.h"
#include "analysis/VolumeRankAnalyzer.h"
#include "cloud/FavoritesUploader.h"
#include "cloud/TransferSlot.h"
#include "data/ConfigPath.h"
#include "data/FavoriteManager.h"
#include "data/GoodsNameResolver.h"
#include "data/ItemCategoryIndex.h"
#include "data/KlineAnalysis.h"
#include "data/KlineCache.h"
#include "data/ServiceSettings.h"
#include "platform/FramelessWindowAgent.h"
#include "ui/AnalysisParameters.h"
#include "ui/CardHoverShadow.h"
#include "ui/DataTimeRange.h"
#include "ui/LineEditWidth.h"
#include "ui/MainWindowUi.h"
#include "ui/MarketDownloadController.h"
#include "ui/MarketFilter.h"
#include "ui/MarketRead.h"
#include "ui/NoticeController.h"
#include "ui/ParamFieldEdit.h"
#include "ui/SearchController.h"
#include "ui/SelectionPanel.h"
#include "ui/UpdateController.h"

#include <QAction>
#include <QButtonGroup>
#include <QDateEdit>
#include <QDebug>
#include <QDir>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The default time a status message stays before the clear timer empties the label.
constexpr int StatusMessageMs = 8000;
// The data time range message stays longer than the default.
constexpr int DataRangeMessageMs = 10000;
// Dynamic property names on pbt_nav_all and pbt_analysis_main holding the chosen category and
// analysis ids; a missing property reads as 0.
const char CategoryIdProperty[] = "currentCategoryId";
const char AnalysisIdProperty[] = "currentAnalysisId";
// Shown by syncParamToIni and shown again after a run.
const QString ParamSaveFailedText = QStringLiteral("筛选参数无法保存到 config.ini");

// The last moment of a day: analyzers keep every K-line stamped up to it.
QDateTime endOfDay(const QDate &date)
{
    return QDateTime(date, QTime(23, 59, 59));
}

// A popup window holding an inner frame "categoryPopupBg" whose layout takes the entries.
QFrame *createPopupFrame(QWidget *parent, QVBoxLayout **entryLayout)
{
    // Qt::Popup closes the frame on a click outside it; the translucent outer frame lets the inner
    // frame's drop shadow show around the entries.
    auto *popup = new QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    popup->setAttribute(Qt::WA_TranslucentBackground);
    auto *outer = new QVBoxLayout(popup);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *background = new QFrame(popup);
    // entryLayoutOf finds this inner frame by this object name, so the two must stay in step.
    background->setObjectName(QStringLiteral("categoryPopupBg"));
    auto *shadow = new QGraphicsDropShadowEffect(background);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 30));
    shadow->setBlurRadius(15);
    background->setGraphicsEffect(shadow);
    outer->addWidget(background);

    *entryLayout = new QVBoxLayout(background);
    (*entryLayout)->setContentsMargins(6, 6, 6, 6);
    (*entryLayout)->setSpacing(2);
    return popup;
}

// Precondition: the popup comes from createPopupFrame, which names the inner frame and gives it
// its vertical layout.
QVBoxLayout *entryLayoutOf(QFrame *popup)
{
    auto *background = popup->findChild<QFrame *>(QStringLiteral("categoryPopupBg"));
    return qobject_cast<QVBoxLayout *>(background->layout());
}

// A label inside a button that leaves the mouse to the button.
QLabel *createButtonLabel(QAbstractButton *button, const char *name, const QString &text)
{
    auto *label = new QLabel(text, button);
    label->setObjectName(QString::fromLatin1(name));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Icon, text and an empty slate: any earlier count or indicator labels are removed.
void resetButtonDecoration(QAbstractButton *button, const QString &key, const QString &text)
{
    // Each label widget is deleted before its layout item, and the layout goes last: a widget
    // holds only one layout, and createButtonLayout sets a new one afterwards.
    if (QLayout *layout = button->layout()) {
        while (QLayoutItem *item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        delete layout;
    }
    QIcon icon;
    // The Off/On pair swaps the icon with the checked state; key "wear", for example, gives
    // :/res/wear_normal.svg and :/res/wear_active.svg.
    icon.addFile(QStringLiteral(":/res/%1_normal.svg").arg(key), QSize(20, 20), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/res/%1_active.svg").arg(key), QSize(20, 20), QIcon::Normal, QIcon::On);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setText(QStringLiteral("  ") + text);
}

QHBoxLayout *createButtonLayout(QAbstractButton *button)
{
    auto *layout = new QHBoxLayout(button);
    // A leading stretch and a right margin of 12 push the labels added later to the button's right
    // edge.
    layout->setContentsMargins(0, 0, 12, 0);
    layout->addStretch();
    return layout;
}

} // namespace

// The market file and the item names are read on other threads while the window is built,
// from before its first widget: making that widget sets up the style and fonts.
MainWindow::MainWindow(QWidget *parent)
    : MainWindow(MarketRead::started(marketFilePath()), parent)
{
}

// The read was started by the delegating constructor; loadMarket finishes it.
MainWindow::MainWindow(std::unique_ptr<MarketRead> read, QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , marketRead(std::move(read))
{
    ui->setupUi(this);
    // Must come first: onDateChanged writes analysisDateLabel, and loadMarket shows messages
    // through the label and timer made here.
    setupStatusBar();

    // With click focus, a click on empty window space takes the focus, which ends editing in a
    // parameter field and so fires its save to the ini.
    setFocusPolicy(Qt::ClickFocus);
    ui->centralwidget->setFocusPolicy(Qt::ClickFocus);
    ui->titleBar->setFocusPolicy(Qt::ClickFocus);

    setupWindowFrame();
    setupSearchBox();
    setupCards();

    // The category popup exists before loadMarket, whose updateCategoryCounts writes the popup's
    // counts.
    setupCategoryPopup();
    setupWearPopup();
    setupStickerTypePopup();

    // The analyzers exist before setupDateEdit hands them the result table and the first end date.
    klineAnalysis = new KlineAnalysis(this);
    volumeRankAnalyzer = new VolumeRankAnalyzer(this);
    accumulationAnalyzer = new AccumulationAnalyzer(this);
    advantageKlineAnalyzer = new AdvantageKlineAnalyzer(this);
    volumeAnomalyAnalyzer = new VolumeAnomalyAnalyzer(this);
    customFilterAnalyzer = new CustomFilterAnalyzer(this);
    // The index must exist before loadMarket builds it and baseSetOf reads its maps.
    categoryIndex = std::make_unique<ItemCategoryIndex>();
    // setupSelectionPanel passes the manager on and reads its file path, so it is made first.
    favoriteManager = new FavoriteManager(this);

    ui->label_selected_id->setCursor(Qt::PointingHandCursor);
    ui->label_selected_id->hide();

    // Makes paramLayout, which buildParamPanel fills during loadMarket.
    setupParamPanelFrame();

    setupDateEdit();
    setupSelectionPanel();
    // Connected before the first run, so its completion message or error box reaches the window.
    connectAnalyzers();
    setupTitle();
    // The first load's run happens before the analysis popup sets the analysis id,
    // so it reads the id as 0: the volume rank.
    loadMarket(true);
    // Sets the id property to 0, the same value the first run has already used.
    setupAnalysisPopup();

    // Market-file check, 30-minute poll and download; the download shares the transfer slot.
    // While the window holds no market (none could be read; a failed reload keeps the one
    // held), the stamp counts for nothing and the button offers the download.
    marketDownload = new MarketDownloadController(
        ui->pbt_download, networkManager, transferSlot,
        ServiceSettings().url(ServiceSettings::BucketBaseUrl, QStringLiteral("/upload/test.bin")),
        marketFilePath(), [this] { return !allData.isEmpty(); }, this);
    connect(marketDownload, &MarketDownloadController::statusMessage, this, &MainWindow::showStatusMessage);
    // A replaced market file reloads through loadMarket(false), which takes the downloaded map
    // instead of reading the file again.
    connect(marketDownload, &MarketDownloadController::marketReplaced, this, &MainWindow::loadData);

    updateController = new UpdateController(this);
    noticeController = new NoticeController(ui->pbt_sysmessage, this);
    connect(noticeController, &NoticeController::statusMessage, this, &MainWindow::showStatusMessage);
}

MainWindow::~MainWindow()
{
    // The widgets ui points to are children of the window and are freed with it; only the Ui
    // struct is deleted here.
    delete ui;
}

void MainWindow::setupStatusBar()
{
    statusMessageLabel = new QLabel(this);
    dataRangeLabel = new QLabel(this);
    analysisDateLabel = new QLabel(this);
    statusMessageLabel->setObjectName(QStringLiteral("statusMessageLabel"));
    dataRangeLabel->setObjectName(QStringLiteral("dataRangeLabel"));
    analysisDateLabel->setObjectName(QStringLiteral("analysisDateLabel"));

    // Expanding with stretch 1 lets the message take the spare width on the left while the two
    // permanent labels stay at the right.
    statusMessageLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    statusClearTimer = new QTimer(this);
    // Single shot, restarted by each showStatusMessage, so a newer message gets its full time and
    // an older timeout cannot clear it early.
    statusClearTimer->setSingleShot(true);
    connect(statusClearTimer, &QTimer::timeout, statusMessageLabel, &QLabel::clear);
    ui->statusBar->addWidget(statusMessageLabel, 1);

    ui->statusBar->setStyleSheet(QStringLiteral(
        "QStatusBar::item {   border: none;}"
        "QLabel {   color: #666666;   font-family: 'Microsoft YaHei', 'Noto Sans CJK SC';}"));
    analysisDateLabel->setStyleSheet(
        QStringLiteral("QLabel { padding-left: 30px; padding-right: 10px; }"));

    dataRangeLabel->setText(QStringLiteral("数据范围：--"));
    analysisDateLabel->setText(QStringLiteral("分析日期：--"));
    ui->statusBar->addPermanentWidget(dataRangeLabel);
    ui->statusBar->addPermanentWidget(analysisDateLabel);
}

void MainWindow::setupWindowFrame()
{
    auto *agent = FramelessWindowAgent::install(this, ui->titleBar, ui->pbt_minimize, ui->pbt_maximize, ui->pbt_close);
    // Controls inside the title bar take the mouse instead of moving the window.
    for (QWidget *control : {static_cast<QWidget *>(ui->pbt_download), static_cast<QWidget *>(ui->dateEdit),
                             static_cast<QWidget *>(ui->pbt_showmyfavorites), static_cast<QWidget *>(ui->pbt_help),
                             static_cast<QWidget *>(ui->lineEdit_search), static_cast<QWidget *>(ui->pbt_userinfo),
                             static_cast<QWidget *>(ui->pbt_backtest), static_cast<QWidget *>(ui->pbt_top_ai),
                             static_cast<QWidget *>(ui->pbt_sysmessage)})
        agent->setHitTestVisible(control);
}

void MainWindow::setupSearchBox()
{
    auto *searchAction = new QAction(QIcon(QStringLiteral(":/res/search.svg")),
                                     QStringLiteral("搜索饰品名称"), this);
    ui->lineEdit_search->addAction(searchAction, QLineEdit::LeadingPosition);
    ui->lineEdit_search->setClearButtonEnabled(true);
    // Room for the whole hint beside the search icon, however narrow the window.
    ui->lineEdit_search->setMinimumWidth(
        lineEditWidthFor(ui->lineEdit_search, {ui->lineEdit_search->placeholderText()}));

    // Searches the whole market (allData), with the newest name table.
    searchController = new SearchController(ui->lineEdit_search, ui->tableWidget, &allData,
                                            [this] { return nameResolver; }, this, this);
    connect(searchController, &SearchController::statusMessage, this, &MainWindow::showStatusMessage);
}

void MainWindow::setupCards()
{
    auto *hover = new CardHoverShadow(this);
    for (QFrame *card : {ui->frame_card_1, ui->frame_card_2, ui->frame_card_3, ui->frame_card_4,
                         ui->frame_card_5, ui->frame_card_6, ui->frame_card_7})
        hover->watch(card);
}

void MainWindow::setupSelectionPanel()
{
    const ServiceSettings services;
    // The panel gets &allData and a getter for the resolver, so it sees each reload without being
    // told.
    selectionPanel = new SelectionPanel(ui, favoriteManager, &allData, [this] { return nameResolver; },
                                        services.url(ServiceSettings::ItemPageBaseUrl), this);
    connect(selectionPanel, &SelectionPanel::statusMessage, this, &MainWindow::showStatusMessage);
    // Each showing of the favourites uploads the favourites file if it has changed.
    connect(selectionPanel, &SelectionPanel::favoritesShown, this, &MainWindow::uploadFavoritesIfChanged);

    // The manager and the transfer slot made here are reused by the market download controller at
    // the end of the constructor, so this step must come before it.
    networkManager = new QNetworkAccessManager(this);
    transferSlot = new TransferSlot(this);
    favoritesUploader = new FavoritesUploader(networkManager, transferSlot, services, this);
    // A file unchanged since the start is not uploaded.
    favoritesUploader->markUploaded(favoriteManager->filePath());
}

void MainWindow::uploadFavoritesIfChanged()
{
    favoritesUploader->uploadIfChanged(favoriteManager->filePath());
}

void MainWindow::setupTitle()
{
    const QPixmap logo(QStringLiteral(":/res/Trevano.png"));
    // A logo missing from the resources leaves the label as it is.
    if (!logo.isNull())
        ui->label->setPixmap(logo.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    ui->label_2->setText(QStringLiteral("Trevano"));
    ui->label_2->setStyleSheet(QStringLiteral(
        "font-family: 'Microsoft YaHei', 'Noto Sans CJK SC'; font-size: 24px; font-weight: bold; color: #333333;"));
}

QString MainWindow::statusColor(int level)
{
    // Callers use 0 for failures, 1 for warnings such as a refused future date, and 2 for success;
    // any other level takes the default colour.
    switch (level) {
    case 0: // the dialogs' error red, 5.6:1 on the status bar
        return QStringLiteral("#C62828");
    case 1:
        return QStringLiteral("#fb8c00");
    case 2:
        return QStringLiteral("#43a047");
    default:
        return QStringLiteral("#1976d2");
    }
}

void MainWindow::showStatusMessage(const QString &text, int level, int ms)
{
    statusMessageLabel->setStyleSheet(
        QStringLiteral("color:%1;font-weight:bold;").arg(statusColor(level)));
    statusMessageLabel->setText(text);
    // The message stays for ms, counted from now.
    statusClearTimer->start(ms);
}

void MainWindow::setupParamPanelFrame()
{
    ui->frame_card_2->setStyleSheet(
        QStringLiteral("QLabel { font: 12px '宋体', 'Noto Sans CJK SC'; }"
                       "QLineEdit { font: bold 14px '等线', 'Noto Sans CJK SC'; }"));
    // paramLayout belongs to paramPanel and serves every analysis; only its items are swapped.
    paramLayout = new QGridLayout(ui->paramPanel);
    paramLayout->setContentsMargins(15, 20, 15, 20);
    paramLayout->setHorizontalSpacing(15);
    paramLayout->setVerticalSpacing(15);
    // Spare width is shared 3:2 between the label column and the edit column.
    paramLayout->setColumnStretch(0, 3);
    paramLayout->setColumnStretch(1, 2);
    // Wide enough for every analysis' fields: the table and the chart stay where they are.
    ui->gridLayout->setColumnMinimumWidth(0, paramPanelLeastWidth(ui->frame_card_2, paramLayout));
}

// ---- Analysis date -------------------------------------------------------------------------

void MainWindow::setupDateEdit()
{
    ui->dateEdit->setCalendarPopup(true);
    ui->dateEdit->setDate(QDate::currentDate().addDays(-1));
    ui->dateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    connect(ui->dateEdit, &QDateEdit::dateChanged, this, &MainWindow::onDateChanged);
    // Called once by hand because setDate above ran before the connection: it fills both date
    // labels and gives the analyzers their first end date.
    onDateChanged();

    volumeRankAnalyzer->setResultWidget(ui->tableWidget);
    accumulationAnalyzer->setResultWidget(ui->tableWidget);
    volumeAnomalyAnalyzer->setResultWidget(ui->tableWidget);
    advantageKlineAnalyzer->setResultWidget(ui->tableWidget);
}

// A new date only reaches the analyzers; the next run uses it.
void MainWindow::onDateChanged()
{
    const QDate date = ui->dateEdit->date();
    const QString text = date.toString(QStringLiteral("yyyy-MM-dd"));
    ui->lbl_date->setText(QStringLiteral("分析截止日期:%1").arg(text));
    analysisDateLabel->setText(QStringLiteral("分析日期：%1").arg(text));

    // A chosen day D gives D 23:59:59, so bars from any time on D count.
    const QDateTime end = endOfDay(date);
    // The null checks keep the slot harmless if it fires before an analyzer exists.
    if (volumeRankAnalyzer)
        volumeRankAnalyzer->setEndDate(end);
    if (accumulationAnalyzer)
        accumulationAnalyzer->setAnalysisDate(end);
    if (volumeAnomalyAnalyzer)
        volumeAnomalyAnalyzer->setEndDate(end);
    if (advantageKlineAnalyzer)
        advantageKlineAnalyzer->setAnalysisDate(end);
}

void MainWindow::on_pbt_defaultdate_clicked()
{
    ui->dateEdit->setDate(QDate::currentDate().addDays(-1));
}

void MainWindow::on_pbt_preday_clicked()
{
    ui->dateEdit->setDate(ui->dateEdit->date().addDays(-1));
}

void MainWindow::on_pbt_today_clicked()
{
    ui->dateEdit->setDate(QDate::currentDate());
}

void MainWindow::on_pbt_nextday_clicked()
{
    const QDate next = ui->dateEdit->date().addDays(1);
    // Stepping forward stops at today: today itself is allowed, and a later day is refused with a
    // warning.
    if (next > QDate::currentDate()) {
        showStatusMessage(QStringLiteral("不能设置未来日期"), 1, StatusMessageMs);
        return;
    }
    ui->dateEdit->setDate(next);
}

// ---- Analysis run --------------------------------------------------------------------------

void MainWindow::connectAnalyzers()
{
    // The custom filter analyzer is connected as well; onAnalysisCompleted shows no message for it
    // but still hides the favourite button.
    for (IAnalyzer *analyzer : std::initializer_list<IAnalyzer *>{
             volumeRankAnalyzer, accumulationAnalyzer, advantageKlineAnalyzer, volumeAnomalyAnalyzer,
             customFilterAnalyzer}) {
        connect(analyzer, &IAnalyzer::analysisCompleted, this, &MainWindow::onAnalysisCompleted);
        connect(analyzer, &IAnalyzer::analysisError, this, &MainWindow::onAnalysisError);
    }
}

void MainWindow::on_pbt_applyparam_clicked()
{
    // Both are set only by a successful load. An empty filtered set, whether nothing is loaded or
    // the filters leave no item, also stops here with the load-data warning.
    if (filteredData.isEmpty() || !nameResolver) {
        QMessageBox::warning(this, QStringLiteral("警告"), QStringLiteral("请先加载数据！"));
        return;
    }
    {
        // Signals are blocked, so nothing that listens to the box's text reacts to this clear.
        const QSignalBlocker blocker(ui->lineEdit_search);
        ui->lineEdit_search->clear();
    }
    // The panel is written first, so the run reads exactly what the panel shows.
    const bool paramsSaved = syncParamToIni();

    // The id comes from the button property; an unknown id runs nothing but still repeats a save
    // failure below.
    switch (currentAnalysisId()) {
    case VolumeRankAnalysis:
        runVolumeRank();
        break;
    case AdvantageKlineAnalysis:
        runAdvantageKline();
        break;
    case AccumulationAnalysis:
        runAccumulation();
        break;
    case VolumeAnomalyAnalysis:
        runVolumeAnomaly();
        break;
    case CustomFilterAnalysis:
        runCustomFilter();
        break;
    default:
        break;
    }
    if (!paramsSaved) // said again: the run's own message has just replaced it
        showStatusMessage(ParamSaveFailedText, 0, StatusMessageMs);
}

void MainWindow::runVolumeRank()
{
    // Each run opens config.ini afresh, so it sees what syncParamToIni has just written.
    QSettings settings(configPath(), QSettings::IniFormat);
    const auto p = AnalysisParameters::readVolumeRank(settings);
    // The analyzer keeps a pointer to filteredData, which later filter changes rewrite in place.
    volumeRankAnalyzer->setDataSource(&filteredData);
    volumeRankAnalyzer->setNameResolver(nameResolver);
    volumeRankAnalyzer->setMinVolume(p.minVolume);
    volumeRankAnalyzer->setMinPrice(p.minPrice);
    volumeRankAnalyzer->setMaxVolume(p.maxVolume);
    volumeRankAnalyzer->setMaxPrice(p.maxPrice);
    volumeRankAnalyzer->analyze();
}

void MainWindow::runAdvantageKline()
{
    QSettings settings(configPath(), QSettings::IniFormat);
    const auto p = AnalysisParameters::readAdvantageKline(settings);
    advantageKlineAnalyzer->setDataSource(&filteredData);
    advantageKlineAnalyzer->setNameResolver(nameResolver);
    advantageKlineAnalyzer->setMinVolume(p.minVolume);
    advantageKlineAnalyzer->setMinPrice(p.minPrice);
    advantageKlineAnalyzer->setDays(p.days);
    advantageKlineAnalyzer->analyze();
}

void MainWindow::runAccumulation()
{
    QSettings settings(configPath(), QSettings::IniFormat);
    accumulationAnalyzer->setDataSource(&filteredData);
    accumulationAnalyzer->setNameResolver(nameResolver);
    accumulationAnalyzer->setCriteria(AnalysisParameters::readAccumulation(settings));
    accumulationAnalyzer->analyze();
}

void MainWindow::runVolumeAnomaly()
{
    QSettings settings(configPath(), QSettings::IniFormat);
    const auto p = AnalysisParameters::readVolumeAnomaly(settings);
    volumeAnomalyAnalyzer->setDataSource(&filteredData);
    volumeAnomalyAnalyzer->setNameResolver(nameResolver);
    volumeAnomalyAnalyzer->setPeriodDays(p.periodDays);
    volumeAnomalyAnalyzer->setMultiple(p.multiple);
    volumeAnomalyAnalyzer->setMinVolume(p.minVolume);
    volumeAnomalyAnalyzer->setMinPrice(p.minPrice);
    // The lower bounds of the change and amplitude ranges are fixed at 0; only the maxima come
    // from the settings.
    volumeAnomalyAnalyzer->setChangeRange(0.0, p.changeMax);
    volumeAnomalyAnalyzer->setAmplitudeRange(0.0, p.amplitudeMax);
    volumeAnomalyAnalyzer->analyze();
}

// A button without the property yet (while the constructor's first load runs) names the first.
int MainWindow::currentAnalysisId() const
{
    return ui->pbt_analysis_main->property(AnalysisIdProperty).toInt();
}

void MainWindow::onAnalysisCompleted()
{
    // The table's row count at this point becomes %1 in the message.
    const int rows = ui->tableWidget->rowCount();
    QString message;
    // sender() tells the analyzers apart, since they all share this slot; the custom filter gets
    // no message, so the status bar keeps its text.
    if (sender() == volumeRankAnalyzer)
        message = QStringLiteral("成交量排名分析完成，共筛选出 %1 个活跃饰品。");
    else if (sender() == accumulationAnalyzer)
        message = QStringLiteral("单日成交量倍增分析完成，共捕获 %1 个放量信号。");
    else if (sender() == advantageKlineAnalyzer)
        message = QStringLiteral("连续红K分析完成，共找到 %1 个强势连红饰品。");
    else if (sender() == volumeAnomalyAnalyzer)
        message = QStringLiteral("区间成交量倍增分析完成，共发现 %1 个异动天数。");
    if (!message.isEmpty())
        showStatusMessage(message.arg(rows), 2, StatusMessageMs);
    ui->pbt_favorite->hide();
}

void MainWindow::onAnalysisError(const QString &error)
{
    QString title;
    if (sender() == volumeRankAnalyzer)
        title = QStringLiteral("成交量排名分析错误");
    else if (sender() == accumulationAnalyzer)
        title = QStringLiteral("单日成交量倍增分析错误");
    else if (sender() == advantageKlineAnalyzer)
        title = QStringLiteral("连续红K分析错误");
    else if (sender() == volumeAnomalyAnalyzer)
        title = QStringLiteral("区间成交量倍增分析错误");
    else if (sender() == customFilterAnalyzer)
        title = QStringLiteral("自定义筛选分析错误");
    // An unknown sender gets no box, but the favourite button is still hidden.
    if (!title.isEmpty())
        QMessageBox::critical(this, title, error);
    ui->pbt_favorite->hide();
}

// ---- Parameter panel -----------------------------------------------------------------------

void MainWindow::clearParamPanel()
{
    while (QLayoutItem *item = paramLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Out of the tree at once, so nothing finds the old fields until they are gone.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // Spacer items have no widget and go with their item.
        delete item;
    }
    // paramEdits pointed at the fields just deleted; clearing it keeps syncParamToIni from reading
    // them.
    paramEdits.clear();
}

void MainWindow::buildParamPanel(int id)
{
    clearParamPanel();
    // The group syncParamToIni writes; it is set for the custom filter page as well.
    currentParamGroup = AnalysisParameters::groupName(id);
    if (id == CustomFilterAnalysis) {
        // Returns before the ini loop: the custom page is built by buildCustomFilterPage alone.
        buildCustomFilterPage();
        return;
    }

    QSettings settings(configPath(), QSettings::IniFormat);
    // Each field's stored value is read from this analysis' group and shown as display text.
    settings.beginGroup(currentParamGroup);
    int row = 0;
    for (const ParamField &field : AnalysisParameters::fields(id)) {
        auto *label = new QLabel(field.label, ui->paramPanel);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

        QLineEdit *edit = createParamEdit(
            field, AnalysisParameters::displayText(settings.value(field.key)), ui->paramPanel);
        // Each finished edit writes the whole panel, not just this field.
        connect(edit, &QLineEdit::editingFinished, this, &MainWindow::syncParamToIni);

        paramLayout->addWidget(label, row, 0);
        paramLayout->addWidget(edit, row, 1);
        // Keyed by ini key, the name under which syncParamToIni writes each value.
        paramEdits.insert(field.key, edit);
        ++row;
    }
    settings.endGroup();
    // A spacer in the row after the last field, spanning both columns, pushes the fields to the
    // top.
    paramLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding),
                         row, 0, 1, 2);
}

bool MainWindow::syncParamToIni()
{
    // Before any panel is built there is nothing to save; this counts as success, so no failure
    // message shows.
    if (currentParamGroup.isEmpty())
        return true;
    QMap<QString, QString> texts;
    for (auto it = paramEdits.cbegin(); it != paramEdits.cend(); ++it)
        texts.insert(it.key(), it.value()->text());
    QSettings settings(configPath(), QSettings::IniFormat);
    // The whole group is written in one call; on false the message is shown here and the caller
    // may show it again.
    if (AnalysisParameters::writeGroup(settings, currentParamGroup, texts))
        return true;
    showStatusMessage(ParamSaveFailedText, 0, StatusMessageMs);
    return false;
}

// ---- Data loading --------------------------------------------------------------------------

QString MainWindow::marketFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Creates the app data folder if it is missing, so a later write of the file has a place to
    // go; its result is not checked.
    QDir().mkpath(folder);
    return folder + QStringLiteral("/kline_cache.bin");
}

void MainWindow::loadData()
{
    // Slot for marketReplaced: the reload path of loadMarket.
    loadMarket(false);
}

void MainWindow::loadMarket(bool starting)
{
    // A finished download hands over the market as its check read it: no second read.
    KLineDataMap loaded;
    // During construction marketDownload is still null, so the first load always uses the file
    // read.
    const bool downloaded = marketDownload && marketDownload->takeDownloadedMarket(loaded);
    // Construction started the read already; a reload starts it here.
    if (!marketRead->isStarted())
        marketRead->start(downloaded ? QString() : marketFilePath());
    KLineDataMap read;
    QList<GoodsInfo> goods;
    const bool fileRead = marketRead->finish(read, goods);
    // A file that cannot be read leaves the previous load in place, whole: data sets,
    // resolver, categories and counts keep agreeing with each other.
    if (!downloaded && !fileRead) {
        showStatusMessage(QStringLiteral("行情数据文件 kline_cache.bin 无法读取（缺失、损坏或版本不符）"), 0,
                          StatusMessageMs);
        return;
    }
    // A downloaded map replaces allData even when the read failed: downloaded true with fileRead
    // false still gets here.
    allData = downloaded ? std::move(loaded) : std::move(read);

    goodsList = goods;
    // Each load adds a resolver and keeps the earlier ones alive in nameResolvers, so any holder
    // of an older resolver pointer still has a live object.
    nameResolvers.push_back(std::make_unique<GoodsNameResolver>(goodsList));
    nameResolver = nameResolvers.back().get();

    // The index gets the new resolver before it is built.
    categoryIndex->setNameResolver(nameResolver);
    // While the window is built nothing else can reach the index, so the first table need not
    // wait for it; the counts follow the run.
    QFuture<void> categories;
    if (starting) {
        filteredData = allData; // no choice has been made yet: every item
        // Runs on a pool thread during the first run below; the main thread does not touch
        // categoryIndex until waitForFinished.
        categories = QtConcurrent::run([this] { categoryIndex->build(allData); });
    } else {
        // On a reload the index is rebuilt on this thread, because applyMarketFilters reads its
        // maps through baseSetOf.
        categoryIndex->build(allData);
        updateCategoryCounts();
        // The category, wear and sticker-type choices on show stay in force over the new
        // market, and the run below works on what they leave. The run clears the search box
        // itself, without the search's reaction to it.
        applyMarketFilters();
    }

    showStatusMessage(QStringLiteral("数据加载完成！"), 2, StatusMessageMs);
    showDataTimeRange();
    // The panel edits the group of the analysis that the run below uses.
    buildParamPanel(currentAnalysisId());
    // The run itself: it also clears the search box silently and saves the panel first.
    on_pbt_applyparam_clicked();
    if (!starting) {
        // After a reload the first row is shown at once if the run left any.
        if (ui->tableWidget->rowCount() > 0)
            selectionPanel->showRow(0);
        return;
    }
    // Blocks until the background build ends, by which time the first table is already filled.
    categories.waitForFinished();
    updateCategoryCounts();
    // While the window is built, the first row's chart and statistics follow as soon as events
    // are handled: the first table does not wait for them.
    QTimer::singleShot(0, selectionPanel, [this] {
        if (ui->tableWidget->rowCount() > 0 && ui->tableWidget->selectionModel()->selectedRows().isEmpty())
            selectionPanel->showRow(0);
    });
}

void MainWindow::showDataTimeRange()
{
    // An empty market gets a warning and leaves the range label as it was.
    if (allData.isEmpty()) {
        showStatusMessage(QStringLiteral("暂无数据"), 1, StatusMessageMs);
        return;
    }
    const DataTimeRange range = DataTimeRange::of(allData);
    // found is false when no bar carries a valid time stamp.
    if (!range.found) {
        showStatusMessage(QStringLiteral("数据中没有有效的时间戳"), 1, StatusMessageMs);
        return;
    }
    const QString timeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QString dateFormat = QStringLiteral("yyyy-MM-dd");
    showStatusMessage(QStringLiteral("数据时间范围：%1 至 %2")
                          .arg(range.earliest.toString(timeFormat), range.latest.toString(timeFormat)),
                      2, DataRangeMessageMs);
    dataRangeLabel->setText(QStringLiteral("数据范围：%1 ~ %2")
                                .arg(range.earliest.toString(dateFormat), range.latest.toString(dateFormat)));

    const QString rule(44, QLatin1Char('='));
    qDebug().noquote() << rule;
    qDebug().noquote() << QStringLiteral("数据时间范围统计");
    qDebug().noquote() << QStringLiteral("最早数据时间：") << range.earliest.toString(timeFormat);
    qDebug().noquote() << QStringLiteral("最晚数据时间：") << range.latest.toString(timeFormat);
    // daysTo counts the calendar days between the two stamps.
    qDebug().noquote() << QStringLiteral("时间跨度天数：") << range.earliest.daysTo(range.latest);
    qDebug().noquote() << QStringLiteral("饰品总数：") << allData.size();
    qDebug().noquote() << rule;
}

// ---- Market filters ------------------------------------------------------------------------

int MainWindow::currentCategoryId() const
{
    // Set by selectCategory; 0, the whole market, before any choice.
    return ui->pbt_nav_all->property(CategoryIdProperty).toInt();
}

const KLineDataMap &MainWindow::baseSetOf(int categoryId) const
{
    // Ids follow the button order in setupCategoryPopup, 0 all through 6 other; any id outside
    // 0..5 falls to the other map.
    switch (categoryId) {
    case 0:
        return allData;
    case 1:
        return categoryIndex->weaponMap();
    case 2:
        return categoryIndex->stickerMap();
    case 3:
        return categoryIndex->knifeMap();
    case 4:
        return categoryIndex->glovesMap();
    case 5:
        return categoryIndex->boxMap();
    default:
        return categoryIndex->otherMap();
    }
}

void MainWindow::rebuildFilteredData()
{
    // Unlike the run's clear, this one is not blocked, so the box's listeners see it.
    ui->lineEdit_search->clear();
    applyMarketFilters();
}

void MainWindow::applyMarketFilters()
{
    const int id = currentCategoryId();
    // The category, wear and sticker-type choices combine; for id 0 the base set is the whole
    // market.
    filteredData = MarketFilter::apply(baseSetOf(id), id, selectedWears, selectedStickerTypes,
                                       nameResolver);
    // The main button shows the filtered size, not the category's full size that
    // updateCategoryCounts puts there.
    setCategoryCount(ui->pbt_nav_all, filteredData.size());
}

void MainWindow::setupCategoryPopup()
{
    QVBoxLayout *entries = nullptr;
    categoryPopup = createPopupFrame(this, &entries);
    categoryGroup = new QButtonGroup(this);
    categoryGroup->setExclusive(true);

    const QList<QPair<QString, QString>> categories = {
        {QStringLiteral("all"), QStringLiteral("全部饰品")},
        {QStringLiteral("weapon"), QStringLiteral("武器")},
        {QStringLiteral("sticker"), QStringLiteral("印花")},
        {QStringLiteral("knife"), QStringLiteral("匕首")},
        {QStringLiteral("gloves"), QStringLiteral("手套")},
        {QStringLiteral("box"), QStringLiteral("武器箱")},
        {QStringLiteral("other"), QStringLiteral("其它")}};
    // Button ids are list positions, which baseSetOf and updateCategoryCounts index by.
    for (int id = 0; id < categories.size(); ++id)
        categoryGroup->addButton(createCategoryPopupButton(categories[id].first, categories[id].second), id);
    connect(categoryGroup, &QButtonGroup::idClicked, this, &MainWindow::selectCategory);

    // The count is 0 until updateCategoryCounts runs after the first load.
    decorateCategoryButton(ui->pbt_nav_all, QStringLiteral("all"), QStringLiteral("全部饰品"), 0, false);
    ui->pbt_nav_all->setCheckable(true);
    ui->pbt_nav_all->setChecked(true);
    // Category 0 from the start, so currentCategoryId is defined before any choice.
    ui->pbt_nav_all->setProperty(CategoryIdProperty, 0);
    connect(ui->pbt_nav_all, &QPushButton::clicked, this,
            [this] { showPopup(ui->pbt_nav_all, categoryPopup); });
}

QPushButton *MainWindow::createFilterButton(const char *name, const QString &key,
                                            const QString &text, int row)
{
    // Hidden until selectCategory shows it for a category that uses this filter; row places it in
    // the card's grid.
    auto *button = new QPushButton(ui->frame_card_6);
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    decoratePopupButton(button, key, text, false);
    button->setCheckable(true);
    button->hide();
    ui->gridLayout_4->addWidget(button, row, 0);
    return button;
}

QFrame *MainWindow::createOptionPopup(const QString &namePrefix, const QString &iconKey,
                                      const QStringList &options, QList<QAbstractButton *> &buttons)
{
    QVBoxLayout *entries = nullptr;
    QFrame *popup = createPopupFrame(this, &entries);
    for (const QString &option : options) {
        auto *button = new QPushButton(popup);
        button->setObjectName(namePrefix + option);
        button->setCursor(Qt::PointingHandCursor);
        decoratePopupButton(button, iconKey, option, false);
        button->setCheckable(true);
        // Only the no-limit option starts checked, matching an empty selection; applyOptionChoice
        // takes the first button as no-limit, so the option lists must start with it.
        button->setChecked(option == MarketFilter::noLimitOption());
        entries->addWidget(button);
        buttons.append(button);
    }
    return popup;
}

void MainWindow::setupWearPopup()
{
    const QString title = QStringLiteral("磨损");
    wearButton = createFilterButton("pbt_nav_wear", QStringLiteral("wear"),
                                    MarketFilter::buttonText(title, {}).trimmed(), 1);
    wearPopup = createOptionPopup(QStringLiteral("pbt_popup_wear_"), QStringLiteral("wear"),
                                  MarketFilter::wearOptions(), wearOptions);
    // The buttons were made from the same list in the same order, so index i pairs each button
    // with its text.
    const QStringList texts = MarketFilter::wearOptions();
    for (int i = 0; i < wearOptions.size(); ++i) {
        QAbstractButton *option = wearOptions.at(i);
        const QString text = texts.at(i);
        // The captured text is what goes into selectedWears.
        connect(option, &QAbstractButton::clicked, this, [this, option, text] { applyWearFilter(option, text); });
    }
    connect(wearButton, &QPushButton::clicked, this, [this] { showPopup(wearButton, wearPopup); });
}

void MainWindow::setupStickerTypePopup()
{
    const QString title = QStringLiteral("类型");
    stickerTypeButton = createFilterButton("pbt_nav_sticker_type", QStringLiteral("sticker"),
                                           MarketFilter::buttonText(title, {}).trimmed(), 2);
    stickerTypePopup = createOptionPopup(QStringLiteral("pbt_popup_sticker_"), QStringLiteral("sticker"),
                                         MarketFilter::stickerTypeOptions(), stickerTypeOptions);
    const QStringList texts = MarketFilter::stickerTypeOptions();
    for (int i = 0; i < stickerTypeOptions.size(); ++i) {
        QAbstractButton *option = stickerTypeOptions.at(i);
        const QString text = texts.at(i);
        connect(option, &QAbstractButton::clicked, this,
                [this, option, text] { applyStickerTypeFilter(option, text); });
    }
    connect(stickerTypeButton, &QPushButton::clicked, this,
            [this] { showPopup(stickerTypeButton, stickerTypePopup); });
}

void MainWindow::setupAnalysisPopup()
{
    QVBoxLayout *entries = nullptr;
    analysisPopup = createPopupFrame(this, &entries);
    analysisGroup = new QButtonGroup(this);
    analysisGroup->setExclusive(true);

    const QList<QPair<QString, QString>> analyses = {
        {QStringLiteral("volume"), QStringLiteral("成交量分析")},
        {QStringLiteral("advantage"), QStringLiteral("连续红K分析")},
        {QStringLiteral("accumulation"), QStringLiteral("吸筹信号分析")},
        {QStringLiteral("volumeanom"), QStringLiteral("区间成交量倍增")},
        {QStringLiteral("custom"), QStringLiteral("自定义筛选")}};
    // A popup entry's position becomes the id stored on the main button and switched on in
    // on_pbt_applyparam_clicked.
    for (int id = 0; id < analyses.size(); ++id)
        analysisGroup->addButton(createOptionPopupButton(analyses[id].first, analyses[id].second), id);
    connect(analysisGroup, &QButtonGroup::idClicked, this, &MainWindow::chooseAnalysis);

    // The main button gets the arrow indicator; the popup entries do not.
    decoratePopupButton(ui->pbt_analysis_main, QStringLiteral("volume"), QStringLiteral("成交量总览"), true);
    ui->pbt_analysis_main->setCheckable(true);
    ui->pbt_analysis_main->setChecked(true);
    ui->pbt_analysis_main->setProperty(AnalysisIdProperty, 0);
    connect(ui->pbt_analysis_main, &QPushButton::clicked, this,
            [this] { showPopup(ui->pbt_analysis_main, analysisPopup); });
}

QPushButton *MainWindow::createCategoryPopupButton(const QString &key, const QString &text)
{
    auto *button = new QPushButton(categoryPopup);
    button->setObjectName(QStringLiteral("pbt_popup_") + key);
    button->setCursor(Qt::PointingHandCursor);
    decorateCategoryButton(button, key, text, 0, false);
    // Goes into the popup's inner frame, which is found by its object name.
    entryLayoutOf(categoryPopup)->addWidget(button);
    return button;
}

QPushButton *MainWindow::createOptionPopupButton(const QString &key, const QString &text)
{
    auto *button = new QPushButton(analysisPopup);
    button->setObjectName(QStringLiteral("pbt_popup_") + key);
    button->setCursor(Qt::PointingHandCursor);
    decoratePopupButton(button, key, text, false);
    entryLayoutOf(analysisPopup)->addWidget(button);
    return button;
}

void MainWindow::decoratePopupButton(QAbstractButton *button, const QString &key,
                                     const QString &text, bool withIndicator)
{
    resetButtonDecoration(button, key, text);
    if (withIndicator)
        createButtonLayout(button)->addWidget(createButtonLabel(button, "btnIndicator", QStringLiteral("》")));
}

void MainWindow::decorateCategoryButton(QAbstractButton *button, const QString &key,
                                        const QString &text, int count, bool withIndicator)
{
    resetButtonDecoration(button, key, text);
    QHBoxLayout *layout = createButtonLayout(button);
    // Named btnCount, the name setCategoryCount and selectCategory look up.
    QLabel *countLabel = createButtonLabel(button, "btnCount", QString::number(count));
    countLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(countLabel);
    if (withIndicator)
        layout->addWidget(createButtonLabel(button, "btnIndicator", QStringLiteral("》")));
}

void MainWindow::showPopup(QPushButton *button, QFrame *popup)
{
    // A click on a checkable button has just unchecked it, so it is checked again to stay
    // highlighted while its popup is open.
    button->setChecked(true);
    // Opens 5 px right of the button with the top edges aligned, in screen coordinates.
    popup->move(button->mapToGlobal(QPoint(button->width() + 5, 0)));
    popup->setMinimumWidth(button->width());
    popup->show();
}

void MainWindow::selectCategory(int id)
{
    if (categoryPopup->isVisible())
        categoryPopup->hide();
    if (QAbstractButton *entry = categoryGroup->button(id)) {
        // The main button copies the entry's text, icon and count; rebuildFilteredData below
        // replaces the count with the filtered size.
        ui->pbt_nav_all->setText(entry->text());
        ui->pbt_nav_all->setIcon(entry->icon());
        if (const auto *count = entry->findChild<QLabel *>(QStringLiteral("btnCount")))
            setCategoryCount(ui->pbt_nav_all, count->text().toInt());
    }
    // Stored before the resets and the rebuild below, so applyMarketFilters filters by the new
    // category.
    ui->pbt_nav_all->setProperty(CategoryIdProperty, id);

    // Each reset click rebuilds the filtered set on its own before the rebuild below.
    const bool byWear = MarketFilter::usesWearFilter(id);
    const bool byStickerType = MarketFilter::usesStickerTypeFilter(id);
    wearButton->setVisible(byWear);
    // Clicking the no-limit option runs applyWearFilter, which clears selectedWears and rebuilds
    // once.
    if (!byWear && !selectedWears.isEmpty())
        wearOptions.first()->click();
    stickerTypeButton->setVisible(byStickerType);
    // Sticker types are reset only when neither filter applies, so a category that uses wear but
    // not sticker type keeps them.
    if (!byWear && !byStickerType && !selectedStickerTypes.isEmpty())
        stickerTypeOptions.first()->click();

    rebuildFilteredData();
}

void MainWindow::applyOptionChoice(const QList<QAbstractButton *> &options, QStringList &selected,
                                   QAbstractButton *button, const QString &text)
{
    // The button has toggled itself before its clicked signal arrives here.
    QAbstractButton *noLimit = options.first();
    if (button == noLimit) {
        if (!button->isChecked()) {
            button->setChecked(true); // "不限" cannot be clicked off
            return;
        }
        for (QAbstractButton *option : options) {
            if (option != noLimit)
                option->setChecked(false);
        }
        selected.clear();
        return;
    }
    // Any specific choice unchecks no-limit.
    noLimit->setChecked(false);
    if (button->isChecked()) {
        // The contains check keeps duplicates out of the selection.
        if (!selected.contains(text))
            selected.append(text);
    } else {
        selected.removeAll(text);
    }
    // Unchecking the last option falls back to no-limit: with selected {A}, clicking A off empties
    // the list and checks no-limit again.
    if (selected.isEmpty())
        noLimit->setChecked(true);
}

void MainWindow::applyWearFilter(QAbstractButton *button, const QString &text)
{
    applyOptionChoice(wearOptions, selectedWears, button, text);
    // The button text is rebuilt from the selection list.
    wearButton->setText(MarketFilter::buttonText(QStringLiteral("磨损"), selectedWears));
    rebuildFilteredData();
}

void MainWindow::applyStickerTypeFilter(QAbstractButton *button, const QString &text)
{
    applyOptionChoice(stickerTypeOptions, selectedStickerTypes, button, text);
    stickerTypeButton->setText(MarketFilter::buttonText(QStringLiteral("类型"), selectedStickerTypes));
    rebuildFilteredData();
}

void MainWindow::chooseAnalysis(int id)
{
    // Set first, so currentAnalysisId already gives the new id; the panel is rebuilt for it, but
    // nothing runs until apply is clicked.
    ui->pbt_analysis_main->setProperty(AnalysisIdProperty, id);
    if (analysisPopup->isVisible())
        analysisPopup->hide();
    if (QAbstractButton *entry = analysisGroup->button(id)) {
        ui->pbt_analysis_main->setText(entry->text());
        ui->pbt_analysis_main->setIcon(entry->icon());
    }
    buildParamPanel(id);
}

void MainWindow::updateCategoryCounts()
{
    // Does nothing until setupCategoryPopup has made the group.
    if (!categoryGroup)
        return;
    // Indexed by category id, as in baseSetOf.
    const int counts[] = {int(allData.size()),
                          int(categoryIndex->weaponMap().size()),
                          int(categoryIndex->stickerMap().size()),
                          int(categoryIndex->knifeMap().size()),
                          int(categoryIndex->glovesMap().size()),
                          int(categoryIndex->boxMap().size()),
                          int(categoryIndex->otherMap().size())};
    for (int id = 0; id < 7; ++id)
        setCategoryCount(categoryGroup->button(id), counts[id]);
    const int current = currentCategoryId();
    // Out-of-range ids take the other count, as baseSetOf's default does; on a reload
    // applyMarketFilters then puts the filtered size here.
    setCategoryCount(ui->pbt_nav_all, current >= 0 && current < 7 ? counts[current] : counts[6]);
}

void MainWindow::setCategoryCount(QObject *button, int count)
{
    // A null button, such as a missing group id, is ignored, and so is a button without a count
    // label.
    if (!button)
        return;
    if (auto *label = button->findChild<QLabel *>(QStringLiteral("btnCount")))
        label->setText(QString::number(count));
}
