/*
 * Exercises BacktestWindow as a user would: its fixed texts, the defaults and the config file
 * behind its 25 stored controls, how the controls become BacktestSimulation::Parameters, the
 * report figures and table after a run, the link from a selected row to the item's page, and runs
 * disturbed by a close, a deletion, a second press or a changing market. Controls are reached by
 * object name and read or set through controlValue and setControl, which try each control type in
 * turn. makeWindow limits entries to the fixture's signal day and startRun clicks the start
 * button; the click returns only after the run, which lets events through between days, so tests
 * act during a run with zero-delay timers. init removes the config and service settings files, so
 * each test starts from defaults.
 */
#include "tests/support/TestMain.h"

#include "BacktestFixture.h"
#include "backtest/BacktestWindow.h"
#include "data/ConfigPath.h"
#include "data/ServiceSettings.h"
#include "tests/support/Child.h"
#include "tests/support/OneDay.h"
#include "tests/support/UrlCatcher.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <memory>

using namespace BacktestFixture;

namespace {

// Item 1 gains 10 %, item 2 loses 5 %, item 3 has no K-line after its signal (stays open),
// item 4 ends flat; all signal on 1 March and, held 7 days, close on 8 March.
KLineDataMap reportMarket(const QStringList &ids)
{
    // closes.value() gives an empty list for item 3 and for any id not listed, so such items end
    // on their signal K-line and their trade stays open.
    const QMap<QString, QVector<double>> closes = {{"1", QVector<double>(10, 11.0)},
                                                   {"2", QVector<double>(10, 9.5)},
                                                   {"3", {}},
                                                   {"4", QVector<double>(10, 10.0)}};
    KLineDataMap market;
    for (const QString &id : ids)
        market.insert(id, signalSeries(closes.value(id)));
    return market;
}

// The 25 stored controls in the order of the settings table, by object name.
const QStringList controlNames = {
    "accMinVolume", "accMaxVolume", "accMinPrice", "accMaxPrice", "accHistoryDays",
    "accVolMultiple", "accPriceChange", "accHistoryVolThresh", "accBoxAmp", "startDateEdit",
    "endDateEdit", "holdDaysSpinBox", "chkTakeProfit", "takeProfitSpinBox", "chkStopLoss",
    "stopLossSpinBox", "chkTrailingStop", "trailingStopSpinBox", "chkMaStop", "maPeriodSpinBox",
    "chkPanicDump", "panicDropSpinBox", "panicVolSpinBox", "chkSurgeSell", "surgeRatioSpinBox"};

// Returns an int, double, QDate or bool according to which of the four control types the object
// is, so lists of these compare with lists typed the same way; any other name ends the test
// through qFatal.
QVariant controlValue(const QWidget *window, const QString &name)
{
    QObject *control = window->findChild<QObject *>(name);
    if (auto *box = qobject_cast<QSpinBox *>(control))
        return box->value();
    if (auto *box = qobject_cast<QDoubleSpinBox *>(control))
        return box->value();
    if (auto *edit = qobject_cast<QDateEdit *>(control))
        return edit->date();
    if (auto *check = qobject_cast<QCheckBox *>(control))
        return check->isChecked();
    qFatal("missing control %s", qPrintable(name));
    return QVariant();
}

// The value is converted to the control's own type; a name matching none of the four types is
// passed over without a word.
void setControl(QWidget *window, const QString &name, const QVariant &value)
{
    QObject *control = window->findChild<QObject *>(name);
    if (auto *box = qobject_cast<QSpinBox *>(control))
        box->setValue(value.toInt());
    else if (auto *box = qobject_cast<QDoubleSpinBox *>(control))
        box->setValue(value.toDouble());
    else if (auto *edit = qobject_cast<QDateEdit *>(control))
        edit->setDate(value.toDate());
    else if (auto *check = qobject_cast<QCheckBox *>(control))
        check->setChecked(value.toBool());
}

QVariantList controlValues(const QWidget *window)
{
    QVariantList values;
    for (const QString &name : controlNames)
        values << controlValue(window, name);
    return values;
}

// Reads the column in the table's current row order, so after a sort it returns the sorted texts.
QStringList columnTexts(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, column)->text();
    return texts;
}

