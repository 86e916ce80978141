#pragma once

#include "analysis/FilterCondition.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;

// The modal editor of the custom screener's rule: either condition rows (field, comparison,
// one or two numbers) or one free formula. It turns its content into FilterConditions and can
// be filled again from them, so the caller keeps the rule between runs.
class CustomFilterDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CustomFilterDialog(QWidget *parent = nullptr);

    void accept() override;

    QList<FilterCondition> getConditions() const;
    // Shows a rule; rows already present stay.
    void setConditions(const QList<FilterCondition> &list);

public slots:
    // Appends a row; a number argument of 0 leaves its edit empty, as for a new row.
    void addCustomFilterRow(int fieldIdx = 0, int opIdx = 0, double val = 0, double maxVal = 0);

private:
    struct FilterRow
    {
        QWidget *rowWidget = nullptr;
        QComboBox *fieldCombo = nullptr;
        QComboBox *opCombo = nullptr;
        QLineEdit *valueEdit = nullptr;
        QLineEdit *maxEdit = nullptr;
    };

    void appendRow(int fieldIdx, int opIdx, const QString &valueText, const QString &maxText);
    void removeRow(QWidget *rowWidget);
    QString validationError() const;

    QRadioButton *rbUI = nullptr;
    QRadioButton *rbFormula = nullptr;
    QStackedWidget *stack = nullptr;
    QPlainTextEdit *formulaEdit = nullptr;
    QVBoxLayout *rowsLayout = nullptr;
    QList<FilterRow> rows;
};
