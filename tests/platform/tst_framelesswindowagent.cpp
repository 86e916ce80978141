/*
 * Tests FramelessWindowAgent on a frameless 500x360 window at 100,100 whose title bar holds a
 * logo, a hit-test-visible control and three system buttons. Each test builds a TestWindow, waits
 * for it to be exposed, then sends synthetic mouse events to its QWindow so they pass through the
 * agent. It checks position, geometry, window state, focus and button signals. Target values name
 * where a press lands and targetPoint turns them into window points. drag() releases where a real
 * mouse would end up, so moves and resizes are measured as on screen.
 */
#include "platform/FramelessWindowAgent.h"
#include "tests/support/TestMain.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

namespace {

// A small frameless window laid out like the application's: a title bar with a logo
// label, a control that takes the mouse and the three system buttons, above a body
// that holds a line edit.
struct TestWindow
{
    TestWindow()
    {
        // The minimum width of 200 is what stops the left-edge resize case.
        window.setMinimumSize(200, 150);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);

        titleBar = new QWidget;
        titleBar->setFixedHeight(48);
        // ClickFocus lets a press on the title bar take focus, which dragMovesOnlyFromTitleBar
        // checks.
        titleBar->setFocusPolicy(Qt::ClickFocus);
        auto *titleLayout = new QHBoxLayout(titleBar);
        titleLayout->setContentsMargins(15, 8, 8, 8);
        logo = new QLabel(QStringLiteral("Trevano"));
        logo->setFixedWidth(80);
        control = new QPushButton(QStringLiteral("数据更新"));
        minimizeButton = new QPushButton(QStringLiteral("－"));
        maximizeButton = new QPushButton(QStringLiteral("□"));
        closeButton = new QPushButton(QStringLiteral("×"));
        titleLayout->addWidget(logo);
        titleLayout->addWidget(control);
        titleLayout->addStretch();
        titleLayout->addWidget(minimizeButton);
        titleLayout->addWidget(maximizeButton);
        titleLayout->addWidget(closeButton);

        body = new QWidget;
        auto *bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(20, 20, 20, 20);
        bodyEdit = new QLineEdit;
        bodyLayout->addWidget(bodyEdit);
        bodyLayout->addStretch();
        layout->addWidget(titleBar);
        layout->addWidget(body, 1);

        agent.setup(&window);
        agent.setTitleBar(titleBar);
        agent.setSystemButton(FramelessWindowAgent::Minimize, minimizeButton);
        agent.setSystemButton(FramelessWindowAgent::Maximize, maximizeButton);
        agent.setSystemButton(FramelessWindowAgent::Close, closeButton);
        agent.setHitTestVisible(control);
        agent.setHitTestVisible(bodyEdit); // outside the title bar: accepted, no effect

        // The maximize button toggles as the application windows' do.
        QObject::connect(maximizeButton, &QPushButton::clicked, &agent, &FramelessWindowAgent::toggleMaximized);

        // The starting geometry that edgeDragResizes compares against.
        window.setGeometry(100, 100, 500, 360);
        window.show();
    }

    QWindow *handle() const { return window.windowHandle(); }
    // Centre of the widget in window coordinates; for this top-level widget these match its
    // QWindow's, where the test events are sent.
    QPoint at(QWidget *widget) const { return widget->mapTo(&window, widget->rect().center()); }

    // Declared before agent, so members are destroyed in reverse order and the agent goes before
    // the window it was set up on.
    QWidget window;
    FramelessWindowAgent agent;
    QWidget *titleBar = nullptr;
    QLabel *logo = nullptr;
    QPushButton *control = nullptr;
    QPushButton *minimizeButton = nullptr;
    QPushButton *maximizeButton = nullptr;
    QPushButton *closeButton = nullptr;
    QWidget *body = nullptr;
    QLineEdit *bodyEdit = nullptr;
};

// Where a test press lands; registered with Q_DECLARE_METATYPE so it can be a data column.
enum class Target { TitleBarGap, Logo, Control, SystemButton, BodyEdit, Body };

QPoint targetPoint(const TestWindow &w, Target target)
{
    switch (target) {
    case Target::TitleBarGap:
        // the stretch between the control and the system buttons
        return QPoint((w.control->geometry().right() + w.minimizeButton->x()) / 2,
                      w.titleBar->height() / 2);
    case Target::Logo:
        return w.at(w.logo);
    case Target::Control:
        return w.at(w.control);
    case Target::SystemButton:
        return w.at(w.maximizeButton);
    case Target::BodyEdit:
        return w.at(w.bodyEdit);
    case Target::Body:
        // 40 pixels above the body's bottom, in the stretch below the line edit.
        return w.body->mapTo(&w.window, QPoint(w.body->width() / 2, w.body->height() - 40));
    }
    return {};
}