// Rows are found by the id kept as Qt::UserRole data in column 1, not by position, since sorting
// moves them; -1 when no row holds it.
int rowOf(const QTableWidget *table, const QString &id)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 1)->data(Qt::UserRole).toString() == id)
            return row;
    }
    return -1;
}

// One run parameter by the name of its field.
QVariant parameter(const BacktestSimulation::Parameters &p, const QString &name)
{
    const AccumulationScreen &s = p.screen;
    const ExitRules &e = p.exits;
    const QHash<QString, QVariant> values = {
        {"startDay", p.startDay}, {"endDay", p.endDay},
        {"days", s.days}, {"multiple", s.multiple}, {"minVolume", s.minVolume},
        {"maxVolume", s.maxVolume}, {"minPrice", s.minPrice}, {"maxPrice", s.maxPrice},
        {"midVolume", s.midVolume}, {"priceChange", s.priceChange}, {"boxAmplitude", s.boxAmplitude},
        {"maxHoldDays", e.maxHoldDays}, {"useTakeProfit", e.useTakeProfit}, {"takeProfit", e.takeProfit},
        {"useStopLoss", e.useStopLoss}, {"stopLoss", e.stopLoss},
        {"useTrailingStop", e.useTrailingStop}, {"trailingStop", e.trailingStop},
        {"useMaStop", e.useMaStop}, {"maPeriod", e.maPeriod}, {"usePanicDump", e.usePanicDump},
        {"panicDrop", e.panicDrop}, {"panicVolumeMultiple", e.panicVolumeMultiple},
        {"panicLookback", e.panicLookback}, {"useSurgeSell", e.useSurgeSell}, {"surgeRatio", e.surgeRatio}};
    if (!values.contains(name))
        qFatal("no parameter %s", qPrintable(name));
    return values.value(name);
}

// Item, entry and exit dates and exit reason: enough to tell the trades of two runs apart.
QStringList tradeTexts(const QList<BacktestTrade> &trades)
{
    QStringList texts;
    for (const BacktestTrade &t : trades)
        texts << QStringLiteral("%1 %2 %3 %4").arg(t.goodsId, t.entryDate.toString(), t.exitDate.toString(), t.exitReason);
    return texts;
}

} // namespace

class TestBacktestWindow : public QObject
{
    Q_OBJECT

private:
    // A window on `data` set to trade on 1 March only (held at least 7 days, at most `holdDays`).
    std::unique_ptr<BacktestWindow> makeWindow(const KLineDataMap *data, int holdDays = 7)
    {
        auto window = std::make_unique<BacktestWindow>(data, &resolver);
        setControl(window.get(), "startDateEdit", signalDay());
        setControl(window.get(), "endDateEdit", signalDay());
        setControl(window.get(), "holdDaysSpinBox", holdDays);
        return window;
    }

    // Returns once the run is over, so its results can be read on the next line.
    static void startRun(BacktestWindow *window)
    {
        child<QPushButton>(window, "btnStartBacktest")->click();
    }

    // Both files go before each test and after the last, so values written by one test never reach
    // another.
    static void clearFiles()
    {
        QFile::remove(configPath());
        QFile::remove(ServiceSettings::defaultFilePath());
    }

    // Every window gets a pointer to this resolver; as a member of the test object it outlives all
    // of them.
    GoodsNameResolver resolver = names();

private slots:
    // Turns off the trevano.services logging category for the whole test.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("trevano.services=false")); }
    void init() { clearFiles(); }
    void cleanupTestCase() { clearFiles(); }

    void form();
    void defaultsOnFirstStart();
    void settingsRoundTrip();
    void storedValuesOutOfRange();
    void runParameters_data();
    void runParameters();
    void report_data();
    void report();
    void tradeRows();
    void sortRule_data();
    void sortRule();
    void selectedItemOpensItsPage_data();
    void selectedItemOpensItsPage();
    void closingDuringARunStopsIt_data();
    void closingDuringARunStopsIt();
    void deletedDuringARun();
    void startPressedDuringARunIsIgnored();
    void progressTextOfEveryRun();
    void runUsesTheMarketAsItWasAtItsStart();
};

