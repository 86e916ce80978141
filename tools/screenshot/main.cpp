#include "LegibilityShots.h"
#include "tools/screenshot/AccountShots.h"
#include "app/Startup.h"
#include "backtest/BacktestWindow.h"
#include "cloud/AIDiagnosisCache.h"
#include "cloud/AIDiagnosisDialog.h"
#include "ui/HelpDialog.h"
#include "ui/MainWindow.h"
#include "ui/ParamDialog.h"
#include "tools/screenshot/CloudShots.h"
#include "tools/screenshot/DownloadShot.h"
#include "tools/screenshot/ServicesIniSwap.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

// trevano-screenshot <output folder> [--size WIDTHxHEIGHT]
//
// Builds the main window as the program does (same resources, style sheet and data
// folders), then saves:
//   01-first-analysis.png   the window right after start-up and its first analysis;
//   02-filtered-analysis.png after choosing a category, a wear and another analysis,
//                            typing its parameters and running it;
//   03-selected-item.png    the same with the first result selected (chart and statistics);
//   06-ai-diagnosis.png     "AI分析" on that item, with a sample report put in the day cache
//                            beforehand, so no service is asked;
//   07-param-dialog.png     the parameter preset dialog on its accumulation page, with the
//                            picture of the multiple field (left with Esc, nothing written);
//   08-help.png             the help window ("帮助", reading xollint.dat in the working
//                            folder) showing the accumulation screener;
//   20-update-dialog.png, 21-update-refused.png  the update dialog offering the stand-in's
//                            sample version, and refusing its unsigned installer;
//   22-message-centre.png   the message centre with three sample notices, one of them read;
//   10-market-download.png  "数据更新" pressed: a newer market file coming in, at 42 %;
//   30-login-phone.png, 31-login-wechat.png, 32-user-centre.png  the login dialog's phone page
//                            (a code sent) and WeChat page, and the user centre after that
//                            login, against an in-process stand-in backend.
// Controls are found by object name and pressed in code, so the run does not depend on
// window positions or a window manager. With --size the window has that size and every
// file name carries it ("01-first-analysis-1300x800.png"), and the legibility pictures
// 11 to 15 (tools/screenshot/LegibilityShots.cpp) follow 01 to 03 instead of 06 to 08.

namespace {

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

QWidget *widgetNamed(const QString &name)
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == name)
            return widget;
    }
    return nullptr;
}

bool click(const QString &name)
{
    auto *button = qobject_cast<QAbstractButton *>(widgetNamed(name));
    if (!button) {
        err() << "trevano-screenshot: no button named " << name << "\n";
        return false;
    }
    // A real click also takes the focus, which ends any editing elsewhere.
    if (button->focusPolicy() & Qt::ClickFocus)
        button->setFocus(Qt::MouseFocusReason);
    button->click();
    QApplication::processEvents();
    return true;
}

// Types a value into the parameter field beside the label, as a user would, and
// confirms it with Enter.
bool typeParameter(const QString &label, const QString &value)
{
    auto *panel = widgetNamed(QStringLiteral("paramPanel"));
    auto *grid = panel ? qobject_cast<QGridLayout *>(panel->layout()) : nullptr;
    for (int row = 0; grid && row < grid->rowCount(); ++row) {
        QLayoutItem *labelItem = grid->itemAtPosition(row, 0);
        QLayoutItem *editItem = grid->itemAtPosition(row, 1);
        auto *labelWidget = labelItem ? qobject_cast<QLabel *>(labelItem->widget()) : nullptr;
        auto *edit = editItem ? qobject_cast<QLineEdit *>(editItem->widget()) : nullptr;
        if (!labelWidget || !edit || labelWidget->text() != label)
            continue;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, value);
        QTest::keyClick(edit, Qt::Key_Return);
        return true;
    }
    err() << "trevano-screenshot: no parameter field " << label << "\n";
    return false;
}

void closePopups()
{
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowType() == Qt::Popup)
            widget->close();
    }
}

// Waits until the title bar shows what a first start shows: a market file to download and
// the stand-in's two unread notices.
bool showsFirstStart()
{
    auto *download = qobject_cast<QAbstractButton *>(widgetNamed(QStringLiteral("pbt_download")));
    auto *notices = qobject_cast<QAbstractButton *>(widgetNamed(QStringLiteral("pbt_sysmessage")));
    const bool shown = download && notices && QTest::qWaitFor([download, notices] {
        return download->text() == QStringLiteral("点击更新数据") && notices->text() == QStringLiteral("通知 (2)");
    }, 10000);
    if (!shown)
        err() << "trevano-screenshot: the title bar never showed a first start\n";
    return shown;
}

