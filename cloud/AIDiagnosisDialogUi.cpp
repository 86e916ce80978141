/*
 * Builds the AI diagnosis dialog's widget tree by hand and stores each widget and layout in the
 * form's public pointer fields. Every widget gets the object name, and some a "class" property,
 * that styling and slot-by-name connection depend on. From top to bottom it lays out the title
 * bar, two evaluation cards side by side, three signal bars, the action row, the summary browser
 * and the status row with the run button. The helpers in the anonymous namespace repeat the naming
 * and parenting steps. retranslateUi then sets every starting text. All fields start as null, so
 * setupUi must run before anything reads them.
 */
#include "cloud/AIDiagnosisDialogUi.h"

#include "cloud/OfflineTextDocument.h"
#include "ui/ElidedLabel.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// The parent owns the label. The "class" property is set only when cssClass is given, so plain
// labels carry none.
QLabel *makeLabel(QWidget *parent, const char *name, const char *cssClass = nullptr)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    if (cssClass)
        label->setProperty("class", QString::fromLatin1(cssClass));
    return label;
}

QFrame *makeFrame(QWidget *parent, const char *name, const char *cssClass = nullptr)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    if (cssClass)
        frame->setProperty("class", QString::fromLatin1(cssClass));
    return frame;
}

// Building a layout with a parent widget installs it as that widget's layout.
template <typename Layout>
Layout *makeLayout(QWidget *parent, const char *name)
{
    auto *layout = new Layout(parent);
    layout->setObjectName(QString::fromLatin1(name));
    return layout;
}

// This overload is for layouts nested through addLayout or addItem, which take ownership when they
// are added.
template <typename Layout>
Layout *makeLayout(const char *name)
{
    auto *layout = new Layout();
    layout->setObjectName(QString::fromLatin1(name));
    return layout;
}

// It prefers 40×20 and grows sideways, pushing the widgets after it to the row's far end.
QSpacerItem *expandingSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// A tag and its description on one bar.
void buildSignalBar(QWidget *parent, QVBoxLayout *into, QFrame *&bar, QHBoxLayout *&layout,
                    QLabel *&tag, QLabel *&desc, const char *barName, const char *layoutName,
                    const char *tagName, const char *descName)
{
    // The out parameters are references to pointers, so the caller's form fields receive the
    // widgets built here.
    bar = makeFrame(parent, barName, "SignalBar");
    layout = makeLayout<QHBoxLayout>(bar, layoutName);
    // -1 keeps the style's default left and right margins; only the top and bottom are set, to 6.
    layout->setContentsMargins(-1, 6, -1, 6);
    tag = makeLabel(bar, tagName, "SignalTag");
    // When every tag fits in 120 pixels, the descriptions of the three bars start at the same
    // offset.
    tag->setMinimumWidth(120);
    desc = makeLabel(bar, descName, "SignalDesc");
    desc->setWordWrap(true);
    layout->addWidget(tag);
    layout->addWidget(desc, 1); // the description follows its tag and takes the rest
    into->addWidget(bar);
}

void buildEvalCard(QWidget *parent, QHBoxLayout *into, QFrame *&card, QVBoxLayout *&layout,
                   QLabel *&title, QLabel *&content, const char *cardName, const char *layoutName,
                   const char *titleName, const char *contentName)
{
    // Both cards are added with stretch 1, so the row splits evenly between them.
    card = makeFrame(parent, cardName, "EvalCard");
    layout = makeLayout<QVBoxLayout>(card, layoutName);
    title = makeLabel(card, titleName, "EvalTitle");
    content = makeLabel(card, contentName, "EvalContent");
    // Top alignment keeps the text at the top of its card when the other card's text is taller.
    content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    content->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(content);
    into->addWidget(card, 1);
}

} // namespace