void TestBacktestWindow::form()
{
    const KLineDataMap market;
    BacktestWindow window(&market, &resolver);
    QCOMPARE(window.windowTitle(), QStringLiteral("量化策略回测实验室"));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window.size(), QSize(1200, 800));
    QCOMPARE(child<QLabel>(&window, "titleLabel")->text(), QStringLiteral("吸筹回测"));
    QCOMPARE(child<QPushButton>(&window, "btnStartBacktest")->text(), QStringLiteral("启动全市场参数回测"));
    QCOMPARE(child<QProgressBar>(&window, "progressBar")->format(), QStringLiteral("准备就绪"));
    QCOMPARE(child<QDoubleSpinBox>(&window, "panicDropSpinBox")->prefix(), QStringLiteral("跌 "));
    auto *table = child<QTableWidget>(&window, "tableWidget");
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column)
        headers << table->horizontalHeaderItem(column)->text();
    QCOMPARE(headers, QStringList({"序号", "饰品名称", "买入日期", "买入价", "卖出日期", "卖出价",
                                   "期间最高收益", "期间最大亏损", "平仓原因", "最终净收益"}));
    for (const char *name : {"lblTotalTrades", "lblWinRate", "lblAvgReturn", "lblMaxDrawdown"})
        QCOMPARE(child<QLabel>(&window, name)->text(), QStringLiteral("--"));

    // With no market, the start button does nothing, not even store the settings.
    startRun(&window);
    // No group in the config file shows that nothing was written.
    QVERIFY(QSettings(configPath(), QSettings::IniFormat).childGroups().isEmpty());
}

void TestBacktestWindow::defaultsOnFirstStart()
{
    const KLineDataMap market;
    std::unique_ptr<BacktestWindow> window;
    // onOneDay hands back the day the window was built on; the date defaults are six months before
    // it and that day itself.
    const QDate today =
        onOneDay([&](const QDate &) { window = std::make_unique<BacktestWindow>(&market, &resolver); });
    // The order follows controlNames: the nine screener values, the two dates, the hold, then each
    // exit rule's checkbox followed by its values.
    QCOMPARE(controlValues(window.get()),
             QVariantList({50, 0, 0.5, 0.0, 14, 2.0, 3.0, 30, 15.0, today.addMonths(-6), today, 7,
                           false, 15.0, false, -10.0, false, 8.0, false, 20, false, 5.0, 3.0, false, 20.0}));
}

// Every control is written as a typed value on close, also without a run, and read back by the
// next window; the Accumulate group is the main window's screener group too.
void TestBacktestWindow::settingsRoundTrip()
{
    const KLineDataMap market;
    // Each value differs from its default, so reading the same list back shows that every control
    // was stored rather than left at its default.
    const QVariantList changed = {77, 5000, 1.25, 800.5, 20, 3.5, 2.5, 40, 12.0,
                                  QDate(2025, 1, 2), QDate(2025, 6, 30), 12, true, 25.0, true,
                                  -7.5, true, 6.0, true, 30, true, 4.0, 2.5, true, 18.0};
    {
        BacktestWindow window(&market, &resolver);
        for (int i = 0; i < controlNames.size(); ++i)
            setControl(&window, controlNames.at(i), changed.at(i));
        // close() writes the settings; the window then goes at the end of the block, before the
        // file is read.
        window.close();
    }
    QSettings settings(configPath(), QSettings::IniFormat);
    // Keys are read exactly as the window writes them, spelling included; the date is kept as ISO
    // text and the checkbox as "true".
    QCOMPARE(settings.value("Accumulate/accumulate_Days").toInt(), 20);
    QCOMPARE(settings.value("Accumulate/accumulate_MinPirce").toDouble(), 1.25);
    QCOMPARE(settings.value("BacktestSell/start_date").toString(), QStringLiteral("2025-01-02"));
    QCOMPARE(settings.value("BacktestSell/use_ma_stop").toString(), QStringLiteral("true"));

    BacktestWindow again(&market, &resolver);
    QCOMPARE(controlValues(&again), changed);
}

