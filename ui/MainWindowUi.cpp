/*
 * Builds the main window's widget tree by hand. setupUi makes the central grid, calls
 * setupTitleBar and setupBody (which runs the four card builders), then adds the status bar, sets
 * the texts and connects slots by name. The order matters: each builder fills member pointers that
 * later steps read, and retranslateUi needs every labelled button to exist. setPanelButtonWidth
 * must follow retranslateUi because it measures the text. The anonymous-namespace helpers give
 * frames and buttons their object names and their shared sizing rules.
 */
#include "ui/MainWindowUi.h"

#include "ui/ElidedLabel.h"
#include "ui/FallbackFont.h"

#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Upper bound on the height of title-bar controls and of the date card's buttons and label, so
// they don't grow when their rows are given extra height.
constexpr int ControlMaxHeight = 40;
// Height shared by the buttons above the result table and the chart; it also caps
// label_selected_id, so that header row stays one button high.
constexpr int PanelButtonHeight = 30;
// Left and right margin of each title-bar group, applied by narrowTitleGroup.
constexpr int TitleGroupSideMargin = 3;

// Creates a frame owned by parent with no frame shape drawn. The name is read as Latin-1, which
// holds for the ASCII names passed in this file.
QFrame *makeFrame(QWidget *parent, const char *name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::NoFrame);
    return frame;
}

// A null icon means no icon is set. Passing false for pointingHand keeps the default arrow cursor,
// as for pbt_sysmessage and the date card's buttons.
QPushButton *makeButton(QWidget *parent, const char *name, const char *icon = nullptr,
                        bool pointingHand = true)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    if (icon)
        button->setIcon(QIcon(QString::fromLatin1(icon)));
    if (pointingHand)
        button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Width band for panel buttons, traced through setPanelButtonWidth. A text needing 60 px still
// gets 75 to 100; one needing 90 gets 90 to 100; one needing 120 is pinned at exactly 120.
constexpr int PanelButtonLeastWidth = 75;
constexpr int PanelButtonMostWidth = 100;

// The buttons above the chart and the result table share one height; their width follows
// their text (setPanelButtonWidth).
void setPanelButtonHeight(QPushButton *button, bool fixed)
{
    // With fixed set, the height is pinned at exactly 30, as for the chart buttons. Otherwise it
    // may shrink below 30 but never grow above it, as for the table's buttons.
    if (fixed)
        button->setFixedHeight(PanelButtonHeight);
    else
        button->setMaximumHeight(PanelButtonHeight);
}

// The groups of the title bar sit close together, so that the whole bar keeps to the
// window's least width; the style's own margins above and below stay.
void narrowTitleGroup(QLayout *layout)
{
    QMargins margins = layout->contentsMargins();
    // Only the sides are replaced. If the style gives 9 on every side, the result is 3, 9, 3, 9
    // (left, top, right, bottom).
    margins.setLeft(TitleGroupSideMargin);
    margins.setRight(TitleGroupSideMargin);
    layout->setContentsMargins(margins);
}

} // namespace

