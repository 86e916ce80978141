/*
 * Builds the help window on its Ui form, fills the tree from the help file, and shows a term's
 * description and picture when the term is clicked. Each term item carries its text and picture
 * path in two data roles. The picture path is also kept in a dynamic property on the picture
 * label, so resizeEvent can scale the picture again. loadHelpFile runs once in the constructor,
 * before the click handler is connected.
 */
#include "ui/HelpDialog.h"

#include "data/HelpFile.h"
#include "platform/FramelessWindowAgent.h"
#include "ui/HelpDialogUi.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Dynamic property on imageLabel that holds the shown picture's path; it is empty when no picture
// is shown. HelpDialogUi initialises the same property name.
const char CurrentImagePath[] = "currentImagePath";
// Roles in column 0 of term items: the description and the picture's resource path.
constexpr int DescRole = Qt::UserRole;
constexpr int ImageRole = Qt::UserRole + 1;

// The category of the program's extensions beyond screening; the help file uses the same text.
const QString ExtensionsCategory = QStringLiteral("高级功能与扩展");

} // namespace

// Delegates with the default file name and the key that HelpFile builds.
HelpDialog::HelpDialog(QWidget *parent)
    : HelpDialog(QStringLiteral("xollint.dat"), HelpFile::buildKey(), parent)
{
}

HelpDialog::HelpDialog(const QString &fileName, const QByteArray &key, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::HelpDialog)
{
    ui->setupUi(this);

    // Hands the title bar and its close button to the frameless window support.
    FramelessWindowAgent::install(this, ui->titleBar, nullptr, nullptr, ui->pbt_close);

    // The picture follows the label's size, never the other way round (a label sized by its
    // picture could not shrink with the window); picture and text share the height.
    ui->imageLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // Index 0 is imageLabel and index 1 the browser, in the order HelpDialogUi adds them. The
    // splitter gives the tree one part of the width and the right side three.
    ui->verticalLayout_2->setStretch(0, 1);
    ui->verticalLayout_2->setStretch(1, 1);
    ui->splitter->setStretchFactor(0, 1);
    ui->splitter->setStretchFactor(1, 3);

    loadHelpFile(fileName, key);

    connect(ui->tree, &QTreeWidget::itemClicked, this, &HelpDialog::onItemClicked);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

HelpDialog::~HelpDialog()
{
    delete ui;
}

// Each key is the category, a '-', then the term name, and must match the help file's texts
// exactly, because loadHelpFile builds its lookup key the same way. For example, the first entry
// maps to ":/res/images/m_volumerank_MinVolume.png".
QMap<QString, QString> HelpDialog::termImages()
{
    const QString basics = QStringLiteral("基本参数释义-");
    const QString market = QStringLiteral("饰品与市场属性-");
    const QString engines = QStringLiteral("核心分析引擎-");
    const QString extensions = ExtensionsCategory + QLatin1Char('-');
    const QString images = QStringLiteral(":/res/images/m_%1.png");
    return {
        {basics + QStringLiteral("最小/最大成交量"), images.arg(QLatin1String("volumerank_MinVolume"))},
        {basics + QStringLiteral("最低/最高价格"), images.arg(QLatin1String("volumerank_MinPirce"))},
        {basics + QStringLiteral("分析天数 (历史回顾天数)"), images.arg(QLatin1String("accumulate_Days"))},
        {basics + QStringLiteral("最小成交量倍数"), images.arg(QLatin1String("accumulate_Mutiple"))},
        {basics + QStringLiteral("涨跌幅"), images.arg(QLatin1String("price_change"))},
        {basics + QStringLiteral("价格振幅"), images.arg(QLatin1String("price_amplitude"))},
        {basics + QStringLiteral("区间平均成交量"), images.arg(QLatin1String("accumulate_MidVolume"))},
        {basics + QStringLiteral("最大区间涨跌幅"), images.arg(QLatin1String("accumulate_BoxAmplitude"))},
        {basics + QStringLiteral("分析截至日期"), images.arg(QLatin1String("basic_end_date"))},
        {market + QStringLiteral("饰品分类"), images.arg(QLatin1String("market_category"))},
        {market + QStringLiteral("磨损度过滤"), images.arg(QLatin1String("market_wear"))},
        {market + QStringLiteral("全局模糊搜索"), images.arg(QLatin1String("market_search"))},
        {engines + QStringLiteral("成交量总览"), images.arg(QLatin1String("core_volumerank"))},
        {engines + QStringLiteral("连续红K分析"), images.arg(QLatin1String("core_advantage_k"))},
        {engines + QStringLiteral("吸筹信号分析 (当日倍增)"), images.arg(QLatin1String("core_accumulation"))},
        {engines + QStringLiteral("区间成交量倍增"), images.arg(QLatin1String("core_volume_anomaly"))},
        {engines + QStringLiteral("自定义筛选"), images.arg(QLatin1String("core_custom_filter"))},
        {extensions + QStringLiteral("AI 走势诊断"), images.arg(QLatin1String("adv_ai_diagnosis"))},
        {extensions + QStringLiteral("高级历史回测"), images.arg(QLatin1String("adv_backtest"))},
        {extensions + QStringLiteral("实时 K 线图表"), images.arg(QLatin1String("adv_kline_chart"))},
        {extensions + QStringLiteral("我的收藏夹"), images.arg(QLatin1String("adv_favorites"))},
    };
}

void HelpDialog::loadHelpFile(const QString &fileName, const QByteArray &key)
{
    QVector<HelpCategory> categories;
    // On either failure the message goes to the browser and the tree is left unfilled.
    switch (HelpFile::read(fileName, key, &categories)) {
    case HelpFile::Status::Unreadable:
        ui->browser->setText(QStringLiteral("无法加载帮助文件：") + fileName);
        return;
    case HelpFile::Status::Malformed:
        ui->browser->setText(QStringLiteral("帮助文件解析失败！"));
        return;
    case HelpFile::Status::Ok:
        break;
    }

    const QMap<QString, QString> images = termImages();
    // Categories are top-level items and their terms are children; onItemClicked relies on this to
    // ignore the categories.
    ui->tree->clear();
    for (const HelpCategory &category : qAsConst(categories)) {
        auto *categoryItem = new QTreeWidgetItem(ui->tree, {category.category});
        for (const HelpTerm &term : category.items) {
            auto *termItem = new QTreeWidgetItem(categoryItem, {term.name});
            termItem->setData(0, DescRole, term.desc);
            const auto image = images.constFind(category.category + QLatin1Char('-') + term.name);
            // A term missing from termImages gets no image role, so clicking it shows the
            // no-picture text.
            if (image != images.constEnd())
                termItem->setData(0, ImageRole, image.value());
        }
    }
    ui->tree->expandAll();
}

void HelpDialog::onItemClicked(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column)
    if (!item || !item->parent())
        return;
    // Categories, which have no parent, were turned away above. An empty description shows a
    // placeholder instead.
    const QString desc = item->data(0, DescRole).toString();
    ui->browser->setText(desc.isEmpty() ? QStringLiteral("暂无文字说明。") : desc);
    showTermImage(item->data(0, ImageRole).toString());
}