// Stored values beyond a control's range are clamped: a multiple of 150 shows as 99.99 and a hold
// of 500 as 90, while an unreadable date leaves the date box at the date a fresh QDateEdit has.
void TestBacktestWindow::storedValuesOutOfRange()
{
    {
        QSettings settings(configPath(), QSettings::IniFormat);
        settings.setValue("Accumulate/accumulate_Mutiple", 150);
        settings.setValue("BacktestSell/max_hold_days", 500);
        settings.setValue("BacktestSell/start_date", "not a date");
    }
    const KLineDataMap market;
    {
        BacktestWindow window(&market, &resolver);
        QCOMPARE(controlValue(&window, "accVolMultiple").toDouble(), 99.99);
        QCOMPARE(controlValue(&window, "holdDaysSpinBox").toInt(), 90);
        QCOMPARE(controlValue(&window, "startDateEdit").toDate(), QDateEdit().date()); // unchanged
        window.close();
    }
    QSettings settings(configPath(), QSettings::IniFormat);
    // The clamped value, not the stored 150, is written back on close.
    QCOMPARE(settings.value("Accumulate/accumulate_Mutiple").toDouble(), 99.99);
}

// One control set to a value other than its default, and the run parameter it becomes.
void TestBacktestWindow::runParameters_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    // Each row's name shows the control, the field and the value set.
    const auto row = [](const char *control, const QVariant &value, const char *field, const QVariant &expected) {
        QTest::addRow("%s -> %s (%s)", control, field, qPrintable(value.toString()))
            << QString::fromLatin1(control) << value << QString::fromLatin1(field) << expected;
    };
    row("startDateEdit", QDate(2025, 1, 2), "startDay", QDate(2025, 1, 2));
    row("endDateEdit", QDate(2025, 6, 30), "endDay", QDate(2025, 6, 30));
    row("holdDaysSpinBox", 12, "maxHoldDays", 12);
    row("chkTakeProfit", true, "useTakeProfit", true);
    // Percent controls are divided by 100: 12.5 becomes 0.125, -7.5 becomes -0.075.
    row("takeProfitSpinBox", 12.5, "takeProfit", 0.125);
    row("chkStopLoss", true, "useStopLoss", true);
    row("stopLossSpinBox", -7.5, "stopLoss", -0.075);
    row("chkTrailingStop", true, "useTrailingStop", true);
    row("trailingStopSpinBox", 6.0, "trailingStop", 0.06);
    row("chkMaStop", true, "useMaStop", true);
    row("maPeriodSpinBox", 30, "maPeriod", 30);
    row("chkPanicDump", true, "usePanicDump", true);
    row("panicDropSpinBox", 4.0, "panicDrop", 0.04);
    row("panicVolSpinBox", 2.5, "panicVolumeMultiple", 2.5);
    row("chkSurgeSell", true, "useSurgeSell", true);
    row("surgeRatioSpinBox", 25.0, "surgeRatio", 0.25);
    // The box length is also the panic rule's look-back.
    row("accHistoryDays", 20, "days", 20);
    row("accHistoryDays", 20, "panicLookback", 20);
    row("accVolMultiple", 3.5, "multiple", 3.5);
    row("accMinVolume", 77, "minVolume", 77);
    row("accMaxVolume", 5000, "maxVolume", 5000);
    // A maximum of 0 means no bound and becomes 99999999; the same holds for the maximum price.
    row("accMaxVolume", 0, "maxVolume", 99999999);
    row("accMinPrice", 1.25, "minPrice", 1.25);
    row("accMaxPrice", 800.5, "maxPrice", 800.5);
    row("accMaxPrice", 0.0, "maxPrice", 99999999.0);
    row("accHistoryVolThresh", 40, "midVolume", 40);
    row("accPriceChange", 2.5, "priceChange", 0.025);
    row("accBoxAmp", 12.0, "boxAmplitude", 0.12);
}

void TestBacktestWindow::runParameters()
{
    QFETCH(QString, control);
    QFETCH(QVariant, value);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);

    const KLineDataMap market;
    BacktestWindow window(&market, &resolver);
    setControl(&window, control, value);
    // readParameters reads the controls without running anything.
    QCOMPARE(parameter(window.readParameters(), field), expected);
}

