#pragma once

#include <QDialog>
#include <QVector>

class QLineEdit;

// The periods of up to five moving averages of the K-line chart. The chart opens it with its
// current periods and, once accepted, takes the five fields back; the dialog stores nothing.
class MASettingsDialog : public QDialog
{
    Q_OBJECT

public:
    MASettingsDialog(const QVector<int> &periods, bool darkMode, QWidget *parent = nullptr);

    // Exactly five values in row order; a blank field or text that is no number gives 0.
    QVector<int> periods() const;

private:
    void applyColorScheme();

    QVector<QLineEdit *> edits;
    bool darkMode = false;
};