void HelpDialog::showTermImage(const QString &path)
{
    // Both fallbacks clear the stored path, so later resizes stop redrawing the previous picture.
    if (path.isEmpty()) {
        ui->imageLabel->setText(QStringLiteral("该名词暂无图解"));
        ui->imageLabel->setProperty(CurrentImagePath, QString());
        return;
    }
    const QPixmap picture(path);
    if (picture.isNull()) {
        ui->imageLabel->setText(QStringLiteral("未找到图片文件:\n") + path);
        ui->imageLabel->setProperty(CurrentImagePath, QString());
        return;
    }
    // Drops the placeholder text. The property is set before showScaled, so any resize from now on
    // rescales this picture.
    ui->imageLabel->clear();
    ui->imageLabel->setProperty(CurrentImagePath, path);
    showScaled(picture);
}

void HelpDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Reloads the original picture from its path and scales it to the label's current contents,
    // rather than rescaling an already shrunk copy. If the load fails, the last pixmap stays.
    const QString path = ui->imageLabel->property(CurrentImagePath).toString();
    if (path.isEmpty())
        return;
    const QPixmap picture(path);
    if (!picture.isNull())
        showScaled(picture);
}

void HelpDialog::showScaled(const QPixmap &picture)
{
    // Fits the picture inside the label and keeps its proportions. Because the label's size policy
    // is Ignored, the new pixmap cannot enlarge the label.
    ui->imageLabel->setPixmap(
        picture.scaled(ui->imageLabel->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
