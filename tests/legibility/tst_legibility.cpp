#include "tests/mainwindow/MarketFixture.h"
#include "tests/support/GoodsCacheWriter.h"
#include "tests/support/TestMain.h"

#include "account/LoginDialog.h"
#include "analysis/NameColumnFit.h"
#include "app/StyleSheetLoader.h"
#include "backtest/BacktestWindow.h"
#include "cloud/AIDiagnosisDialog.h"
#include "cloud/UpdateDialog.h"
#include "cloud/UpdateManager.h"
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
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSettings>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolTip>

#include <cmath>
#include <memory>

#include <qcustomplot.h>

// What the user must be able to read at the window's start size and at its least width, with
// the application's own style sheets: whole numbers, whole button texts, hints that do not
// look like values, disabled buttons that look disabled, and a steady layout.
class TestLegibility : public QObject
{
    Q_OBJECT

private:
    static constexpr int longNameId = 3;
    // A large screen's window, the window's start size and its least width.
    static constexpr QSize largeSize{1600, 1000};
    static constexpr QSize startSize{1300, 800};
    static constexpr QSize leastSize{1200, 800};

    static void addSizeRows(std::initializer_list<QSize> sizes)
    {
        QTest::addColumn<QSize>("size");
        for (const QSize &size : sizes) {
            QTest::newRow(size == startSize ? "start size" : size == leastSize ? "least width" : "large")
                << size;
        }
    }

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

    // A main window over the fixture market, shown at `size` with item `id` selected (item 3 has
    // a very long name).
    void showWindowWithItem(MainWindow &window, const QSize &size, int id = longNameId)
    {
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *table = window.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 1)->text() == QString::number(id)) {
                table->selectRow(row);
                break;
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(50); // layouts settle
    }

    // WCAG 2 contrast of two colours (1 to 21).
    static double contrast(const QColor &a, const QColor &b)
    {
        const auto luminance = [](const QColor &color) {
            const auto channel = [](double c) {
                return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
                + 0.0722 * channel(color.blueF());
        };
        const double first = luminance(a);
        const double second = luminance(b);
        return (qMax(first, second) + 0.05) / (qMin(first, second) + 0.05);
    }

    // A label's text colour as its window draws it, against its background: of the label's
    // pixels, the one that stands out most from the most common one.
    static QColor drawnTextColor(QWidget *label, QColor *background)
    {
        QWidget *window = label->window();
        const QImage image = window->grab(QRect(label->mapTo(window, QPoint()), label->size())).toImage();
        QHash<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y)];
        QRgb most = 0;
        int mostCount = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > mostCount) {
                most = it.key();
                mostCount = it.value();
            }
        }
        *background = QColor(most);
        QColor text = *background;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (contrast(QColor(it.key()), *background) > contrast(text, *background))
                text = QColor(it.key());
        }
        return text;
    }

    // An update dialog in its downloading state, ready for a failure.
    static std::unique_ptr<UpdateDialog> downloadingUpdateDialog()
    {
        VersionInfo info;
        info.versionName = QStringLiteral("v1.0.4");
        info.releaseNotes = QStringLiteral("修复已知问题\\n改进下载速度");
        auto dialog = std::make_unique<UpdateDialog>(info);
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog.get()))
            return nullptr;
        // As pressing "立即更新" shows them, without starting a download.
        dialog->findChild<QProgressBar *>(QStringLiteral("progressBar"))->show();
        dialog->findChild<QLabel *>(QStringLiteral("progressLabel"))->show();
        return dialog;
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

    void textAndNumbersAreWhole_data() { addSizeRows({startSize, leastSize}); }

    void textAndNumbersAreWhole()
    {
        QFETCH(QSize, size);
        MainWindow window;
        showWindowWithItem(window, size);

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
    // text, both inside the section, every line of the text whole. Drawn as the header draws a
    // section, once without the arrow (its dark pixels are the text) and once with it (what
    // changes is the arrow).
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
        *why = QStringLiteral("header \"%1\", %2 x %3: text x %4-%5 y %6-%7, arrow x %8-%9")
                   .arg(header->model()->headerData(section, Qt::Horizontal).toString())
                   .arg(plain.width()).arg(plain.height()).arg(text.left()).arg(text.right())
                   .arg(text.top()).arg(text.bottom()).arg(arrow.left()).arg(arrow.right());
        return !text.isEmpty() && !arrow.isEmpty() && text.left() > 0 && arrow.left() > text.right()
            && arrow.right() < plain.width() - 1 && text.top() > 0 && text.bottom() < plain.height() - 1;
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
                                "Accumulate/accumulate_MinVolume", "Accumulate/accumulate_MinPirce",
                                "Accumulate/accumulate_MidVolume", "VolumeAnomaly/volumeanomaly_MinVolume",
                                "VolumeAnomaly/volumeanomaly_MinPirce"})
            config.setValue(QLatin1String(key), 1);
        config.setValue(QStringLiteral("AdvantageK/advantageK_Days"), 3);
        // The knife's flat box and its volume burst on the last day.
        config.setValue(QStringLiteral("Accumulate/accumulate_Days"), 7);
        config.setValue(QStringLiteral("Accumulate/accumulate_Mutiple"), 2);
        config.setValue(QStringLiteral("Accumulate/accumulate_PriceChange"), 3);
        config.setValue(QStringLiteral("Accumulate/accumulate_BoxAmplitude"), 15);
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
            // The market's day: the fixture was made when the program started, maybe before midnight.
            child<QDateEdit>(*window, QStringLiteral("dateEdit"))->setDate(fixture.lastDay);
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
    // size and about 650 px at 1600 x 1000; the volume anomaly's ten figure columns take about
    // 610 px, the favorites' six about 420 px.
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
        } views[] = {{"volume", true, true},      {"advantage", true, true}, {"accumulation", true, true},
                     {"volumeanom", false, false}, {"search", true, true},   {"favorites", false, true}};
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

