#include "LegibilityShots.h"

#include "ui/CustomFilterDialog.h"
#include "ui/MASettingsDialog.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>
#include <QTest>

#include <qcustomplot.h>

namespace {

// The row whose name (column 2) is the longest.
int longestNameRow(const QTableWidget &table)
{
    int best = -1;
    int longest = -1;
    for (int row = 0; row < table.rowCount(); ++row) {
        const QTableWidgetItem *item = table.item(row, 2);
        if (item && item->text().size() > longest) {
            longest = item->text().size();
            best = row;
        }
    }
    return best;
}

// The pointer over the last plotted bar, near the top of the price pane: the crosshair's
// price tag then sits at the chart's right edge and its date tag near it.
void pointAtTopRight(QWidget &window)
{
    // The chart of the earlier selection may still wait for its deletion.
    QCustomPlot *plot = nullptr;
    for (QCustomPlot *candidate : window.findChildren<QCustomPlot *>(QStringLiteral("customPlot"))) {
        if (candidate->isVisible())
            plot = candidate;
    }
    if (!plot || plot->axisRectCount() == 0)
        return;
    auto *candles = qobject_cast<QCPFinancial *>(plot->plottable(0));
    if (!candles || candles->data()->isEmpty())
        return;
    // Just left of the last candle, so the crosshair snaps to it.
    const double lastKey = (candles->data()->constEnd() - 1)->key;
    const QRect pane = plot->axisRect(0)->rect();
    const QPoint pointer(int(plot->axisRect(0)->axis(QCPAxis::atBottom)->coordToPixel(lastKey)) - 1,
                         pane.top() + 6);
    QMouseEvent move(QEvent::MouseMove, pointer, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &move);
}

void typeSearch(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->setText(text); // Chinese cannot be typed key by key here
    QTest::keyClick(box, Qt::Key_Return);
}

// The window with `popup` drawn where it shows on the screen, as the user sees the two.
bool saveOver(QWidget &window, QWidget &popup, const SaveShot &save, const QString &file)
{
    QPixmap picture = window.grab();
    {
        QPainter painter(&picture);
        painter.drawPixmap(popup.mapToGlobal(QPoint()) - window.mapToGlobal(QPoint()), popup.grab());
    }
    QLabel shown; // the save callback takes a widget
    shown.setPixmap(picture);
    shown.resize(picture.size());
    return save(shown, file);
}

} // namespace

bool saveLegibilityShots(QWidget &window, const SaveShot &save)
{
    auto *table = window.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    auto *search = window.findChild<QLineEdit *>(QStringLiteral("lineEdit_search"));
    if (!table || !search)
        return false;

    // A search for a long kind of name, then the longest name found, crosshair at top right.
    typeSearch(search, QStringLiteral("StatTrak"));
    const int row = longestNameRow(*table);
    if (row >= 0)
        table->selectRow(row);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(200);
    pointAtTopRight(window);
    if (!save(window, QStringLiteral("11-long-name.png")))
        return false;

    // Two searches recorded, the box cleared: the table keeps the analysis' column headers.
    typeSearch(search, QStringLiteral("印花"));
    search->clear();
    if (!save(window, QStringLiteral("12-cleared-search.png")))
        return false;

    // Pressing into the box shows the history under it.
    QTest::mouseClick(search, Qt::LeftButton, {}, QPoint(search->width() / 2, search->height() / 2));
    QTest::qWait(200);
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->inherits("SearchHistoryPopup")
            && !saveOver(window, *widget, save, QStringLiteral("13-search-history.png")))
            return false;
    }
    window.setFocus();

    CustomFilterDialog filters(&window);
    filters.setConditions({});
    filters.addCustomFilterRow(5, 3);
    filters.show();
    if (!save(filters, QStringLiteral("14-custom-filter.png")))
        return false;
    filters.close();

    MASettingsDialog averages({5, 10}, false, &window);
    averages.show();
    const bool saved = save(averages, QStringLiteral("15-ma-settings.png"));
    averages.close();
    return saved;
}
