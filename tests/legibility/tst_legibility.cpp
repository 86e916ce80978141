#include "tests/mainwindow/MarketFixture.h"
#include "tests/support/GoodsCacheWriter.h"
#include "tests/support/TestMain.h"

#include "app/StyleSheetLoader.h"
#include "ui/CustomFilterDialog.h"
#include "ui/ElidedLabel.h"
#include "ui/KLineWidget.h"
#include "ui/MASettingsDialog.h"
#include "ui/MainWindow.h"
#include "ui/SearchHistoryPopup.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTableWidget>

#include <qcustomplot.h>

// What the user must be able to read at the window's start size and at its least width, with
// the application's own style sheets: whole numbers, whole button texts, hints that do not
// look like values, disabled buttons that look disabled, and a steady layout.
class TestLegibility : public QObject
{
    Q_OBJECT

private:
    static constexpr int longNameId = 3;

    // The room a push button's style leaves for its icon and text, against what they need.
    static bool textFits(QPushButton *button, QString *why)
    {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        int needed = button->fontMetrics().horizontalAdvance(button->text());
        if (!button->icon().isNull())
            needed += button->iconSize().width() + 4;
        *why = QStringLiteral("%1 \"%2\": room %3, needs %4")
                   .arg(button->objectName(), button->text()).arg(room.width()).arg(needed);
        return room.width() >= needed;
    }

    // A label showing a number shows all of it.
    static bool wholeLabel(QLabel *label, QString *why)
    {
        *why = QStringLiteral("%1 \"%2\": %3 wide, needs %4")
                   .arg(label->objectName(), label->text())
                   .arg(label->contentsRect().width())
                   .arg(label->sizeHint().width() - label->width() + label->contentsRect().width());
        return label->width() >= label->sizeHint().width();
    }

    // The darkest grey level of a grabbed widget: where its text is.
    static int darkest(QWidget &widget)
    {
        const QImage image = widget.grab().toImage();
        int least = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                least = qMin(least, qGray(image.pixel(x, y)));
        return least;
    }

    static void checkHints(const QList<QLineEdit *> &edits)
    {
        int hints = 0;
        for (QLineEdit *edit : edits) {
            if (edit->placeholderText().isEmpty())
                continue;
            ++hints;
            edit->ensurePolished();
            const QPalette palette = edit->palette();
            const int text = qGray(palette.color(QPalette::Active, QPalette::Text).rgb());
            const int hint = qGray(palette.color(QPalette::Active, QPalette::PlaceholderText).rgb());
            QVERIFY2(hint - text >= 60, qPrintable(QStringLiteral("%1: text grey %2, hint grey %3")
                                                       .arg(edit->placeholderText()).arg(text).arg(hint)));
        }
        QVERIFY(hints > 0);
    }

    // A main window over the fixture market whose item 3 has a very long name, shown at `size`
    // with that item selected.
    void showWindowWithLongName(MainWindow &window, const QSize &size)
    {
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *table = window.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 1)->text() == QString::number(longNameId)) {
                table->selectRow(row);
                break;
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(50); // layouts settle
    }

    MarketFixture fixture;
    QString longName;

