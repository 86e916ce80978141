/*
 * Exercises CustomFilterDialog through its widgets instead of its internals. Helpers find
 * condition rows by their "×" delete buttons, and they pick push and radio buttons by their
 * visible text. Each test loads conditions with setConditions or addCustomFilterRow, edits the
 * widgets, and compares getConditions against FilterCondition values built with the row and
 * formula helpers. Validation is checked by pressing Ok with a zero-delay timer queued to read and
 * accept any modal warning box, then reading the dialog's result.
 */
#include "tests/support/TestMain.h"

#include "ui/CustomFilterDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>

// Registers the list type so that QTest data columns can hold it and QFETCH can read it back.
Q_DECLARE_METATYPE(QList<FilterCondition>)

namespace {

// The widgets of one condition row, found through its delete button.
struct RowWidgets
{
    QComboBox *field = nullptr;
    QComboBox *op = nullptr;
    QLineEdit *value = nullptr;
    QLineEdit *max = nullptr;
    QLabel *rangeLabel = nullptr;
    QPushButton *remove = nullptr;
};

// Each row is the parent widget of a "×" button. Its widgets are that parent's direct children,
// taken in child order: the first combo is the field, the second the operator, the first edit the
// value and the second the upper bound. The tests index the result as if it follows the order in
// which the rows were added.
QList<RowWidgets> rowsOf(const CustomFilterDialog &dialog)
{
    QList<RowWidgets> rows;
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->text() != QStringLiteral("×"))
            continue;
        QWidget *row = button->parentWidget();
        // FindDirectChildrenOnly keeps widgets nested deeper in the row out of the count. The
        // at(0) and at(1) calls below need at least two combos and two edits per row.
        const auto combos = row->findChildren<QComboBox *>(QString(), Qt::FindDirectChildrenOnly);
        const auto edits = row->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
        rows.append({combos.at(0), combos.at(1), edits.at(0), edits.at(1),
                     row->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly), button});
    }
    return rows;
}

