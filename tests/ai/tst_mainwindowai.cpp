/*
 * Drives the main window's AI button over the market MarketFixture writes. With no row selected,
 * or with a selected id that has no history, the button only writes a status message and opens no
 * dialog. With a known item it opens an AIDiagnosisDialog parented to the window. App data is
 * cleared before each test and after the last.
 */
#include "../mainwindow/MarketFixture.h"

#include "cloud/AIDiagnosisDialog.h"
#include "tests/support/Child.h"
#include "tests/support/TestMain.h"
#include "ui/MainWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

// "AI分析" in the main window: what it refuses and what it opens.
class TestMainWindowAI : public QObject
{
    Q_OBJECT

private:
    static QString statusText(const MainWindow &window)
    {
        return child<QLabel>(window, "statusMessageLabel")->text();
    }

    // Counts AIDiagnosisDialog children still alive under the window, so a dialog opened and
    // already deleted does not count.
    static int openDialogs(const MainWindow &window)
    {
        return window.findChildren<AIDiagnosisDialog *>().size();
    }

private slots:
    void init() { MarketFixture::clearAppData(); }
    void cleanupTestCase() { MarketFixture::clearAppData(); }

    void refusals_data()
    {
        QTest::addColumn<QString>("rowId"); // empty: no row selected
        QTest::addColumn<QString>("message");
        QTest::newRow("no selected row") << QString() << QStringLiteral("请先在表格中选中一个饰品");
        QTest::newRow("id without history")
            << QStringLiteral("999") << QStringLiteral("该饰品暂无历史数据，无法进行 AI 分析");
    }

    void refusals()
    {
        QFETCH(QString, rowId);
        QFETCH(QString, message);
        MarketFixture fixture;
        QVERIFY(fixture.writeMarket());
        MainWindow window;
        auto *table = child<QTableWidget>(window, "tableWidget");
        QVERIFY(table->rowCount() > 0);
        table->clearSelection();
        if (!rowId.isEmpty()) {
            // Column 1 holds the id the button reads.
            table->item(0, 1)->setText(rowId);
            table->selectRow(0);
        }

        child<QPushButton>(window, "pbt_top_ai")->click();
        QVERIFY(statusText(window).contains(message));
        QCOMPARE(openDialogs(window), 0);
    }

    void opensDialogForSelectedItem()
    {
        MarketFixture fixture;
        QVERIFY(fixture.writeMarket());
        MainWindow window;
        auto *table = child<QTableWidget>(window, "tableWidget");
        int row = 0;
        // Looks for the row with id "3"; the check below fails if there is none.
        while (row < table->rowCount() && table->item(row, 1)->text() != QLatin1String("3"))
            ++row;
        QVERIFY(row < table->rowCount());
        table->selectRow(row);

        QString heading;
        QWidget *parent = nullptr;
        // The click blocks in the dialog's modal loop, so this zero-delay timer fires inside that
        // loop. It reads the heading and parent, then closes the dialog so click() can return. If
        // no AIDiagnosisDialog is the active modal widget, the heading stays empty and the
        // comparison fails.
        QTimer::singleShot(0, [&] {
            if (auto *dialog = qobject_cast<AIDiagnosisDialog *>(QApplication::activeModalWidget())) {
                heading = child<QLabel>(*dialog, "lblSkinName")->text();
                parent = dialog->parentWidget();
                dialog->close();
            }
        });
        child<QPushButton>(window, "pbt_top_ai")->click();
        QCOMPARE(heading, QStringLiteral("当前分析：[AWP | 二西莫夫 (略有磨损)] (近 90 天走势)"));
        QCOMPARE(parent, &window);
        QCOMPARE(openDialogs(window), 0); // destroyed once closed
    }
};

TREVANO_TEST_MAIN(TestMainWindowAI)
#include "tst_mainwindowai.moc"
