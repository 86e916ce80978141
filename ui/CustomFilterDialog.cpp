/*
 * Edits a list of FilterCondition in one of two modes, chosen by radio buttons that switch a
 * two-page stack: rows of field, operator and values, or one free formula. The rows list mirrors
 * the row widgets one to one: appendRow adds to both, and removeRow takes from both. setConditions
 * fills the dialog and accept() refuses to close while validationError() reports a problem.
 * getConditions() then builds conditions from the visible mode, converting percent fields from
 * typed percentages to stored fractions.
 */
#include "ui/CustomFilterDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A combo's current index is saved as the field index, so this order fixes what saved rules mean
// and must follow FilterCondition's field numbering.
const char *const fieldTexts[FilterFieldCount] = {
    "成交量(V)",    "开盘价(O)",      "收盘价(C)", "最高价(H)", "最低价(L)",  "涨跌幅(%)",
    "振幅(%)",      "5日均线(MA5)",   "10日均线(MA10)", "MACD柱", "DIF(快线)", "DEA(慢线)",
    "RSI强弱(14日)", "BOLL上轨",      "BOLL中轨",  "BOLL下轨",  "能量潮(OBV)",
};

// The operator combo's index is compared with FilterOperator values, so this order must follow
// that enum.
const char *const operatorTexts[FilterOperatorCount] = {"大于", "小于", "等于", "区间内"};

// These page indices hold only because the constructor adds the row page first and the formula
// page second.
const int rowPage = 0;
const int formulaPage = 1;

QStringList texts(const char *const *list, int count)
{
    QStringList result;
    for (int i = 0; i < count; ++i)
        result << QString::fromUtf8(list[i]);
    return result;
}

// What the user types for a field: percent fields are typed as percentages.
double typedToStored(double typed, int fieldIndex)
{
    // Typing 5 for a percent field stores 0.05, while a price of 12.5 is stored unchanged.
    return FilterCondition::isPercentField(fieldIndex) ? typed / 100.0 : typed;
}

// The shortest fixed-point text that reads back as exactly the stored number, so a reopened
// rule shows what was typed (12345.6789, not 12345.7; 1.23 for a stored 0.0123 percent).
QString storedToText(double stored, int fieldIndex)
{
    const double shown = FilterCondition::isPercentField(fieldIndex) ? stored * 100.0 : stored;
    // A stored 12.25 tries 0 and 1 decimals, whose texts read back differently, and stops at
    // "12.25". For percent fields the check goes back through typedToStored, so the text must
    // divide back to the exact stored fraction.
    for (int decimals = 0; decimals <= 20; ++decimals) {
        const QString text = QString::number(shown, 'f', decimals);
        if (typedToStored(text.toDouble(), fieldIndex) == stored)
            return text;
    }
    // This is reached only when no fixed-point text of up to 20 decimals reads back exactly.
    return QString::number(shown, 'g', QLocale::FloatingPointShortest);
}

QLineEdit *numberEdit(const QString &text, const QString &placeholder, QValidator *validator,
                      QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setPlaceholderText(placeholder);
    edit->setMinimumHeight(30);
    edit->setValidator(validator);
    return edit;
}

} // namespace

