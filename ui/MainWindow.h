#pragma once

#include <QMainWindow>

class QLabel;

namespace Ui {
class MainWindow;
}

// The program's one main window: a frameless window with its own title bar, the filter,
// analysis, parameter and date cards on the left, the result table in the middle and the
// selected item's chart and statistics on the right, above a status bar.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Coloured message at the left of the status bar, cleared after `ms` milliseconds.
    // Levels: 0 error, 1 warning, 2 success, anything else information.
    void showStatusMessage(const QString &text, int level, int ms);

    static QString statusColor(int level);

private slots:
    void onDateChanged();
    void on_pbt_today_clicked();
    void on_pbt_preday_clicked();
    void on_pbt_nextday_clicked();
    void on_pbt_defaultdate_clicked();

private:
    void setupStatusBar();
    void setupWindowFrame();
    void setupSearchBox();
    void setupCards();
    void setupTitle();
    void setupDateEdit();
    void toggleMaximized();

    Ui::MainWindow *ui = nullptr;
    QLabel *statusMessageLabel = nullptr;
    QLabel *dataRangeLabel = nullptr;
    QLabel *analysisDateLabel = nullptr;
};