namespace Ui {

// Must run once on a freshly constructed window, because every member pointer stays null until the
// builders below set it.
void MainWindow::setupUi(QMainWindow *window)
{
    // A name given to the window earlier is kept; only an empty one becomes MainWindow.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    // The start size of 1300x800 equals the minimum height, so the window can widen or narrow down
    // to 1200 but can never become shorter than it starts.
    window->resize(1300, 800);
    window->setMinimumSize(1200, 800);
    window->setWindowIcon(QIcon(QStringLiteral(":/res/Trevano.ico")));
    window->setIconSize(QSize(64, 64));

    centralwidget = new QWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    gridLayout_2 = new QGridLayout(centralwidget);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    // There is no outer margin except 9 px at the bottom, so the title bar reaches the top and
    // side edges of the window.
    gridLayout_2->setContentsMargins(0, 0, 0, 9);

    // Both builders parent their widgets to centralwidget, so it must exist first. setupBody fills
    // frame_bottom_bg, which is placed in the grid below.
    setupTitleBar();
    setupBody();

    gridLayout_2->addWidget(titleBar, 0, 0, 1, 2);
    gridLayout_2->addWidget(frame_bottom_bg, 1, 0, 1, 2);
    // Extra height is split 1:14 between the title row and the body row. For example, 150 spare px
    // gives 10 to the title and 140 to the body.
    gridLayout_2->setRowStretch(0, 1);
    gridLayout_2->setRowStretch(1, 14);
    window->setCentralWidget(centralwidget);

    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    // The status bar keeps a copy of its own font with only the point size changed, so the family
    // and other attributes stay as the style set them.
    QFont statusFont = statusBar->font();
    statusFont.setPointSize(12);
    statusBar->setFont(statusFont);
    window->setStatusBar(statusBar);

    // The texts must be set before the widths below, because setPanelButtonWidth reads sizeHint,
    // and sizeHint follows the text.
    retranslateUi(window);
    // Only these five panel buttons get the width band; the title-bar and date-card buttons keep
    // their own sizing.
    for (QPushButton *button : {pbt_top_ai, pbt_favorite, pbt_kline_pop, pbt_kline_prev, pbt_kline_next})
        setPanelButtonWidth(button);
    // Runs last, so every named child is already in the window's tree when the on_<name>_<signal>
    // slots are matched.
    QMetaObject::connectSlotsByName(window);
}

// Lays out five groups left to right: the logo labels, the date with the download button, the
// search field, the tool buttons, and the window buttons. Each group is a frame with its own
// layout.
void MainWindow::setupTitleBar()
{
    titleBar = new QWidget(centralwidget);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    horizontalLayout_8 = new QHBoxLayout(titleBar);
    horizontalLayout_8->setObjectName(QStringLiteral("horizontalLayout_8"));
    horizontalLayout_8->setSpacing(8);
    // There is a 15 px margin on the left only, so the window buttons sit flush against the right
    // edge.
    horizontalLayout_8->setContentsMargins(15, 0, 0, 0);

    frame = makeFrame(titleBar, "frame");
    auto *logoLayout = new QHBoxLayout(frame);
    logoLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    logoLayout->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(frame);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignCenter);
    label_2 = new QLabel(frame);
    label_2->setObjectName(QStringLiteral("label_2"));
    logoLayout->addWidget(label);
    logoLayout->addWidget(label_2);

    frame_2 = makeFrame(titleBar, "frame_2");
    auto *dateLayout = new QHBoxLayout(frame_2);
    dateLayout->setObjectName(QStringLiteral("horizontalLayout_4"));
    narrowTitleGroup(dateLayout);
    dateEdit = new QDateEdit(frame_2);
    dateEdit->setObjectName(QStringLiteral("dateEdit"));
    // Keeps at least 125 px for the date when the bar is short of room.
    dateEdit->setMinimumWidth(125);
    dateEdit->setMaximumHeight(ControlMaxHeight);
    dateEdit->setCalendarPopup(true);
    dateEdit->setCursor(Qt::PointingHandCursor);
    pbt_download = makeButton(frame_2, "pbt_download", ":/res/dataupdate.svg");
    // Fixed at 130 px wide, whatever text the button carries.
    pbt_download->setFixedWidth(130);
    pbt_download->setMaximumHeight(ControlMaxHeight);
    dateLayout->addWidget(dateEdit);
    dateLayout->addWidget(pbt_download);

    frame_3 = makeFrame(titleBar, "frame_3");
    auto *searchLayout = new QHBoxLayout(frame_3);
    searchLayout->setObjectName(QStringLiteral("horizontalLayout_5"));
    narrowTitleGroup(searchLayout);
    lineEdit_search = new QLineEdit(frame_3);
    lineEdit_search->setObjectName(QStringLiteral("lineEdit_search"));
    lineEdit_search->setMaximumHeight(ControlMaxHeight);
    searchLayout->addWidget(lineEdit_search);

