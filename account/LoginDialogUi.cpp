/*
 * Builds the login dialog's widget tree by hand: a title bar, a row of two tab buttons, a stacked
 * widget holding the phone, WeChat and bind pages, and a message label under them, all inside one
 * margin-free outer layout. setupUi drives the whole build and needs a fixed order. stackedWidget
 * must exist before the three page builders add to it. retranslateUi then sets every text, so
 * every label and button must already be built. connectSlotsByName runs last, once every child
 * carries its object name. The named helper gives each widget that name inside the same expression
 * that creates it.
 */
#include "account/LoginDialogUi.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Returns the same pointer it was given, so a widget can be created, named and stored in one line;
// the name is converted from Latin-1.
template <typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// The 40-pixel minimum height matches the login and bind buttons, so fields and buttons share one
// row height.
QLineEdit *makeEdit(QWidget *parent, const char *name)
{
    auto *edit = named(new QLineEdit(parent), name);
    edit->setMinimumHeight(40);
    return edit;
}

// At least 100 by 40, so the button keeps a steady width next to its code field whatever text it
// shows.
QPushButton *makeCodeButton(QWidget *parent, const char *name)
{
    auto *button = named(new QPushButton(parent), name);
    button->setMinimumSize(100, 40);
    return button;
}

// Each call makes a new item, because a layout takes ownership of the spacer it is given and one
// item cannot sit in two layouts.
QSpacerItem *verticalStretch()
{
    return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

} // namespace

