#pragma once

class QDialog;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTextBrowser;
class QVBoxLayout;

namespace Ui {

// The AI diagnosis dialog's form, written by hand in the shape uic would generate. The style
// sheet selects on these object names and "class" properties, and on_btnRunAI_clicked is
// connected by name, so the names are part of the contract.
class AIDiagnosisDialog
{
public:
    QVBoxLayout *mainLayout = nullptr;
    QFrame *titleBar = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *lblSkinName = nullptr;
    QLabel *lblBadge = nullptr;
    QLabel *lblConfidence = nullptr;
    QPushButton *pbt_close = nullptr;

    QHBoxLayout *layoutDoubleCard = nullptr;
    QFrame *cardPriceEval = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QLabel *lblTitlePriceEval = nullptr;
    QLabel *lblContentPriceEval = nullptr;
    QFrame *cardTrendEval = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QLabel *lblTitleTrendEval = nullptr;
    QLabel *lblContentTrendEval = nullptr;

    QFrame *barPriceSpeed = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *lblTagPriceSpeed = nullptr;
    QLabel *lblDescPriceSpeed = nullptr;
    QFrame *barTrendTurn = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QLabel *lblTagTrendTurn = nullptr;
    QLabel *lblDescTrendTurn = nullptr;
    QFrame *barCommunity = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QLabel *lblTagCommunity = nullptr;
    QLabel *lblDescCommunity = nullptr;

    QFrame *frameAction = nullptr;
    QHBoxLayout *horizontalLayout_5 = nullptr;
    QLabel *lblActionTitle = nullptr;
    QLabel *lblActionRange = nullptr;

    QFrame *frameSummary = nullptr;
    QVBoxLayout *verticalLayout_4 = nullptr;
    QHBoxLayout *horizontalLayout_7 = nullptr;
    QLabel *lblSummaryTitle = nullptr;
    QTextBrowser *textSummary = nullptr;

    QHBoxLayout *horizontalLayout_6 = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *btnRunAI = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

} // namespace Ui
