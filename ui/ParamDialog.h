#pragma once

#include "ui/AnalysisParameters.h"

#include <QDialog>
#include <QVector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QStackedWidget;

// "分析器参数预设": the stored parameters of the four classic screeners in config.ini, one page
// per screener, with an explanation picture of the field the user is on. Closing the window
// writes the fields back; Esc (a rejected dialog) writes nothing.
//
// Every showing starts from what config.ini holds then, so the dialog never writes back values
// that the parameter panel or the backtest have replaced since its last closing.
class ParamDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ParamDialog(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Field
    {
        QString group;
        ParamPreset preset;
        QLineEdit *edit = nullptr;
    };

    QWidget *createPage(int id);
    QLineEdit *createEdit(const ParamPreset &preset);
    void loadParams();
    void saveParams();
    void showPicture(const QString &path);
    void showPrompt();

    QButtonGroup *pageButtons = nullptr;
    QStackedWidget *pageStack = nullptr;
    QLabel *helpLabel = nullptr;
    QVector<Field> fields;
};
