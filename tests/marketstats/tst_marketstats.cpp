/*
 * Checks the market statistics three ways: MarketStats::compute on synthetic daily series, the
 * MarketStatsWidget cards and sparklines built from the same bars, and SparklineWidget drawing on
 * its own. The helpers build one flat bar per day, so only closes and volumes shape the figures.
 * The widget's window comes from the Accumulate/accumulate_Days setting, so setAccumulateDays runs
 * before each widget is built, and its expected figures are compared with compute run directly for
 * the window that setting should give.
 */
#include "data/ConfigPath.h"
#include "ui/MarketStats.h"
#include "ui/MarketStatsWidget.h"
#include "ui/SparklineWidget.h"
#include "tests/support/TestMain.h"

#include <QImage>
#include <QLabel>
#include <QSettings>

namespace {

// Builds one bar per close, a day apart from the same start; where volumes is shorter than closes,
// QVector::value gives the missing days a volume of 100.
QVector<KLineData> series(const QVector<double> &closes, const QVector<qint64> &volumes)
{
    QVector<KLineData> bars;
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
    for (int i = 0; i < closes.size(); ++i) {
        KLineData bar;
        bar.date = start.addDays(i);
        bar.open = bar.high = bar.low = bar.close = closes.at(i);
        bar.volume = volumes.value(i, 100);
        bars << bar;
    }
    return bars;
}

QVector<double> repeated(double value, int count)
{
    return QVector<double>(count, value);
}

} // namespace

class TestMarketStats : public QObject
{
    Q_OBJECT

private:
    // Writes the day count into the INI file at configPath(), or removes the key for an invalid
    // QVariant, so the "setting missing" row sees no value left over from an earlier row.
    static void setAccumulateDays(const QVariant &days)
    {
        QSettings settings(configPath(), QSettings::IniFormat);
        if (days.isValid())
            settings.setValue(QStringLiteral("Accumulate/accumulate_Days"), days);
        else
            settings.remove(QStringLiteral("Accumulate/accumulate_Days"));
    }

private slots:
    void compute_data()
    {
        QTest::addColumn<QVector<double>>("closes");
        QTest::addColumn<QVector<qint64>>("volumes");
        // days is the requested window and window the length compute settles on: cut to the series
        // length, as "window cut to series" shows, and never below two, as "one day means two"
        // shows.
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("growth");
        QTest::addColumn<QString>("volatility");
        // Compared verbatim with volumeTrend: 放量 for rising volume, 缩量 for falling, 稳定 for steady,
        // and empty when there are fewer than two bars.
        QTest::addColumn<QString>("trend");
        QTest::addColumn<int>("heat");

        // Seven days of equal volume: 3 bars against 4 gives 400 / 301, so the odd bar belongs
        // to the second half.
        QTest::newRow("100 bars, 7 days") << repeated(10.0, 100) << QVector<qint64>(100, 100) << 7
                                          << 7 << "+0.00%" << "0.00%" << "放量" << 3;
        QTest::newRow("window cut to series") << repeated(10.0, 12) << QVector<qint64>(12, 100)
                                              << 30 << 12 << "+0.00%" << "0.00%" << "稳定" << 2;
        // Growth is (3 − 1) / 1 = +200%; the 50% volatility agrees with the population standard
        // deviation 1 over the mean 2.
        QTest::newRow("one day means two") << QVector<double>{1.0, 3.0} << QVector<qint64>{10, 10}
                                           << 1 << 2 << "+200.00%" << "50.00%" << "稳定" << 2;
        QTest::newRow("steady volume") << repeated(5.0, 6) << QVector<qint64>(6, 1000) << 6 << 6
                                       << "+0.00%" << "0.00%" << "稳定" << 2;
        // The halves are 0 + 0 against 2 + 0, a rise that earns the full heat of 5.
        QTest::newRow("dead first half") << repeated(5.0, 4) << QVector<qint64>{0, 0, 2, 0} << 4
                                         << 4 << "+0.00%" << "0.00%" << "放量" << 5;
        // A last-day volume of 4 000 000 000 000 must still read as rising with full heat, so the
        // half sums must hold values this large.
        QTest::newRow("extreme volume is hottest")
            << repeated(5.0, 4) << QVector<qint64>{0, 0, 0, 4000000000000LL} << 4 << 4 << "+0.00%"
            << "0.00%" << "放量" << 5;
        QTest::newRow("no volume") << repeated(5.0, 7) << QVector<qint64>(7, 0) << 7 << 7
                                   << "+0.00%" << "0.00%" << "缩量" << 1;
        // Growth is (9.89 − 10) / 10 = −1.10%; with three bars the odd one joins the second half,
        // so volume 300 stands against 100 + 100 and the trend reads as falling.
        QTest::newRow("fall") << QVector<double>{10.0, 10.0, 9.89} << QVector<qint64>{300, 100, 100}
                              << 3 << 3 << "-1.10%" << "0.52%" << "缩量" << 1;
        // Seven equal closes of 0.3, a value binary floating point cannot hold exactly, must still
        // print exactly 0.00% volatility.
        QTest::newRow("flat price never nan") << repeated(0.3, 7) << QVector<qint64>(7, 100) << 7 << 7
                                              << "+0.00%" << "0.00%" << "放量" << 3;
        // A zero first close leaves growth at +0.00% rather than dividing by it, while the 100%
        // volatility still agrees with deviation 1 over mean 1.
        QTest::newRow("zero start close") << QVector<double>{0.0, 2.0} << QVector<qint64>{1, 1} << 2
                                          << 2 << "+0.00%" << "100.00%" << "缩量" << 1;
        // All-zero closes give a zero mean, and volatility must still come out 0.00%.
        QTest::newRow("all zero closes") << repeated(0.0, 3) << QVector<qint64>(3, 1) << 3 << 3
                                         << "+0.00%" << "0.00%" << "稳定" << 3;
        // With fewer than two bars there is no trend and heat is 0, yet windowDays still reports
        // the floor of two.
        QTest::newRow("single bar") << QVector<double>{8.0} << QVector<qint64>{5} << 7 << 2
                                    << "+0.00%" << "0.00%" << "" << 0;
        QTest::newRow("no bars") << QVector<double>() << QVector<qint64>() << 7 << 2 << "+0.00%"
                                 << "0.00%" << "" << 0;
    }

