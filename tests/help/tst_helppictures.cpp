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
};

TREVANO_TEST_MAIN(TestHelpPictures)
#include "tst_helppictures.moc"
