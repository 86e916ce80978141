/*
 * Drives the main window's custom filter page through its real buttons and modal dialogs, and
 * checks that the results table matches a CustomFilterAnalyzer run on the same fixture market.
 * Modal windows are answered from inside their own event loop. clickAndHandle queues a zero-delay
 * timer before the click, so the timer fires once the modal's exec loop runs and passes the active
 * modal widget to a callback. boxRaisedBy and editRule build on it: one reads and closes a message
 * box, the other fills in and closes the rule dialog. Every test starts from cleared application
 * data, so no rule is stored before the first edit.
 */
#include "tests/support/TestMain.h"

#include "tests/mainwindow/MarketFixture.h"

#include "analysis/CustomFilterAnalyzer.h"
#include "app/StyleSheetLoader.h"
#include "data/GoodsNameResolver.h"
#include "tests/support/Child.h"
#include "ui/CustomFilterDialog.h"
#include "ui/MainWindow.h"

#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <functional>

namespace {

// Searches all descendants and aborts the whole run when no button carries the text, so a renamed
// button fails at once instead of through a null pointer later.
QPushButton *buttonWithText(const QObject &parent, const QString &text)
{
    for (QPushButton *button : parent.findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    qFatal("missing button %s", qPrintable(text));
    return nullptr;
}

// Reads the id column (column 1) of every row and sorts it, so two tables compare equal whatever
// order their rows were filled in.
QStringList sortedIds(const QTableWidget &table)
{
    QStringList ids;
    for (int row = 0; row < table.rowCount(); ++row)
        ids << table.item(row, 1)->text();
    ids.sort();
    return ids;
}

// The page's status text is the first QLabel found under the frame_card_2 widget.
QString pageText(const MainWindow &window)
{
    return child<QWidget>(window, QStringLiteral("frame_card_2"))->findChild<QLabel *>()->text();
}

// Clicks `button`; a modal window that it opens is handed to `handle`, which must close it.
// Returns whether one opened.
bool clickAndHandle(QAbstractButton *button, const std::function<void(QWidget *)> &handle)
{
    bool handled = false;
    QTimer timer; // dies with this call, so it never fires into a later modal window
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            handled = true;
            handle(modal);
        }
    });
    // A zero timeout fires only once an event loop runs. click() enters one only if it opens a
    // modal window; otherwise the call returns before the timer can fire, and handled stays false.
    timer.start(0);
    button->click();
    return handled;
}

// Clicks `button` and answers the message box that it raises; returns "title: text", or
// nothing when no box came up.
QString boxRaisedBy(QAbstractButton *button)
{
    QString seen;
    clickAndHandle(button, [&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // Any other modal window is left open and nothing is recorded.
        if (!box)
            return;
        seen = box->windowTitle() + QStringLiteral(": ") + box->text();
        box->done(QMessageBox::Ok);
    });
    return seen;
}

// Opens the rule dialog from the custom page, enters `formula` and presses Ok or Cancel.
bool editRule(const MainWindow &window, const QString &formula, bool accept, QString *shownFormula = nullptr)
{
    return clickAndHandle(buttonWithText(window, QStringLiteral("设置自定义筛选规则")), [&](QWidget *modal) {
        auto *dialog = qobject_cast<CustomFilterDialog *>(modal);
        if (!dialog)
            return;
        auto *edit = dialog->findChild<QPlainTextEdit *>();
        // Read before the text is replaced, so the caller sees what the dialog showed on opening.
        if (shownFormula)
            *shownFormula = edit->toPlainText();
        // Selects the formula mode by its radio button text, so the typed text is taken as a
        // formula.
        for (QRadioButton *mode : dialog->findChildren<QRadioButton *>()) {
            if (mode->text() == QStringLiteral("公式设置筛选"))
                mode->setChecked(true);
        }
        edit->setPlainText(formula);
        buttonWithText(*dialog, accept ? QStringLiteral("确定") : QStringLiteral("取消"))->click();
    });
}

} // namespace

class TestMainWindowCustomFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initTrevanoResources(); }
    void init() { MarketFixture::clearAppData(); }
    void cleanupTestCase() { MarketFixture::clearAppData(); }

    void ruleIsEditedThenRun()
    {
        MarketFixture fixture;
        QVERIFY(fixture.writeMarket());
        MainWindow window;
        auto *table = child<QTableWidget>(window, QStringLiteral("tableWidget"));
        auto *apply = child<QPushButton>(window, QStringLiteral("pbt_applyparam"));

        // Opens the custom page; the table is sampled after this, so later comparisons are against
        // the page's first state.
        child<QPushButton>(window, QStringLiteral("pbt_popup_custom"))->click();
        QCOMPARE(pageText(window), QStringLiteral("当前未设置筛选条件\n请点击下方按钮配置"));
        const QStringList firstRun = sortedIds(*table);
        QCOMPARE(boxRaisedBy(apply), QStringLiteral("提示: 请先点击设置按钮，配置筛选条件！"));
        QCOMPARE(sortedIds(*table), firstRun);

        const QString rule = QStringLiteral("V >= 60 and C > O * 0.995");
        QVERIFY(editRule(window, rule, true));
        QCOMPARE(pageText(window), QStringLiteral("已配置 1 个筛选条件，准备就绪。"));
        QCOMPARE(sortedIds(*table), firstRun); // editing the rule runs nothing

        // An empty result means no message box came up, so the run went through.
        QCOMPARE(boxRaisedBy(apply), QString());
        // Reference run: the same rule through the analyzer alone, over the same market and names,
        // must give the same ids.
        CustomFilterAnalyzer direct;
        QTableWidget directTable;
        const GoodsNameResolver names(fixture.goods);
        direct.setDataSource(&fixture.market);
        direct.setNameResolver(&names);
        direct.setResultWidget(&directTable);
        direct.setConditions({FilterCondition::fromFormula(rule)});
        direct.analyze();
        QVERIFY(directTable.rowCount() > 0);
        QCOMPARE(sortedIds(*table), sortedIds(directTable));
        QCOMPARE(table->horizontalHeaderItem(5)->text(), QStringLiteral("当日涨跌幅"));

        // Reopened, the dialog shows the stored rule; Cancel keeps it.
        QString shown;
        QVERIFY(editRule(window, QStringLiteral("C > 100000"), false, &shown));
        QCOMPARE(shown, rule);
        QCOMPARE(boxRaisedBy(apply), QString());
        QCOMPARE(sortedIds(*table), sortedIds(directTable));
    }

    void brokenFormulaShowsErrorBox()
    {
        MarketFixture fixture;
        QVERIFY(fixture.writeMarket());
        MainWindow window;
        child<QPushButton>(window, QStringLiteral("pbt_popup_custom"))->click();
        QVERIFY(editRule(window, QStringLiteral("C >"), true));
        QCOMPARE(boxRaisedBy(child<QPushButton>(window, QStringLiteral("pbt_applyparam"))),
                 QStringLiteral("自定义筛选分析错误: 公式语法错误，请检查变量名或符号: \n\"C >\""));
        // A formula that fails to parse leaves the table without rows.
        QCOMPARE(child<QTableWidget>(window, QStringLiteral("tableWidget"))->rowCount(), 0);
    }
};

TREVANO_TEST_MAIN(TestMainWindowCustomFilter)
#include "tst_mainwindowcustomfilter.moc"