    void compute()
    {
        QFETCH(QVector<double>, closes);
        QFETCH(QVector<qint64>, volumes);
        QFETCH(int, days);
        QFETCH(int, window);

        const MarketStats stats = MarketStats::compute(series(closes, volumes), days);
        QCOMPARE(stats.windowDays, window);
        QTEST(stats.growthText(), "growth");
        QTEST(stats.volatilityText(), "volatility");
        QTEST(stats.volumeTrend, "trend");
        QTEST(stats.heat, "heat");
        // Heat above zero marks a series long enough to measure; the window slices then hold
        // exactly the last window closes and volumes, while a series too short leaves them empty.
        if (stats.heat > 0) {
            QCOMPARE(stats.windowCloses, closes.mid(closes.size() - window));
            QCOMPARE(stats.windowVolumes.size(), window);
        } else {
            QVERIFY(stats.windowCloses.isEmpty());
        }
    }

    void cards_data()
    {
        QTest::addColumn<QVariant>("days");
        QTest::addColumn<int>("window");

        QTest::newRow("setting 5") << QVariant(5) << 5;
        // Without the key the widget falls back to seven days.
        QTest::newRow("setting missing") << QVariant() << 7;
        // An empty or non-numeric value ends at two days, the same floor compute applies to a
        // window under two.
        QTest::newRow("setting empty") << QVariant(QString()) << 2;
        QTest::newRow("setting not a number") << QVariant(QStringLiteral("abc")) << 2;
    }

    void cards()
    {
        QFETCH(QVariant, days);
        QFETCH(int, window);
        setAccumulateDays(days);

        // A steady rise on rising volume.
        QVector<double> closes;
        QVector<qint64> volumes;
        // Closes 100 to 119 and volumes 10 to 200 both rise every day, so for any window the
        // growth is positive and the trend is up, which the checks below rely on.
        for (int i = 0; i < 20; ++i) {
            closes << 100.0 + i;
            volumes << 10 * (i + 1);
        }
        const MarketStatsWidget widget(series(closes, volumes), QStringLiteral("AK-47 | 红线"));
        const MarketStats expected = MarketStats::compute(series(closes, volumes), window);

        const auto label = [&widget](const char *name) {
            return widget.findChild<QLabel *>(QLatin1String(name));
        };
        QCOMPARE(label("lblTitleGrowth")->text(), QStringLiteral("涨跌幅(近%1天)").arg(window));
        QCOMPARE(label("lblTitleVol")->text(), QStringLiteral("波动率(近%1天)").arg(window));
        QCOMPARE(label("lblTitleTrend")->text(), QStringLiteral("成交趋势(近%1天)").arg(window));
        QCOMPARE(label("lblTitleHot")->text(), QStringLiteral("市场热度(近%1天)").arg(window));
        QCOMPARE(label("lblGrowthValue")->text(), expected.growthText());
        QVERIFY(label("lblGrowthValue")->text().startsWith(QLatin1Char('+')));
        QCOMPARE(label("lblGrowthValue")->property("trend").toString(), QStringLiteral("up"));
        QCOMPARE(label("lblVolValue")->text(), expected.volatilityText());
        QVERIFY(!expected.volumeTrend.isEmpty());
        QCOMPARE(label("lblTrendValue")->text(), expected.volumeTrend);
        QCOMPARE(label("lblTrendValue")->property("trend").toString(), QStringLiteral("up"));
        QCOMPARE(label("lblHotStars")->text(), expected.heatStars());
        QCOMPARE(label("lblTitleGrowth")->property("class").toString(), QStringLiteral("CardTitle"));
        // The style sheet's trend rule reached the label.
        QCOMPARE(label("lblGrowthValue")->palette().color(QPalette::WindowText), QColor("#F6465D"));

        // The first sparkline carries the closes: its colour QColor(246, 70, 93) is the same
        // #F6465D as the rising growth label, and with window 5 it holds closes.mid(15), the
        // values 115 to 119.
        const QList<SparklineWidget *> sparks = widget.findChildren<SparklineWidget *>();
        QCOMPARE(sparks.size(), 3);
        QCOMPARE(sparks.at(0)->color(), QColor(246, 70, 93));
        QCOMPARE(sparks.at(0)->data(), closes.mid(20 - window));
        QCOMPARE(sparks.at(1)->color(), QColor(76, 132, 255));
        QCOMPARE(sparks.at(2)->color(), QColor(46, 189, 133));
        QCOMPARE(sparks.at(2)->data().size(), window);
    }