    frame_4 = makeFrame(titleBar, "frame_4");
    auto *toolLayout = new QHBoxLayout(frame_4);
    toolLayout->setObjectName(QStringLiteral("horizontalLayout_6"));
    narrowTitleGroup(toolLayout);
    pbt_showmyfavorites = makeButton(frame_4, "pbt_showmyfavorites", ":/res/favorite.svg");
    pbt_help = makeButton(frame_4, "pbt_help", ":/res/help.svg");
    pbt_userinfo = makeButton(frame_4, "pbt_userinfo", ":/res/info.svg");
    pbt_backtest = makeButton(frame_4, "pbt_backtest", ":/res/backtest.svg");
    // pbt_sysmessage alone among the tool buttons keeps the arrow cursor.
    pbt_sysmessage = makeButton(frame_4, "pbt_sysmessage", ":/res/message.svg", false);
    for (QPushButton *button : {pbt_showmyfavorites, pbt_help, pbt_userinfo, pbt_backtest,
                                pbt_sysmessage}) {
        button->setMaximumHeight(ControlMaxHeight);
        toolLayout->addWidget(button);
    }

    frame_5 = makeFrame(titleBar, "frame_5");
    gridLayout_3 = new QGridLayout(frame_5);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setSpacing(0);
    gridLayout_3->setContentsMargins(0, 0, 0, 0);
    pbt_minimize = makeButton(frame_5, "pbt_minimize");
    pbt_maximize = makeButton(frame_5, "pbt_maximize");
    pbt_close = makeButton(frame_5, "pbt_close");
    // The font for the three window buttons is taken through withCjkFallback and then sized to 10
    // pt.
    QFont iconFont = withCjkFallback(QFont(QStringLiteral("Segoe MDL2 Assets")));
    iconFont.setPointSize(10);
    // The buttons fill columns 0, 1 and 2 in order: minimize, maximize, close.
    int column = 0;
    for (QPushButton *button : {pbt_minimize, pbt_maximize, pbt_close}) {
        button->setFixedSize(32, 32);
        // A flat button draws no bevel unless it is pressed.
        button->setFlat(true);
        button->setFont(iconFont);
        gridLayout_3->addWidget(button, 0, column++);
    }
    // Keeps the window buttons at the top of frame_5 when the title row is taller than 32 px.
    gridLayout_3->setAlignment(Qt::AlignTop);

    horizontalLayout_8->addWidget(frame);
    // The stretch between the logo and the date pushes the other groups right. The search frame's
    // factor of 2 takes twice this spacer's share: 90 spare px gives 30 to the spacer and 60 to
    // the search frame.
    horizontalLayout_8->addStretch(1);
    horizontalLayout_8->addWidget(frame_2);
    horizontalLayout_8->addWidget(frame_3, 2);
    horizontalLayout_8->addWidget(frame_4);
    // frame_5 is top-aligned, so the window buttons stay in the corner.
    horizontalLayout_8->addWidget(frame_5, 0, Qt::AlignTop);
}

