/*
 * Checks that NameColumnFit gives the name column whatever width the figure columns leave, through
 * resizes, user drags and refits. ItemTable builds a five-column table with a hidden id column,
 * installs the fit on the name column and shows the table. Each test then waits for the header to
 * settle before it reads any widths. The figure columns 0, 3 and 4 must stay content-sized and
 * wide enough for their cells. The name column must stay interactive, elide on the right and show
 * the whole name in a tooltip when it is cut.
 */
#include "tests/support/TestMain.h"

#include "analysis/NameColumnFit.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QToolTip>

namespace {

// Index of the name column; column 1 is the hidden id, so the name is the second column on screen.
constexpr int NameColumn = 2;

// A shown table of `rows` items: rank, id (hidden), name, price and volume, the name of row 0
// `firstName`, the name column fitted.
class ItemTable : public QTableWidget
{
public:
    // The cells are filled before install, and the table is resized and shown after it, so the
    // first layout already runs with the fit in place.
    ItemTable(int width, const QString &firstName, int rows = 3)
        : QTableWidget(rows, 5)
    {
        setHorizontalHeaderLabels({"序号", "饰品ID", "饰品名称", "最新价格", "今日成交量"});
        for (int row = 0; row < rows; ++row) {
            setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
            setItem(row, 1, new QTableWidgetItem(QString::number(1000 + row)));
            setItem(row, 2, new QTableWidgetItem(row == 0 ? firstName : QStringLiteral("印花 | 金色")));
            setItem(row, 3, new QTableWidgetItem(QStringLiteral("123456.78")));
            setItem(row, 4, new QTableWidgetItem(QStringLiteral("987654321")));
        }
        setColumnHidden(1, true);
        NameColumnFit::install(this, NameColumn);
        resize(width, 300);
        show();
    }

    // Width the figure columns take. The name's room is the viewport width minus this sum, and the
    // hidden id column adds nothing to it.
    int figuresWidth() const
    {
        int width = 0;
        for (int column : {0, 3, 4})
            width += columnWidth(column);
        return width;
    }
};

const QString longName = QStringLiteral("StatTrak™ 纪念品 双持贝瑞塔 | 美洲猛虎之怒吼与咆哮 (久经沙场)");

// The header sizes its sections after the events of a change.
void settle()
{
    // A short wait lets queued resize and header events run, so the widths read afterwards are
    // final.
    QTest::qWait(20);
}

// A figure column sized below what its cells need cuts a figure.
void verifyFiguresWhole(const QTableWidget &table)
{
    for (int column : {0, 3, 4}) {
        // sizeHintForColumn is public in QAbstractItemView, so the cast reaches the table's own
        // override through the base class.
        const int needed = static_cast<const QAbstractItemView &>(table).sizeHintForColumn(column);
        QVERIFY2(table.columnWidth(column) >= needed, qPrintable(QString::number(column)));
        QCOMPARE(table.horizontalHeader()->sectionResizeMode(column), QHeaderView::ResizeToContents);
    }
}

} // namespace

class TestNameColumnFit : public QObject
{
    Q_OBJECT

private slots:
    void nameTakesTheRoomFiguresLeave_data();
    void nameTakesTheRoomFiguresLeave();
    void userWidthHoldsUntilRefill();
    void cutNameShowsWholeInItsTooltip_data();
    void cutNameShowsWholeInItsTooltip();
};

void TestNameColumnFit::nameTakesTheRoomFiguresLeave_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("resizedTo");
    // When resizedTo equals width the second resize changes nothing, so the row checks the first
    // fit alone.
    QTest::newRow("wide table") << 900 << 900;
    QTest::newRow("table too narrow: the name keeps its least width") << 300 << 300;
    QTest::newRow("narrowed") << 900 << 600;
    QTest::newRow("widened") << 600 << 1000;
    QTest::newRow("widened from too narrow") << 300 << 800;
}

void TestNameColumnFit::nameTakesTheRoomFiguresLeave()
{
    QFETCH(int, width);
    QFETCH(int, resizedTo);
    ItemTable table(width, longName);
    settle();
    table.resize(resizedTo, 300);
    settle();

    verifyFiguresWhole(table);
    // Example: a viewport of 880 with figures of 300 leaves 580 for the name. If the room falls
    // below MinimumNameWidth, the name keeps that least width instead.
    const int room = table.viewport()->width() - table.figuresWidth();
    QCOMPARE(table.columnWidth(NameColumn), qMax(int(NameColumnFit::MinimumNameWidth), room));
    QCOMPARE(table.horizontalHeader()->sectionResizeMode(NameColumn), QHeaderView::Interactive);
    // With the last section stretched, the volume column would take spare width that belongs to
    // the name.
    QVERIFY(!table.horizontalHeader()->stretchLastSection());
    QCOMPARE(table.textElideMode(), Qt::ElideRight);
    QVERIFY(!table.wordWrap());
}

// The user drags the name column wider; a resize of the window keeps that width, a new fill
// of the table fits the column again.
void TestNameColumnFit::userWidthHoldsUntilRefill()
{
    ItemTable table(700, longName);
    settle();
    const int fitted = table.columnWidth(NameColumn);
    QHeaderView *header = table.horizontalHeader();
    // Last pixel of the name section in the header's viewport, where the header offers its resize
    // handle.
    const int edge = header->sectionViewportPosition(NameColumn) + header->sectionSize(NameColumn) - 1;
    const int middle = header->height() / 2;
    // A drag with the left button held, as the header sees it.
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge, middle));
    const QPoint to(edge + 150, middle);
    // Built by hand so that the move carries the held left button in its buttons, which the header
    // needs to see a drag.
    QMouseEvent move(QEvent::MouseMove, to, header->viewport()->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header->viewport(), &move);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    settle();
    QCOMPARE(table.columnWidth(NameColumn), fitted + 150);

    table.resize(600, 300);
    settle();
    QCOMPARE(table.columnWidth(NameColumn), fitted + 150);
    verifyFiguresWhole(table);

    // A second install acts as a refill: it drops the user's width and fits again. The plain
    // comparison below takes the room at this width to be above the least width.
    NameColumnFit::install(&table, NameColumn);
    settle();
    QCOMPARE(table.columnWidth(NameColumn), table.viewport()->width() - table.figuresWidth());
}

void TestNameColumnFit::cutNameShowsWholeInItsTooltip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cut");
    QTest::newRow("long name, cut") << longName.repeated(3) << true;
    QTest::newRow("short name, whole") << QStringLiteral("AK-47") << false;
}

void TestNameColumnFit::cutNameShowsWholeInItsTooltip()
{
    QFETCH(QString, name);
    QFETCH(bool, cut);
    ItemTable table(500, name);
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    settle();
    // Clears any tooltip left by an earlier run, so isVisible reflects only this help event.
    QToolTip::hideText();

    const QRect cell = table.visualItemRect(table.item(0, NameColumn));
    QHelpEvent help(QEvent::ToolTip, cell.center(), table.viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(table.viewport(), &help);
    // A name that fits whole gets no tooltip at all.
    QCOMPARE(QToolTip::isVisible(), cut);
    if (cut)
        QCOMPARE(QToolTip::text(), name);
    QToolTip::hideText();
}

TREVANO_TEST_MAIN(TestNameColumnFit)
#include "tst_namecolumnfit.moc"