CustomFilterDialog::CustomFilterDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("设置自定义筛选规则"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(700, 500);

    auto *modeBar = new QHBoxLayout;
    rbUI = new QRadioButton(QStringLiteral("下拉设置筛选"), this);
    rbFormula = new QRadioButton(QStringLiteral("公式设置筛选"), this);
    for (QRadioButton *button : {rbUI, rbFormula}) {
        button->setStyleSheet(QStringLiteral("QRadioButton { font-weight: bold; font-size: 14px; }"));
        modeBar->addWidget(button);
    }
    modeBar->addStretch();
    // The radio button is checked before the toggled signals are connected, so no slot runs here;
    // the stack is set to the row page explicitly below.
    rbUI->setChecked(true);

    stack = new QStackedWidget(this);

    auto *scrollArea = new QScrollArea;
    scrollArea->setWidgetResizable(true);
    scrollArea->setFrameShape(QFrame::NoFrame);
    auto *rowsPage = new QWidget;
    auto *rowsPageLayout = new QVBoxLayout(rowsPage);
    rowsPageLayout->setContentsMargins(10, 10, 10, 10);
    rowsLayout = new QVBoxLayout;
    rowsPageLayout->addLayout(rowsLayout);
    auto *addButton = new QPushButton(QStringLiteral("+ 添加新条件"), rowsPage);
    addButton->setMinimumHeight(35);
    addButton->setCursor(Qt::PointingHandCursor);
    addButton->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #F8F9FA; color: #0066CC; border: 1px dashed #0066CC; "
        "border-radius: 4px; font-weight: bold; }QPushButton:hover { background-color: #E6F3FF; }"));
    rowsPageLayout->addWidget(addButton);
    rowsPageLayout->addStretch();
    scrollArea->setWidget(rowsPage);
    stack->addWidget(scrollArea);

    auto *formulaPageWidget = new QWidget;
    auto *formulaLayout = new QVBoxLayout(formulaPageWidget);
    formulaLayout->setContentsMargins(10, 10, 10, 10);
    auto *hint = new QLabel(QStringLiteral(
        "可用变量: O, C, H, L, V, MA5, MA10, MACD, DIF, DEA, RSI, OBV, UPPER, LOWER\n"
        "示例 1(多头启动): UPPER < C AND V > 500 (放量突破布林上轨)\n"
        "示例 2(水上金叉): MACD > 0 AND DIF > 0"), formulaPageWidget);
    hint->setStyleSheet(QStringLiteral("color: #666666; font-size: 12px;"));
    formulaLayout->addWidget(hint);
    formulaEdit = new QPlainTextEdit(formulaPageWidget);
    formulaEdit->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { font-family: Consolas, 'Courier New', 'Noto Sans Mono CJK SC'; font-size: 15px; "
        "background-color: #1E1E1E; color: #D4D4D4; border-radius: 6px; padding: 10px; }"));
    formulaLayout->addWidget(formulaEdit);
    stack->addWidget(formulaPageWidget);
    stack->setCurrentIndex(rowPage);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton *okButton = buttons->button(QDialogButtonBox::Ok);
    okButton->setText(QStringLiteral("确定"));
    okButton->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #0066CC; color: white; border-radius: 4px; "
        "padding: 6px 20px; font-weight: bold; }QPushButton:hover { background-color: #0052A3; }"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(modeBar);
    layout->addWidget(stack);
    layout->addWidget(buttons);

    connect(addButton, &QPushButton::clicked, this, [this] { addCustomFilterRow(); });
    // Only the button that turns on switches the page. The other button's toggled(false) is
    // ignored, so the page is not switched twice.
    connect(rbUI, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            stack->setCurrentIndex(rowPage);
    });
    connect(rbFormula, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            stack->setCurrentIndex(formulaPage);
    });
    // accept is this class's override, so Ok runs validation instead of closing at once.
    connect(buttons, &QDialogButtonBox::accepted, this, &CustomFilterDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CustomFilterDialog::reject);
}

void CustomFilterDialog::addCustomFilterRow(int fieldIdx, int opIdx, double val, double maxVal)
{
    // Values arrive as typed, with percent fields as percentages: 5 for a percent field becomes
    // 0.05 and shows again as "5". A zero leaves the edit empty, so its placeholder shows.
    appendRow(fieldIdx, opIdx, val == 0 ? QString() : storedToText(typedToStored(val, fieldIdx), fieldIdx),
              maxVal == 0 ? QString() : storedToText(typedToStored(maxVal, fieldIdx), fieldIdx));
}

void CustomFilterDialog::appendRow(int fieldIdx, int opIdx, const QString &valueText,
                                   const QString &maxText)
{
    FilterRow row;
    // Every widget of the row is a child of rowWidget, so deleting it removes the whole row,
    // validator included.
    row.rowWidget = new QWidget(this);
    auto *layout = new QHBoxLayout(row.rowWidget);
    layout->setContentsMargins(0, 0, 0, 10);

    row.fieldCombo = new QComboBox(row.rowWidget);
    row.fieldCombo->addItems(texts(fieldTexts, FilterFieldCount));
    row.fieldCombo->setCurrentIndex(fieldIdx);
    row.fieldCombo->setMinimumHeight(30);

    row.opCombo = new QComboBox(row.rowWidget);
    row.opCombo->addItems(texts(operatorTexts, FilterOperatorCount));
    row.opCombo->setCurrentIndex(opIdx);
    row.opCombo->setMinimumHeight(30);

    // One validator for both edits of the row.
    auto *validator = new QDoubleValidator(-999999, 999999, 4, row.rowWidget);
    // Standard notation keeps exponent forms out of the edits; values range over ±999999 with up
    // to 4 decimals.
    validator->setNotation(QDoubleValidator::StandardNotation);
    row.valueEdit = numberEdit(valueText, QStringLiteral("数值"), validator, row.rowWidget);
    auto *rangeLabel = new QLabel(QStringLiteral("至"), row.rowWidget);
    row.maxEdit = numberEdit(maxText, QStringLiteral("上限"), validator, row.rowWidget);

    auto *deleteButton = new QPushButton(QStringLiteral("×"), row.rowWidget);
    deleteButton->setFixedSize(30, 30);
    deleteButton->setProperty("class", QStringLiteral("glyph"));
    deleteButton->setCursor(Qt::PointingHandCursor);
    deleteButton->setStyleSheet(QStringLiteral(
        "QPushButton { color: #E74C3C; font-weight: bold; font-size: 16px; border: 1px solid #FADBD8; "
        "background-color: #FDEDEC; border-radius: 4px; } QPushButton:hover { background-color: #F5B7B1; }"));

    for (QWidget *widget : {static_cast<QWidget *>(row.fieldCombo), static_cast<QWidget *>(row.opCombo),
                            static_cast<QWidget *>(row.valueEdit), static_cast<QWidget *>(rangeLabel),
                            static_cast<QWidget *>(row.maxEdit), static_cast<QWidget *>(deleteButton)})
        layout->addWidget(widget);

    const auto showRange = [rangeLabel, maxEdit = row.maxEdit](int op) {
        const bool isRange = op == int(FilterOperator::Between);
        rangeLabel->setVisible(isRange);
        maxEdit->setVisible(isRange);
    };
    // Sets the starting visibility, since currentIndexChanged only fires on later changes.
    showRange(opIdx);
    // Using the row widget as context ends the connection when the row is deleted.
    connect(row.opCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), row.rowWidget, showRange);
    connect(deleteButton, &QPushButton::clicked, this,
            [this, rowWidget = row.rowWidget] { removeRow(rowWidget); });

    rowsLayout->addWidget(row.rowWidget);
    // The row is appended after its widgets join the layout, so rows stays in the on-screen order
    // that getConditions walks.
    rows.append(row);
}