private slots:
    void initTestCase()
    {
        initTrevanoResources();
        loadAppStyleSheet();
        // Expensive items with a long name: wide prices, and a name that cannot fit.
        longName = QStringLiteral("StatTrak™ 纪念品 双持贝瑞塔 | 美洲猛虎之怒吼与咆哮 (久经沙场)");
        for (GoodsInfo &goods : fixture.goods) {
            if (goods.id == longNameId)
                goods.name = longName;
        }
        QVERIFY(GoodsCacheWriter::save(QStringLiteral("goods_cache_clean.json"), fixture.goods,
                                       QStringLiteral("2026-01-01")));
        KLineDataMap market = fixture.market;
        for (KLineData &bar : market[QString::number(longNameId)]) {
            for (double *price : {&bar.open, &bar.high, &bar.low, &bar.close})
                *price = *price * 100 + 11234.567;
            bar.volume *= 1000;
        }
        QVERIFY(fixture.writeMarket(market));
    }

    void hintsAreLighterThanValues()
    {
        MainWindow window;
        // The parameter panel (its maximum fields hint "0为无限制") and the search box.
        QList<QLineEdit *> edits = window.findChild<QWidget *>(QStringLiteral("frame_card_2"))
                                       ->findChildren<QLineEdit *>();
        edits << window.findChild<QLineEdit *>(QStringLiteral("lineEdit_search"));
        checkHints(edits);

        MASettingsDialog averages({5}, false);
        checkHints(averages.findChildren<QLineEdit *>());

        CustomFilterDialog filters;
        filters.setConditions({});
        checkHints(filters.findChildren<QLineEdit *>());
    }

    void textAndNumbersAreWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("start size") << QSize(1300, 800);
        QTest::newRow("least width") << QSize(1200, 800);
    }

    void textAndNumbersAreWhole()
    {
        QFETCH(QSize, size);
        MainWindow window;
        showWindowWithLongName(window, size);

        QString why;
        for (QPushButton *button : window.findChildren<QPushButton *>()) {
            // Buttons with labels laid over them (category counts) are not plain text buttons.
            if (button->isVisible() && !button->text().isEmpty() && !button->layout())
                QVERIFY2(textFits(button, &why), qPrintable(why));
        }

        auto *chart = window.findChild<KLineWidget *>();
        QVERIFY(chart);
        QList<QLabel *> numbers;
        for (const char *name : {"lblPrice", "lblChange", "lblVol", "lblHigh", "lblLow", "lblOpen",
                                 "lblClose", "lblDate"})
            numbers << chart->findChild<QLabel *>(QString::fromLatin1(name));
        numbers << chart->findChild<QWidget *>(QStringLiteral("legendBox"))->findChildren<QLabel *>();
        QCOMPARE(numbers.size(), 12);
        for (QLabel *label : numbers) {
            QVERIFY2(wholeLabel(label, &why), qPrintable(why));
            QVERIFY2(label->geometry().right() < label->parentWidget()->width(), qPrintable(why));
        }
        // The chart itself is not cut by its card.
        QVERIFY(chart->width() >= chart->minimumSizeHint().width());

        // The long names give way, cut with "…", whole in their tooltips.
        auto *name = chart->findChild<ElidedLabel *>(QStringLiteral("lblName"));
        auto *selected = window.findChild<ElidedLabel *>(QStringLiteral("label_selected_id"));
        QVERIFY(name && selected);
        for (ElidedLabel *label : {name, selected}) {
            QVERIFY(label->shownText().endsWith(QStringLiteral("…")));
            QVERIFY(label->toolTip().contains(longName));
        }
    }

    void priceTagStaysInsideTheChart()
    {
        QVector<KLineData> series;
        for (int i = 0; i < 60; ++i) {
            KLineData bar;
            bar.date = QDateTime(QDate(2026, 1, 1).addDays(i), QTime(0, 0));
            bar.open = 11344.56 + i;
            bar.close = bar.open + 3;
            bar.high = bar.close + 5;
            bar.low = bar.open - 5;
            bar.volume = 123456;
            series << bar;
        }
        KLineWidget chart(series, QStringLiteral("贵重饰品"));
        chart.resize(460, 420);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        auto *plot = chart.findChild<QCustomPlot *>(QStringLiteral("customPlot"));

        // Top of each pane, over the last bar.
        const double lastKey = series.last().date.toSecsSinceEpoch();
        const int x = int(plot->axisRect(0)->axis(QCPAxis::atBottom)->coordToPixel(lastKey)) - 1;
        for (int pane : {0, 1}) {
            const QRect rect = plot->axisRect(pane)->rect();
            QMouseEvent move(QEvent::MouseMove, QPoint(x, rect.top() + 3), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(plot, &move);
            int shown = 0;
            for (QCPItemText *tag : plot->findChildren<QCPItemText *>()) {
                if (!tag->visible() || !tag->objectName().endsWith(QLatin1String("Tag")))
                    continue;
                ++shown;
                QVERIFY2(tag->left->pixelPosition().x() >= 0, qPrintable(tag->objectName()));
                QVERIFY2(tag->right->pixelPosition().x() <= plot->width(), qPrintable(tag->objectName()));
            }
            QVERIFY2(shown == 2, qPrintable(QString::number(shown))); // the date tag and the pane's value tag
        }
    }

    void disabledButtonsLookDisabled()
    {
        QWidget box;
        auto *layout = new QHBoxLayout(&box);
        auto *enabled = new QPushButton(QStringLiteral("上一个"), &box);
        auto *disabled = new QPushButton(QStringLiteral("上一个"), &box);
        disabled->setEnabled(false);
        layout->addWidget(enabled);
        layout->addWidget(disabled);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY2(darkest(*disabled) - darkest(*enabled) >= 80,
                 qPrintable(QStringLiteral("%1 against %2").arg(darkest(*disabled)).arg(darkest(*enabled))));
    }

    void leftColumnKeepsItsWidth()
    {
        MainWindow window;
        window.resize(1300, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *table = window.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        auto *panel = window.findChild<QWidget *>(QStringLiteral("frame_card_2"));
        QSet<int> tableLefts;
        QSet<int> panelWidths;
        for (const char *analysis : {"volume", "advantage", "accumulation", "volumeanom", "custom", "volume"}) {
            auto *choice = window.findChild<QPushButton *>(QStringLiteral("pbt_popup_") + QLatin1String(analysis));
            QVERIFY2(choice, analysis);
            choice->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::qWait(20);
            tableLefts << table->mapTo(&window, QPoint()).x();
            panelWidths << panel->width();
        }
        QCOMPARE(tableLefts.size(), 1);
        QCOMPARE(panelWidths.size(), 1);
    }

    void historyEntriesHaveNoBox()
    {
        QLineEdit anchor;
        anchor.resize(300, 30);
        SearchHistoryPopup popup(&anchor);
        popup.showEntries({QStringLiteral("印花"), QStringLiteral("AK-47")}, &anchor);
        const QList<QLabel *> labels = popup.findChildren<QLabel *>();
        QCOMPARE(labels.size(), 2);
        for (QLabel *label : labels) {
            label->ensurePolished();
            QCOMPARE(label->contentsRect(), label->rect()); // a border would take room
        }
        // The delete buttons show their "×".
        QString why;
        for (QPushButton *button : popup.findChildren<QPushButton *>())
            QVERIFY2(textFits(button, &why), qPrintable(why));
    }

    void conditionRowDeleteButtonShowsItsCross()
    {
        CustomFilterDialog filters;
        filters.setConditions({});
        filters.show();
        QVERIFY(QTest::qWaitForWindowExposed(&filters));
        int crosses = 0;
        QString why;
        for (QPushButton *button : filters.findChildren<QPushButton *>()) {
            if (button->text() != QStringLiteral("×"))
                continue;
            ++crosses;
            QVERIFY2(textFits(button, &why), qPrintable(why));
        }
        QCOMPARE(crosses, 1);
    }
};

TREVANO_TEST_MAIN(TestLegibility)
#include "tst_legibility.moc"
