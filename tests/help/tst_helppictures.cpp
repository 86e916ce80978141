#include "tests/support/TestMain.h"

#include "analysis/VolumeAnomalyAnalyzer.h"
#include "tests/analysis/AnalyzerFixture.h"
#include "tools/resgen/PictureGenerator.h"

#include <QTableWidget>

#include <algorithm>

using namespace AnalyzerFixture;

namespace {

// The picture's window as an item's K-lines up to the analysis day: flat prices, so that only
// the volumes decide, after one K-line long before, which only makes the series long enough.
QVector<KLineData> seriesOf(const QVector<int> &volumes)
{
    const QDate day = analysisDay();
    QVector<KLineData> series{kline(day.addDays(-200), 10, 10, 10, 10, 1)};
    for (int i = 0; i < volumes.size(); ++i)
        series << kline(day.addDays(i - volumes.size() + 1), 10, 10, 10, 10, volumes.at(i));
    return series;
}

} // namespace

// What the help pictures show of a screener is what the screener does with the same data.
class TestHelpPictures : public QObject
{
    Q_OBJECT

private slots:
    // The interval screener's picture marks the days the screener lists, no more and no fewer.
    void anomalyPictureMarksTheListedDays()
    {
        const PictureGenerator::AnomalyWindow window = PictureGenerator::anomalyWindow();
        // One marked day would leave it open whether only the last day is judged.
        QVERIFY(window.marked.size() >= 2);
        QVERIFY(!window.marked.contains(window.volumes.size() - 1));

        KLineDataMap market;
        market.insert(QStringLiteral("1001"), seriesOf(window.volumes));
        const GoodsNameResolver names = resolver();
        QTableWidget table;
        VolumeAnomalyAnalyzer analyzer;
        analyzer.setResultWidget(&table);
        analyzer.setDataSource(&market);
        analyzer.setNameResolver(&names);
        analyzer.setEndDate(analysisEnd());
        // The window starts at the end of the day `periodDays - 1` days back, so one day more
        // than the picture's holds exactly its days.
        analyzer.setPeriodDays(window.volumes.size() + 1);
        analyzer.setMultiple(window.multiple);
        analyzer.setMinVolume(1);
        QSignalSpy completed(&analyzer, &IAnalyzer::analysisCompleted);
        analyzer.analyze();
        QCOMPARE(completed.count(), 1);

        const int daysAgoColumn = 5;
        QList<int> listed;
        for (int row = 0; row < table.rowCount(); ++row)
            listed.append(window.volumes.size() - 1 - table.item(row, daysAgoColumn)->text().toInt());
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, window.marked);
    }

    // The pictures that put labels or arrows on a chart or a candle. A label's backing across a
    // bar cuts it in two, and the piece above reads as a mark of its own; an arrow drawn through a
    // candle or a bar hides it.
    void labelsAndArrowsLeaveTheDataWhole_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("measures"); // whether it draws arrows
        const struct
        {
            const char *name;
            bool measures;
        } pictures[] = {
            {"images/m_volumerank_MinVolume.png", false},
            {"images/m_volumerank_MinPirce.png", false},
            {"images/m_advantageK_Days.png", false},
            {"images/m_accumulate_Days.png", false},
            {"images/m_accumulate_Mutiple.png", true},
            {"images/m_accumulate_PriceAmplitude.png", true},
            {"images/m_accumulate_MidVolume.png", false},
            {"images/m_accumulate_BoxAmplitude.png", true},
            {"images/m_price_change.png", true},
            {"images/m_price_amplitude.png", true},
            {"images/m_basic_end_date.png", false},
            {"images/m_core_advantage_k.png", false},
            {"images/m_core_accumulation.png", true},
            {"images/m_core_volume_anomaly.png", false},
            {"images/m_adv_backtest.png", false},
        };
        for (const auto &picture : pictures)
            QTest::newRow(picture.name) << QString::fromLatin1(picture.name) << picture.measures;
    }

    void labelsAndArrowsLeaveTheDataWhole()
    {
        QFETCH(QString, picture);
        QFETCH(bool, measures);
        const PictureGenerator::Layout layout = PictureGenerator::layout(picture);
        // A picture that stopped telling its labels, arrows or marks would pass unseen.
        QVERIFY(!layout.labels.isEmpty());
        QVERIFY(!layout.marks.isEmpty());
        QCOMPARE(!layout.arrows.isEmpty(), measures);
        QStringList covering;
        const auto check = [&](const QString &what, const QRectF &rect) {
            for (const QRectF &mark : layout.marks) {
                if (rect.intersects(mark)) {
                    covering << QStringLiteral("%1 over the mark at x %2, y %3 to %4")
                                    .arg(what)
                                    .arg(mark.left(), 0, 'f', 1)
                                    .arg(mark.top(), 0, 'f', 1)
                                    .arg(mark.bottom(), 0, 'f', 1);
                }
            }
        };
        for (const PictureGenerator::Layout::Label &label : layout.labels)
            check(label.text, label.rect);
        for (const QRectF &arrow : layout.arrows) {
            check(QStringLiteral("the arrow at x %1 to %2")
                      .arg(arrow.left(), 0, 'f', 1)
                      .arg(arrow.right(), 0, 'f', 1),
                  arrow);
        }
        QVERIFY2(covering.isEmpty(), qPrintable(covering.join(QStringLiteral("; "))));
    }
};

TREVANO_TEST_MAIN(TestHelpPictures)
#include "tst_helppictures.moc"