// Presses at a window point, drags by delta and releases where a real mouse would be:
// at the same screen point, wherever the window has gone meanwhile.
void drag(QWindow *window, const QPoint &press, const QPoint &delta)
{
    // Taken before the press because a move shifts the window; after a (40,25) move the release
    // maps back to the press point itself.
    const QPoint globalEnd = window->mapToGlobal(press) + delta;
    QTest::mousePress(window, Qt::LeftButton, {}, press);
    QTest::mouseMove(window, press + delta);
    QTest::mouseRelease(window, Qt::LeftButton, {}, window->mapFromGlobal(globalEnd));
    // Lets events posted during the drag be handled before the caller checks.
    QCoreApplication::processEvents();
}

} // namespace

Q_DECLARE_METATYPE(Target)

class TestFramelessWindowAgent : public QObject
{
    Q_OBJECT

private slots:
    void setupMakesFrameless();
    void dragMovesOnlyFromTitleBar_data();
    void dragMovesOnlyFromTitleBar();
    void doubleClickTogglesMaximized_data();
    void doubleClickTogglesMaximized();
    void systemButtonKeepsSingleClickAction();
    void edgeDragResizes_data();
    void edgeDragResizes();
    void noResizeWhenFixedSize();
    void cornerSystemButtonTakesThePress();
};

void TestFramelessWindowAgent::setupMakesFrameless()
{
    TestWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QVERIFY(w.window.windowFlags() & Qt::FramelessWindowHint);
    // Offscreen there is no window system move: the agent's own path is what runs.
    QVERIFY(!w.handle()->startSystemMove());

    FramelessWindowAgent other;
    // setup returns false for null and for a widget that is not a window.
    QVERIFY(!other.setup(nullptr));
    QVERIFY(!other.setup(w.titleBar));
}

void TestFramelessWindowAgent::dragMovesOnlyFromTitleBar_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<bool>("moves");
    QTest::newRow("empty title bar") << Target::TitleBarGap << true;
    QTest::newRow("logo label in title bar") << Target::Logo << true;
    QTest::newRow("hit-test-visible control") << Target::Control << false;
    QTest::newRow("system button") << Target::SystemButton << false;
    QTest::newRow("hit-test-visible widget outside title bar") << Target::BodyEdit << false;
    QTest::newRow("window body") << Target::Body << false;
}

void TestFramelessWindowAgent::dragMovesOnlyFromTitleBar()
{
    QFETCH(Target, target);
    QFETCH(bool, moves);

    TestWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QSignalSpy controlPressed(w.control, &QPushButton::pressed);
    QSignalSpy systemPressed(w.maximizeButton, &QPushButton::pressed);

    // Focus starts in the body so a title bar press is seen to move it.
    w.bodyEdit->setFocus();
    const QPoint start = w.window.pos();
    const QPoint press = targetPoint(w, target);
    const QPoint delta(40, 25);
    drag(w.handle(), press, delta);

    // The window moves by exactly the mouse delta or not at all.
    QCOMPARE(w.window.pos(), moves ? start + delta : start);
    // Presses that do not move the window reach the widget under the mouse.
    QCOMPARE(controlPressed.count(), target == Target::Control ? 1 : 0);
    QCOMPARE(systemPressed.count(), target == Target::SystemButton ? 1 : 0);
    // A press on the title bar takes the focus as a click on it would.
    QCOMPARE(w.titleBar->hasFocus(), moves);
}

void TestFramelessWindowAgent::doubleClickTogglesMaximized_data()
{
    QTest::addColumn<Qt::WindowState>("initial");
    QTest::addColumn<Target>("target");
    QTest::addColumn<Qt::WindowState>("expected");
    QTest::newRow("normal -> maximized") << Qt::WindowNoState << Target::TitleBarGap << Qt::WindowMaximized;
    QTest::newRow("maximized -> normal") << Qt::WindowMaximized << Target::TitleBarGap << Qt::WindowNoState;
    // A full-screen window returns to normal too, here from a double-click on the logo label.
    QTest::newRow("full screen -> normal") << Qt::WindowFullScreen << Target::Logo << Qt::WindowNoState;
    QTest::newRow("on a control: no toggle") << Qt::WindowNoState << Target::Control << Qt::WindowNoState;
    QTest::newRow("in the body: no toggle") << Qt::WindowNoState << Target::Body << Qt::WindowNoState;
}

