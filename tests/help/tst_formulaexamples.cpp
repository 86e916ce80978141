#include "tests/support/TestMain.h"

#include "analysis/CustomFilterAnalyzer.h"
#include "data/GoodsNameResolver.h"
#include "data/HelpFile.h"
#include "tools/resgen/PictureGenerator.h"
#include "ui/CustomFilterDialog.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>

namespace {

struct Example
{
    QString source;
    QString formula;
};

// What the program ships: the help file the build makes, with the program's key.
QList<Example> helpTextExamples()
{
    QVector<HelpCategory> categories;
    if (HelpFile::read(QStringLiteral(TREVANO_HELP_FILE), HelpFile::buildKey(), &categories) != HelpFile::Status::Ok)
        return {};
    // The help texts set an example apart on a line of its own, where nothing but the formula
    // is plain ASCII with a comparison in it.
    static const QRegularExpression formulaLine(QStringLiteral("^[\\x{20}-\\x{7E}]*[<>=][\\x{20}-\\x{7E}]*$"));
    QList<Example> found;
    for (const HelpCategory &category : categories) {
        for (const HelpTerm &term : category.items) {
            for (const QString &line : term.desc.split(QLatin1Char('\n'))) {
                if (formulaLine.match(line).hasMatch())
                    found.append({QStringLiteral("help %1-%2").arg(category.category, term.name), line.trimmed()});
            }
        }
    }
    return found;
}

// "示例 1(多头启动): UPPER < C AND V > 500 (放量突破布林上轨)": the formula follows the label's colon;
// a note in brackets that starts in Chinese is not part of it.
QList<Example> dialogExamples()
{
    static const QRegularExpression exampleLine(
        QStringLiteral("^示例[^:：]*[:：]\\s*(.+?)(?:\\s+\\([^\\x{0}-\\x{7F}][^)]*\\))?$"));
    CustomFilterDialog dialog;
    QList<Example> found;
    for (const QLabel *label : dialog.findChildren<QLabel *>()) {
        for (const QString &line : label->text().split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match = exampleLine.match(line.trimmed());
            if (match.hasMatch())
                found.append({QStringLiteral("dialog hint"), match.captured(1)});
        }
    }
    return found;
}

// The README writes formulas as code with a comparison between blanks (`MACD > 0`), unlike
// its commands, paths and settings.
QList<Example> readmeExamples()
{
    QFile readme(QFINDTESTDATA("../../README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression formulaSpan(QStringLiteral("`([^`]*\\s(?:[<>!=]=|[<>=])\\s[^`]*)`"));
    QList<Example> found;
    auto matches = formulaSpan.globalMatch(QString::fromUtf8(readme.readAll()));
    while (matches.hasNext())
        found.append({QStringLiteral("README"), matches.next().captured(1)});
    return found;
}

QList<Example> pictureExamples()
{
    QList<Example> found;
    for (const QString &formula : PictureGenerator::formulas())
        found.append({QStringLiteral("help picture"), formula});
    return found;
}

QList<Example> allExamples()
{
    return pictureExamples() + helpTextExamples() + dialogExamples() + readmeExamples();
}

KLineData candle()
{
    KLineData k;
    k.date = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    k.open = 10.0;
    k.close = 11.0;
    k.high = 11.5;
    k.low = 9.5;
    k.volume = 300;
    return k;
}

} // namespace

// Every formula the program shows as an example, in the help pictures, the help texts, the
// custom filter dialog's hint and the README, runs in the custom screener as it is shown.
class TestFormulaExamples : public QObject
{
    Q_OBJECT

private slots:
    // A source whose examples can no longer be found would let a wrong one through unseen.
    void everySourceShowsExamples_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("help pictures") << pictureExamples().size();
        QTest::newRow("help texts") << helpTextExamples().size();
        QTest::newRow("dialog hint") << dialogExamples().size();
        QTest::newRow("README") << readmeExamples().size();
    }

    void everySourceShowsExamples()
    {
        QFETCH(int, count);
        QVERIFY(count > 0);
    }

    void examplesRun_data()
    {
        QTest::addColumn<QString>("formula");
        for (const Example &example : allExamples())
            QTest::newRow(qPrintable(example.source + QStringLiteral(": ") + example.formula)) << example.formula;
    }

    // Through the screener itself, so the formula meets its fifteen variables and its checks.
    void examplesRun()
    {
        QFETCH(QString, formula);
        KLineDataMap market;
        market.insert(QStringLiteral("1"), {candle()});
        const GoodsNameResolver names{QList<GoodsInfo>()};
        CustomFilterAnalyzer analyzer;
        analyzer.setDataSource(&market);
        analyzer.setNameResolver(&names);
        analyzer.setConditions({FilterCondition::fromFormula(formula)});
        QSignalSpy completed(&analyzer, &IAnalyzer::analysisCompleted);
        QSignalSpy failed(&analyzer, &IAnalyzer::analysisError);
        analyzer.analyze();
        QCOMPARE(failed.value(0).value(0).toString(), QString());
        QCOMPARE(completed.count(), 1);
    }

    // The condition rows of the help pictures are rows the dialog can make: its own field and
    // comparison texts.
    void pictureRowsAreTheDialogs_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("comparison");
        const QList<PictureGenerator::ConditionRow> rows = PictureGenerator::conditionRows();
        QVERIFY(!rows.isEmpty());
        for (const PictureGenerator::ConditionRow &row : rows)
            QTest::newRow(qPrintable(row.field + QLatin1Char(' ') + row.comparison)) << row.field << row.comparison;
    }

    void pictureRowsAreTheDialogs()
    {
        QFETCH(QString, field);
        QFETCH(QString, comparison);
        CustomFilterDialog dialog;
        dialog.addCustomFilterRow();
        const QList<QComboBox *> combos = dialog.findChildren<QComboBox *>();
        QCOMPARE(combos.size(), 2);
        QCOMPARE(combos.at(0)->count(), FilterFieldCount);
        QVERIFY2(combos.at(0)->findText(field) >= 0, qPrintable(field));
        QVERIFY2(combos.at(1)->findText(comparison) >= 0, qPrintable(comparison));
    }
};

TREVANO_TEST_MAIN(TestFormulaExamples)
#include "tst_formulaexamples.moc"
