#include "tests/mainwindow/MarketFixture.h"
#include "tests/support/GoodsCacheWriter.h"
#include "tests/support/TestMain.h"

#include "analysis/NameColumnFit.h"
#include "app/StyleSheetLoader.h"
#include "backtest/BacktestWindow.h"
#include "data/FavoriteManager.h"
#include "data/GoodsNameResolver.h"
#include "tests/backtest/BacktestFixture.h"
#include "tests/support/Child.h"
#include "tests/support/MessageBoxCatcher.h"
#include "ui/CustomFilterDialog.h"
#include "ui/ElidedLabel.h"
#include "ui/KLineWidget.h"
#include "ui/MASettingsDialog.h"
#include "ui/MainWindow.h"
#include "ui/SearchHistoryPopup.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QToolTip>

#include <qcustomplot.h>

#include <memory>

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

    // ---- Item tables: whole figures, names that give way, sort arrows beside their text ----

private:
    static QString longItemName(const QString &name, int id)
    {
        return QStringLiteral("%1 | 纪念品 美洲猛虎之怒吼与咆哮 收藏家珍藏限量版 (久经沙场) 第%2号").arg(name).arg(id);
    }

    // Sorting by `section` would draw an arrow there: the arrow lies right of the section's
    // text, both inside the section. Drawn as the header draws a section, once without the
    // arrow (its dark pixels are the text) and once with it (what changes is the arrow).
    static bool arrowBesideText(QHeaderView *header, int section, QString *why)
    {
        const auto draw = [header, section](QStyleOptionHeader::SortIndicator indicator) {
            QStyleOptionHeader option;
            option.initFrom(header);
            option.rect = QRect(0, 0, header->sectionSize(section), header->height());
            option.section = section;
            option.orientation = Qt::Horizontal;
            option.position = QStyleOptionHeader::Middle;
            option.textAlignment = header->defaultAlignment();
            option.text = header->model()->headerData(section, Qt::Horizontal).toString();
            option.sortIndicator = indicator;
            QImage image(option.rect.size(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(header->font());
            header->style()->drawControl(QStyle::CE_Header, &option, &painter, header);
            return image;
        };
        const QImage plain = draw(QStyleOptionHeader::None);
        const QImage sorted = draw(QStyleOptionHeader::SortDown);
        QRect text;
        QRect arrow;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                if (qGray(plain.pixel(x, y)) < 200)
                    text |= QRect(x, y, 1, 1);
                if (plain.pixel(x, y) != sorted.pixel(x, y))
                    arrow |= QRect(x, y, 1, 1);
            }
        }
        *why = QStringLiteral("header \"%1\", %2 wide: text x %3-%4, arrow x %5-%6")
                   .arg(header->model()->headerData(section, Qt::Horizontal).toString())
                   .arg(plain.width()).arg(text.left()).arg(text.right()).arg(arrow.left()).arg(arrow.right());
        return !text.isEmpty() && !arrow.isEmpty() && text.left() > 0 && arrow.left() > text.right()
            && arrow.right() < plain.width() - 1;
    }

    // The first name of `table` that is cut shows whole in its tooltip.
    static bool cutNameShowsWhole(QTableWidget *table, int nameColumn, QString *why)
    {
        *why = QStringLiteral("no name is cut");
        for (int row = 0; row < table->rowCount(); ++row) {
            QTableWidgetItem *item = table->item(row, nameColumn);
            if (!item || table->sizeHintForIndex(table->model()->index(row, nameColumn)).width() <= table->columnWidth(nameColumn))
                continue;
            table->scrollToItem(item);
            const QRect cell = table->visualItemRect(item);
            QToolTip::hideText();
            QHelpEvent help(QEvent::ToolTip, cell.center(), table->viewport()->mapToGlobal(cell.center()));
            QCoreApplication::sendEvent(table->viewport(), &help);
            *why = QStringLiteral("\"%1\" cut, tooltip \"%2\"").arg(item->text(), QToolTip::text());
            const bool whole = QToolTip::isVisible() && QToolTip::text() == item->text();
            QToolTip::hideText();
            return whole;
        }
        return false;
    }

    // The widths of a table's shown columns, for failure messages.
    static QString columnWidths(QTableWidget *table)
    {
        QString text = QStringLiteral("view %1:").arg(table->viewport()->width());
        for (int column = 0; column < table->columnCount(); ++column) {
            if (!table->isColumnHidden(column))
                text += QStringLiteral(" %1 %2").arg(table->model()->headerData(column, Qt::Horizontal).toString())
                            .arg(table->columnWidth(column));
        }
        return text;
    }

    // What a user must see in a table of items: every figure column whole, the name column
    // with the room the figures leave but at least its least width, and, where that is enough,
    // every figure inside the view; a cut name whole in its tooltip; every header's sort arrow
    // beside its text.
    static void verifyItemTable(QTableWidget *table, int nameColumn, bool wholeInView)
    {
        QVERIFY(table->rowCount() > 0);
        QHeaderView *header = table->horizontalHeader();
        const QString widths = columnWidths(table);
        QString why;
        int figures = 0;
        for (int column = 0; column < table->columnCount(); ++column) {
            if (table->isColumnHidden(column))
                continue;
            QVERIFY2(arrowBesideText(header, column, &why), qPrintable(why));
            if (column == nameColumn)
                continue;
            figures += table->columnWidth(column);
            const int needed = qMax(static_cast<QAbstractItemView *>(table)->sizeHintForColumn(column),
                                    header->sectionSizeHint(column));
            QVERIFY2(table->columnWidth(column) >= needed,
                     qPrintable(QStringLiteral("column %1 needs %2; %3").arg(column).arg(needed).arg(widths)));
        }
        const int room = table->viewport()->width() - figures;
        QVERIFY2(table->columnWidth(nameColumn) == qMax(int(NameColumnFit::MinimumNameWidth), room), qPrintable(widths));
        QVERIFY2((header->length() <= table->viewport()->width()) == wholeInView, qPrintable(widths));
        QVERIFY2(cutNameShowsWhole(table, nameColumn, &why), qPrintable(why));
    }

    // A main window whose items all have long names, showing `view` in its result table: an
    // analysis run, the search or the favorites.
    std::unique_ptr<QWidget> mainWindowShowing(const QString &view, QTableWidget **table)
    {
        QList<GoodsInfo> goods = fixture.goods;
        for (GoodsInfo &item : goods)
            item.name = longItemName(item.name, item.id);
        if (!GoodsCacheWriter::save(QStringLiteral("goods_cache_clean.json"), goods, QStringLiteral("2026-01-01")))
            return nullptr;
        // Screens loose enough to pass items of the fixture market.
        QSettings config(MarketFixture::configFilePath(), QSettings::IniFormat);
        for (const char *key : {"AdvantageK/advantageK_MinVolume", "AdvantageK/advantageK_MinPirce",
                                "VolumeAnomaly/volumeanomaly_MinVolume", "VolumeAnomaly/volumeanomaly_MinPirce"})
            config.setValue(QLatin1String(key), 1);
        config.setValue(QStringLiteral("AdvantageK/advantageK_Days"), 3);
        config.setValue(QStringLiteral("VolumeAnomaly/volumeanomaly_Days"), 7);
        config.setValue(QStringLiteral("VolumeAnomaly/volumeanomaly_Mutiple"), 2);
        config.setValue(QStringLiteral("VolumeAnomaly/volumeanomaly_PriceChange"), 10000);
        config.setValue(QStringLiteral("VolumeAnomaly/volumeanomaly_PriceAmplitude"), 10000);
        config.sync();
        auto window = std::make_unique<MainWindow>();
        *table = child<QTableWidget>(*window, QStringLiteral("tableWidget"));
        if (view == QLatin1String("search")) {
            child<QLineEdit>(*window, QStringLiteral("lineEdit_search"))->setText(QStringLiteral("咆哮"));
        } else if (view == QLatin1String("favorites")) {
            child<QPushButton>(*window, QStringLiteral("pbt_showmyfavorites"))->click();
        } else {
            child<QPushButton>(*window, QStringLiteral("pbt_popup_") + view)->click();
            child<QPushButton>(*window, QStringLiteral("pbt_applyparam"))->click();
        }
        return window;
    }

    // A backtest window over four long-named items that all trade, its run done.
    std::unique_ptr<QWidget> backtestShowing(QTableWidget **table)
    {
        using namespace BacktestFixture;
        QList<GoodsInfo> goods;
        for (int id = 1; id <= 4; ++id) {
            // Longer still: the trade table is wider.
            const QString name = longItemName(QStringLiteral("AK-47 | 红线"), id);
            goods.append({id, QStringLiteral("hash-%1").arg(id), name + QStringLiteral(" | ") + name});
            backtestMarket.insert(QString::number(id), signalSeries(QVector<double>(10, 10.0 + id)));
        }
        backtestNames = std::make_unique<GoodsNameResolver>(goods);
        QFile::remove(MarketFixture::configFilePath()); // the screener's settings of the window's own defaults
        auto window = std::make_unique<BacktestWindow>(&backtestMarket, backtestNames.get());
        child<QDateEdit>(*window, QStringLiteral("startDateEdit"))->setDate(signalDay());
        child<QDateEdit>(*window, QStringLiteral("endDateEdit"))->setDate(signalDay());
        child<QPushButton>(*window, QStringLiteral("btnStartBacktest"))->click();
        *table = child<QTableWidget>(*window, QStringLiteral("tableWidget"));
        return window;
    }

    KLineDataMap backtestMarket;
    std::unique_ptr<GoodsNameResolver> backtestNames;

