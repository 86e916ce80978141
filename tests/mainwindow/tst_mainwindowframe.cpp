/*
 * Checks the main window's frame: its state and object names after construction, status messages
 * with their colours and timeouts, and the date labels. It also covers the custom maximize,
 * minimize and close buttons, dragging by the title area, and the date buttons. Tests that depend
 * on today build the window inside onOneDay and take their expected dates from the day it returns.
 * Tests of window-manager behaviour show the window and wait for it to be exposed before sending
 * input to its QWindow handle.
 */
#include "tests/support/TestMain.h"

#include "app/StyleSheetLoader.h"
#include "tests/support/Child.h"
#include "tests/support/OneDay.h"
#include "ui/MainWindow.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QWindow>

#include <memory>

class TestMainWindowFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initTrevanoResources(); }
    void constructionLeavesWindowHidden()
    {
        MainWindow window;
        // Construction alone never shows the window; each test that needs it shown calls show
        // itself.
        QVERIFY(!window.isVisible());
        QCOMPARE(window.objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Trevano"));
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(window.minimumSize(), QSize(1200, 800));
        QVERIFY(window.findChild<QStatusBar *>(QStringLiteral("statusBar")));
        QVERIFY(!child<QLabel>(window, "label_selected_id")->isVisibleTo(&window));
    }

    void formObjectNames()
    {
        MainWindow window;
        // Each name is looked up as any QObject, so layouts such as verticalLayout_kline pass as
        // well as widgets. QVERIFY2 prints the name that is missing.
        for (const char *name :
             {"titleBar", "frame_bottom_bg", "frame", "frame_2", "frame_3", "frame_4", "frame_5",
              "dateEdit", "lineEdit_search", "tableWidget", "frame_card_1", "frame_card_2",
              "frame_card_3", "frame_card_4", "frame_card_5", "frame_card_6", "frame_card_7",
              "pbt_download", "pbt_showmyfavorites", "pbt_help", "pbt_userinfo", "pbt_backtest",
              "pbt_sysmessage", "pbt_minimize", "pbt_maximize", "pbt_close", "pbt_nav_all",
              "pbt_analysis_main", "pbt_defaultdate", "pbt_today", "pbt_preday", "pbt_nextday",
              "lbl_date", "pbt_applyparam", "label_selected_id", "pbt_top_ai", "pbt_favorite",
              "pbt_kline_pop", "pbt_kline_prev", "pbt_kline_next", "verticalLayout_kline",
              "verticalLayout_ai"})
            QVERIFY2(window.findChild<QObject *>(QString::fromLatin1(name)), name);
    }

    // Levels 0 to 3 each have their own colour. Any other level, here 7 or -1, gets level 3's
    // colour.
    void statusMessageColours_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("colour");
        QTest::newRow("error") << 0 << "#C62828";
        QTest::newRow("warning") << 1 << "#fb8c00";
        QTest::newRow("success") << 2 << "#43a047";
        QTest::newRow("information") << 3 << "#1976d2";
        QTest::newRow("unknown level") << 7 << "#1976d2";
        QTest::newRow("negative level") << -1 << "#1976d2";
    }

    void statusMessageColours()
    {
        QFETCH(int, level);
        QFETCH(QString, colour);
        MainWindow window;
        // The third argument is how long the text stays, in milliseconds. 8000 keeps it well past
        // these checks.
        window.showStatusMessage(QStringLiteral("消息"), level, 8000);
        auto *label = child<QLabel>(window, "statusMessageLabel");
        QCOMPARE(label->text(), QStringLiteral("消息"));
        QCOMPARE(label->styleSheet(), QStringLiteral("color:%1;font-weight:bold;").arg(colour));
    }

    void statusMessageClearsItself()
    {
        MainWindow window;
        auto *label = child<QLabel>(window, "statusMessageLabel");
        window.showStatusMessage(QStringLiteral("一"), 2, 20);
        // With 20 ms the text is gone long before QTRY_VERIFY's default five-second limit.
        QTRY_VERIFY(label->text().isEmpty());
        // The colour stays after the text is gone.
        QCOMPARE(label->styleSheet(), QStringLiteral("color:#43a047;font-weight:bold;"));
    }

    // Each message stays for its own time: an earlier message's time does not clear a later
    // one, nor does a longer earlier time keep a later short one.
    void laterMessageStaysForItsOwnTime()
    {
        MainWindow window;
        auto *label = child<QLabel>(window, "statusMessageLabel");
        // The first message's 50 ms expire during the 300 ms wait but must not clear the second
        // message, which asked for 60 s.
        window.showStatusMessage(QStringLiteral("一"), 2, 50);
        window.showStatusMessage(QStringLiteral("二"), 2, 60000);
        QTest::qWait(300);
        QCOMPARE(label->text(), QStringLiteral("二"));
        // A later 50 ms message must still clear on its own time, while the 60 s one's time has
        // not yet run out.
        window.showStatusMessage(QStringLiteral("三"), 2, 50);
        QTRY_VERIFY_WITH_TIMEOUT(label->text().isEmpty(), 5000);
    }

    void statusBarLabels()
    {
        std::unique_ptr<MainWindow> window;
        // The window is made inside onOneDay, and the expected yesterday is taken from the day
        // onOneDay returns.
        const QDate today = onOneDay([&window](const QDate &) { window = std::make_unique<MainWindow>(); });
        // No range has been loaded, so a placeholder shows; both date labels start at yesterday.
        QCOMPARE(child<QLabel>(*window, "dataRangeLabel")->text(), QStringLiteral("数据范围：--"));
        const QString yesterday = today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(child<QLabel>(*window, "analysisDateLabel")->text(),
                 QStringLiteral("分析日期：%1").arg(yesterday));
        QCOMPARE(child<QLabel>(*window, "lbl_date")->text(),
                 QStringLiteral("分析截止日期:%1").arg(yesterday));
    }

    void maximizeToggle_data()
    {
        QTest::addColumn<int>("startState");
        QTest::addColumn<bool>("maximizedAfter");
        // From normal the button maximizes. From maximized or full screen it leaves a state that
        // is neither maximized nor full screen.
        QTest::newRow("normal") << int(Qt::WindowNoState) << true;
        QTest::newRow("maximized") << int(Qt::WindowMaximized) << false;
        QTest::newRow("full screen") << int(Qt::WindowFullScreen) << false;
    }

    void maximizeToggle()
    {
        QFETCH(int, startState);
        QFETCH(bool, maximizedAfter);
        MainWindow window;
        switch (startState) {
        case Qt::WindowMaximized:
            window.showMaximized();
            break;
        case Qt::WindowFullScreen:
            window.showFullScreen();
            break;
        default:
            window.showNormal();
        }
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Through the window, as a real click arrives: the frameless agent sees it first.
        auto *button = child<QPushButton>(window, "pbt_maximize");
        // The point is mapped into window coordinates because the event goes to the window's
        // QWindow, not to the button.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          button->mapTo(&window, button->rect().center()));
        QTRY_COMPARE(window.isMaximized(), maximizedAfter);
        QVERIFY(!window.isFullScreen());
        // One click is one toggle: nothing undoes it behind the button's back.
        QTest::qWait(20);
        QCOMPARE(window.isMaximized(), maximizedAfter);
    }

    void titleBarDragMovesWindow_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("moves");
        // Only the product-name label starts a drag; the interactive widgets in the title area
        // keep the press.
        QTest::newRow("product name") << "label_2" << true;
        QTest::newRow("download button") << "pbt_download" << false;
        QTest::newRow("search box") << "lineEdit_search" << false;
        QTest::newRow("date edit") << "dateEdit" << false;
        QTest::newRow("notice button") << "pbt_sysmessage" << false;
    }

    void titleBarDragMovesWindow()
    {
        QFETCH(QString, target);
        QFETCH(bool, moves);
        MainWindow window;
        window.setGeometry(50, 50, 1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *widget = window.findChild<QWidget *>(target);
        QVERIFY(widget);

        QWindow *handle = window.windowHandle();
        const QPoint press = widget->mapTo(&window, widget->rect().center());
        const QPoint delta(40, 25);
        const QPoint start = window.pos();
        // The release point is kept in screen coordinates and mapped back through the handle after
        // the move. If the window has moved by then, its origin has shifted by the same delta.
        const QPoint globalEnd = handle->mapToGlobal(press) + delta;
        QTest::mousePress(handle, Qt::LeftButton, {}, press);
        QTest::mouseMove(handle, press + delta);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(globalEnd));
        // Pending events are processed before the position is read.
        QCoreApplication::processEvents();
        QCOMPARE(window.pos(), moves ? start + delta : start);
    }

    void closeAndMinimizeButtons()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(child<QPushButton>(window, "pbt_minimize"), Qt::LeftButton);
        QTRY_VERIFY(window.isMinimized());
        // The minimized window is restored before the close click, which must then hide it.
        window.showNormal();
        QTest::mouseClick(child<QPushButton>(window, "pbt_close"), Qt::LeftButton);
        QTRY_VERIFY(!window.isVisible());
    }

    void dateButtons_data()
    {
        QTest::addColumn<int>("startOffset");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("expectedOffset");
        QTest::addColumn<bool>("warns");
        // Offsets are in days from the day onOneDay gives. Default goes to yesterday, previous
        // steps one day back, today jumps to 0, and next moves forward up to today.
        QTest::newRow("default") << -10 << "pbt_defaultdate" << -1 << false;
        QTest::newRow("previous") << -1 << "pbt_preday" << -2 << false;
        QTest::newRow("today") << -30 << "pbt_today" << 0 << false;
        QTest::newRow("next from yesterday") << -1 << "pbt_nextday" << 0 << false;
        // Next from today, or from any later date, keeps the date and warns instead.
        QTest::newRow("next from today") << 0 << "pbt_nextday" << 0 << true;
        QTest::newRow("next from a future date") << 3 << "pbt_nextday" << 3 << true;
    }

    void dateButtons()
    {
        QFETCH(int, startOffset);
        QFETCH(QString, button);
        QFETCH(int, expectedOffset);
        QFETCH(bool, warns);
        std::unique_ptr<MainWindow> window;
        QDateEdit *dateEdit = nullptr;
        QLabel *status = nullptr;
        QString before;
        // The buttons read the clock: the day they saw is the one the date is set from.
        const QDate today = onOneDay([&](const QDate &day) {
            window = std::make_unique<MainWindow>();
            dateEdit = child<QDateEdit>(*window, "dateEdit");
            dateEdit->setDate(day.addDays(startOffset));
            status = child<QLabel>(*window, "statusMessageLabel");
            before = status->text(); // without a market file, the failed load's message
            QTest::mouseClick(window->findChild<QPushButton *>(button), Qt::LeftButton);
        });

        const QDate expected = today.addDays(expectedOffset);
        QCOMPARE(dateEdit->date(), expected);
        QCOMPARE(child<QLabel>(*window, "lbl_date")->text(),
                 QStringLiteral("分析截止日期:%1").arg(expected.toString(QStringLiteral("yyyy-MM-dd"))));
        // Only the warning changes the status text; the other rows leave the earlier message
        // untouched.
        QCOMPARE(status->text(), warns ? QStringLiteral("不能设置未来日期") : before);
        // The warning uses status level 1's colour.
        if (warns)
            QCOMPARE(status->styleSheet(), QStringLiteral("color:#fb8c00;font-weight:bold;"));
    }
};

TREVANO_TEST_MAIN(TestMainWindowFrame)
#include "tst_mainwindowframe.moc"
