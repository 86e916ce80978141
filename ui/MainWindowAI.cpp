// The main window's opener of the AI diagnosis of the selected item.

#include "ui/MainWindow.h"

#include "cloud/AIDiagnosisDialog.h"
#include "data/GoodsNameResolver.h"
#include "ui/MainWindowUi.h"

#include <QTableWidget>

namespace {

// The diagnosis looks at the last three months of an item.
constexpr int DiagnosisDays = 90;

} // namespace

void MainWindow::on_pbt_top_ai_clicked()
{
    const QModelIndexList rows = ui->tableWidget->selectionModel()->selectedRows(0);
    if (rows.isEmpty()) {
        showStatusMessage(QStringLiteral("请先在表格中选中一个饰品"), 1, 8000);
        return;
    }
    const QTableWidgetItem *idItem = ui->tableWidget->item(rows.constFirst().row(), 1);
    const QString id = idItem ? idItem->text() : QString();
    const auto series = allData.constFind(id);
    // A key without K-lines would send the model an empty table.
    if (series == allData.constEnd() || series.value().isEmpty()) {
        showStatusMessage(QStringLiteral("该饰品暂无历史数据，无法进行 AI 分析"), 1, 8000);
        return;
    }
    const int number = id.toInt();
    const QString name = nameResolver ? nameResolver->goodsName(number)
                                      : QStringLiteral("未知饰品[%1]").arg(number);
    AIDiagnosisDialog dialog(series.value(), name, DiagnosisDays, this);
    dialog.exec();
}