private slots:
    // Where the figures of a table cannot all be shown beside a name of the least width, the
    // view scrolls sideways to them: the main window's table is about 500 px wide at its start
    // size and about 650 px at 1600 x 1000, and the headers of ten volume-anomaly figures need
    // more than 1000 px.
    void itemTablesKeepTheirFiguresWhole_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("resizedTo");
        QTest::addColumn<bool>("wholeInView");
        const QSize start(1300, 800);
        const QSize large(1600, 1000);
        const struct
        {
            const char *view;
            bool wholeInViewAtStartSize;
            bool wholeInViewWhenLarge;
        } views[] = {{"volume", true, true},      {"advantage", false, true}, {"accumulation", false, true},
                     {"volumeanom", false, false}, {"search", true, true},    {"favorites", false, true}};
        for (const auto &row : views) {
            const QString view = QString::fromLatin1(row.view);
            QTest::addRow("%s at 1300x800", row.view) << view << start << start << row.wholeInViewAtStartSize;
            QTest::addRow("%s at 1600x1000", row.view) << view << large << large << row.wholeInViewWhenLarge;
            QTest::addRow("%s, 1600x1000 narrowed to 1300x800", row.view)
                << view << large << start << row.wholeInViewAtStartSize;
            QTest::addRow("%s, 1300x800 widened to 1600x1000", row.view)
                << view << start << large << row.wholeInViewWhenLarge;
        }
        const QSize backtest(1200, 800);
        QTest::newRow("backtest at 1200x800") << QStringLiteral("backtest") << backtest << backtest << true;
        QTest::newRow("backtest, 1200x800 widened to 1600x1000")
            << QStringLiteral("backtest") << backtest << large << true;
    }

    void itemTablesKeepTheirFiguresWhole()
    {
        QFETCH(QString, view);
        QFETCH(QSize, size);
        QFETCH(QSize, resizedTo);
        QFETCH(bool, wholeInView);
        const auto restore = qScopeGuard([this] {
            QFile::remove(FavoriteManager::defaultFilePath());
            // The names of initTestCase, for the tests that expect them.
            GoodsCacheWriter::save(QStringLiteral("goods_cache_clean.json"), fixture.goods,
                                   QStringLiteral("2026-01-01"));
        });
        MessageBoxCatcher boxes;
        FavoriteManager favorites;
        for (const QString &id : fixture.market.keys())
            QVERIFY(favorites.addFavorite(id, 10.0));

        QTableWidget *table = nullptr;
        const bool backtest = view == QLatin1String("backtest");
        std::unique_ptr<QWidget> window = backtest ? backtestShowing(&table) : mainWindowShowing(view, &table);
        QVERIFY(window && table);
        window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(50); // layouts settle
        window->resize(resizedTo);
        QTest::qWait(50);
        verifyItemTable(table, backtest ? 1 : 2, wholeInView);
        QVERIFY(boxes.boxes.isEmpty());
    }
};

TREVANO_TEST_MAIN(TestLegibility)
#include "tst_legibility.moc"