    void fallingCardsAndEmptySeries()
    {
        setAccumulateDays(7);
        // Closes 10 then 9 give −10%, and volume 100 against 10 falls, so both trend properties
        // read down and the first sparkline turns the green QColor(46, 189, 133).
        const MarketStatsWidget falling(series({10.0, 9.0}, {100, 10}), QString());
        const auto fallingLabel = [&falling](const char *name) {
            return falling.findChild<QLabel *>(QLatin1String(name));
        };
        QCOMPARE(fallingLabel("lblGrowthValue")->text(), QStringLiteral("-10.00%"));
        QCOMPARE(fallingLabel("lblGrowthValue")->property("trend").toString(), QStringLiteral("down"));
        QCOMPARE(fallingLabel("lblTrendValue")->property("trend").toString(), QStringLiteral("down"));
        QCOMPARE(falling.findChildren<SparklineWidget *>().at(0)->color(), QColor(46, 189, 133));

        // An empty series still builds every card: zero growth and volatility, an empty trend text
        // whose property stays down, five hollow stars, and titles naming two days although the
        // setting asks for seven.
        const MarketStatsWidget empty({}, QString());
        const auto emptyLabel = [&empty](const char *name) {
            return empty.findChild<QLabel *>(QLatin1String(name));
        };
        QCOMPARE(emptyLabel("lblGrowthValue")->text(), QStringLiteral("+0.00%"));
        QCOMPARE(emptyLabel("lblVolValue")->text(), QStringLiteral("0.00%"));
        QCOMPARE(emptyLabel("lblTrendValue")->text(), QString());
        QCOMPARE(emptyLabel("lblTrendValue")->property("trend").toString(), QStringLiteral("down"));
        QCOMPARE(emptyLabel("lblHotStars")->text(), QStringLiteral("☆☆☆☆☆"));
        QCOMPARE(emptyLabel("lblTitleHot")->text(), QStringLiteral("市场热度(近2天)"));
    }

    void flatSparklineSitsAtBottomMargin()
    {
        SparklineWidget spark;
        spark.resize(100, 50);
        spark.setData({4.0, 4.0, 4.0}, Qt::red);
        QImage image(spark.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        // Rendering into a white image reads the painted pixels without showing the widget.
        spark.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

        // The line lies 10 % of the height above the bottom: y = 45.
        const QColor onLine = image.pixelColor(50, 45);
        // Any strongly red, weakly green pixel passes rather than exact Qt::red, leaving room for
        // blending at the line's edge.
        QVERIFY2(onLine.red() > 200 && onLine.green() < 80, qPrintable(onLine.name()));
        QCOMPARE(image.pixelColor(50, 20), QColor(Qt::white));

        // A single value gives nothing to connect, so the same spot must stay white.
        SparklineWidget single;
        single.resize(100, 50);
        single.setData({4.0}, Qt::red);
        QImage blank(single.size(), QImage::Format_ARGB32);
        blank.fill(Qt::white);
        single.render(&blank, QPoint(), QRegion(), QWidget::DrawChildren);
        QCOMPARE(blank.pixelColor(50, 45), QColor(Qt::white));
    }
};

TREVANO_TEST_MAIN(TestMarketStats)
#include "tst_marketstats.moc"
