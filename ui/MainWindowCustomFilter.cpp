// The custom screen's part of the main window: its parameter page, the rule dialog and the run.

#include "ui/MainWindow.h"

#include "analysis/CustomFilterAnalyzer.h"
#include "ui/CustomFilterDialog.h"
#include "ui/MainWindowUi.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

namespace {

const QString configuredStyle = QStringLiteral("color: #0066CC; font-weight: bold; font-size: 13px;");

// For example, a rule of 3 conditions reads "已配置 3 个筛选条件，准备就绪。".
QString configuredText(int count)
{
    return QStringLiteral("已配置 %1 个筛选条件，准备就绪。").arg(count);
}

} // namespace

// Fills the parameter panel's grid with a status label in row 0, the rule button in row 1 and an
// expanding spacer in row 2 that pushes both to the top. The label starts from filterConditions as
// they stand, so a rule set earlier shows its count when the page is built again.
void MainWindow::buildCustomFilterPage()
{
    auto *label = new QLabel(ui->paramPanel);
    label->setAlignment(Qt::AlignCenter);
    if (filterConditions.isEmpty()) {
        label->setText(QStringLiteral("当前未设置筛选条件\n请点击下方按钮配置"));
        label->setStyleSheet(QStringLiteral("color: #888888; font-size: 13px;"));
    } else {
        label->setText(configuredText(filterConditions.size()));
        label->setStyleSheet(configuredStyle);
    }
    // Held through a QPointer, so if the label is deleted the dialog handler gets null and skips
    // the update.
    customFilterPageLabel = label;

    auto *button = new QPushButton(QStringLiteral("设置自定义筛选规则"), ui->paramPanel);
    button->setMinimumHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #E6F3FF; color: #0066CC; border: 1px solid #B8D6F3; "
        "border-radius: 6px; font-weight: bold; font-size: 14px; }"
        "QPushButton:hover { background-color: #D0E8FF; }"));
    connect(button, &QPushButton::clicked, this, &MainWindow::onCustomFilterButtonClicked);

    paramLayout->addWidget(label, 0, 0, 1, 2);
    paramLayout->addWidget(button, 1, 0, 1, 2);
    paramLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding),
                         2, 0, 1, 2);
}

void MainWindow::onCustomFilterButtonClicked()
{
    openCustomFilterDialog(customFilterPageLabel);
}

// Only edits the rule; the user runs it with "应用筛选".
void MainWindow::openCustomFilterDialog(QLabel *pageLabel)
{
    CustomFilterDialog dialog(this);
    dialog.setConditions(filterConditions);
    // A cancelled dialog leaves both the rule and the page label as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;
    filterConditions = dialog.getConditions();
    if (pageLabel) {
        pageLabel->setText(configuredText(filterConditions.size()));
        pageLabel->setStyleSheet(configuredStyle);
    }
}

void MainWindow::runCustomFilter()
{
    // An empty rule never reaches the analyzer; the user gets a warning box and the table is left
    // alone.
    if (filterConditions.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("提示"), QStringLiteral("请先点击设置按钮，配置筛选条件！"));
        return;
    }
    // Every run hands the analyzer the current filtered market, the newest resolver, the table and
    // the rule again before analyze(), so a reload or an edited rule since the last run takes
    // effect.
    customFilterAnalyzer->setDataSource(&filteredData);
    customFilterAnalyzer->setNameResolver(nameResolver);
    customFilterAnalyzer->setResultWidget(ui->tableWidget);
    customFilterAnalyzer->setConditions(filterConditions);
    customFilterAnalyzer->analyze();
}