namespace Ui {

void LoginDialog::setupUi(QDialog *dialog)
{
    // The outer layout has no spacing or margins, so the title bar runs edge to edge and touches
    // the content area directly.
    dialog->resize(360, 540);
    mainVerticalLayout = named(new QVBoxLayout(dialog), "mainVerticalLayout");
    mainVerticalLayout->setSpacing(0);
    mainVerticalLayout->setContentsMargins(0, 0, 0, 0);
    // The title bar goes into mainVerticalLayout first, so it stays above the content; the layout
    // must already exist at this point.
    setupTitleBar(dialog);

    // Created without a parent; addLayout at the end of setupUi reparents it into
    // mainVerticalLayout.
    contentLayout = named(new QVBoxLayout, "contentLayout");
    contentLayout->setSpacing(15);
    contentLayout->setContentsMargins(30, 15, 30, 20);
    tabLayout = named(new QHBoxLayout, "tabLayout");
    tabLayout->setSpacing(0);
    tabPhoneBtn = named(new QPushButton(dialog), "tabPhoneBtn");
    tabPhoneBtn->setFlat(true);
    tabWeChatBtn = named(new QPushButton(dialog), "tabWeChatBtn");
    tabWeChatBtn->setFlat(true);
    tabLayout->addWidget(tabPhoneBtn);
    tabLayout->addWidget(tabWeChatBtn);
    contentLayout->addLayout(tabLayout);

    // The builders' call order below sets the page indexes: phone 0, WeChat 1, bind 2. Any
    // setCurrentIndex call must follow this order.
    stackedWidget = named(new QStackedWidget(dialog), "stackedWidget");
    setupPhonePage();
    setupWechatPage();
    setupBindPage();
    contentLayout->addWidget(stackedWidget);

    msgLabel = named(new QLabel(dialog), "msgLabel");
    msgLabel->setMinimumHeight(25);
    // Centred, with word wrap and a 25-pixel floor, so a long message grows downward instead of
    // widening the dialog.
    msgLabel->setAlignment(Qt::AlignCenter);
    // Messages may come from the server: never read them as markup.
    msgLabel->setTextFormat(Qt::PlainText);
    msgLabel->setWordWrap(true);
    contentLayout->addWidget(msgLabel);
    mainVerticalLayout->addLayout(contentLayout);

    // Index 0, so the dialog opens on the phone page.
    stackedWidget->setCurrentIndex(0);
    // Texts are set only now, since retranslateUi writes to every label and button pointer built
    // above.
    retranslateUi(dialog);
    // Matches the dialog's slots to the object names of its children, so it must come after every
    // widget has been named and parented.
    QMetaObject::connectSlotsByName(dialog);
}

void LoginDialog::setupTitleBar(QDialog *dialog)
{
    titleBar = named(new QFrame(dialog), "titleBar");
    titleBar->setFixedHeight(35);
    titleBar->setFrameShape(QFrame::StyledPanel);
    titleBar->setFrameShadow(QFrame::Raised);
    horizontalLayout_3 = named(new QHBoxLayout(titleBar), "horizontalLayout_3");
    horizontalLayout_3->setContentsMargins(15, 0, 5, 0);
    horizontalLayout_3->setSpacing(0);
    titleLabel = named(new QLabel(titleBar), "titleLabel");
    titleLabel->setStyleSheet(QStringLiteral("color: #666666; font-size: 12px;"));
    horizontalLayout_3->addWidget(titleLabel);
    horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pbt_close = named(new QPushButton(titleBar), "pbt_close");
    pbt_close->setFixedSize(30, 30);
    pbt_close->setFlat(true);
    // Without this, pressing Enter in a line edit could trigger the close button as the dialog's
    // default button.
    pbt_close->setAutoDefault(false);
    horizontalLayout_3->addWidget(pbt_close);
    mainVerticalLayout->addWidget(titleBar);
}

void LoginDialog::setupPhonePage()
{
    // Pages are created without a parent; stackedWidget's addWidget reparents each one.
    pagePhone = named(new QWidget, "pagePhone");
    verticalLayout_2 = named(new QVBoxLayout(pagePhone), "verticalLayout_2");
    verticalLayout_2->setSpacing(15);
    verticalLayout_2->setContentsMargins(10, 10, 10, 10);
    phoneEdit = makeEdit(pagePhone, "phoneEdit");
    verticalLayout_2->addWidget(phoneEdit);
    horizontalLayout = named(new QHBoxLayout, "horizontalLayout");
    horizontalLayout->setSpacing(10);
    codeEdit = makeEdit(pagePhone, "codeEdit");
    sendCodeBtn = makeCodeButton(pagePhone, "sendCodeBtn");
    horizontalLayout->addWidget(codeEdit);
    horizontalLayout->addWidget(sendCodeBtn);
    verticalLayout_2->addLayout(horizontalLayout);
    loginBtn = named(new QPushButton(pagePhone), "loginBtn");
    loginBtn->setMinimumHeight(40);
    verticalLayout_2->addWidget(loginBtn);
    // The stretch at the bottom keeps the fields pinned to the top of the page.
    verticalLayout_2->addItem(verticalStretch());
    stackedWidget->addWidget(pagePhone);
}

void LoginDialog::setupWechatPage()
{
    pageWechat = named(new QWidget, "pageWechat");
    verticalLayout_3 = named(new QVBoxLayout(pageWechat), "verticalLayout_3");
    verticalLayout_3->setSpacing(15);
    // Stretches above and below the icon and both tips centre them vertically on the page.
    verticalLayout_3->addItem(verticalStretch());
    wechatIconLabel = named(new QLabel(pageWechat), "wechatIconLabel");
    // A missing resource gives a null pixmap, and the label then shows nothing.
    wechatIconLabel->setPixmap(QPixmap(QStringLiteral(":/res/weixin.png")));
    wechatIconLabel->setAlignment(Qt::AlignCenter);
    tipLabel = named(new QLabel(pageWechat), "tipLabel");
    tipLabel->setAlignment(Qt::AlignCenter);
    tipLabel->setStyleSheet(QStringLiteral(
        "color: #333333; font-size: 15px; font-weight: bold; margin-top: 10px;"));
    subTipLabel = named(new QLabel(pageWechat), "subTipLabel");
    subTipLabel->setAlignment(Qt::AlignCenter);
    subTipLabel->setStyleSheet(QStringLiteral("color: #888888; font-size: 12px; margin-top: 5px;"));
    verticalLayout_3->addWidget(wechatIconLabel);
    verticalLayout_3->addWidget(tipLabel);
    verticalLayout_3->addWidget(subTipLabel);
    verticalLayout_3->addItem(verticalStretch());
    stackedWidget->addWidget(pageWechat);
}

void LoginDialog::setupBindPage()
{
    pageBind = named(new QWidget, "pageBind");
    verticalLayout_4 = named(new QVBoxLayout(pageBind), "verticalLayout_4");
    verticalLayout_4->setSpacing(15);
    verticalLayout_4->setContentsMargins(10, 10, 10, 10);
    bindPhoneEdit = makeEdit(pageBind, "bindPhoneEdit");
    verticalLayout_4->addWidget(bindPhoneEdit);
    horizontalLayout_4 = named(new QHBoxLayout, "horizontalLayout_4");
    horizontalLayout_4->setSpacing(10);
    bindCodeEdit = makeEdit(pageBind, "bindCodeEdit");
    bindSendCodeBtn = makeCodeButton(pageBind, "bindSendCodeBtn");
    horizontalLayout_4->addWidget(bindCodeEdit);
    horizontalLayout_4->addWidget(bindSendCodeBtn);
    verticalLayout_4->addLayout(horizontalLayout_4);
    bindBtn = named(new QPushButton(pageBind), "bindBtn");
    bindBtn->setMinimumHeight(40);
    verticalLayout_4->addWidget(bindBtn);
    cancelBindBtn = named(new QPushButton(pageBind), "cancelBindBtn");
    // Flat, grey and underlined, so the cancel button reads as a link beneath the main bind
    // button.
    cancelBindBtn->setFlat(true);
    cancelBindBtn->setStyleSheet(QStringLiteral(
        "color: #999999; font-size: 12px; text-decoration: underline;"));
    verticalLayout_4->addWidget(cancelBindBtn);
    verticalLayout_4->addItem(verticalStretch());
    stackedWidget->addWidget(pageBind);
}

// The dialog argument is unused. The texts are fixed literals, so calling this again restores
// every initial text, including the WeChat tips.
void LoginDialog::retranslateUi(QDialog *)
{
    titleLabel->setText(QStringLiteral("Trevano"));
    pbt_close->setText(QStringLiteral("✕"));
    tabPhoneBtn->setText(QStringLiteral("手机登录"));
    tabWeChatBtn->setText(QStringLiteral("微信扫码"));
    phoneEdit->setPlaceholderText(QStringLiteral("请输入11位手机号"));
    codeEdit->setPlaceholderText(QStringLiteral("短信验证码"));
    sendCodeBtn->setText(QStringLiteral("获取验证码"));
    loginBtn->setText(QStringLiteral("登录 / 注册"));
    tipLabel->setText(QStringLiteral("正在等待微信授权..."));
    // The newline splits the sub-tip into two centred lines.
    subTipLabel->setText(QStringLiteral("请在弹出的系统浏览器中完成扫码\n(授权成功后此窗口将自动跳转)"));
    bindPhoneEdit->setPlaceholderText(QStringLiteral("需要绑定您的11位手机号"));
    bindCodeEdit->setPlaceholderText(QStringLiteral("短信验证码"));
    bindSendCodeBtn->setText(QStringLiteral("获取验证码"));
    bindBtn->setText(QStringLiteral("确认绑定并登录"));
    cancelBindBtn->setText(QStringLiteral("取消绑定"));
}

} // namespace Ui
