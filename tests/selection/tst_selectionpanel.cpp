#include "app/StyleSheetLoader.h"
#include "data/FavoriteManager.h"
#include "data/GoodsNameResolver.h"
#include "tests/support/TestMain.h"
#include "tests/support/UrlCatcher.h"
#include "ui/CardHoverShadow.h"
#include "ui/KLineWidget.h"
#include "ui/MainWindowUi.h"
#include "ui/MarketStatsWidget.h"
#include "ui/SelectionPanel.h"

#include <QDir>
#include <QDesktopServices>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

using Message = QPair<QString, int>;

QVector<KLineData> risingSeries(int count, double lastClose)
{
    QVector<KLineData> bars;
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
    for (int i = 0; i < count; ++i) {
        KLineData bar;
        bar.date = start.addDays(i);
        bar.close = lastClose - (count - 1 - i) * 0.5;
        bar.open = bar.close - 0.2;
        bar.high = bar.close + 1.0;
        bar.low = bar.open - 1.0;
        bar.volume = 100 + i;
        bars << bar;
    }
    return bars;
}

} // namespace

class TestSelectionPanel : public QObject
{
    Q_OBJECT

private:
    // Rows as an analyzer leaves them: rank, id (column 1), name (column 2).
    void fillTable(const QStringList &ids)
    {
        QTableWidget *table = form.tableWidget;
        table->clear();
        table->setColumnCount(3);
        table->setRowCount(ids.size());
        for (int row = 0; row < ids.size(); ++row) {
            table->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
            table->setItem(row, 1, new QTableWidgetItem(ids.at(row)));
            table->setItem(row, 2, new QTableWidgetItem(resolver->goodsName(ids.at(row).toInt())));
        }
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
    }

    void makePanel(const QUrl &pageBase = QUrl(QStringLiteral("https://prices.example.com")))
    {
        panel.reset(new SelectionPanel(&form, favorites.data(), &data,
                                       [this] { return resolver.data(); }, pageBase));
        connect(panel.data(), &SelectionPanel::statusMessage, this,
                [this](const QString &text, int level) { messages << Message(text, level); });
    }

    int liveChildren(const QMetaObject &type, QWidget *parent) const
    {
        int count = 0;
        for (QObject *child : parent->children())
            count += child->metaObject()->inherits(&type) ? 1 : 0;
        return count;
    }