// Each report after one with a gain and a loss: every figure sets its own colour, and a zero
// is neither gain nor loss.
void TestBacktestWindow::report_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QStringList>("figures");
    QTest::addColumn<QString>("averageStyle");
    QTest::addColumn<QString>("worstStyle");
    QTest::addColumn<QString>("barText");

    const QString red = QStringLiteral("color: red;");
    const QString green = QStringLiteral("color: green;");
    const QString done = QStringLiteral("回测完成");
    // Item 3 stays open and is left out of the figures: three closed trades, one win in three
    // gives 33.33 %, the average (10 - 5 + 0) / 3 gives +1.67 % in red, and the worst, -5.00 %,
    // shows in green.
    QTest::newRow("gain, loss, flat and open") << QStringList{"1", "2", "3", "4"} << signalDay()
                                              << QStringList{"3", "33.33%", "+1.67%", "-5.00%"}
                                              << red << green << done;
    QTest::newRow("all still open") << QStringList{"3"} << signalDay()
                                    << QStringList{"0", "0.00%", "0.00%", "0.00%"} << "" << "" << done;
    QTest::newRow("all gains") << QStringList{"1"} << signalDay()
                               << QStringList{"1", "100.00%", "+10.00%", "0.00%"} << red << "" << done;
    // (-5 + 0) / 2 = -2.50 % with no win, since a flat trade does not count as one.
    QTest::newRow("loss and flat") << QStringList{"2", "4"} << signalDay()
                                   << QStringList{"2", "0.00%", "-2.50%", "-5.00%"} << green << green << done;
    QTest::newRow("all flat") << QStringList{"4"} << signalDay()
                              << QStringList{"1", "0.00%", "0.00%", "0.00%"} << "" << "" << done;
    // The range holds no day: nothing was run, and the bar says why.
    const QString emptyRange = QStringLiteral("回测区间为空：开始日期晚于结束日期");
    // The end date stays on the signal day, so a start one or thirty days later leaves no entry
    // day.
    QTest::newRow("start a day after the end") << QStringList{"1"} << signalDay().addDays(1)
                                               << QStringList{"0", "0.00%", "0.00%", "0.00%"} << "" << ""
                                               << emptyRange;
    QTest::newRow("start past the longest hold") << QStringList{"1"} << signalDay().addDays(30)
                                                 << QStringList{"0", "0.00%", "0.00%", "0.00%"} << "" << ""
                                                 << emptyRange;
}

void TestBacktestWindow::report()
{
    QFETCH(QStringList, ids);
    QFETCH(QDate, start);
    QFETCH(QStringList, figures);
    QFETCH(QString, averageStyle);
    QFETCH(QString, worstStyle);
    QFETCH(QString, barText);

    // This first run on items 1 and 2 averages (10 - 5) / 2 = +2.5 % and colours the average red,
    // so the report under test must set or clear that colour itself.
    KLineDataMap market = reportMarket({"1", "2"});
    const std::unique_ptr<BacktestWindow> window = makeWindow(&market);
    startRun(window.get());
    QCOMPARE(child<QLabel>(window.get(), "lblAvgReturn")->styleSheet(), QStringLiteral("color: red;"));
    // The window holds a pointer to `market`, so the map assigned here is the one the next run
    // uses.
    market = reportMarket(ids);
    setControl(window.get(), "startDateEdit", start);
    startRun(window.get());

    QStringList shown;
    for (const char *name : {"lblTotalTrades", "lblWinRate", "lblAvgReturn", "lblMaxDrawdown"})
        shown << child<QLabel>(window.get(), name)->text();
    QCOMPARE(shown, figures);
    QCOMPARE(child<QLabel>(window.get(), "lblAvgReturn")->styleSheet(), averageStyle);
    QCOMPARE(child<QLabel>(window.get(), "lblMaxDrawdown")->styleSheet(), worstStyle);
    // A still bar with text, never Qt's endless busy bar of a 0..0 range: full when the run is
    // over, empty when there was nothing to run.
    auto *progress = child<QProgressBar>(window.get(), "progressBar");
    QCOMPARE(progress->text(), barText);
    QVERIFY(progress->maximum() > 0);
    QCOMPARE(progress->value(), start <= signalDay() ? progress->maximum() : 0);
    // The table lists open trades too: four items give four rows while the trade count shows
    // three.
    QCOMPARE(child<QTableWidget>(window.get(), "tableWidget")->rowCount(),
             start == signalDay() ? ids.size() : 0);
}

