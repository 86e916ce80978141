/*
 * Builds the help window's widgets by hand in the form of a Ui class. At the top is a fixed-height
 * title bar with a label and a close button. Below it, a splitter holds the term tree and, on the
 * right, the picture label above the text browser. A bottom row holds a right-aligned close
 * button. setupUi creates and nests every widget and then calls retranslateUi to set all visible
 * texts, so the widgets must exist before the texts are set.
 */
#include "ui/HelpDialogUi.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Ui {

void HelpDialog::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("HelpDialog"));
    // Starting size only; the layouts place everything inside it.
    dialog->resize(850, 580);

    mainLayout = new QVBoxLayout(dialog);
    mainLayout->setObjectName(QStringLiteral("mainLayout"));
    // No spacing and no margins, so the title bar and the content meet and reach the window's
    // edges.
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);

    titleBar = new QFrame(dialog);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    titleBar->setFixedHeight(35);
    horizontalLayout = new QHBoxLayout(titleBar);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(15, 0, 5, 0);
    titleLabel = new QLabel(titleBar);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    horizontalLayout->addWidget(titleLabel);
    // The expanding spacer pushes the close button to the right end of the bar.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pbt_close = new QPushButton(titleBar);
    pbt_close->setObjectName(QStringLiteral("pbt_close"));
    pbt_close->setFixedSize(30, 30);
    pbt_close->setCursor(Qt::PointingHandCursor);
    horizontalLayout->addWidget(pbt_close);
    mainLayout->addWidget(titleBar);

    contentWidget = new QWidget(dialog);
    contentWidget->setObjectName(QStringLiteral("contentWidget"));
    verticalLayout = new QVBoxLayout(contentWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(15);
    verticalLayout->setContentsMargins(15, 15, 15, 15);

    splitter = new QSplitter(Qt::Horizontal, contentWidget);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setHandleWidth(5);

    // One column with its header hidden, so the tree shows only names.
    tree = new QTreeWidget(splitter);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setColumnCount(1);
    tree->header()->setVisible(false);
    tree->setStyleSheet(QStringLiteral(
        "QTreeWidget { font-family: 'Microsoft YaHei'; font-size: 14px; border: 1px solid #e9ecef; "
        "border-radius: 4px; background: #ffffff; } QTreeWidget::item { height: 35px; } "
        "QTreeWidget::item:selected { background-color: #E6F3FF; color: #0066CC; }"));
    splitter->addWidget(tree);

    rightWidget = new QWidget(splitter);
    rightWidget->setObjectName(QStringLiteral("rightWidget"));
    // HelpDialog sets stretch on this layout by index, so imageLabel must stay first and the
    // browser second.
    verticalLayout_2 = new QVBoxLayout(rightWidget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(10);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    imageLabel = new QLabel(rightWidget);
    imageLabel->setObjectName(QStringLiteral("imageLabel"));
    // Keeps room for a picture when the window is made short.
    imageLabel->setMinimumHeight(240);
    imageLabel->setAlignment(Qt::AlignCenter);
    imageLabel->setStyleSheet(QStringLiteral(
        "QLabel { background-color: #f8f9fa; border: 1px dashed #adb5bd; border-radius: 8px; "
        "color: #6c757d; font-family: 'Microsoft YaHei'; font-size: 14px;}"));
    // Must use the same property name as CurrentImagePath in HelpDialog.cpp. An empty value means
    // no picture is shown, so resizes do nothing.
    imageLabel->setProperty("currentImagePath", QString());
    verticalLayout_2->addWidget(imageLabel);

    browser = new QTextBrowser(rightWidget);
    browser->setObjectName(QStringLiteral("browser"));
    browser->setStyleSheet(QStringLiteral(
        "QTextBrowser { font-family: 'Microsoft YaHei'; font-size: 14px; line-height: 1.5; "
        "border: 1px solid #e9ecef; border-radius: 8px; background: #ffffff; padding: 10px; }"));
    verticalLayout_2->addWidget(browser);
    // The right side goes in as the splitter's second widget, after the tree, which matches the
    // stretch factors HelpDialog sets by index.
    splitter->addWidget(rightWidget);
    verticalLayout->addWidget(splitter);

    // Created without a parent; the addLayout call below makes it a child of verticalLayout.
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnClose = new QPushButton(contentWidget);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setMinimumHeight(35);
    btnClose->setCursor(Qt::PointingHandCursor);
    btnClose->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #0066CC; color: white; border-radius: 4px; padding: 0 20px; "
        "font-weight: bold; border: none; } QPushButton:hover { background-color: #0052a3; }"));
    horizontalLayout_2->addWidget(btnClose);
    verticalLayout->addLayout(horizontalLayout_2);
    mainLayout->addWidget(contentWidget);

    // Must come after every widget above is created, since retranslateUi dereferences them.
    retranslateUi(dialog);
}

void HelpDialog::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QStringLiteral("参数说明与名词解释"));
    titleLabel->setText(QStringLiteral("使用帮助"));
    pbt_close->setText(QStringLiteral("✕"));
    imageLabel->setText(QStringLiteral("← 请在左侧选择需要了解的参数"));
    btnClose->setText(QStringLiteral("关闭"));
}

} // namespace Ui
