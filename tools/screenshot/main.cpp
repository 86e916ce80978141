#include "app/Startup.h"
#include "ui/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTextStream>

// trevano-screenshot <output folder>
//
// Builds the main window as the program does (same resources, style sheet and data
// folders), then saves:
//   01-first-analysis.png   the window right after start-up and its first analysis;
//   02-filtered-analysis.png after choosing a category, a wear and another analysis,
//                            typing its parameters and running it;
//   03-selected-item.png    the same with the first result selected (chart and statistics).
// Controls are found by object name and pressed in code, so the run does not depend on
// window positions or a window manager.

namespace {

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

QWidget *widgetNamed(const QString &name)
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == name)
            return widget;
    }
    return nullptr;
}

bool click(const QString &name)
{
    auto *button = qobject_cast<QAbstractButton *>(widgetNamed(name));
    if (!button) {
        err() << "trevano-screenshot: no button named " << name << "\n";
        return false;
    }
    // A real click also takes the focus, which ends any editing elsewhere.
    if (button->focusPolicy() & Qt::ClickFocus)
        button->setFocus(Qt::MouseFocusReason);
    button->click();
    QApplication::processEvents();
    return true;
}

// Types a value into the parameter field beside the label, as a user would, and
// confirms it with Enter.
bool typeParameter(const QString &label, const QString &value)
{
    auto *panel = widgetNamed(QStringLiteral("frame_card_2"));
    auto *grid = panel ? qobject_cast<QGridLayout *>(panel->layout()) : nullptr;
    for (int row = 0; grid && row < grid->rowCount(); ++row) {
        QLayoutItem *labelItem = grid->itemAtPosition(row, 0);
        QLayoutItem *editItem = grid->itemAtPosition(row, 1);
        auto *labelWidget = labelItem ? qobject_cast<QLabel *>(labelItem->widget()) : nullptr;
        auto *edit = editItem ? qobject_cast<QLineEdit *>(editItem->widget()) : nullptr;
        if (!labelWidget || !edit || labelWidget->text() != label)
            continue;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, value);
        QTest::keyClick(edit, Qt::Key_Return);
        return true;
    }
    err() << "trevano-screenshot: no parameter field " << label << "\n";
    return false;
}

void closePopups()
{
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowType() == Qt::Popup)
            widget->close();
    }
}

// Lets pending layouts, paints and timers settle before a picture is taken.
void settle()
{
    QTest::qWait(400);
}

bool save(QWidget &window, const QDir &dir, const QString &file)
{
    settle();
    const QString path = dir.filePath(file);
    if (!window.grab().save(path)) {
        err() << "trevano-screenshot: cannot write " << path << "\n";
        return false;
    }
    QTextStream(stdout) << path << "\n";
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    prepareApplication();
    QApplication app(argc, argv);
    // The program's own name, so that the same application-data folder is used.
    QCoreApplication::setApplicationName(QStringLiteral("trevano"));
    setUpApplication();

    if (app.arguments().size() != 2) {
        err() << "usage: trevano-screenshot <output folder>\n";
        return 2;
    }
    const QDir outDir(app.arguments().at(1));
    if (!QDir().mkpath(outDir.path())) {
        err() << "trevano-screenshot: cannot create " << outDir.path() << "\n";
        return 1;
    }

    MainWindow window;
    window.resize(1560, 960);
    window.move(20, 20);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        err() << "trevano-screenshot: the window was never shown\n";
        return 1;
    }
    if (!save(window, outDir, QStringLiteral("01-first-analysis.png")))
        return 1;

    // Weapons in field-tested wear, screened for three rising days in a row.
    const bool chosen = click(QStringLiteral("pbt_nav_all"))
            && click(QStringLiteral("pbt_popup_weapon"))
            && click(QStringLiteral("pbt_nav_wear"))
            && click(QStringLiteral("pbt_popup_wear_久经沙场"));
    closePopups();
    const bool ran = chosen
            && click(QStringLiteral("pbt_analysis_main"))
            && click(QStringLiteral("pbt_popup_advantage"));
    closePopups();
    const bool typed = ran
            && typeParameter(QStringLiteral("最小成交量"), QStringLiteral("5"))
            && typeParameter(QStringLiteral("最低价格"), QStringLiteral("1"))
            && typeParameter(QStringLiteral("连红天数"), QStringLiteral("3"));
    if (!typed || !click(QStringLiteral("pbt_applyparam")))
        return 1;
    if (!save(window, outDir, QStringLiteral("02-filtered-analysis.png")))
        return 1;

    auto *table = window.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    if (!table || table->rowCount() == 0) {
        err() << "trevano-screenshot: the filtered analysis left no result to select\n";
        return 1;
    }
    table->selectRow(0);
    return save(window, outDir, QStringLiteral("03-selected-item.png")) ? 0 : 1;
}