private slots:
    // ---- Errors, crowded and cut places ----

    void errorsReadAsErrors_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("login message") << QStringLiteral("login");
        QTest::newRow("update failure") << QStringLiteral("update");
        QTest::newRow("main window status") << QStringLiteral("status");
    }

    void errorsReadAsErrors()
    {
        QFETCH(QString, window);
        std::unique_ptr<QWidget> shown;
        QLabel *line = nullptr;
        if (window == QLatin1String("status")) {
            auto main = std::make_unique<MainWindow>();
            main->show();
            QVERIFY(QTest::qWaitForWindowExposed(main.get()));
            main->showStatusMessage(QStringLiteral("无法保存收藏"), 0, 60000);
            line = main->findChild<QLabel *>(QStringLiteral("statusMessageLabel"));
            shown = std::move(main);
        } else if (window == QLatin1String("login")) {
            shown = std::make_unique<LoginDialog>();
            shown->show();
            QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
            shown->findChild<QPushButton *>(QStringLiteral("sendCodeBtn"))->click(); // no number
            line = shown->findChild<QLabel *>(QStringLiteral("msgLabel"));
            QCOMPARE(line->text(), QStringLiteral("请输入正确的11位手机号"));
        } else {
            shown = downloadingUpdateDialog();
            QVERIFY(shown);
            emit UpdateManager::instance()->downloadError(QStringLiteral("网络连接超时"));
            line = shown->findChild<QLabel *>(QStringLiteral("progressLabel"));
        }
        QColor background;
        const QColor text = drawnTextColor(line, &background);
        const QString why = QStringLiteral("%1 on %2").arg(text.name(), background.name());
        QVERIFY2(contrast(text, background) >= 4.5, qPrintable(why));
        QVERIFY2(text.red() > text.green() + 80 && text.red() > text.blue() + 80, qPrintable(why)); // red
    }

    void updateFailureStaysWhole_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("long address")
            << QStringLiteral("Error transferring https://downloads.example.com/releases/2026/stable/"
                              "Trevano_Setup_1.0.4_full_installer_with_a_very_long_name.exe - server replied: Not Found");
        QTest::newRow("long text") << QString(600, QChar(0x4E0B));
    }

    void updateFailureStaysWhole()
    {
        QFETCH(QString, message);
        const std::unique_ptr<UpdateDialog> dialog = downloadingUpdateDialog();
        QVERIFY(dialog);
        emit UpdateManager::instance()->downloadError(message);
        QTest::qWait(20); // layouts settle
        auto *line = dialog->findChild<QLabel *>(QStringLiteral("progressLabel"));
        auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"));

        QCOMPARE(dialog->size(), QSize(450, 420));
        // Laid out as the label lays it out: every line as wide as the label at most, all lines
        // within its height, the label above the buttons.
        QTextDocument document;
        document.setDefaultFont(line->font());
        QTextOption wrapping;
        wrapping.setWrapMode(line->wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
        document.setDefaultTextOption(wrapping);
        document.setDocumentMargin(0);
        document.setHtml(line->text());
        document.setTextWidth(line->contentsRect().width());
        const QString why = QStringLiteral("%1 x %2 label, text %3 x %4")
                                .arg(line->contentsRect().width()).arg(line->contentsRect().height())
                                .arg(document.idealWidth()).arg(document.size().height());
        QVERIFY2(document.idealWidth() <= line->contentsRect().width(), qPrintable(why));
        QVERIFY2(document.size().height() <= line->contentsRect().height(), qPrintable(why));
        QVERIFY(line->mapTo(dialog.get(), QPoint(0, line->height())).y()
                <= cancel->mapTo(dialog.get(), QPoint()).y());
    }

    void parameterFieldsKeepTheirRoom_data() { addSizeRows({largeSize, startSize, leastSize}); }

    void parameterFieldsKeepTheirRoom()
    {
        QFETCH(QSize, size);
        MainWindow window;
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The sticker category adds its type filter above the panel; accumulation has nine fields.
        for (const char *choice : {"pbt_popup_sticker", "pbt_popup_accumulation"}) {
            window.findChild<QPushButton *>(QLatin1String(choice))->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The new fields show, then their layout requests travel up, one widget a round.
        for (int round = 0; round < 8; ++round)
            QCoreApplication::processEvents();

        auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("paramScrollArea"));
        auto *grid = qobject_cast<QGridLayout *>(scroll->widget()->layout());
        QList<QLineEdit *> edits;
        for (int row = 0; row < grid->rowCount(); ++row) {
            QLayoutItem *labelItem = grid->itemAtPosition(row, 0);
            QLayoutItem *editItem = grid->itemAtPosition(row, 1);
            auto *edit = editItem ? qobject_cast<QLineEdit *>(editItem->widget()) : nullptr;
            if (!edit)
                continue;
            QWidget *label = labelItem->widget();
            const QString why = QStringLiteral("row %1: field at y %2 (%3 high), label centred at y %4")
                                    .arg(row)
                                    .arg(edit->y())
                                    .arg(edit->height())
                                    .arg(label->geometry().center().y());
            QVERIFY2(edit->height() >= edit->minimumHeight(), qPrintable(why));
            QVERIFY2(qAbs(label->geometry().center().y() - edit->geometry().center().y()) <= 1, qPrintable(why));
            if (!edits.isEmpty())
                QVERIFY2(edit->y() - edits.last()->geometry().bottom() - 1 >= grid->verticalSpacing(), qPrintable(why));
            edits << edit;
        }
        QCOMPARE(edits.size(), 9);
        // A short panel scrolls to its last field.
        scroll->ensureWidgetVisible(edits.last());
        const QRect last(edits.last()->mapTo(scroll->viewport(), QPoint()), edits.last()->size());
        QVERIFY(scroll->viewport()->rect().contains(last));
    }

    // At the least width a name of this length may give way to the numbers.
    void shortNameIsWholeInTheChart_data() { addSizeRows({largeSize, startSize}); }

    void shortNameIsWholeInTheChart()
    {
        QFETCH(QSize, size);
        MainWindow window;
        showWindowWithItem(window, size, 4); // "★ 蝴蝶刀 | 渐变之色 (崭新出厂)"
        auto *name = window.findChild<KLineWidget *>()->findChild<ElidedLabel *>(QStringLiteral("lblName"));
        QCOMPARE(name->shownText(), name->text());
    }

    void aiDialogKeepsItsWidth()
    {
        AIDiagnosisDialog dialog({}, longName, 90);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const int width = dialog.width();

        // What the title bar and the action row show; the other texts wrap in their cards.
        AIDiagnosisReport report;
        report.badge = QStringLiteral("突破拉升");
        report.confidence = 100;
        // Longer than the room beside its title: it wraps instead of widening the dialog.
        report.actionRange = QStringLiteral("分批布局 ¥1126.50 — ¥1134.80，跌破 ¥1100.00 止损");
        dialog.showReport(report);
        QTest::qWait(20); // layouts settle
        QCOMPARE(dialog.width(), width);

        // The verdict and the confidence stay whole; the item's name gives way.
        QString why;
        for (const char *name : {"lblBadge", "lblConfidence"})
            QVERIFY2(wholeLabel(dialog.findChild<QLabel *>(QLatin1String(name)), &why), qPrintable(why));
    }

    void historyPopupFrameAndHover_data()
    {
        QTest::addColumn<bool>("withShadow");
        QTest::newRow("compositing desktop") << true;
        QTest::newRow("no compositor") << false;
    }

    void historyPopupFrameAndHover()
    {
        QFETCH(bool, withShadow);
        QLineEdit anchor;
        anchor.resize(300, 30);
        anchor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&anchor));
        SearchHistoryPopup popup(&anchor, withShadow);
        popup.showEntries({QStringLiteral("印花"), QStringLiteral("AK-47")}, &anchor);
        QVERIFY(QTest::qWaitForWindowExposed(&popup));

        // Only a composited desktop shows a translucent margin as such; elsewhere it would be black.
        QCOMPARE(popup.testAttribute(Qt::WA_TranslucentBackground), withShadow);
        auto *panel = popup.findChild<QFrame *>(QStringLiteral("historyPanel"));
        if (!withShadow)
            QCOMPARE(panel->geometry(), popup.rect());
        // The white frame lies right under the box, as wide as the box.
        QCOMPARE(panel->width(), anchor.width());
        QCOMPARE(panel->mapToGlobal(QPoint()).x(), anchor.mapToGlobal(QPoint()).x());

        // The entry under the mouse gets a box of its own.
        QWidget *row = popup.list()->itemWidget(popup.list()->item(0));
        const QRect area(row->mapTo(&popup, QPoint()), row->size());
        const QImage before = popup.grab(area).toImage();
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(row, &enter);
        const QImage after = popup.grab(area).toImage();
        int changed = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                changed += before.pixel(x, y) != after.pixel(x, y);
        QVERIFY2(changed > after.width() * after.height() / 2, qPrintable(QString::number(changed)));
    }
};

TREVANO_TEST_MAIN(TestLegibility)
#include "tst_legibility.moc"