void TestFramelessWindowAgent::doubleClickTogglesMaximized()
{
    QFETCH(Qt::WindowState, initial);
    QFETCH(Target, target);
    QFETCH(Qt::WindowState, expected);

    TestWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.window.setWindowState(initial);
    QCoreApplication::processEvents();

    QTest::mouseDClick(w.handle(), Qt::LeftButton, {}, targetPoint(w, target));
    QCoreApplication::processEvents();
    // Only the maximized and full-screen bits are compared; other state bits are ignored.
    QCOMPARE(w.window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen),
             Qt::WindowStates(expected));
}

void TestFramelessWindowAgent::systemButtonKeepsSingleClickAction()
{
    TestWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // One click, one toggle: the agent adds no click action of its own.
    int stateChanges = 0;
    // Counts WindowStateChange events reaching the window and lets each through.
    struct Filter : QObject {
        int *changes;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::WindowStateChange)
                ++*changes;
            return false;
        }
    } filter;
    filter.changes = &stateChanges;
    w.window.installEventFilter(&filter);

    QTest::mouseClick(w.handle(), Qt::LeftButton, {}, w.at(w.maximizeButton));
    QCoreApplication::processEvents();
    QVERIFY(w.window.isMaximized());
    QCOMPARE(stateChanges, 1);
}

void TestFramelessWindowAgent::edgeDragResizes_data()
{
    QTest::addColumn<QPoint>("press");    // relative to the window, negative from the far edge
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("expected");  // the 100,100 500x360 window afterwards
    // The right edge press is at x 498, and (60,30) only widens the window to 560. The top-left
    // corner with (20,10) moves the origin to 120,110 and shrinks it to 480x350. On the last row a
    // 400 pixel left drag would leave 100 wide, so width stops at the 200 minimum and x becomes
    // 100+500-200 = 400, keeping the right edge.
    QTest::newRow("right edge") << QPoint(-2, 200) << QPoint(60, 30) << QRect(100, 100, 560, 360);
    QTest::newRow("bottom edge") << QPoint(250, -2) << QPoint(30, 40) << QRect(100, 100, 500, 400);
    QTest::newRow("left edge") << QPoint(1, 200) << QPoint(-50, 0) << QRect(50, 100, 550, 360);
    QTest::newRow("top-left corner") << QPoint(1, 1) << QPoint(20, 10) << QRect(120, 110, 480, 350);
    QTest::newRow("bottom-right corner") << QPoint(-1, -1) << QPoint(-40, -60) << QRect(100, 100, 460, 300);
    QTest::newRow("left edge stops at minimum width")
            << QPoint(2, 200) << QPoint(400, 0) << QRect(400, 100, 200, 360);
}

void TestFramelessWindowAgent::edgeDragResizes()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, delta);
    QFETCH(QRect, expected);

    TestWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QCOMPARE(w.window.geometry(), QRect(100, 100, 500, 360));
    // Negative coordinates count from the far edge: x -2 becomes 498, y -1 becomes 359.
    if (press.x() < 0)
        press.rx() += w.window.width();
    if (press.y() < 0)
        press.ry() += w.window.height();

    drag(w.handle(), press, delta);
    QCOMPARE(w.window.geometry(), expected);
}

void TestFramelessWindowAgent::noResizeWhenFixedSize()
{
    TestWindow w;
    // Fixed before showing, so minimum and maximum size are equal.
    w.window.setFixedSize(500, 360);
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    const QRect before = w.window.geometry();
    // A right-edge press, as in the right edge resize case.
    const QPoint press(w.window.width() - 2, 200);
    drag(w.handle(), press, QPoint(60, 0));
    QCOMPARE(w.window.geometry(), before);

    // A fixed-size window does not maximize from its title bar either.
    QTest::mouseDClick(w.handle(), Qt::LeftButton, {}, targetPoint(w, Target::TitleBarGap));
    QVERIFY(!w.window.isMaximized());
}

void TestFramelessWindowAgent::cornerSystemButtonTakesThePress()
{
    TestWindow w;
    // The close button against the right edge, as in the application windows.
    w.titleBar->layout()->setContentsMargins(15, 8, 0, 8);
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // Polled because the new margins take effect through a later layout pass.
    QTRY_COMPARE(w.closeButton->geometry().right(), w.window.width() - 1);
    QSignalSpy closeClicked(w.closeButton, &QPushButton::clicked);
    const QRect before = w.window.geometry();

    // The click lands on the last column, next to where the right edge resize case presses; the
    // button takes it, giving one clicked signal and no geometry change.
    QTest::mouseClick(w.handle(), Qt::LeftButton, {},
                      QPoint(w.window.width() - 1, w.closeButton->y() + 2));
    QCOMPARE(closeClicked.count(), 1);
    QCOMPARE(w.window.geometry(), before);
}

TREVANO_TEST_MAIN(TestFramelessWindowAgent)
#include "tst_framelesswindowagent.moc"
