#pragma once

#include <QtGlobal>

class QDateEdit;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace Ui {

// The main window's form, written by hand in the shape uic would generate. The style sheets
// select widgets by these object names, and the window's on_<name>_<signal> slots are
// connected by name at the end of setupUi, so every name here is part of the contract.
class MainWindow
{
public:
    QWidget *centralwidget = nullptr;
    QGridLayout *gridLayout_2 = nullptr;

    QWidget *titleBar = nullptr;
    QHBoxLayout *horizontalLayout_8 = nullptr;
    QFrame *frame = nullptr;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QFrame *frame_2 = nullptr;
    QDateEdit *dateEdit = nullptr;
    QPushButton *pbt_download = nullptr;
    QFrame *frame_3 = nullptr;
    QLineEdit *lineEdit_search = nullptr;
    QFrame *frame_4 = nullptr;
    QPushButton *pbt_showmyfavorites = nullptr;
    QPushButton *pbt_help = nullptr;
    QPushButton *pbt_userinfo = nullptr;
    QPushButton *pbt_backtest = nullptr;
    QPushButton *pbt_sysmessage = nullptr;
    QFrame *frame_5 = nullptr;
    QGridLayout *gridLayout_3 = nullptr;
    QPushButton *pbt_minimize = nullptr;
    QPushButton *pbt_maximize = nullptr;
    QPushButton *pbt_close = nullptr;

    QFrame *frame_bottom_bg = nullptr;
    QGridLayout *gridLayout = nullptr;
    QFrame *frame_card_6 = nullptr;
    QGridLayout *gridLayout_4 = nullptr;
    QPushButton *pbt_nav_all = nullptr;
    QFrame *frame_card_1 = nullptr;
    QVBoxLayout *verticalLayout_5 = nullptr;
    QPushButton *pbt_analysis_main = nullptr;
    QFrame *frame_card_2 = nullptr;
    QVBoxLayout *verticalLayout_param = nullptr;
    QScrollArea *paramScrollArea = nullptr;
    QWidget *paramPanel = nullptr; // holds the window's parameter grid
    QFrame *frame_card_7 = nullptr;
    QGridLayout *gridLayout_8 = nullptr;
    QPushButton *pbt_defaultdate = nullptr;
    QPushButton *pbt_today = nullptr;
    QPushButton *pbt_preday = nullptr;
    QPushButton *pbt_nextday = nullptr;
    QLabel *lbl_date = nullptr;
    QPushButton *pbt_applyparam = nullptr;
    QFrame *frame_card_3 = nullptr;
    QGridLayout *gridLayout_5 = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label_selected_id = nullptr; // an ElidedLabel
    QPushButton *pbt_top_ai = nullptr;
    QPushButton *pbt_favorite = nullptr;
    QTableWidget *tableWidget = nullptr;
    QFrame *frame_card_4 = nullptr;
    QGridLayout *gridLayout_6 = nullptr;
    QPushButton *pbt_kline_pop = nullptr;
    QPushButton *pbt_kline_prev = nullptr;
    QPushButton *pbt_kline_next = nullptr;
    QVBoxLayout *verticalLayout_kline = nullptr;
    QFrame *frame_card_5 = nullptr;
    QGridLayout *gridLayout_7 = nullptr;
    QVBoxLayout *verticalLayout_ai = nullptr;

    QStatusBar *statusBar = nullptr;

    void setupUi(QMainWindow *window);
    void retranslateUi(QMainWindow *window);
    // The width of a button above the table or the chart, after its text has changed.
    static void setPanelButtonWidth(QPushButton *button);

private:
    void setupTitleBar();
    void setupBody();
    void setupNavigationCards();
    void setupDateCard();
    void setupResultCard();
    void setupChartCards();
};

} // namespace Ui