// Lets pending layouts, paints and timers settle before a picture is taken.
void settle()
{
    QTest::qWait(400);
}

QString sizeSuffix;

bool save(QWidget &window, const QDir &dir, const QString &file)
{
    settle();
    QString name = file;
    if (!sizeSuffix.isEmpty())
        name.insert(name.lastIndexOf(QLatin1Char('.')), sizeSuffix);
    const QString path = dir.filePath(name);
    if (!window.grab().save(path)) {
        err() << "trevano-screenshot: cannot write " << path << "\n";
        return false;
    }
    QTextStream(stdout) << path << "\n";
    return true;
}

// Made up for the picture; no service wrote it.
AIDiagnosisReport sampleReport()
{
    AIDiagnosisReport report;
    report.badge = QStringLiteral("底部吸筹");
    report.confidence = 78;
    report.priceEval = QStringLiteral("近两周换手率明显回落，成交集中在区间下沿，缩量企稳，流动性尚可，放量跌破前低才需警惕。");
    report.trendEval = QStringLiteral("价格处于长线通道下沿附近，偏离度收窄，近期走势有向均线回归的迹象。");
    report.priceSpeedDesc = QStringLiteral("上涨时温和放量，下跌时缩量，量价配合良好。");
    report.trendTurnDesc = QStringLiteral("上方前高附近筹码密集，突破前可能反复。");
    report.communityDesc = QStringLiteral("散户追高意愿弱，大户在低位悄悄收货。");
    report.actionRange = QStringLiteral("¥126 — ¥134");
    report.summaryText = QStringLiteral("量能收缩、价格贴近通道下沿，呈现底部吸筹特征。可在推荐区间内分批少量布局，"
                                        "跌破区间下沿应及时止损；突破前高之前不宜追高。本报告仅供参考，不构成投资建议。");
    return report;
}

// Presses "AI分析" and saves the dialog it opens, then closes it.
bool saveAiDiagnosis(const QDir &dir)
{
    bool saved = false;
    QTimer::singleShot(0, [&saved, &dir] {
        auto *dialog = qobject_cast<AIDiagnosisDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        saved = save(*dialog, dir, QStringLiteral("06-ai-diagnosis.png"));
        dialog->close();
    });
    if (!click(QStringLiteral("pbt_top_ai")))
        return false;
    if (!saved)
        err() << "trevano-screenshot: \"AI分析\" opened no dialog\n";
    return saved;
}

// No control opens the preset dialog; the window's opener runs it.
bool saveParamDialog(MainWindow &window, const QDir &dir)
{
    bool saved = false;
    QTimer::singleShot(0, [&saved, &dir] {
        auto *dialog = qobject_cast<ParamDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->findChild<QButtonGroup *>()->button(2)->click();
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
            if (edit->isVisible() && edit->text() == QStringLiteral("2.00")) {
                QEvent enter(QEvent::Enter); // as when the mouse moves onto it
                QApplication::sendEvent(edit, &enter);
            }
        }
        saved = save(*dialog, dir, QStringLiteral("07-param-dialog.png"));
        dialog->reject();
    });
    window.on_pbt_paramSet_clicked();
    if (!saved)
        err() << "trevano-screenshot: the parameter preset dialog did not open\n";
    return saved;
}

bool saveHelp(MainWindow &window, const QDir &dir)
{
    if (!click(QStringLiteral("pbt_help")))
        return false;
    auto *dialog = window.findChild<HelpDialog *>();
    auto *tree = dialog ? dialog->findChild<QTreeWidget *>(QStringLiteral("tree")) : nullptr;
    const QList<QTreeWidgetItem *> terms = tree
        ? tree->findItems(QStringLiteral("吸筹信号分析 (当日倍增)"), Qt::MatchExactly | Qt::MatchRecursive)
        : QList<QTreeWidgetItem *>();
    if (terms.isEmpty()) {
        err() << "trevano-screenshot: the help window shows no terms (is xollint.dat in the working folder?)\n";
        return false;
    }
    dialog->move(window.geometry().center() - dialog->rect().center());
    tree->setCurrentItem(terms.first());
    emit tree->itemClicked(terms.first(), 0);
    return save(*dialog, dir, QStringLiteral("08-help.png"));
}

