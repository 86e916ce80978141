#pragma once

class QDialog;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSplitter;
class QTextBrowser;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

namespace Ui {

// The help window's form, in the shape uic would generate: a self-drawn title bar over the
// term tree and, beside it, the picture above the text.
class HelpDialog
{
public:
    QVBoxLayout *mainLayout = nullptr;
    QFrame *titleBar = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *titleLabel = nullptr;
    QPushButton *pbt_close = nullptr;
    QWidget *contentWidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QSplitter *splitter = nullptr;
    QTreeWidget *tree = nullptr;
    QWidget *rightWidget = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QLabel *imageLabel = nullptr;
    QTextBrowser *browser = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QPushButton *btnClose = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

} // namespace Ui