void TestBacktestWindow::tradeRows()
{
    const KLineDataMap market = reportMarket({"1", "2", "3", "4"});
    const std::unique_ptr<BacktestWindow> window = makeWindow(&market);
    startRun(window.get());
    auto *table = child<QTableWidget>(window.get(), "tableWidget");
    QCOMPARE(table->rowCount(), 4);

    // Column 0 holds the row number and is left out.
    const auto rowTexts = [table](int row) {
        QStringList texts;
        for (int column = 1; column < table->columnCount(); ++column)
            texts << table->item(row, column)->text();
        return texts;
    };
    const int gain = rowOf(table, "1");
    const int open = rowOf(table, "3");
    const int flat = rowOf(table, "4");
    QCOMPARE(rowTexts(gain), QStringList({"AK-47 | 红线 (久经沙场)", "2026-03-01", "10.00", "2026-03-08",
                                          "11.00", "10.00%", "0.00%", "T+7 时间耗尽", "+10.00%"}));
    QCOMPARE(rowTexts(open), QStringList({"印花 | 金色", "2026-03-01", "10.00", "-", "-", "0.00%",
                                          "0.00%", "持仓中", "-"}));
    // An open trade's reason is blue; a gain's highest-gain cell and final return are red, a loss
    // of zero black, a real loss green.
    QCOMPARE(table->item(open, 8)->foreground().color(), QColor(Qt::blue));
    QCOMPARE(table->item(gain, 6)->foreground().color(), QColor(200, 50, 50));
    QCOMPARE(table->item(gain, 7)->foreground().color(), QColor(Qt::black));
    QCOMPARE(table->item(gain, 9)->foreground().color(), QColor(200, 50, 50));
    QCOMPARE(table->item(rowOf(table, "2"), 7)->foreground().color(), QColor(50, 150, 50));
    // A return of exactly 0 is shown without a sign, in green.
    QCOMPARE(table->item(flat, 9)->text(), QStringLiteral("0.00%"));
    QCOMPARE(table->item(flat, 9)->foreground().color(), QColor(50, 150, 50));
    // The rows come in the order of entry, numbered from 1.
    QCOMPARE(columnTexts(table, 0), QStringList({"1", "2", "3", "4"}));
    // Sorting is on, so a header click reorders the rows; rowOf and columnTexts follow the current
    // order.
    QVERIFY(table->isSortingEnabled());
}

void TestBacktestWindow::sortRule_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("ascending");
    // The open trade's "-" comes before every value, and values sort by number, which puts
    // "+10.00%" last where a plain text sort would put it first.
    QTest::newRow("final return: open trades first, then by value")
        << 9 << QStringList{"-", "-5.00%", "0.00%", "+10.00%"};
    QTest::newRow("exit date: open trades first, dates as text")
        << 4 << QStringList{"-", "2026-03-08", "2026-03-08", "2026-03-08"};
    // Items 2, 3 and 4 never rise above their entry, so three trades show a highest gain of 0.00
    // %.
    QTest::newRow("highest gain by value") << 6 << QStringList{"0.00%", "0.00%", "0.00%", "10.00%"};
    QTest::newRow("largest loss by value") << 7 << QStringList{"-5.00%", "0.00%", "0.00%", "0.00%"};
}

void TestBacktestWindow::sortRule()
{
    QFETCH(int, column);
    QFETCH(QStringList, ascending);

    const KLineDataMap market = reportMarket({"1", "2", "3", "4"});
    const std::unique_ptr<BacktestWindow> window = makeWindow(&market);
    startRun(window.get());
    auto *table = child<QTableWidget>(window.get(), "tableWidget");
    table->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
    QCOMPARE(columnTexts(table, column), ascending);
    table->horizontalHeader()->setSortIndicator(column, Qt::DescendingOrder);
    // Descending must give the exact reverse, which holds only because tied rows show the same
    // text.
    std::reverse(ascending.begin(), ascending.end());
    QCOMPARE(columnTexts(table, column), ascending);
}

void TestBacktestWindow::selectedItemOpensItsPage_data()
{
    QTest::addColumn<QString>("pageBase");
    QTest::addColumn<QString>("opened");
    // The arguments of the one statusMessage signal expected, or empty when none is.
    QTest::addColumn<QVariantList>("warning");
    QTest::newRow("site set") << "https://prices.example.com/base" << "https://prices.example.com/base/goods/1"
                              << QVariantList();
    // The label offers a page it cannot open: the click says why, as the main window's does.
    QTest::newRow("site not set") << "" << ""
                                  << QVariantList{QStringLiteral("未设置饰品页面地址（itemPageBaseUrl），无法打开饰品页面"),
                                                  1, 8000};
}