// Builds the body frame, runs the card builders, then places seven cards on a grid of five rows
// and three columns.
void MainWindow::setupBody()
{
    frame_bottom_bg = makeFrame(centralwidget, "frame_bottom_bg");
    gridLayout = new QGridLayout(frame_bottom_bg);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    // Keeps the style's side and bottom margins and sets only the top to 9.
    QMargins margins = gridLayout->contentsMargins();
    margins.setTop(9);
    gridLayout->setContentsMargins(margins);

    // The builders must run before the addWidget calls below, which read the frame_card pointers
    // they set.
    setupNavigationCards();
    setupDateCard();
    setupResultCard();
    setupChartCards();

    // Column 0 stacks card 6, card 1, card 2 (over two rows) and card 7. Card 3 spans all five
    // rows of column 1. Card 4 spans rows 0 to 3 of column 2, and card 5 sits in row 4 below it.
    gridLayout->addWidget(frame_card_6, 0, 0);
    gridLayout->addWidget(frame_card_1, 1, 0);
    gridLayout->addWidget(frame_card_2, 2, 0, 2, 1);
    gridLayout->addWidget(frame_card_7, 4, 0);
    gridLayout->addWidget(frame_card_3, 0, 1, 5, 1);
    gridLayout->addWidget(frame_card_4, 0, 2, 4, 1);
    gridLayout->addWidget(frame_card_5, 4, 2);

    // The weights total 9. With 900 spare px the rows get 100, 100, 300, 200 and 200, so card 2
    // (rows 2 and 3) gets 500, and card 4 gets 700 against card 5's 200.
    const int rowStretch[] = {1, 1, 3, 2, 2};
    for (int row = 0; row < 5; ++row)
        gridLayout->setRowStretch(row, rowStretch[row]);
    // For example, 700 spare px gives 100 to the navigation column and 300 each to the table
    // column and the chart column.
    const int columnStretch[] = {1, 3, 3};
    for (int col = 0; col < 3; ++col)
        gridLayout->setColumnStretch(col, columnStretch[col]);

    // The stretch factors alone share the space between the three big cards.
    for (QFrame *card : {frame_card_3, frame_card_4, frame_card_5})
        card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

// Makes the two single-button navigation cards and the parameter card, whose content is left for
// the window to fill.
void MainWindow::setupNavigationCards()
{
    frame_card_6 = makeFrame(frame_bottom_bg, "frame_card_6");
    gridLayout_4 = new QGridLayout(frame_card_6);
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    gridLayout_4->setSpacing(6);
    pbt_nav_all = makeButton(frame_card_6, "pbt_nav_all");
    gridLayout_4->addWidget(pbt_nav_all, 0, 0);

    frame_card_1 = makeFrame(frame_bottom_bg, "frame_card_1");
    verticalLayout_5 = new QVBoxLayout(frame_card_1);
    verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
    pbt_analysis_main = makeButton(frame_card_1, "pbt_analysis_main");
    verticalLayout_5->addWidget(pbt_analysis_main);

    // The parameter panel's grid and content are made by the window, inside paramPanel. An
    // analysis with many fields scrolls in a short window instead of squeezing them together.
    frame_card_2 = makeFrame(frame_bottom_bg, "frame_card_2");
    verticalLayout_param = new QVBoxLayout(frame_card_2);
    verticalLayout_param->setObjectName(QStringLiteral("verticalLayout_param"));
    verticalLayout_param->setContentsMargins(0, 0, 0, 0);
    paramScrollArea = new QScrollArea(frame_card_2);
    paramScrollArea->setObjectName(QStringLiteral("paramScrollArea"));
    paramScrollArea->setFrameShape(QFrame::NoFrame);
    // widgetResizable makes paramPanel follow the viewport's width. With the horizontal bar off,
    // content wider than the card is cut off rather than scrolled sideways.
    paramScrollArea->setWidgetResizable(true);
    paramScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The card's white shows through.
    paramScrollArea->viewport()->setAutoFillBackground(false);
    // Made without a parent; setWidget below reparents it into the scroll area, which owns it from
    // then on.
    paramPanel = new QWidget();
    paramPanel->setObjectName(QStringLiteral("paramPanel"));
    // Transparent like the viewport, so nothing paints over the card behind it.
    paramPanel->setAutoFillBackground(false);
    paramScrollArea->setWidget(paramPanel);
    verticalLayout_param->addWidget(paramScrollArea);
}

void MainWindow::setupDateCard()
{
    frame_card_7 = makeFrame(frame_bottom_bg, "frame_card_7");
    gridLayout_8 = new QGridLayout(frame_card_7);
    gridLayout_8->setObjectName(QStringLiteral("gridLayout_8"));
    gridLayout_8->setContentsMargins(6, 6, 6, 6);
    // These four date buttons keep the arrow cursor.
    pbt_defaultdate = makeButton(frame_card_7, "pbt_defaultdate", nullptr, false);
    pbt_today = makeButton(frame_card_7, "pbt_today", nullptr, false);
    pbt_preday = makeButton(frame_card_7, "pbt_preday", nullptr, false);
    pbt_nextday = makeButton(frame_card_7, "pbt_nextday", nullptr, false);
    lbl_date = new QLabel(frame_card_7);
    lbl_date->setObjectName(QStringLiteral("lbl_date"));
    lbl_date->setAlignment(Qt::AlignCenter);
    // A 12 px style-sheet font with a second family as fallback.
    lbl_date->setStyleSheet(QStringLiteral("font: 12px \"Microsoft YaHei UI\", \"Noto Sans CJK SC\";"));
    pbt_applyparam = makeButton(frame_card_7, "pbt_applyparam", ":/res/apply.svg");

    // Rows 0, 2, 4 and 5 hold widgets; the label and the apply button span both columns.
    gridLayout_8->addWidget(pbt_defaultdate, 0, 0);
    gridLayout_8->addWidget(pbt_today, 0, 1);
    gridLayout_8->addWidget(pbt_preday, 2, 0);
    gridLayout_8->addWidget(pbt_nextday, 2, 1);
    gridLayout_8->addWidget(lbl_date, 4, 0, 1, 2);
    gridLayout_8->addWidget(pbt_applyparam, 5, 0, 1, 2);
    // The casts give the initializer list a single element type; a mix of QPushButton* and QLabel*
    // would not deduce one.
    for (QWidget *widget : {static_cast<QWidget *>(pbt_defaultdate), static_cast<QWidget *>(pbt_today),
                            static_cast<QWidget *>(pbt_preday), static_cast<QWidget *>(pbt_nextday),
                            static_cast<QWidget *>(lbl_date), static_cast<QWidget *>(pbt_applyparam)})
        widget->setMaximumHeight(ControlMaxHeight);
}

// A header row (the selected label, a spacer and two buttons) above the result table.
void MainWindow::setupResultCard()
{
    frame_card_3 = makeFrame(frame_bottom_bg, "frame_card_3");
    gridLayout_5 = new QGridLayout(frame_card_3);
    gridLayout_5->setObjectName(QStringLiteral("gridLayout_5"));

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // An ElidedLabel kept in a QLabel pointer, so users of the member see only the base type.
    label_selected_id = new ElidedLabel(frame_card_3);
    label_selected_id->setObjectName(QStringLiteral("label_selected_id"));
    label_selected_id->setAlignment(Qt::AlignCenter);
    // Capped at the panel button height, so the header row is no taller than its buttons.
    label_selected_id->setMaximumHeight(PanelButtonHeight);
    label_selected_id->setStyleSheet(QStringLiteral("font: 12px \"宋体\", \"Noto Sans CJK SC\";"));
    pbt_top_ai = makeButton(frame_card_3, "pbt_top_ai", ":/res/AI.svg");
    pbt_favorite = makeButton(frame_card_3, "pbt_favorite", ":/res/favorite.svg");
    // Not fixed: these two may shrink below 30 px, unlike the chart buttons.
    setPanelButtonHeight(pbt_top_ai, false);
    setPanelButtonHeight(pbt_favorite, false);
    // Stretch 9 against 0 for the other items gives the label most of the spare width.
    horizontalLayout->addWidget(label_selected_id, 9);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout->addWidget(pbt_top_ai);
    horizontalLayout->addWidget(pbt_favorite);

    tableWidget = new QTableWidget(frame_card_3);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));

    gridLayout_5->addLayout(horizontalLayout, 0, 0);
    gridLayout_5->addWidget(tableWidget, 1, 0);
}

