#include "ui/MainWindow.h"

#include "platform/FramelessWindowAgent.h"
#include "ui/MainWindowUi.h"

#include <QAction>
#include <QDateEdit>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace {

constexpr int StatusMessageMs = 8000;

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    setupStatusBar();

    setFocusPolicy(Qt::ClickFocus);
    ui->centralwidget->setFocusPolicy(Qt::ClickFocus);
    ui->titleBar->setFocusPolicy(Qt::ClickFocus);

    setupWindowFrame();
    setupSearchBox();
    setupCards();

    ui->label_selected_id->setCursor(Qt::PointingHandCursor);
    ui->label_selected_id->hide();

    setupDateEdit();
    setupTitle();
}

MainWindow::~MainWindow()
{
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

    statusMessageLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui->statusBar->addWidget(statusMessageLabel, 1);

    ui->statusBar->setStyleSheet(QStringLiteral(
        "QStatusBar::item {   border: none;}"
        "QLabel {   color: #666666;   font-family: 'Microsoft YaHei';}"));
    analysisDateLabel->setStyleSheet(
        QStringLiteral("QLabel { padding-left: 30px; padding-right: 10px; }"));

    dataRangeLabel->setText(QStringLiteral("数据范围：--"));
    analysisDateLabel->setText(QStringLiteral("分析日期：--"));
    ui->statusBar->addPermanentWidget(dataRangeLabel);
    ui->statusBar->addPermanentWidget(analysisDateLabel);
}

void MainWindow::setupWindowFrame()
{
    auto *agent = new FramelessWindowAgent(this);
    agent->setup(this);
    agent->setTitleBar(ui->titleBar);
    agent->setSystemButton(FramelessWindowAgent::Minimize, ui->pbt_minimize);
    agent->setSystemButton(FramelessWindowAgent::Maximize, ui->pbt_maximize);
    agent->setSystemButton(FramelessWindowAgent::Close, ui->pbt_close);
    // Controls inside the title bar take the mouse instead of moving the window.
    for (QWidget *control : {static_cast<QWidget *>(ui->pbt_download), static_cast<QWidget *>(ui->dateEdit),
                             static_cast<QWidget *>(ui->pbt_showmyfavorites), static_cast<QWidget *>(ui->pbt_help),
                             static_cast<QWidget *>(ui->lineEdit_search), static_cast<QWidget *>(ui->pbt_userinfo),
                             static_cast<QWidget *>(ui->pbt_backtest), static_cast<QWidget *>(ui->pbt_top_ai),
                             static_cast<QWidget *>(ui->pbt_sysmessage)})
        agent->setHitTestVisible(control);

    connect(ui->pbt_minimize, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(ui->pbt_close, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->pbt_maximize, &QPushButton::clicked, this, &MainWindow::toggleMaximized);
}

void MainWindow::toggleMaximized()
{
    if (isMaximized() || isFullScreen())
        showNormal();
    else
        showMaximized();
}

void MainWindow::setupSearchBox()
{
    auto *searchAction = new QAction(QIcon(QStringLiteral(":/res/search.svg")),
                                     QStringLiteral("搜索饰品名称"), this);
    ui->lineEdit_search->addAction(searchAction, QLineEdit::LeadingPosition);
    ui->lineEdit_search->setClearButtonEnabled(true);
}

void MainWindow::setupCards()
{
    for (QFrame *card : {ui->frame_card_1, ui->frame_card_2, ui->frame_card_3, ui->frame_card_4,
                         ui->frame_card_5, ui->frame_card_6, ui->frame_card_7}) {
        auto *shadow = new QGraphicsDropShadowEffect(card);
        shadow->setOffset(0, 2);
        shadow->setColor(QColor(0, 0, 0, 20));
        shadow->setBlurRadius(10);
        card->setGraphicsEffect(shadow);
    }
}

void MainWindow::setupTitle()
{
    const QPixmap logo(QStringLiteral(":/res/Trevano.png"));
    if (!logo.isNull())
        ui->label->setPixmap(logo.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    ui->label_2->setText(QStringLiteral("Trevano"));
    ui->label_2->setStyleSheet(QStringLiteral(
        "font-family: 'Microsoft YaHei'; font-size: 24px; font-weight: bold; color: #333333;"));
}

QString MainWindow::statusColor(int level)
{
    switch (level) {
    case 0:
        return QStringLiteral("#e53935");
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
    // Every message arms its own timer; an earlier one still pending clears whatever shows then.
    QTimer::singleShot(ms, this, [this] { statusMessageLabel->clear(); });
}

void MainWindow::setupDateEdit()
{
    ui->dateEdit->setCalendarPopup(true);
    ui->dateEdit->setDate(QDate::currentDate().addDays(-1));
    ui->dateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    connect(ui->dateEdit, &QDateEdit::dateChanged, this, &MainWindow::onDateChanged);
    onDateChanged();
}

void MainWindow::onDateChanged()
{
    const QDate date = ui->dateEdit->date();
    const QString text = date.toString(QStringLiteral("yyyy-MM-dd"));
    ui->lbl_date->setText(QStringLiteral("分析截止日期:%1").arg(text));
    analysisDateLabel->setText(QStringLiteral("分析日期：%1").arg(text));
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
    if (next > QDate::currentDate()) {
        showStatusMessage(QStringLiteral("不能设置未来日期"), 1, StatusMessageMs);
        return;
    }
    ui->dateEdit->setDate(next);
}