// Returns the first push button at any depth whose text matches exactly, or nullptr. Callers call
// through the result directly, so the text must match what the dialog shows.
QPushButton *buttonWithText(const QWidget &parent, const QString &text)
{
    for (QPushButton *button : parent.findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Finds the radio button that selects row mode or formula mode by its exact text, or returns
// nullptr.
QRadioButton *modeButton(const CustomFilterDialog &dialog, const QString &text)
{
    for (QRadioButton *button : dialog.findChildren<QRadioButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Presses Ok and returns the text of the warning box that it raises (closed at once), or an
// empty text when none came up.
QString pressOk(CustomFilterDialog &dialog, QString *title = nullptr)
{
    QString text;
    // The zero-delay timer fires once an event loop runs. That is usually the modal loop of a
    // warning box opened by the click. If no modal box is up then, the lambda does nothing and
    // text stays empty.
    QTimer::singleShot(0, &dialog, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            text = box->text();
            if (title)
                *title = box->windowTitle();
            box->accept();
        }
    });
    buttonWithText(dialog, QStringLiteral("确定"))->click();
    // Runs the pending timer when Ok raised no box, so the lambda, which holds references to
    // locals, never runs after this function returns.
    QCoreApplication::processEvents();
    return text;
}

FilterCondition formula(const QString &text)
{
    return FilterCondition::fromFormula(text);
}

// maxValue defaults to 0, which matches what getConditions reports for rows whose operator is not
// the range one.
FilterCondition row(int field, int op, double value, double maxValue = 0.0)
{
    return FilterCondition::fromRow(field, op, value, maxValue);
}

} // namespace

namespace QTest {
// Lets QCOMPARE print a FilterCondition on mismatch. Seventeen significant digits make doubles
// that differ only in the last bits print differently. QTest frees the returned string with
// delete[], hence qstrdup.
template<>
char *toString(const FilterCondition &c)
{
    return qstrdup(qPrintable(QStringLiteral("{formula %1 \"%2\" field %3 op %4 value %5 max %6}")
                                  .arg(c.isFormula)
                                  .arg(c.formula)
                                  .arg(c.fieldIndex)
                                  .arg(c.opIndex)
                                  .arg(c.value, 0, 'g', 17)
                                  .arg(c.maxValue, 0, 'g', 17)));
}
} // namespace QTest

class TestCustomFilterDialog : public QObject
{
    Q_OBJECT

private slots:
    // An empty list still yields one default row: empty edits, the range edit and its label
    // hidden, and full field and operator lists.
    void emptyListShowsOneNewRow()
    {
        CustomFilterDialog dialog;
        dialog.setConditions({});
        QCOMPARE(dialog.windowTitle(), QStringLiteral("设置自定义筛选规则"));
        QVERIFY(modeButton(dialog, QStringLiteral("下拉设置筛选"))->isChecked());
        const QList<RowWidgets> rows = rowsOf(dialog);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().field->currentText(), QStringLiteral("成交量(V)"));
        QCOMPARE(rows.first().field->count(), FilterFieldCount);
        QCOMPARE(rows.first().op->currentText(), QStringLiteral("大于"));
        QCOMPARE(rows.first().op->count(), FilterOperatorCount);
        QCOMPARE(rows.first().value->text(), QString());
        QCOMPARE(rows.first().max->text(), QString());
        QVERIFY(rows.first().max->isHidden());
        QVERIFY(rows.first().rangeLabel->isHidden());
    }

    // The two radio buttons are exclusive and drive the stack: page 0 holds the rows and page 1
    // the formula.
    void modesSwitchPages()
    {
        CustomFilterDialog dialog;
        auto *stack = dialog.findChild<QStackedWidget *>();
        QCOMPARE(stack->currentIndex(), 0);
        modeButton(dialog, QStringLiteral("公式设置筛选"))->setChecked(true);
        QCOMPARE(stack->currentIndex(), 1);
        QVERIFY(!modeButton(dialog, QStringLiteral("下拉设置筛选"))->isChecked());
        modeButton(dialog, QStringLiteral("下拉设置筛选"))->setChecked(true);
        QCOMPARE(stack->currentIndex(), 0);
    }

    void rowsAddedAndDeleted()
    {
        CustomFilterDialog dialog;
        QPushButton *add = buttonWithText(dialog, QStringLiteral("+ 添加新条件"));
        for (int i = 0; i < 3; ++i)
            add->click();
        QList<RowWidgets> rows = rowsOf(dialog);
        QCOMPARE(rows.size(), 3);
        for (int i = 0; i < 3; ++i) {
            rows[i].field->setCurrentIndex(i + 1);
            rows[i].value->setText(QString::number(i + 10));
        }
        rows[1].remove->click();
        // The removed row is gone only after deferred deletions are delivered; without this,
        // rowsOf would still find three rows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(rowsOf(dialog).size(), 2);
        // Rows 0 and 2 remain, with field i+1 and value i+10, so (1,0,10) and (3,0,12). Operator 0
        // is the default.
        QCOMPARE(dialog.getConditions(), (QList<FilterCondition>{row(1, 0, 10), row(3, 0, 12)}));
    }

    void rangeEditFollowsOperator()
    {
        CustomFilterDialog dialog;
        // Operator 3 is the range operator (FilterOperator::Between, as in the percent test), so
        // the upper-bound edit and label are shown.
        dialog.addCustomFilterRow(2, 3, 5, 9);
        RowWidgets r = rowsOf(dialog).first();
        QVERIFY(!r.max->isHidden());
        QVERIFY(!r.rangeLabel->isHidden());
        QCOMPARE(dialog.getConditions(), QList<FilterCondition>{row(2, 3, 5, 9)});

        // Switching to operator 0 hides the range widgets. getConditions then reports max 0, even
        // though the edit still holds "9".
        r.op->setCurrentIndex(0);
        QVERIFY(r.max->isHidden());
        QVERIFY(r.rangeLabel->isHidden());
        QCOMPARE(r.max->text(), QStringLiteral("9")); // kept, but no longer read
        QCOMPARE(dialog.getConditions(), QList<FilterCondition>{row(2, 0, 5, 0)});
    }

    void percentFieldsAreFractions()
    {
        CustomFilterDialog dialog;
        dialog.addCustomFilterRow();
        dialog.addCustomFilterRow();
        QList<RowWidgets> rows = rowsOf(dialog);
        rows[0].field->setCurrentIndex(int(FilterField::ChangePct));
        rows[0].op->setCurrentIndex(int(FilterOperator::Between));
        rows[0].value->setText(QStringLiteral("5"));
        rows[0].max->setText(QStringLiteral("1.23"));
        rows[1].field->setCurrentIndex(int(FilterField::AmplitudePct));
        rows[1].value->setText(QStringLiteral("-2.5"));
        // Percent fields are typed as percentages and divided by 100: "5" becomes 0.05, "1.23"
        // becomes 0.0123 and "-2.5" becomes -0.025. Fields 5 and 6 are ChangePct and AmplitudePct.
        QCOMPARE(dialog.getConditions(),
                 (QList<FilterCondition>{row(5, 3, 0.05, 0.0123), row(6, 0, -0.025)}));
    }

    void formulaIsTrimmed()
    {
        CustomFilterDialog dialog;
        dialog.addCustomFilterRow(2, 0, 1); // rows are ignored in formula mode
        modeButton(dialog, QStringLiteral("公式设置筛选"))->setChecked(true);
        dialog.findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("  MACD > 0 AND DIF > 0\n "));
        // Leading and trailing spaces and the newline are stripped, and only the single formula
        // condition is returned.
        QCOMPARE(dialog.getConditions(), QList<FilterCondition>{formula(QStringLiteral("MACD > 0 AND DIF > 0"))});
    }

    // Each case gives the stored conditions, the mode, the formula text, a row whose value edit is
    // emptied, whether row 0's upper bound is emptied, and the expected warning text. An empty
    // message means the dialog accepts.
    void validation_data()
    {
        QTest::addColumn<QList<FilterCondition>>("stored");
        QTest::addColumn<bool>("formulaMode");
        QTest::addColumn<QString>("formulaText");
        QTest::addColumn<int>("rowToClear"); // -1 none, else the row's value edit is emptied
        QTest::addColumn<bool>("clearMax");
        QTest::addColumn<QString>("message");

        QTest::newRow("blank formula") << QList<FilterCondition>{} << true << "  \n " << -1 << false
                                       << "极客模式下，筛选公式不能为空！";
        // A stored formula loads no rows, so switching back to row mode leaves nothing to submit.
        QTest::newRow("no rows after a stored formula")
            << QList<FilterCondition>{formula("C > 1")} << false << QString() << -1 << false
            << "请至少添加一个条件，或点击取消退出。";
        QTest::newRow("empty value") << QList<FilterCondition>{row(0, 0, 5), row(2, 1, 3)} << false << QString()
                                     << 1 << false << "请将条件数值填写完整！";
        QTest::newRow("empty upper bound") << QList<FilterCondition>{row(2, 3, 1, 2)} << false << QString()
                                           << -1 << true << "选择了[区间内]，请将上限数值填写完整！";
        // Row 0 lacks its upper bound and row 1 its value. The upper-bound message wins, so rows
        // are checked in order and the first failure is reported.
        QTest::newRow("first failing row decides")
            << QList<FilterCondition>{row(2, 3, 1, 2), row(0, 0, 5)} << false << QString() << 1 << true
            << "选择了[区间内]，请将上限数值填写完整！";
        QTest::newRow("a blank counts as filled") << QList<FilterCondition>{row(0, 0, 5)} << false << QString()
                                                  << -1 << false << QString();
    }

    void validation()
    {
        QFETCH(QList<FilterCondition>, stored);
        QFETCH(bool, formulaMode);
        QFETCH(QString, formulaText);
        QFETCH(int, rowToClear);
        QFETCH(bool, clearMax);
        QFETCH(QString, message);

        CustomFilterDialog dialog;
        dialog.setConditions(stored);
        modeButton(dialog, formulaMode ? QStringLiteral("公式设置筛选") : QStringLiteral("下拉设置筛选"))
            ->setChecked(true);
        if (formulaMode)
            dialog.findChild<QPlainTextEdit *>()->setPlainText(formulaText);
        QList<RowWidgets> rows = rowsOf(dialog);
        if (rowToClear >= 0)
            rows[rowToClear].value->clear();
        if (clearMax)
            rows[0].max->clear();
        if (message.isEmpty() && !rows.isEmpty())
            rows[0].value->setText(QStringLiteral(" "));

        QString title;
        QCOMPARE(pressOk(dialog, &title), message);
        // After a warning the dialog stays open, and result() still holds QDialog's initial value,
        // Rejected.
        QCOMPARE(dialog.result(), message.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
        if (!message.isEmpty())
            QCOMPARE(title, QStringLiteral("提示"));
    }

    // valueTexts and maxTexts are the texts the edits must show per row. Empty lists skip the text
    // checks.
    void roundTrip_data()
    {
        QTest::addColumn<QList<FilterCondition>>("stored");
        QTest::addColumn<QStringList>("valueTexts");
        QTest::addColumn<QStringList>("maxTexts");

        // An upper bound of 0 on a non-range row shows as empty text. The range row in the next
        // case shows its 0 bound as "0".
        QTest::newRow("zero value") << QList<FilterCondition>{row(0, 0, 0)} << QStringList{"0"} << QStringList{""};
        QTest::newRow("zero upper bound") << QList<FilterCondition>{row(12, 3, -5, 0)} << QStringList{"-5"}
                                          << QStringList{"0"};
        QTest::newRow("many digits") << QList<FilterCondition>{row(1, 2, 12345.6789), row(16, 1, 999999)}
                                     << QStringList{"12345.6789", "999999"} << QStringList{"", ""};
        // Percent fields display their stored fraction times 100: 0.05 shows "5", 0.0123 shows
        // "1.23" and 0.123456 shows "12.3456".
        QTest::newRow("percent") << QList<FilterCondition>{row(5, 3, 0.05, 0.0123), row(6, 1, 0.123456)}
                                 << QStringList{"5", "12.3456"} << QStringList{"1.23", ""};
        // Every field once, cycling through the operators. The expected values are adjusted the
        // way getConditions reports them: max is zeroed unless the operator is Between, and
        // percent fields are stored as fractions.
        QTest::newRow("every field") << [] {
            QList<FilterCondition> all;
            for (int f = 0; f < FilterFieldCount; ++f)
                all << row(f, f % FilterOperatorCount, f + 0.5, f + 1.25);
            for (FilterCondition &c : all) {
                if (c.opIndex != int(FilterOperator::Between))
                    c.maxValue = 0;
                if (FilterCondition::isPercentField(c.fieldIndex)) {
                    c.value /= 100;
                    c.maxValue /= 100;
                }
            }
            return all;
        }() << QStringList() << QStringList();
        QTest::newRow("formula") << QList<FilterCondition>{formula("UPPER < C AND V > 500"), row(0, 0, 1)}
                                 << QStringList() << QStringList();
    }

    void roundTrip()
    {
        QFETCH(QList<FilterCondition>, stored);
        QFETCH(QStringList, valueTexts);
        QFETCH(QStringList, maxTexts);

        CustomFilterDialog dialog;
        dialog.setConditions(stored);
        const QList<RowWidgets> rows = rowsOf(dialog);
        for (int i = 0; i < valueTexts.size(); ++i) {
            QCOMPARE(rows.at(i).value->text(), valueTexts.at(i));
            QCOMPARE(rows.at(i).max->text(), maxTexts.at(i));
        }
        // A leading formula loads no rows, so only that formula comes back, and the row after it
        // is dropped.
        if (stored.first().isFormula) {
            QVERIFY(rows.isEmpty());
            QCOMPARE(dialog.getConditions(), stored.mid(0, 1));
        } else {
            QCOMPARE(dialog.getConditions(), stored);
        }
        // Unchanged stored conditions must pass validation without any warning.
        QCOMPARE(pressOk(dialog), QString());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void cancelLeavesCallersList_data()
    {
        QTest::addColumn<bool>("viaCloseButton");
        QTest::newRow("cancel") << false;
        QTest::newRow("window closed") << true;
    }

    void cancelLeavesCallersList()
    {
        QFETCH(bool, viaCloseButton);
        QList<FilterCondition> stored{row(2, 0, 10)};
        const QList<FilterCondition> before = stored;

        CustomFilterDialog dialog;
        dialog.setConditions(stored);
        // The timer runs inside exec's modal loop. The edit, the added row and the cancel or close
        // all happen while the dialog is open.
        QTimer::singleShot(0, &dialog, [&] {
            rowsOf(dialog).first().value->setText(QStringLiteral("99"));
            buttonWithText(dialog, QStringLiteral("+ 添加新条件"))->click();
            if (viaCloseButton)
                dialog.close();
            else
                buttonWithText(dialog, QStringLiteral("取消"))->click();
        });
        // The caller's list is overwritten only on Accepted, so Cancel or closing the window keeps
        // the earlier conditions despite the edits.
        if (dialog.exec() == QDialog::Accepted)
            stored = dialog.getConditions();
        QCOMPARE(stored, before);
    }
};

// The moc include below is needed because the Q_OBJECT test class is declared in this .cpp file.
TREVANO_TEST_MAIN(TestCustomFilterDialog)
#include "tst_customfilterdialog.moc"