void CustomFilterDialog::removeRow(QWidget *rowWidget)
{
    for (int i = 0; i < rows.size(); ++i) {
        // Rows are found by widget pointer, because indices shift as earlier rows are removed.
        if (rows.at(i).rowWidget == rowWidget) {
            rows.removeAt(i);
            break;
        }
    }
    rowsLayout->removeWidget(rowWidget);
    // deleteLater is needed because this runs inside the clicked signal of a button that is a
    // child of the row; deleting at once would destroy the sender mid-emission.
    rowWidget->deleteLater();
}

QList<FilterCondition> CustomFilterDialog::getConditions() const
{
    QList<FilterCondition> list;
    // Formula mode returns just the formula condition and ignores any rows still present.
    if (rbFormula->isChecked())
        return {FilterCondition::fromFormula(formulaEdit->toPlainText().trimmed())};
    for (const FilterRow &row : rows) {
        const int field = row.fieldCombo->currentIndex();
        const int op = row.opCombo->currentIndex();
        // The upper bound is read for a range only; text that is no number counts as 0.
        const double maxValue = op == int(FilterOperator::Between) ? row.maxEdit->text().toDouble() : 0.0;
        // With a percent field, the value text "5" gives 0.05, and an empty value text gives 0.
        list.append(FilterCondition::fromRow(field, op, typedToStored(row.valueEdit->text().toDouble(), field),
                                             typedToStored(maxValue, field)));
    }
    return list;
}

void CustomFilterDialog::setConditions(const QList<FilterCondition> &list)
{
    if (list.isEmpty()) {
        // With nothing stored, the dialog opens with one default row to fill in.
        addCustomFilterRow();
        return;
    }
    if (list.first().isFormula) {
        // The first condition alone decides the mode, and checking rbFormula switches the stack to
        // the formula page through its toggled slot.
        rbFormula->setChecked(true);
        formulaEdit->setPlainText(list.first().formula);
        return;
    }
    rbUI->setChecked(true);
    // Stored numbers come back exactly, 0 included: an empty edit would be refused on Ok.
    for (const FilterCondition &condition : list) {
        const bool isRange = condition.opIndex == int(FilterOperator::Between);
        // A non-range row gets an empty upper edit, which stays hidden.
        appendRow(condition.fieldIndex, condition.opIndex,
                  storedToText(condition.value, condition.fieldIndex),
                  isRange ? storedToText(condition.maxValue, condition.fieldIndex) : QString());
    }
}

QString CustomFilterDialog::validationError() const
{
    if (rbFormula->isChecked()) {
        // Whitespace alone counts as empty, matching the trim in getConditions.
        if (formulaEdit->toPlainText().trimmed().isEmpty())
            return QStringLiteral("极客模式下，筛选公式不能为空！");
        return QString();
    }
    if (rows.isEmpty())
        return QStringLiteral("请至少添加一个条件，或点击取消退出。");
    for (const FilterRow &row : rows) {
        if (row.valueEdit->text().isEmpty())
            return QStringLiteral("请将条件数值填写完整！");
        if (row.opCombo->currentIndex() == int(FilterOperator::Between) && row.maxEdit->text().isEmpty())
            return QStringLiteral("选择了[区间内]，请将上限数值填写完整！");
    }
    return QString();
}

void CustomFilterDialog::accept()
{
    const QString error = validationError();
    // On an error the dialog stays open, with the entered rows and formula kept as they are.
    if (!error.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("提示"), error);
        return;
    }
    QDialog::accept();
}
