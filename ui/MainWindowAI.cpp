// The main window's opener of the AI diagnosis of the selected item.

#include "ui/MainWindow.h"

#include "cloud/AIDiagnosisDialog.h"
#include "ui/SelectionPanel.h"

namespace {

// The diagnosis looks at the last three months of an item.
constexpr int DiagnosisDays = 90;

} // namespace

void MainWindow::on_pbt_top_ai_clicked()
{
    const int row = selectionPanel->firstSelectedRow();
    if (row < 0) {
        showStatusMessage(QStringLiteral("请先在表格中选中一个饰品"), 1, 8000);
        return;
    }
    const QString id = selectionPanel->idAt(row);
    const QVector<KLineData> *series = selectionPanel->seriesOf(id);
    // A key without K-lines would send the model an empty table.
    if (!series || series->isEmpty()) {
        showStatusMessage(QStringLiteral("该饰品暂无历史数据，无法进行 AI 分析"), 1, 8000);
        return;
    }
    AIDiagnosisDialog dialog(*series, selectionPanel->nameOf(id), DiagnosisDays, this);
    dialog.exec();
}