void TestBacktestWindow::selectedItemOpensItsPage()
{
    QFETCH(QString, pageBase);
    QFETCH(QString, opened);
    QFETCH(QVariantList, warning);
    if (!pageBase.isEmpty()) {
        // Only the first row sets the page base; the second keeps the services file that init
        // removed.
        QSettings services(ServiceSettings::defaultFilePath(), QSettings::IniFormat);
        services.setValue(ServiceSettings::ItemPageBaseUrl, pageBase);
    }
    UrlCatcher catcher;
    // https URLs opened through QDesktopServices go to the catcher's open slot, so no browser
    // starts and the test can read what was opened.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");

    const KLineDataMap market = reportMarket({"1", "2"});
    const std::unique_ptr<BacktestWindow> window = makeWindow(&market);
    QSignalSpy messages(window.get(), &BacktestWindow::statusMessage);
    startRun(window.get());
    auto *table = child<QTableWidget>(window.get(), "tableWidget");
    auto *label = child<QLabel>(window.get(), "lblSelectedId");
    const QString greyStyle = QStringLiteral("background-color: #f5f5f5; border-radius: 4px; color: #666;");

    table->selectRow(rowOf(table, "1"));
    QCOMPARE(label->text(), QStringLiteral("选定: AK-47 | 红线 (久经沙场) | 编号: 1\n(点击跳转)"));
    QVERIFY(label->styleSheet().startsWith(QStringLiteral("background-color: #E6F3FF;")));
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    // The right click must open nothing; only the left click counts.
    QTest::mouseClick(label, Qt::RightButton);
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(catcher.opened.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QCOMPARE(catcher.opened.first(), QUrl(opened));
    QCOMPARE(messages.size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty())
        QCOMPARE(messages.first(), warning);

    table->clearSelection();
    QCOMPARE(label->text(), QStringLiteral("暂未选中饰品 (点击表格任意行触发)"));
    QCOMPARE(label->styleSheet(), greyStyle);
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(catcher.opened.size(), opened.isEmpty() ? 0 : 1);
    // Clicking the grey label neither opens a page nor sends a new message.
    QCOMPARE(messages.size(), warning.isEmpty() ? 0 : 1); // nothing is offered, nothing said
    // Removed so the handler does not outlive the catcher.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

// The run lets events through between days; closing the window then ends the run at the next
// day boundary, stores the settings as any close does, and the window goes as it should.
void TestBacktestWindow::closingDuringARunStopsIt_data()
{
    QTest::addColumn<bool>("closeOpener");
    QTest::newRow("the window closed") << false;
    QTest::newRow("the window that opened it closed") << true;
}

void TestBacktestWindow::closingDuringARunStopsIt()
{
    QFETCH(bool, closeOpener);
    const KLineDataMap market = reportMarket({"1", "2", "3", "4"});
    QWidget opener;
    QPointer<BacktestWindow> window = new BacktestWindow(&market, &resolver, &opener);
    setControl(window, "startDateEdit", signalDay());
    setControl(window, "endDateEdit", signalDay());
    // A 30-day hold gives many days, so the run is still going when the timer fires after its
    // first day.
    setControl(window, "holdDaysSpinBox", 30);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    int daysBeforeClose = -1;
    QTimer::singleShot(0, window, [&] {
        daysBeforeClose = child<QProgressBar>(window, "progressBar")->value();
        // Changed after the run began, yet stored on close: the close writes the controls as they
        // are then.
        setControl(window, "accMinVolume", 77);
        if (closeOpener)
            opener.close();
        else
            window->close();
    });
    startRun(window);

    QCOMPARE(daysBeforeClose, 1);
    QVERIFY(window); // deleted only once back in the event loop
    QVERIFY(!window->isVisible());
    QVERIFY(!window->isRunning());
    QVERIFY(window->lastTrades().isEmpty());
    // Still 1: no day ran after the close.
    QCOMPARE(child<QProgressBar>(window, "progressBar")->value(), 1);
    // QTRY_VERIFY spins the event loop until the deferred deletion has happened.
    QTRY_VERIFY(!window);
    QSettings settings(configPath(), QSettings::IniFormat);
    QCOMPARE(settings.value("Accumulate/accumulate_MinVolume").toInt(), 77);
}

// Even a window destroyed outright between two days (its owner going) is not touched again.
void TestBacktestWindow::deletedDuringARun()
{
    const KLineDataMap market = reportMarket({"1", "2", "3", "4"});
    auto *owner = new QWidget;
    QPointer<BacktestWindow> window = new BacktestWindow(&market, &resolver, owner);
    setControl(window, "startDateEdit", signalDay());
    // Twenty entry days, so the run spans many turns of the event loop when the owner is deleted.
    setControl(window, "endDateEdit", signalDay().addDays(20));
    QTimer::singleShot(0, owner, [owner] { delete owner; });
    startRun(window);
    // The window was deleted while the click was still inside its run, and the click returned
    // without touching it.
    QVERIFY(!window);
}

// A second press while a run goes on starts nothing: the progress runs once from start to end.
void TestBacktestWindow::startPressedDuringARunIsIgnored()
{
    const KLineDataMap market = reportMarket({"1", "2", "3", "4"});
    // Same settings, run undisturbed, as the measure for the trades.
    const std::unique_ptr<BacktestWindow> reference = makeWindow(&market, 10);
    startRun(reference.get());

    const std::unique_ptr<BacktestWindow> window = makeWindow(&market, 10);
    auto *progress = child<QProgressBar>(window.get(), "progressBar");
    QList<int> values;
    connect(progress, &QProgressBar::valueChanged, this, [&](int value) { values << value; });
    // Fires inside the first run and presses start again.
    QTimer::singleShot(0, window.get(), [&] { startRun(window.get()); });
    startRun(window.get());

    // One entry day and a 10-day hold give ten days, each reported once; a second run would have
    // started again from 1.
    QCOMPARE(values, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    QCOMPARE(tradeTexts(window->lastTrades()), tradeTexts(reference->lastTrades()));
    QCOMPARE(child<QTableWidget>(window.get(), "tableWidget")->rowCount(), 4);
}

// Every run shows its progress, not the text the previous run ended with.
void TestBacktestWindow::progressTextOfEveryRun()
{
    const KLineDataMap market = reportMarket({"1", "2"});
    const std::unique_ptr<BacktestWindow> window = makeWindow(&market);
    auto *progress = child<QProgressBar>(window.get(), "progressBar");
    QStringList shownWhileRunning;
    connect(progress, &QProgressBar::valueChanged, this, [&] { shownWhileRunning << progress->text(); });
    // Two runs, so the second must not show the "回测完成" the first one ended with.
    for (int run = 0; run < 2; ++run) {
        shownWhileRunning.clear();
        startRun(window.get());
        QVERIFY(!shownWhileRunning.isEmpty());
        for (const QString &text : qAsConst(shownWhileRunning))
            QVERIFY2(text.startsWith(QStringLiteral("回测中 ")), qPrintable(text));
        QCOMPARE(shownWhileRunning.last(), QStringLiteral("回测中 100%"));
        QCOMPARE(progress->text(), QStringLiteral("回测完成"));
    }
}

// The main window may reload or re-filter its market while a run goes on.
void TestBacktestWindow::runUsesTheMarketAsItWasAtItsStart()
{
    const KLineDataMap original = reportMarket({"1", "2", "3", "4"});
    const std::unique_ptr<BacktestWindow> reference = makeWindow(&original);
    startRun(reference.get());

    KLineDataMap market = original;
    const std::unique_ptr<BacktestWindow> window = makeWindow(&market);
    // Fires after the first day of the run: item 1 would now fall to 2 and item 2 disappears.
    QTimer::singleShot(0, window.get(), [&] {
        market[QStringLiteral("1")] = signalSeries(QVector<double>(10, 2.0));
        market.remove(QStringLiteral("2"));
    });
    startRun(window.get());
    // The map did change, yet the trades equal those of the reference run on the unchanged market.
    QCOMPARE(market.size(), 3);
    QCOMPARE(tradeTexts(window->lastTrades()), tradeTexts(reference->lastTrades()));
}

TREVANO_TEST_MAIN(TestBacktestWindow)
#include "tst_backtestwindow.moc"