    QMainWindow window;
    Ui::MainWindow form;
    KLineDataMap data;
    QScopedPointer<GoodsNameResolver> resolver;
    QTemporaryDir dir;
    QScopedPointer<FavoriteManager> favorites;
    QScopedPointer<SelectionPanel> panel;
    QList<Message> messages;
    UrlCatcher catcher;

private slots:
    void initTestCase()
    {
        initTrevanoResources();
        form.setupUi(&window);
        data.insert(QStringLiteral("101"), risingSeries(40, 112.5));
        data.insert(QStringLiteral("102"), risingSeries(30, 50.0));
        data.insert(QStringLiteral("103"), risingSeries(20, 15.0));
        data.insert(QStringLiteral("104"), QVector<KLineData>());
        resolver.reset(new GoodsNameResolver({{101, "AK-47 | Redline (Field-Tested)", "AK-47 | 红线 (久经沙场)"},
                                              {102, "Sticker | X", "印花 | 某队"},
                                              {103, "Case", "武器箱"}}));
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    void init()
    {
        QFile::remove(dir.filePath(QStringLiteral("favorites.json")));
        favorites.reset(new FavoriteManager(dir.filePath(QStringLiteral("favorites.json"))));
        panel.reset();
        form.tableWidget->clear();
        form.tableWidget->setRowCount(0);
        form.label_selected_id->hide();
        makePanel();
        messages.clear();
        catcher.opened.clear();
    }

    void cleanup()
    {
        panel.reset();
        // The panels belong to the cards, not to the controller.
        qDeleteAll(form.frame_card_4->findChildren<KLineWidget *>(QString(), Qt::FindDirectChildrenOnly));
        qDeleteAll(form.frame_card_5->findChildren<MarketStatsWidget *>(QString(), Qt::FindDirectChildrenOnly));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void selectingARowShowsLabelAndPanels()
    {
        QVERIFY(form.pbt_favorite->isHidden());
        fillTable({"101", "102", "103"});
        form.tableWidget->selectRow(0);

        QCOMPARE(panel->selectedId(), QStringLiteral("101"));
        QCOMPARE(panel->itemPageUrl(), QUrl(QStringLiteral("https://prices.example.com/goods/101")));
        QLabel *label = form.label_selected_id;
        QCOMPARE(label->text(), QStringLiteral("选中饰品: AK-47 | 红线 (久经沙场)\n（点击跳转）"));
        QVERIFY(label->styleSheet().contains(QLatin1String("background-color: #E6F3FF")));
        QVERIFY(label->styleSheet().contains(QLatin1String("font: 12px \"SimSun\", \"Noto Sans CJK SC\";")));
        QVERIFY(!label->isHidden());
        QVERIFY(!form.pbt_favorite->isHidden());
        QCOMPARE(form.pbt_favorite->text(), QStringLiteral("未收藏"));

        QVERIFY(panel->klineWidget());
        QCOMPARE(panel->klineWidget()->parentWidget(), form.frame_card_4);
        QVERIFY(form.verticalLayout_kline->indexOf(panel->klineWidget()) >= 0);
        QVERIFY(panel->marketStatsWidget());
        QCOMPARE(panel->marketStatsWidget()->parentWidget(), form.frame_card_5);
        QCOMPARE(panel->marketStatsWidget()->name(), QStringLiteral("AK-47 | 红线 (久经沙场)"));
        QVERIFY(!form.pbt_kline_prev->isEnabled());
        QVERIFY(form.pbt_kline_next->isEnabled());

        form.tableWidget->selectRow(2);
        QVERIFY(form.pbt_kline_prev->isEnabled());
        QVERIFY(!form.pbt_kline_next->isEnabled());

        // An empty selection forgets the label and the page, keeps the id and the panels.
        KLineWidget *chart = panel->klineWidget();
        form.tableWidget->clearSelection();
        QCOMPARE(label->text(), QString());
        QCOMPARE(label->styleSheet(), QString());
        QVERIFY(panel->itemPageUrl().isEmpty());
        QCOMPARE(panel->selectedId(), QStringLiteral("103"));
        QCOMPARE(panel->klineWidget(), chart);
    }

    void previousAndNextBuildEachPanelOnce()
    {
        fillTable({"101", "102", "103"});
        form.tableWidget->selectRow(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(liveChildren(KLineWidget::staticMetaObject, form.frame_card_4), 1);

        panel->showNext();
        QCOMPARE(panel->selectedId(), QStringLiteral("102"));
        // The old widgets wait for deletion; exactly one new chart and one new statistics strip.
        QCOMPARE(liveChildren(KLineWidget::staticMetaObject, form.frame_card_4), 2);
        QCOMPARE(liveChildren(MarketStatsWidget::staticMetaObject, form.frame_card_5), 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        panel->showKLineForRow(2); // a caller outside the table, as the data load does
        QCOMPARE(panel->selectedId(), QStringLiteral("103"));
        QCOMPARE(liveChildren(KLineWidget::staticMetaObject, form.frame_card_4), 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        panel->showNext(); // at the end: nothing happens
        panel->showPrevious();
        panel->showPrevious();
        QCOMPARE(panel->selectedId(), QStringLiteral("101"));
        QVERIFY(!form.pbt_kline_prev->isEnabled());

        // Back removes both panels.
        panel->removePanels();
        QVERIFY(!panel->klineWidget());
        QVERIFY(!panel->marketStatsWidget());
        QCOMPARE(form.verticalLayout_kline->count(), 0);
    }

    void rowWithoutDataKeepsTheChart()
    {
        fillTable({"101", "999"});
        form.tableWidget->selectRow(0);
        KLineWidget *chart = panel->klineWidget();
        MarketStatsWidget *stats = panel->marketStatsWidget();
        messages.clear();

        form.tableWidget->selectRow(1);
        QCOMPARE(panel->selectedId(), QStringLiteral("999"));
        QCOMPARE(messages, QList<Message>({{QStringLiteral("该饰品暂无 K 线数据"), 1}}));
        QCOMPARE(panel->klineWidget(), chart);
        QCOMPARE(panel->marketStatsWidget(), stats);
    }

    void itemPageOpens()
    {
        fillTable({"101"});
        // No selection yet.
        panel->onLabelClicked();
        QCOMPARE(messages, QList<Message>({{QStringLiteral("错误：没有选中的饰品ID"), 0}}));
        messages.clear();

        form.tableWidget->selectRow(0);
        QTest::mouseClick(form.label_selected_id, Qt::LeftButton);
        QCOMPARE(catcher.opened, QList<QUrl>({QUrl(QStringLiteral("https://prices.example.com/goods/101"))}));
        QVERIFY(messages.isEmpty()); // the label click says nothing

        panel->onLabelClicked();
        QCOMPARE(catcher.opened.size(), 2);
        QCOMPARE(messages, QList<Message>({{QStringLiteral("正在打开浏览器: https://prices.example.com/goods/101"), 3}}));
    }

    void itemPageWithoutAddress()
    {
        makePanel(QUrl()); // the site is not configured
        messages.clear();
        fillTable({"101"});
        form.tableWidget->selectRow(0);

        QTest::mouseClick(form.label_selected_id, Qt::LeftButton); // consumed, opens nothing
        QVERIFY(catcher.opened.isEmpty());
        // ... but says why.
        QCOMPARE(messages, QList<Message>({{QStringLiteral("未设置饰品页面地址（itemPageBaseUrl），无法打开饰品页面"), 1}}));
        messages.clear();

        QString boxTitle;
        QTimer::singleShot(0, this, [&boxTitle] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxTitle = box->windowTitle();
                box->accept();
            }
        });
        panel->onLabelClicked();
        QCOMPARE(boxTitle, QStringLiteral("打开失败"));
        QCOMPARE(messages, QList<Message>({{QStringLiteral("无法打开URL: "), 1}}));
        QVERIFY(catcher.opened.isEmpty());
    }

    void favoriteToggle_data()
    {
        QTest::addColumn<QString>("id"); // empty: nothing selected
        QTest::addColumn<QList<Message>>("expected");

        QTest::newRow("nothing selected") << QString()
                                          << QList<Message>({{"请先选中一个饰品", 3}, {"请先选中一个饰品", 3}});
        QTest::newRow("not in the market") << "999"
                                           << QList<Message>({{"未找到该饰品的K线数据", 3}, {"未找到该饰品的K线数据", 3}});
        QTest::newRow("no K-lines") << "104"
                                    << QList<Message>({{"该饰品无有效K线数据", 3}, {"该饰品无有效K线数据", 3}});
        QTest::newRow("add then remove") << "101"
                                         << QList<Message>({{"已收藏饰品 101", 2}, {"已取消收藏 101", 3}});
    }

    void favoriteToggle()
    {
        QFETCH(QString, id);
        QFETCH(QList<Message>, expected);

        if (!id.isEmpty()) {
            fillTable({id});
            form.tableWidget->selectRow(0);
            messages.clear();
        }
        panel->toggleFavorite();
        if (id == QLatin1String("101")) {
            QCOMPARE(form.pbt_favorite->text(), QStringLiteral("已收藏"));
            QCOMPARE(favorites->favorites().value(id).favoritePrice, 112.5);
        }
        panel->toggleFavorite();
        QCOMPARE(messages, expected);
        QVERIFY(favorites->favorites().isEmpty());
        if (!id.isEmpty())
            QCOMPARE(form.pbt_favorite->text(), QStringLiteral("未收藏"));
    }

    // The button follows the click, but a favorites file that cannot be written is said.
    void favoriteSaveFailureIsSaid()
    {
        const QString blocked = dir.filePath(QStringLiteral("blocked.json"));
        QVERIFY(QDir().mkpath(blocked));
        panel.reset();
        favorites.reset(new FavoriteManager(blocked));
        makePanel();
        fillTable({QStringLiteral("101")});
        form.tableWidget->selectRow(0);
        messages.clear();

        panel->toggleFavorite();
        QCOMPARE(form.pbt_favorite->text(), QStringLiteral("已收藏"));
        panel->toggleFavorite();
        QCOMPARE(form.pbt_favorite->text(), QStringLiteral("未收藏"));
        const Message failed(QStringLiteral("收藏无法保存到 blocked.json"), 0);
        QCOMPARE(messages, QList<Message>({failed, failed}));
        QVERIFY(QDir(blocked).removeRecursively());
    }

    void favoritesView()
    {
        // Stored as a file so the prices and days are the user's, not today's.
        panel.reset();
        QFile file(dir.filePath(QStringLiteral("favorites.json")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"([{"id": "101", "favoritePrice": 100, "favoriteTime": "2026-03-01"},
                       {"id": "102", "favoritePrice": 0, "favoriteTime": "2026-03-02"},
                       {"id": "103", "favoritePrice": 20, "favoriteTime": "2026-03-03"},
                       {"id": "104", "favoritePrice": 5, "favoriteTime": "2026-03-04"},
                       {"id": "999", "favoritePrice": 9, "favoriteTime": "2026-03-05"}])");
        file.close();
        favorites.reset(new FavoriteManager(file.fileName()));
        makePanel();
        messages.clear();
        QSignalSpy shown(panel.data(), &SelectionPanel::favoritesShown);

        panel->showFavorites();
        QTableWidget *table = form.tableWidget;
        QCOMPARE(table->columnCount(), 8);
        QStringList headers;
        for (int c = 0; c < 8; ++c)
            headers << table->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, QStringList({"序号", "ID", "名称", "收藏价", "当前价", "涨跌幅\n(百分比)", "涨跌比", "收藏\n时间"}));
        QCOMPARE(table->rowCount(), 3); // 104 has no K-lines, 999 is not in the market
        QCOMPARE(messages, QList<Message>({{QStringLiteral("已显示收藏列表，共 3 条。"), 3}}));
        QCOMPARE(shown.count(), 1);

        QHash<QString, QStringList> rows;
        QHash<QString, QColor> colours;
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cells;
            for (int c = 2; c < 8; ++c)
                cells << table->item(r, c)->text();
            rows.insert(table->item(r, 1)->text(), cells);
            colours.insert(table->item(r, 1)->text(), table->item(r, 5)->foreground().color());
            QCOMPARE(table->item(r, 6)->foreground(), table->item(r, 5)->foreground());
            QCOMPARE(table->item(r, 3)->textAlignment(), int(Qt::AlignCenter));
        }
        QCOMPARE(rows.value("101"), QStringList({"AK-47 | 红线 (久经沙场)", "100.00", "112.50", "12.50", "12.50%", "2026-03-01"}));
        QCOMPARE(rows.value("102"), QStringList({"印花 | 某队", "0.00", "50.00", "50.00", "0.00%", "2026-03-02"}));
        QCOMPARE(rows.value("103"), QStringList({"武器箱", "20.00", "15.00", "-5.00", "-25.00%", "2026-03-03"}));
        QCOMPARE(colours.value("101"), QColor(Qt::red));
        QCOMPARE(colours.value("103"), QColor(Qt::green));

        // Prices sort as numbers: 0.00, 20.00, 100.00 (as text 100.00 would come before 20.00).
        table->sortItems(3, Qt::AscendingOrder);
        QStringList order;
        for (int r = 0; r < 3; ++r)
            order << table->item(r, 3)->text();
        QCOMPARE(order, QStringList({"0.00", "20.00", "100.00"}));
    }

    void emptyFavoritesView()
    {
        fillTable({"101", "102"});
        panel->showFavorites();
        QCOMPARE(form.tableWidget->columnCount(), 8);
        QCOMPARE(form.tableWidget->rowCount(), 0);
        QCOMPARE(messages, QList<Message>({{QStringLiteral("已显示收藏列表，共 0 条。"), 3}}));
    }

    void popOutOpensIndependentWindows()
    {
        panel->popOutChart(); // nothing selected: nothing opens
        fillTable({"101"});
        form.tableWidget->selectRow(0);
        const auto topLevelCharts = [] {
            QList<KLineWidget *> charts;
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *chart = qobject_cast<KLineWidget *>(widget))
                    charts << chart;
            }
            return charts;
        };
        QVERIFY(topLevelCharts().isEmpty());