namespace Ui {

void AIDiagnosisDialog::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("AIDiagnosisDialog"));
    dialog->resize(650, 680);

    // Built with the dialog as parent, so it becomes the dialog's top-level layout.
    mainLayout = makeLayout<QVBoxLayout>(dialog, "mainLayout");
    mainLayout->setSpacing(12);
    mainLayout->setContentsMargins(12, 12, 12, 12);

    // The dialog passes this frame and pbt_close to FramelessWindowAgent::install.
    titleBar = makeFrame(dialog, "titleBar");
    horizontalLayout = makeLayout<QHBoxLayout>(titleBar, "horizontalLayout");
    // The dialog keeps its width when a report arrives: a long item name gives way to the
    // verdict and the confidence beside it, and the model's price range wraps below.
    lblSkinName = new ElidedLabel(titleBar);
    lblSkinName->setObjectName(QStringLiteral("lblSkinName"));
    lblBadge = makeLabel(titleBar, "lblBadge");
    lblConfidence = makeLabel(titleBar, "lblConfidence");
    pbt_close = new QPushButton(titleBar);
    pbt_close->setObjectName(QStringLiteral("pbt_close"));
    pbt_close->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    horizontalLayout->addWidget(lblSkinName);
    // The name stays at the left; badge, confidence and close are pushed to the right.
    horizontalLayout->addItem(expandingSpacer());
    horizontalLayout->addWidget(lblBadge);
    horizontalLayout->addWidget(lblConfidence);
    horizontalLayout->addWidget(pbt_close);
    mainLayout->addWidget(titleBar);

    // Parentless here; it joins mainLayout only after both cards are in it.
    layoutDoubleCard = makeLayout<QHBoxLayout>("layoutDoubleCard");
    layoutDoubleCard->setSpacing(10);
    // The call order sets the left-to-right order of the cards.
    buildEvalCard(dialog, layoutDoubleCard, cardPriceEval, verticalLayout_2, lblTitlePriceEval,
                  lblContentPriceEval, "cardPriceEval", "verticalLayout_2", "lblTitlePriceEval",
                  "lblContentPriceEval");
    buildEvalCard(dialog, layoutDoubleCard, cardTrendEval, verticalLayout_3, lblTitleTrendEval,
                  lblContentTrendEval, "cardTrendEval", "verticalLayout_3", "lblTitleTrendEval",
                  "lblContentTrendEval");
    mainLayout->addLayout(layoutDoubleCard);

    // The bars stack below the cards in call order.
    buildSignalBar(dialog, mainLayout, barPriceSpeed, horizontalLayout_2, lblTagPriceSpeed,
                   lblDescPriceSpeed, "barPriceSpeed", "horizontalLayout_2", "lblTagPriceSpeed",
                   "lblDescPriceSpeed");
    buildSignalBar(dialog, mainLayout, barTrendTurn, horizontalLayout_3, lblTagTrendTurn,
                   lblDescTrendTurn, "barTrendTurn", "horizontalLayout_3", "lblTagTrendTurn",
                   "lblDescTrendTurn");
    buildSignalBar(dialog, mainLayout, barCommunity, horizontalLayout_4, lblTagCommunity,
                   lblDescCommunity, "barCommunity", "horizontalLayout_4", "lblTagCommunity",
                   "lblDescCommunity");

    frameAction = makeFrame(dialog, "frameAction");
    horizontalLayout_5 = makeLayout<QHBoxLayout>(frameAction, "horizontalLayout_5");
    // The same -1 convention: the default side margins, with 8 above and below.
    horizontalLayout_5->setContentsMargins(-1, 8, -1, 8);
    lblActionTitle = makeLabel(frameAction, "lblActionTitle");
    lblActionRange = makeLabel(frameAction, "lblActionRange");
    lblActionRange->setWordWrap(true);
    // Right-aligned so a wrapped price range stays against the right edge.
    lblActionRange->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    horizontalLayout_5->addWidget(lblActionTitle);
    horizontalLayout_5->addItem(expandingSpacer());
    horizontalLayout_5->addWidget(lblActionRange);
    mainLayout->addWidget(frameAction);

    frameSummary = makeFrame(dialog, "frameSummary");
    verticalLayout_4 = makeLayout<QVBoxLayout>(frameSummary, "verticalLayout_4");
    verticalLayout_4->setSpacing(4);
    verticalLayout_4->setContentsMargins(12, 8, 12, 12);
    // The summary's title row; its spacer keeps the title at the left.
    horizontalLayout_7 = makeLayout<QHBoxLayout>("horizontalLayout_7");
    lblSummaryTitle = makeLabel(frameSummary, "lblSummaryTitle");
    horizontalLayout_7->addWidget(lblSummaryTitle);
    horizontalLayout_7->addItem(expandingSpacer());
    verticalLayout_4->addLayout(horizontalLayout_7);
    textSummary = new QTextBrowser(frameSummary);
    textSummary->setObjectName(QStringLiteral("textSummary"));
    // The summary is the model's text: its links are not followed and its markup loads nothing.
    textSummary->setOpenLinks(false);
    // Together with the call above, clicked links do nothing inside or outside the program.
    textSummary->setOpenExternalLinks(false);
    // The browser parents the document, so it is deleted with the browser.
    textSummary->setDocument(new OfflineTextDocument(textSummary));
    verticalLayout_4->addWidget(textSummary);
    mainLayout->addWidget(frameSummary);

    horizontalLayout_6 = makeLayout<QHBoxLayout>("horizontalLayout_6");
    lblStatus = makeLabel(dialog, "lblStatus");
    btnRunAI = new QPushButton(dialog);
    btnRunAI->setObjectName(QStringLiteral("btnRunAI"));
    // The minimum size keeps the button from shrinking as its text changes between its run states.
    btnRunAI->setMinimumSize(160, 34);
    horizontalLayout_6->addWidget(lblStatus);
    horizontalLayout_6->addItem(expandingSpacer());
    horizontalLayout_6->addWidget(btnRunAI);
    mainLayout->addLayout(horizontalLayout_6);

    // Everything these labels show comes from the item list or the model's answer: shown as
    // it is, never as markup.
    for (QLabel *label : {lblSkinName, lblBadge, lblConfidence, lblContentPriceEval,
                          lblContentTrendEval, lblDescPriceSpeed, lblDescTrendTurn,
                          lblDescCommunity, lblActionRange})
        label->setTextFormat(Qt::PlainText);

    // connectSlotsByName hooks on_btnRunAI_clicked to btnRunAI by object name, so renaming the
    // button silently drops the connection.
    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

