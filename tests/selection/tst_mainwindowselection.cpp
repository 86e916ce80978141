/*
 * Runs the real MainWindow against files written the way it reads them. initTestCase writes a
 * market file to the app data folder and removes an old config and favorites file, points the
 * bucket URL in services.ini at a local HttpTestServer, and writes a goods name file into a
 * temporary directory made current until cleanupTestCase. Each slot builds its own window, which
 * loads these files when it is created and selects the first row once events are handled. The
 * slots cover replacing the chart and statistics on a row change, the card shadows under the
 * mouse, search over the whole market, saving and uploading favorites once, and a reload showing
 * the new first row.
 */
#include "app/StyleSheetLoader.h"
#include "data/DeviceId.h"
#include "tests/support/GoodsCacheWriter.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/KlineCacheWriter.h"
#include "tests/support/TestMain.h"
#include "ui/KLineWidget.h"
#include "ui/MainWindow.h"
#include "ui/MarketStatsWidget.h"

#include <QDir>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

// The selected-item panels, the search and the favorites inside the real main window, over a
// market file and a name file written the way the program reads them.
class TestMainWindowSelection : public QObject
{
    Q_OBJECT

private:
    static QString appData() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

    // Forty daily bars ending on lastDay; the open is 10 times the id and the close rises 0.1 a
    // day, so for id 2 the last bar opens at 20, closes at 23.9, with high 24.9 and low 19.
    QVector<KLineData> series(int id) const
    {
        QVector<KLineData> bars;
        for (int d = 0; d < 40; ++d) {
            KLineData bar;
            bar.date = QDateTime(lastDay.addDays(d - 39), QTime(0, 0));
            bar.open = 10.0 * id;
            bar.close = 10.0 * id + d * 0.1;
            bar.high = bar.close + 1;
            bar.low = bar.open - 1;
            bar.volume = 1000 + 10 * d;
            bars << bar;
        }
        return bars;
    }

    // Counts the direct children of a given type, including ones that are scheduled for deletion
    // but not yet deleted.
    static int count(QObject *parent, const QMetaObject &type)
    {
        int n = 0;
        for (QObject *child : parent->children())
            n += child->metaObject()->inherits(&type) ? 1 : 0;
        return n;
    }

    // Every market of the run ends on the same day, also when the run goes past midnight.
    const QDate lastDay = QDate::currentDate().addDays(-1);
    QTemporaryDir workDir;
    QString previousDir;
    // Answers the favorites upload PUT with status 200 and records each request.
    HttpTestServer bucket;

private slots:
    void initTestCase()
    {
        initTrevanoResources();
        QVERIFY(bucket.listen());
        // The upload path holds this device's id, so requests for other files are not routed.
        bucket.route("PUT", "/FavorJson/favorites_" + deviceId().toLatin1() + ".json",
                     HttpTestServer::Response(200));

        QDir().mkpath(appData());
        // Removes files from earlier runs, so each run starts without config or favorites.
        for (const char *name : {"config.ini", "kline_cache.bin"})
            QFile::remove(appData() + QLatin1Char('/') + QLatin1String(name));
        QFile::remove(appData() + QStringLiteral("/favorites_%1.json").arg(deviceId()));
        QSettings services(appData() + QStringLiteral("/services.ini"), QSettings::IniFormat);
        services.setValue(QStringLiteral("bucketBaseUrl"), bucket.url().toString());
        services.setValue(QStringLiteral("itemPageBaseUrl"), QStringLiteral("https://prices.example.com"));
        services.sync();

        KLineDataMap market;
        QList<GoodsInfo> goods;
        const QStringList names = {"AK-47 | 红线 (久经沙场)", "AWP | 二西莫夫 (略有磨损)",
                                   "印花 | 诺德维 | 2020", "命悬一线武器箱"};
        for (int i = 0; i < names.size(); ++i) {
            market.insert(QString::number(i + 1), series(i + 1));
            goods.append(GoodsInfo{i + 1, QStringLiteral("hash-%1").arg(i + 1), names.at(i)});
        }
        QVERIFY(KlineCacheWriter::saveMarketFile(appData() + QStringLiteral("/kline_cache.bin"), market));
        // The name file goes into the temporary directory, which becomes the current one; the old
        // directory is restored in cleanupTestCase.
        previousDir = QDir::currentPath();
        QDir::setCurrent(workDir.path());
        QVERIFY(GoodsCacheWriter::save(workDir.filePath(QStringLiteral("goods_cache_clean.json")), goods,
                                       QStringLiteral("2026-01-01")));
    }