// On the chart card, a spacer covers columns 0 and 1, the three buttons fill columns 2 to 4, and
// verticalLayout_kline spans six columns below them. The AI card holds only verticalLayout_ai.
// Both inner layouts start empty for the window to fill.
void MainWindow::setupChartCards()
{
    frame_card_4 = makeFrame(frame_bottom_bg, "frame_card_4");
    gridLayout_6 = new QGridLayout(frame_card_4);
    gridLayout_6->setObjectName(QStringLiteral("gridLayout_6"));
    pbt_kline_pop = makeButton(frame_card_4, "pbt_kline_pop", ":/res/maxwindow.svg");
    pbt_kline_prev = makeButton(frame_card_4, "pbt_kline_prev", ":/res/upone.svg");
    pbt_kline_next = makeButton(frame_card_4, "pbt_kline_next", ":/res/downone.svg");
    gridLayout_6->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum),
                          0, 0, 1, 2);
    int column = 2;
    for (QPushButton *button : {pbt_kline_pop, pbt_kline_prev, pbt_kline_next}) {
        setPanelButtonHeight(button, true);
        gridLayout_6->addWidget(button, 0, column++);
    }
    verticalLayout_kline = new QVBoxLayout();
    verticalLayout_kline->setObjectName(QStringLiteral("verticalLayout_kline"));
    gridLayout_6->addLayout(verticalLayout_kline, 1, 0, 1, 6);
    // Row 1 takes all extra height, so the button row stays at its 30 px.
    gridLayout_6->setRowStretch(1, 1);

    frame_card_5 = makeFrame(frame_bottom_bg, "frame_card_5");
    gridLayout_7 = new QGridLayout(frame_card_5);
    gridLayout_7->setObjectName(QStringLiteral("gridLayout_7"));
    gridLayout_7->setContentsMargins(6, 6, 6, 6);
    verticalLayout_ai = new QVBoxLayout();
    verticalLayout_ai->setObjectName(QStringLiteral("verticalLayout_ai"));
    gridLayout_7->addLayout(verticalLayout_ai, 0, 0);
}

