/*
 * Builds a dialog of five MA period fields and a confirm button that accepts it. Each field takes
 * an integer from 1 to 999 through one shared validator and starts from the periods passed in.
 * periods() reads the fields back on demand, so the caller reads them after the dialog returns;
 * only the line edits hold state. The colours come from one style sheet template whose six
 * placeholders are filled from a light or a dark list, chosen by the flag given at construction.
 */
#include "ui/MASettingsDialog.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The fixed row count: periods() returns one value per row, so the caller gets this many values
// however many periods it passed in.
constexpr int fieldCount = 5;

// The placeholders are %1 background, %2 text, %3 separator, %4 edit background, %5 edit border
// and %6 edit hover border; applyColorScheme fills them in that order from its six-entry lists.
const char *const styleTemplate = R"(
QDialog { background-color: %1; color: %2; }
QLabel { color: %2; font-size: 13px; }
QFrame#SeparatorLine { color: %3; }
QLineEdit { background-color: %4; border: 1px solid %5; border-radius: 4px; padding: 0px 10px; height: 32px; color: %2; font-size: 13px; }
QLineEdit:hover { border: 1px solid %6; }
QLineEdit:focus { border: 1px solid #1890ff; background-color: %4; }
QPushButton#BtnConfirm { background-color: #1890ff; color: white; border: none; border-radius: 4px; min-width: 76px; min-height: 32px; font-size: 13px; }
QPushButton#BtnConfirm:hover { background-color: #40a9ff; }
QPushButton#BtnConfirm:pressed { background-color: #096dd9; }
)";

} // namespace

MASettingsDialog::MASettingsDialog(const QVector<int> &periods, bool darkMode, QWidget *parent)
    : QDialog(parent)
    , darkMode(darkMode)
{
    setWindowTitle(QStringLiteral("均线参数设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(320, 380);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(24, 20, 24, 20);
    mainLayout->setSpacing(15);

    auto *heading = new QLabel(QStringLiteral("MA 均线设置"), this);
    QFont headingFont = heading->font();
    headingFont.setPointSize(13);
    headingFont.setWeight(QFont::Bold);
    heading->setFont(headingFont);
    mainLayout->addWidget(heading);

    auto *separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("SeparatorLine"));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Plain);
    mainLayout->addWidget(separator);
    mainLayout->addSpacing(10);

    auto *fields = new QFormLayout();
    fields->setHorizontalSpacing(20);
    fields->setVerticalSpacing(16);
    fields->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // One validator, owned by the dialog, serves all five edits. A QLineEdit still accepts
    // intermediate text such as an empty field, which periods() turns into 0.
    auto *validator = new QIntValidator(1, 999, this);
    for (int i = 0; i < fieldCount; ++i) {
        auto *edit = new QLineEdit(this);
        edit->setValidator(validator);
        edit->setPlaceholderText(QStringLiteral("留空不显示"));
        // Periods past the fifth are ignored, and missing or non-positive ones leave the field
        // blank with its placeholder showing; for example {5, 10, 0} fills MA1 and MA2 and leaves
        // MA3 to MA5 empty.
        if (i < periods.size() && periods.at(i) >= 1)
            edit->setText(QString::number(periods.at(i)));
        fields->addRow(new QLabel(QStringLiteral("MA%1").arg(i + 1), this), edit);
        edits << edit;
    }
    mainLayout->addLayout(fields);
    mainLayout->addStretch();

    auto *buttonRow = new QHBoxLayout();
    buttonRow->addStretch();
    auto *confirm = new QPushButton(QStringLiteral("确定"), this);
    confirm->setObjectName(QStringLiteral("BtnConfirm"));
    confirm->setCursor(Qt::PointingHandCursor);
    buttonRow->addWidget(confirm);
    mainLayout->addLayout(buttonRow);
    // Accept is the only path the dialog offers; closing the window rejects it, and the caller
    // decides whether to read periods().
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);

    // Runs after every child exists, so the sheet's type and object-name selectors (SeparatorLine,
    // BtnConfirm) reach them all.
    applyColorScheme();
}

QVector<int> MASettingsDialog::periods() const
{
    QVector<int> result;
    result.reserve(edits.size());
    // Surrounding spaces are trimmed, so " 20 " still reads as 20.
    for (const QLineEdit *edit : edits)
        result << edit->text().trimmed().toInt(); // 0 when blank or not a number
    return result;
}

void MASettingsDialog::applyColorScheme()
{
    static const QStringList light = {QStringLiteral("#FFFFFF"), QStringLiteral("#333333"),
                                      QStringLiteral("#F0F0F0"), QStringLiteral("#FFFFFF"),
                                      QStringLiteral("#D9D9D9"), QStringLiteral("#B0B0B0")};
    static const QStringList dark = {QStringLiteral("#2B2B2B"), QStringLiteral("#E0E0E0"),
                                     QStringLiteral("#404040"), QStringLiteral("#1E1E1E"),
                                     QStringLiteral("#444444"), QStringLiteral("#666666")};
    // The flag is fixed at construction, so the scheme is chosen once.
    const QStringList &colors = darkMode ? dark : light;
    // A placeholder that appears several times in the template takes the same colour each time.
    setStyleSheet(QString::fromLatin1(styleTemplate)
                      .arg(colors.at(0), colors.at(1), colors.at(2), colors.at(3), colors.at(4), colors.at(5)));
}