        panel->popOutChart();
        panel->popOutChart();
        const QList<KLineWidget *> charts = topLevelCharts();
        QCOMPARE(charts.size(), 2);
        for (KLineWidget *chart : charts) {
            QVERIFY(chart->isWindow());
            QVERIFY(chart->isVisible());
            QCOMPARE(chart->size(), QSize(1100, 750));
            QVERIFY(chart->testAttribute(Qt::WA_DeleteOnClose));
            QPointer<KLineWidget> guard(chart);
            chart->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(guard.isNull());
        }
    }

    void cardShadowFollowsTheMouse()
    {
        CardHoverShadow hover;
        hover.watch(form.frame_card_1);
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(form.frame_card_1->graphicsEffect());
        QVERIFY(shadow);
        QCOMPARE(shadow->offset(), QPointF(0, 2));

        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(form.frame_card_1, &enter);
        QCOMPARE(shadow->offset(), QPointF(0, 6));
        QCOMPARE(shadow->color(), QColor(0, 0, 0, 40));
        QCOMPARE(shadow->blurRadius(), 20.0);

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(form.frame_card_1, &leave);
        QCOMPARE(shadow->offset(), QPointF(0, 2));
        QCOMPARE(shadow->color(), QColor(0, 0, 0, 20));
        QCOMPARE(shadow->blurRadius(), 10.0);
    }
};

TREVANO_TEST_MAIN(TestSelectionPanel)
#include "tst_selectionpanel.moc"