// The backtest window after a run over the filtered market, with three exit rules on and the
// first trade selected.
bool saveBacktest(MainWindow &window, const QDir &dir)
{
    if (!click(QStringLiteral("pbt_backtest")))
        return false;
    auto *backtest = window.findChild<BacktestWindow *>();
    if (!backtest) {
        err() << "trevano-screenshot: the backtest window did not open\n";
        return false;
    }
    backtest->move(window.geometry().topLeft() + QPoint(30, 30));
    for (const char *rule : {"chkTakeProfit", "chkStopLoss", "chkTrailingStop"})
        backtest->findChild<QCheckBox *>(QString::fromLatin1(rule))->setChecked(true);
    if (!click(QStringLiteral("btnStartBacktest")))
        return false;
    auto *trades = backtest->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    if (trades->rowCount() == 0) {
        err() << "trevano-screenshot: the backtest made no trade\n";
        return false;
    }
    trades->selectRow(0);
    // At the size it opens with, then wide enough for every column of the trade table.
    if (!save(*backtest, dir, QStringLiteral("09-backtest.png")))
        return false;
    backtest->resize(1780, 900);
    return save(*backtest, dir, QStringLiteral("09-backtest-wide.png"));
}

} // namespace

int main(int argc, char *argv[])
{
    prepareApplication();
    QApplication app(argc, argv);
    // The program's own name, so that the same application-data folder is used.
    QCoreApplication::setApplicationName(QStringLiteral("trevano"));
    setUpApplication();

    const QStringList args = app.arguments();
    QSize windowSize(1560, 960);
    if (args.size() == 4 && args.at(2) == QLatin1String("--size")) {
        const QStringList parts = args.at(3).split(QLatin1Char('x'));
        windowSize = parts.size() == 2 ? QSize(parts.at(0).toInt(), parts.at(1).toInt()) : QSize();
        sizeSuffix = QLatin1Char('-') + args.at(3);
    }
    if ((args.size() != 2 && sizeSuffix.isEmpty()) || windowSize.isEmpty()) {
        err() << "usage: trevano-screenshot <output folder> [--size WIDTHxHEIGHT]\n";
        return 2;
    }
    const QDir outDir(app.arguments().at(1));
    if (!QDir().mkpath(outDir.path())) {
        err() << "trevano-screenshot: cannot create " << outDir.path() << "\n";
        return 1;
    }

    // A first start against the loopback stand-in, as scripts/run.sh makes it: no market file
    // downloaded yet, two unread notices.
    Standin standin;
    if (!standin.listen()) {
        err() << "trevano-screenshot: the stand-in cannot listen on loopback\n";
        return 1;
    }
    standin.installServices();
    const ServicesIniSwap services(standin);
    if (!services.ok) {
        err() << "trevano-screenshot: cannot write services.ini\n";
        return 1;
    }

    MainWindow window;
    window.resize(windowSize);
    window.move(20, 20);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        err() << "trevano-screenshot: the window was never shown\n";
        return 1;
    }
    if (!showsFirstStart())
        return 1;
    if (!save(window, outDir, QStringLiteral("01-first-analysis.png")))
        return 1;

    // Weapons in field-tested wear, screened for three rising days in a row.
    const bool chosen = click(QStringLiteral("pbt_nav_all"))
            && click(QStringLiteral("pbt_popup_weapon"))
            && click(QStringLiteral("pbt_nav_wear"))
            && click(QStringLiteral("pbt_popup_wear_久经沙场"));
    closePopups();
    const bool ran = chosen
            && click(QStringLiteral("pbt_analysis_main"))
            && click(QStringLiteral("pbt_popup_advantage"));
    closePopups();
    const bool typed = ran
            && typeParameter(QStringLiteral("最小成交量"), QStringLiteral("5"))
            && typeParameter(QStringLiteral("最低价格"), QStringLiteral("1"))
            && typeParameter(QStringLiteral("连红天数"), QStringLiteral("3"));
    if (!typed || !click(QStringLiteral("pbt_applyparam")))
        return 1;
    if (!save(window, outDir, QStringLiteral("02-filtered-analysis.png")))
        return 1;

    auto *table = window.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    if (!table || table->rowCount() == 0) {
        err() << "trevano-screenshot: the filtered analysis left no result to select\n";
        return 1;
    }
    table->selectRow(0);
    if (!save(window, outDir, QStringLiteral("03-selected-item.png")))
        return 1;
    const SaveShot shot = [&outDir](QWidget &widget, const QString &file) { return save(widget, outDir, file); };
    if (!sizeSuffix.isEmpty())
        return saveLegibilityShots(window, shot) ? 0 : 1;

    AIDiagnosisCache::shared().insert(AIDiagnosisCache::keyFor(table->item(0, 2)->text(), 90),
                                      sampleReport());
    if (!saveAiDiagnosis(outDir))
        return 1;
    return saveParamDialog(window, outDir) && saveHelp(window, outDir)
            && saveBacktest(window, outDir)
            && saveUpdateDialogs(window, shot) && saveMessageCentre(window, shot)
            && saveMarketDownload(window, shot) && saveAccountShots(window, shot) ? 0 : 1;
}
