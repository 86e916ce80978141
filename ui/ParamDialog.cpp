/*
 * Edits the stored parameters of four screeners. Each screener gets a page of validated line
 * edits, chosen by checkable buttons on the left. The edits of all pages are kept in one list that
 * records each edit's settings group and preset. loadParams() refills the edits from config.ini on
 * every non-spontaneous show, and closeEvent() writes back the acceptable ones. An event filter on
 * each edit shows the picture for the field that gets focus or the mouse pointer.
 */
#include "ui/ParamDialog.h"

#include "data/ConfigPath.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString Prompt = QStringLiteral("请点击上方参数输入框查看说明");
constexpr int FieldMaxWidth = 150;
// Both the validators and the text display use this same precision, so a loaded value always fits
// its validator's decimal limit.
constexpr int Decimals = AnalysisParameters::NumberFieldDecimals;

// Page buttons in id order; the ids are the analysis ids of the four classic screeners.
const char *const PageTitles[] = {"成交量总览", "连续红K分析", "当日成交量倍增", "区间成交量倍增"};

// Integer fields show the value as a whole number; other fields show it in fixed notation with
// exactly Decimals digits after the point.
QString displayText(const ParamPreset &preset, const QVariant &value)
{
    return preset.field.isInt ? QString::number(value.toInt())
                              : QString::number(value.toDouble(), 'f', Decimals);
}

// For example, key "x" maps to ":/res/images/m_x.png" in the resources.
QString pictureOf(const QString &key)
{
    return QStringLiteral(":/res/images/m_") + key + QStringLiteral(".png");
}

} // namespace

ParamDialog::ParamDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("分析器参数预设"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(750, 500);

    pageButtons = new QButtonGroup(this);
    pageStack = new QStackedWidget(this);

    auto *leftColumn = new QVBoxLayout;
    // Each id is used three times: as the button id, as the stack index and as the analysis id
    // passed to createPage. All three line up only because they are created in this single loop.
    for (int id = 0; id < 4; ++id) {
        auto *button = new QPushButton(QString::fromUtf8(PageTitles[id]), this);
        button->setCheckable(true);
        button->setMinimumHeight(40);
        // Enter in a field must not "click" a page button.
        button->setAutoDefault(false);
        pageButtons->addButton(button, id);
        leftColumn->addWidget(button);
        pageStack->addWidget(createPage(id));
    }
    leftColumn->addStretch();

    helpLabel = new QLabel(this);
    helpLabel->setMinimumHeight(220);
    helpLabel->setAlignment(Qt::AlignCenter);
    helpLabel->setScaledContents(true);
    helpLabel->setStyleSheet(QStringLiteral(
        "QLabel { background-color: #f8f9fa; border: 1px dashed #adb5bd; color: #6c757d; "
        "font-size: 14px;}"));
    showPrompt();

    auto *rightColumn = new QVBoxLayout;
    rightColumn->addWidget(pageStack, 1);
    rightColumn->addWidget(helpLabel, 1);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(leftColumn, 1);
    layout->addLayout(rightColumn, 3);

    // Switching pages also resets the help area, so it never shows a picture of a field from the
    // previous page.
    connect(pageButtons, &QButtonGroup::idClicked, this, [this](int id) {
        pageStack->setCurrentIndex(id);
        showPrompt();
    });

    // The fields are filled by showEvent(), at every showing.
    pageButtons->button(0)->setChecked(true);
}

QWidget *ParamDialog::createPage(int id)
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    const QString group = AnalysisParameters::groupName(id);
    for (const ParamPreset &preset : AnalysisParameters::presets(id)) {
        QLineEdit *edit = createEdit(preset);
        form->addRow(preset.field.label, edit);
        // Fields from all pages go into one vector, each tagged with its page's settings group, so
        // load and save use a single loop.
        fields.append(Field{group, preset, edit});
    }
    return page;
}

QLineEdit *ParamDialog::createEdit(const ParamPreset &preset)
{
    auto *edit = new QLineEdit(this);
    if (preset.field.isInt) {
        // The preset's range becomes the validator's range, so text outside that range is never
        // acceptable input.
        edit->setValidator(new QIntValidator(int(preset.minimum), int(preset.maximum), edit));
    } else {
        auto *validator = new QDoubleValidator(preset.minimum, preset.maximum, Decimals, edit);
        // Standard notation rules out exponent forms such as "1e3".
        validator->setNotation(QDoubleValidator::StandardNotation);
        edit->setValidator(validator);
    }
    edit->setMaximumWidth(FieldMaxWidth);
    // The dialog filters every edit's events to switch the help picture.
    edit->installEventFilter(this);
    return edit;
}

void ParamDialog::loadParams()
{
    QSettings settings(configPath(), QSettings::IniFormat);
    for (const Field &field : qAsConst(fields)) {
        settings.beginGroup(field.group);
        // The preset's default fills a field whose key is not yet stored.
        const QVariant value = settings.value(field.preset.field.key, field.preset.defaultValue);
        field.edit->setText(displayText(field.preset, value));
        settings.endGroup();
    }
}

// A field whose text its validator does not accept (empty, a lone "-" or ".", out of range)
// keeps the stored value: writing 0 would put the key outside every field's range.
void ParamDialog::saveParams()
{
    QSettings settings(configPath(), QSettings::IniFormat);
    for (const Field &field : qAsConst(fields)) {
        if (!field.edit->hasAcceptableInput())
            continue;
        const QString text = field.edit->text();
        // Parsing uses the validator's locale, so text the validator accepted, such as its decimal
        // separator, also converts.
        const QLocale locale = field.edit->validator()->locale();
        bool ok = false;
        QVariant value;
        if (field.preset.field.isInt)
            value = locale.toInt(text, &ok);
        else
            value = locale.toDouble(text, &ok);
        if (!ok)
            continue;
        settings.beginGroup(field.group);
        settings.setValue(field.preset.field.key, value);
        settings.endGroup();
    }
    // The changes are flushed to config.ini right away.
    settings.sync();
}

void ParamDialog::closeEvent(QCloseEvent *event)
{
    saveParams();
    event->accept();
}

void ParamDialog::showEvent(QShowEvent *event)
{
    // A window system's own showing (after minimizing) keeps what the user typed.
    if (!event->spontaneous())
        loadParams();
    QDialog::showEvent(event);
}

bool ParamDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Either keyboard focus or the mouse pointer entering an edit shows that field's picture;
    // other watched objects find no match.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::Enter) {
        const auto it = std::find_if(fields.cbegin(), fields.cend(),
                                     [watched](const Field &field) { return field.edit == watched; });
        if (it != fields.cend())
            showPicture(pictureOf(it->preset.field.key));
    }
    // The event always continues to the base class and is never consumed here.
    return QDialog::eventFilter(watched, event);
}

void ParamDialog::showPicture(const QString &path)
{
    const QPixmap picture(path);
    // A picture missing from the resources shows the expected path instead of an empty area.
    if (picture.isNull())
        helpLabel->setText(QStringLiteral("未找到图片文件:\n") + path);
    else
        helpLabel->setPixmap(picture);
}

void ParamDialog::showPrompt()
{
    helpLabel->setText(Prompt);
}