    void cleanupTestCase()
    {
        QDir::setCurrent(previousDir);
        QFile::remove(appData() + QStringLiteral("/services.ini"));
    }

    void selectedRowShowsChartAndStatistics()
    {
        MainWindow window;
        auto *table = window.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        auto *chartCard = window.findChild<QWidget *>(QStringLiteral("frame_card_4"));
        auto *statsCard = window.findChild<QWidget *>(QStringLiteral("frame_card_5"));
        // At least two rows are needed for the next button below.
        QVERIFY(table->rowCount() > 1);
        // The load selects the first row, once events are handled: one chart and one statistics
        // strip beside the table.
        QTRY_COMPARE(count(chartCard, KLineWidget::staticMetaObject), 1);
        QCOMPARE(count(statsCard, MarketStatsWidget::staticMetaObject), 1);

        // Deletions left over from loading are processed first, so that the counts below see only
        // the next button's effect.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.findChild<QPushButton *>(QStringLiteral("pbt_kline_next"))->click();
        QCOMPARE(table->selectionModel()->selectedRows().constFirst().row(), 1);
        // The replaced chart stays a child until its deferred deletion runs.
        QCOMPARE(count(chartCard, KLineWidget::staticMetaObject), 2); // the old one awaits deletion
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(count(chartCard, KLineWidget::staticMetaObject), 1);
        QCOMPARE(count(statsCard, MarketStatsWidget::staticMetaObject), 1);
    }

    void everyCardRaisesItsShadowUnderTheMouse()
    {
        MainWindow window;
        // Each of the seven cards has a drop shadow whose offset rises from 2 to 6 pixels on Enter
        // and falls back on Leave.
        for (int i = 1; i <= 7; ++i) {
            auto *card = window.findChild<QFrame *>(QStringLiteral("frame_card_%1").arg(i));
            auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(card->graphicsEffect());
            QVERIFY(shadow);
            QEvent enter(QEvent::Enter);
            QCoreApplication::sendEvent(card, &enter);
            QCOMPARE(shadow->offset(), QPointF(0, 6));
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(card, &leave);
            QCOMPARE(shadow->offset(), QPointF(0, 2));
        }
    }

