/*
 * Creates the parameter panel's line edits and computes the panel's narrowest usable width. Each
 * edit gets a range validator and a minimum width that fits its hint, its text and the widest
 * value its range allows. paramPanelLeastWidth() measures the widest label and the widest field
 * across all four analyses' fields. It then adds the panel's frame, its margins, its grid's
 * spacing and any scroll bar.
 */
#include "ui/ParamFieldEdit.h"

#include "ui/AnalysisParameters.h"
#include "ui/LineEditWidth.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

namespace {

// What the fields accept; the widest value a field can hold sizes it.
constexpr int IntFieldMax = AnalysisParameters::IntFieldMax;
constexpr double NumberFieldMax = AnalysisParameters::NumberFieldMax;
constexpr int NumberFieldDecimals = AnalysisParameters::NumberFieldDecimals;

// An integer field is sized for IntFieldMax. A number field is sized for NumberFieldMax written
// with NumberFieldDecimals digits.
QString widestValue(const ParamField &field)
{
    return field.isInt ? QString::number(IntFieldMax)
                       : QString::number(NumberFieldMax, 'f', NumberFieldDecimals);
}

} // namespace

QLineEdit *createParamEdit(const ParamField &field, const QString &text, QWidget *panel)
{
    auto *edit = new QLineEdit(panel);
    edit->setAlignment(Qt::AlignCenter);
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    edit->setMinimumHeight(30);
    if (!field.hint.isEmpty())
        edit->setPlaceholderText(field.hint);
    edit->setText(text);
    // Integer fields start at 1, while number fields also accept 0.
    if (field.isInt)
        edit->setValidator(new QIntValidator(1, IntFieldMax, edit));
    else
        edit->setValidator(new QDoubleValidator(0, NumberFieldMax, NumberFieldDecimals, edit));
    // The field is as wide as the widest of the three texts, so neither its hint nor a maximal
    // value is cut off.
    edit->setMinimumWidth(lineEditWidthFor(edit, {field.hint, edit->text(), widestValue(field)}));
    return edit;
}

int paramPanelLeastWidth(QWidget *panel, const QGridLayout *layout)
{
    // Hidden stand-ins take the panel's style sheet, as the real labels and fields do.
    const std::unique_ptr<QLabel> label(new QLabel(panel));
    const std::unique_ptr<QLineEdit> edit(new QLineEdit(panel));
    label->hide();
    edit->hide();
    edit->setAlignment(Qt::AlignCenter);
    int labels = 0;
    int edits = 0;
    for (int id : {VolumeRankAnalysis, AdvantageKlineAnalysis, AccumulationAnalysis, VolumeAnomalyAnalysis}) {
        for (const ParamField &field : AnalysisParameters::fields(id)) {
            label->setText(field.label);
            // The label column must fit the widest label of any analysis, because the same panel
            // shows any of them.
            labels = qMax(labels, label->minimumSizeHint().width());
            edit->setPlaceholderText(field.hint);
            edits = qMax(edits, lineEditWidthFor(edit.get(), {field.hint, widestValue(field)}));
        }
    }
    // The panel's own frame and margins around its grid's.
    panel->ensurePolished();
    const QMargins own = panel->contentsMargins();
    int frame = 0;
    // The frame width counts twice, once for each side.
    if (const auto *asFrame = qobject_cast<const QFrame *>(panel))
        frame = 2 * asFrame->frameWidth();
    // A panel that scrolls keeps room for its scroll bar beside the fields.
    int scrollBar = 0;
    // findChild searches the whole subtree, so a scroll area nested anywhere in the panel counts.
    if (const auto *scroll = panel->findChild<QScrollArea *>())
        scrollBar = scroll->verticalScrollBar()->sizeHint().width();
    const QMargins margins = layout->contentsMargins();
    // For example, with frame 2, panel margins 0 and 0, grid margins 9 and 9, labels 80, spacing
    // 6, edits 100 and scroll bar 0, the result is 2 + 0 + 0 + 9 + 80 + 6 + 100 + 9 + 0 = 206.
    return frame + own.left() + own.right() + margins.left() + labels + layout->horizontalSpacing()
        + edits + margins.right() + scrollBar;
}