void MainWindow::setPanelButtonWidth(QPushButton *button)
{
    // Never less than the text, icon and the style's padding need: a layout short of room then
    // squeezes the neighbours instead.
    button->ensurePolished(); // the style sheet's font and padding
    // For example, a needed width of 110 gives a minimum and maximum of 110, and a needed width of
    // 80 gives 80 to 100.
    const int needed = button->sizeHint().width();
    button->setMinimumWidth(qMax(PanelButtonLeastWidth, needed));
    button->setMaximumWidth(qMax(PanelButtonMostWidth, needed));
}

// Widths are not refreshed here; setupUi calls setPanelButtonWidth after this, and a later text
// change needs that call again.
void MainWindow::retranslateUi(QMainWindow *window)
{
    window->setWindowTitle(QStringLiteral("Trevano"));
    pbt_download->setText(QStringLiteral("数据更新"));
    lineEdit_search->setPlaceholderText(QStringLiteral("搜索饰品名称"));
    pbt_showmyfavorites->setText(QStringLiteral("收藏"));
    pbt_help->setText(QStringLiteral("帮助"));
    pbt_userinfo->setText(QStringLiteral("用户"));
    pbt_backtest->setText(QStringLiteral("回测"));
    pbt_sysmessage->setText(QStringLiteral("通知"));
    // These plain characters are drawn in the icon font set in setupTitleBar.
    pbt_minimize->setText(QStringLiteral("－"));
    pbt_maximize->setText(QStringLiteral("□"));
    pbt_close->setText(QStringLiteral("×"));
    pbt_defaultdate->setText(QStringLiteral("默认日期"));
    pbt_today->setText(QStringLiteral("回到今天"));
    pbt_preday->setText(QStringLiteral("前一天"));
    pbt_nextday->setText(QStringLiteral("后一天"));
    pbt_applyparam->setText(QStringLiteral("应用筛选"));
    pbt_top_ai->setText(QStringLiteral("AI分析"));
    pbt_kline_pop->setText(QStringLiteral("展开"));
    pbt_kline_prev->setText(QStringLiteral("上一个"));
    pbt_kline_next->setText(QStringLiteral("下一个"));
}

} // namespace Ui
