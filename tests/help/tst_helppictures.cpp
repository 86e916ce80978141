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

    // The pictures that put labels on a chart or a candle. A label's backing across a bar
    // cuts it in two, and the piece above reads as a mark of its own.
    void labelsLeaveTheDataWhole_data()
    {
        QTest::addColumn<QString>("picture");
        for (const char *name :
             {"images/m_volumerank_MinVolume.png", "images/m_volumerank_MinPirce.png",
              "images/m_advantageK_Days.png", "images/m_accumulate_Days.png",
              "images/m_accumulate_Mutiple.png", "images/m_accumulate_PriceAmplitude.png",
              "images/m_accumulate_MidVolume.png", "images/m_accumulate_BoxAmplitude.png",
              "images/m_price_change.png", "images/m_price_amplitude.png",
              "images/m_basic_end_date.png", "images/m_core_advantage_k.png",
              "images/m_core_accumulation.png", "images/m_core_volume_anomaly.png",
              "images/m_adv_backtest.png"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void labelsLeaveTheDataWhole()
    {
        QFETCH(QString, picture);
        const PictureGenerator::Layout layout = PictureGenerator::layout(picture);
        // A picture that stopped telling its labels or marks would pass unseen.
        QVERIFY(!layout.labels.isEmpty());
        QVERIFY(!layout.marks.isEmpty());
        QStringList covering;
        for (const PictureGenerator::Layout::Label &label : layout.labels) {
            for (const QRectF &mark : layout.marks) {
                if (label.rect.intersects(mark)) {
                    covering << QStringLiteral("%1 over the mark at x %2, y %3 to %4")
                                    .arg(label.text)
                                    .arg(mark.left(), 0, 'f', 1)
                                    .arg(mark.top(), 0, 'f', 1)
                                    .arg(mark.bottom(), 0, 'f', 1);
                }
            }
        }
        QVERIFY2(covering.isEmpty(), qPrintable(covering.join(QStringLiteral("; "))));
    }
};

TREVANO_TEST_MAIN(TestHelpPictures)
#include "tst_helppictures.moc"
