#pragma once

#include <QString>

class QGridLayout;
class QLineEdit;
class QWidget;
struct ParamField;

// The field of the parameter panel for one parameter: centred, with the field's hint, a
// validator for its kind and room for the widest value that validator lets through.
QLineEdit *createParamEdit(const ParamField &field, const QString &text, QWidget *panel);

// The width the parameter panel needs to show the fields of any analysis, so that choosing
// another analysis leaves the column, and the table and chart beside it, where they are.
// `layout` is the panel's grid: labels in column 0, fields in column 1; when the grid sits in a
// scroll area inside `panel`, the room for its vertical scroll bar is counted too.
int paramPanelLeastWidth(QWidget *panel, const QGridLayout *layout);