    void searchListsTheWholeMarket()
    {
        MainWindow window;
        auto *table = window.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        auto *box = window.findChild<QLineEdit *>(QStringLiteral("lineEdit_search"));
        // Setting the text alone searches the whole market, whatever rows the table showed before.
        box->setText(QStringLiteral("awp"));
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("2"));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("AWP | 二西莫夫 (略有磨损)"));

        table->selectRow(0);
        auto *statsCard = window.findChild<QWidget *>(QStringLiteral("frame_card_5"));
        const QList<MarketStatsWidget *> stats = statsCard->findChildren<MarketStatsWidget *>();
        QVERIFY(!stats.isEmpty());
        // The last statistics widget is the newest; an older one may still await deletion.
        QCOMPARE(stats.constLast()->name(), QStringLiteral("AWP | 二西莫夫 (略有磨损)"));
    }

    void favoritesPersistAndUpload()
    {
        // Clears the recorded requests so that the count starts at zero.
        bucket.clearRequests();
        {
            MainWindow window;
            auto *table = window.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
            auto *favorite = window.findChild<QPushButton *>(QStringLiteral("pbt_favorite"));
            table->selectRow(0);
            const QString id = table->item(0, 1)->text();
            favorite->click();
            QCOMPARE(favorite->text(), QStringLiteral("已收藏"));

            // The change is newer than the start: the favorites view uploads the file once.
            const QString path = appData() + QStringLiteral("/favorites_%1.json").arg(deviceId());
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
            file.close();
            window.findChild<QPushButton *>(QStringLiteral("pbt_showmyfavorites"))->click();
            QCOMPARE(table->rowCount(), 1);
            QCOMPARE(table->item(0, 1)->text(), id);
            QTRY_COMPARE(bucket.requestCount(), 1);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The uploaded body must equal the favorites file byte for byte.
            QCOMPARE(bucket.requests().constFirst().body, file.readAll());

            window.findChild<QPushButton *>(QStringLiteral("pbt_showmyfavorites"))->click();
            // Gives a second upload time to arrive before the count is checked.
            QTest::qWait(50);
            QCOMPARE(bucket.requestCount(), 1); // unchanged since: not sent again
        }
        // A new window, built after the first one is destroyed, reads the favorites back from the
        // file.
        MainWindow reopened;
        auto *table = reopened.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        reopened.findChild<QPushButton *>(QStringLiteral("pbt_showmyfavorites"))->click();
        QCOMPARE(table->rowCount(), 1);
        QTest::qWait(50);
        QCOMPARE(bucket.requestCount(), 1); // a new start does not upload an unchanged file
    }

    // A reload whose run leaves the table as it was (here the custom screen has no rule yet)
    // still shows the first row from the new load, also when that row was selected already.
    void reloadShowsFirstRowFromNewLoad()
    {
        MainWindow window;
        auto *table = window.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        auto *statsCard = window.findChild<QWidget *>(QStringLiteral("frame_card_5"));
        QTRY_VERIFY(!table->selectionModel()->selectedRows().isEmpty()); // once events are handled
        QCOMPARE(table->selectionModel()->selectedRows().constFirst().row(), 0);
        const QString id = table->item(0, 1)->text();
        // Switches to the custom screen, whose run leaves the table unchanged.
        window.findChild<QAbstractButton *>(QStringLiteral("pbt_popup_custom"))->click();

        KLineDataMap market;
        for (int i = 1; i <= 4; ++i)
            market.insert(QString::number(i), series(i));
        // The selected item's last close becomes 555, so the statistics show whether they come
        // from the new load.
        QVector<KLineData> changed = series(id.toInt());
        changed.last().close = 555.0;
        market.insert(id, changed);
        const QString marketFile = appData() + QStringLiteral("/kline_cache.bin");
        QVERIFY(KlineCacheWriter::saveMarketFile(marketFile, market));

        QStringList boxes;
        // loadData shows a modal message box that would block the test; this timer closes each one
        // every 5 ms and records its text.
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&boxes] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxes << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        answer.start(5);
        window.loadData();
        answer.stop();
        // Writes the unchanged series back so the market file again holds plain series() data.
        market.insert(id, series(id.toInt()));
        QVERIFY(KlineCacheWriter::saveMarketFile(marketFile, market));

        QCOMPARE(boxes, QStringList{QStringLiteral("请先点击设置按钮，配置筛选条件！")});
        QCOMPARE(table->item(0, 1)->text(), id);
        QCOMPARE(table->selectionModel()->selectedRows().constFirst().row(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<MarketStatsWidget *> stats =
            statsCard->findChildren<MarketStatsWidget *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(stats.size(), 1);
        // The one statistics strip is built from the new load's bars.
        QCOMPARE(stats.constFirst()->stats().windowCloses.constLast(), 555.0);
    }
};

TREVANO_TEST_MAIN(TestMainWindowSelection)
#include "tst_mainwindowselection.moc"