void AIDiagnosisDialog::retranslateUi(QDialog *dialog)
{
    // These texts are literals, not tr() lookups, so calling this again only resets every widget
    // to its waiting text.
    dialog->setWindowTitle(QStringLiteral("DeepSeek 深度市场分析"));
    // The dialog constructor overwrites this text with the item name and day count right after
    // setupUi.
    lblSkinName->setText(QStringLiteral("正在读取饰品数据..."));
    lblBadge->setText(QStringLiteral("等待分析"));
    lblConfidence->setText(QStringLiteral("准确率 --"));
    // The icon font's close glyph exists on Windows only; the cross reads the same everywhere,
    // as on the main window.
    pbt_close->setText(QStringLiteral("×"));
    lblTitlePriceEval->setText(QStringLiteral("核心量价特征"));
    lblContentPriceEval->setText(QStringLiteral("等待 AI 分析近期的换手分布与资金沉淀状态..."));
    lblTitleTrendEval->setText(QStringLiteral("多周期走势评估"));
    lblContentTrendEval->setText(QStringLiteral("等待测算中长线走势惯性与近期价格的均线偏离度..."));
    lblTagPriceSpeed->setText(QStringLiteral("价格波动速度"));
    lblDescPriceSpeed->setText(QStringLiteral("等待侦测近期的量价异动信号与抛压特征..."));
    lblTagTrendTurn->setText(QStringLiteral("支撑与阻力位"));
    lblDescTrendTurn->setText(QStringLiteral("等待评估历史筹码密集区的支撑强度与破位风险..."));
    lblTagCommunity->setText(QStringLiteral("社区舆情情绪"));
    lblDescCommunity->setText(QStringLiteral("等待分析全网玩家交易情绪与买卖共识..."));
    lblActionTitle->setText(QStringLiteral("核心研判：推荐操作与安全区间"));
    lblActionRange->setText(QStringLiteral("等待测算 — 价格区间"));
    lblSummaryTitle->setText(QStringLiteral("DEEPSEEK 深度分析总结"));
    textSummary->setPlaceholderText(
        QStringLiteral("正在等待大模型整合量价数据与舆情，为您生成深度的交易策略与投资建议..."));
    // This starting status is cleared by the dialog when a cached report is shown.
    lblStatus->setText(QStringLiteral("系统就绪，请点击右侧按钮开始分析。"));
    btnRunAI->setText(QStringLiteral("开始分析"));
}

} // namespace Ui
