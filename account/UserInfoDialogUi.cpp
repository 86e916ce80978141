/*
 * Builds the account page's form: a title bar with a close button, a centred avatar, a one-row
 * grid pairing the phone title with its value, and a logout button that a stretch pushes to the
 * bottom. The dialog's on_pbt_logout_clicked slot is tied to the button by its object name when
 * setupUi ends.
 */
#include "account/UserInfoDialogUi.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

template <typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

} // namespace

namespace Ui {

void UserInfoDialog::setupUi(QDialog *dialog)
{
    // 320 by 380 matches the fixed size that UserInfoDialog sets right after setupUi.
    dialog->resize(320, 380);
    mainLayout = named(new QVBoxLayout(dialog), "mainLayout");
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);

    titleBar = named(new QFrame(dialog), "titleBar");
    titleBar->setFixedHeight(35);
    horizontalLayout = named(new QHBoxLayout(titleBar), "horizontalLayout");
    horizontalLayout->setContentsMargins(15, 0, 5, 0);
    horizontalLayout->setSpacing(0);
    titleLabel = named(new QLabel(titleBar), "titleLabel");
    horizontalLayout->addWidget(titleLabel);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pbt_close = named(new QPushButton(titleBar), "pbt_close");
    pbt_close->setFixedSize(30, 30);
    pbt_close->setFlat(true);
    // Not auto-default, so Enter never triggers close.
    pbt_close->setAutoDefault(false);
    horizontalLayout->addWidget(pbt_close);
    mainLayout->addWidget(titleBar);

    contentLayout = named(new QVBoxLayout, "contentLayout");
    contentLayout->setSpacing(20);
    contentLayout->setContentsMargins(30, 20, 30, 35);
    lblAvatar = named(new QLabel(dialog), "lblAvatar");
    // The label is fixed at 60 by 60 and centred horizontally. A larger pixmap placed in it is cut
    // to this size.
    lblAvatar->setFixedSize(60, 60);
    lblAvatar->setAlignment(Qt::AlignCenter);
    contentLayout->addWidget(lblAvatar, 0, Qt::AlignHCenter);

    gridLayout = named(new QGridLayout, "gridLayout");
    gridLayout->setSpacing(15);
    lblPhoneTitle = named(new QLabel(dialog), "lblPhoneTitle");
    lblPhoneValue = named(new QLabel(dialog), "lblPhoneValue");
    // The number comes from the server: shown as text, never as markup.
    lblPhoneValue->setTextFormat(Qt::PlainText);
    gridLayout->addWidget(lblPhoneTitle, 0, 0);
    gridLayout->addWidget(lblPhoneValue, 0, 1);
    contentLayout->addLayout(gridLayout);
    // The expanding spacer takes the spare height, so the logout button sits at the bottom.
    contentLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    pbt_logout = named(new QPushButton(dialog), "pbt_logout");
    pbt_logout->setMinimumHeight(40);
    // Kept from becoming the default button, so Enter alone cannot start a logout.
    pbt_logout->setAutoDefault(false);
    contentLayout->addWidget(pbt_logout);
    mainLayout->addLayout(contentLayout);

    retranslateUi(dialog);
    // Connects on_pbt_logout_clicked through the object name "pbt_logout", so renaming the button
    // breaks the logout.
    QMetaObject::connectSlotsByName(dialog);
}

void UserInfoDialog::retranslateUi(QDialog *)
{
    titleLabel->setText(QStringLiteral("账户中心"));
    pbt_close->setText(QStringLiteral("✕"));
    lblPhoneTitle->setText(QStringLiteral("绑定手机："));
    // This sample value shows only until the dialog's constructor calls fetchUserInfo, which
    // overwrites it at once.
    lblPhoneValue->setText(QStringLiteral("138****0000"));
    pbt_logout->setText(QStringLiteral("退出登录"));
}

} // namespace Ui
