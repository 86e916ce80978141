/*
 * Gives a frameless top-level widget the title bar and border behaviour a system frame would give.
 * It filters the widget's events to follow its QWindow, then filters that QWindow's mouse events
 * to move, resize and maximize the window and to set edge cursors. A press on an edge or the title
 * bar hands over to startSystemResize or startSystemMove. When these return false, it sets m_drag
 * so that later moves resize or move the window by hand, starting from the geometry and mouse
 * position saved at the press. Registered system buttons and hit-test-visible widgets inside the
 * title bar keep their own presses.
 */
#include "platform/FramelessWindowAgent.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

FramelessWindowAgent::FramelessWindowAgent(QObject *parent)
    : QObject(parent)
{
}

FramelessWindowAgent *FramelessWindowAgent::install(QWidget *window, QWidget *titleBar, QAbstractButton *minimize,
                                                   QAbstractButton *maximize, QAbstractButton *close)
{
    // The agent is the window's child, so it is deleted with the window.
    auto *agent = new FramelessWindowAgent(window);
    agent->setup(window);
    agent->setTitleBar(titleBar);
    agent->setWindowButtons(minimize, maximize, close);
    return agent;
}

bool FramelessWindowAgent::setup(QWidget *window)
{
    if (!window || !window->isWindow())
        return false;
    // Running setup again for another window stops filtering the old one.
    if (m_window)
        m_window->removeEventFilter(this);

    m_window = window;
    const bool wasVisible = window->isVisible();
    // Changing the window flags hides a visible widget, so it is shown again. The native window
    // can be re-created by this, which is why the filter below watches for WinIdChange.
    window->setWindowFlags(window->windowFlags() | Qt::FramelessWindowHint);
    if (wasVisible)
        window->show();

    // The QWindow exists only once the widget is created (usually when first shown)
    // and is replaced when the widget is re-created; the widget's events tell when.
    window->installEventFilter(this);
    attachWindowHandle();
    return true;
}

void FramelessWindowAgent::setTitleBar(QWidget *titleBar)
{
    m_titleBar = titleBar;
}

void FramelessWindowAgent::setSystemButton(SystemButton kind, QAbstractButton *button)
{
    m_systemButtons.insert(kind, button);
}

void FramelessWindowAgent::setWindowButtons(QAbstractButton *minimize, QAbstractButton *maximize,
                                            QAbstractButton *close)
{
    if (minimize) {
        setSystemButton(Minimize, minimize);
        // The connections go to m_window, so setup must already have run, as install ensures.
        connect(minimize, &QAbstractButton::clicked, m_window.data(), &QWidget::showMinimized);
    }
    if (maximize) {
        setSystemButton(Maximize, maximize);
        connect(maximize, &QAbstractButton::clicked, this, &FramelessWindowAgent::toggleMaximized);
    }
    if (close) {
        setSystemButton(Close, close);
        connect(close, &QAbstractButton::clicked, m_window.data(), &QWidget::close);
    }
}

void FramelessWindowAgent::setHitTestVisible(QWidget *widget, bool visible)
{
    if (!widget)
        return;
    if (!visible) {
        m_hitTestVisible.remove(widget);
        return;
    }
    if (m_hitTestVisible.contains(widget))
        return;
    m_hitTestVisible.insert(widget);
    // The destroyed connection removes the pointer before it can dangle, and the contains check
    // above keeps a second call from adding a second connection.
    connect(widget, &QObject::destroyed, this,
            [this, widget] { m_hitTestVisible.remove(widget); });
}

bool FramelessWindowAgent::eventFilter(QObject *watched, QEvent *event)
{
    // Events of the widget itself only refresh the handle and are never consumed.
    if (watched == m_window) {
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
            attachWindowHandle();
        return false;
    }
    if (!m_windowHandle || watched != m_windowHandle)
        return false;

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        // A true result swallows the event, so widgets under the mouse never see a press that
        // started a drag or its release.
        return handleWindowMouseEvent(static_cast<QMouseEvent *>(event));
    case QEvent::Leave:
        // While a drag runs, the cursor keeps its edge shape even when the mouse leaves the
        // window.
        if (m_drag == Drag::None)
            updateEdgeCursor({});
        return false;
    default:
        return false;
    }
}

void FramelessWindowAgent::attachWindowHandle()
{
    QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
    if (handle == m_windowHandle)
        return;
    if (m_windowHandle)
        m_windowHandle->removeEventFilter(this);
    m_windowHandle = handle;
    // A new handle drops any drag in progress, since its press state belonged to the old native
    // window.
    m_drag = Drag::None;
    if (handle)
        handle->installEventFilter(this);
}

bool FramelessWindowAgent::handleWindowMouseEvent(QMouseEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return handlePress(event);
    case QEvent::MouseMove:
        return handleMove(event);
    case QEvent::MouseButtonRelease:
        if (event->button() != Qt::LeftButton || m_drag == Drag::None)
            return false;
        m_drag = Drag::None;
        return true;
    case QEvent::MouseButtonDblClick:
        if (event->button() != Qt::LeftButton || !isInTitleBarArea(event->pos()))
            return false;
        m_drag = Drag::None;
        // A double-click in the title bar is consumed even when the window cannot maximize, so it
        // never reaches the title bar.
        if (canMaximize())
            toggleMaximized();
        return true;
    default:
        return false;
    }
}

bool FramelessWindowAgent::handlePress(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;

    m_pressGlobalPos = event->globalPos();
    // The press position and geometry are the fixed reference for moving and resizing by hand.
    // Each move computes from them, not from the previous event, so no error builds up.
    m_pressGeometry = m_window->geometry();

    const Qt::Edges edges = canResize() && !isSystemButtonAt(event->pos())
            ? edgesAt(event->pos()) : Qt::Edges();
    if (edges) {
        // When the platform takes over the resize it also takes the mouse, so no drag state is
        // kept. A false result falls back to resizing from move events.
        if (m_windowHandle->startSystemResize(edges)) {
            m_drag = Drag::None;
        } else {
            m_drag = Drag::ResizeByHand;
            m_dragEdges = edges;
        }
        return true;
    }

    if (!isInTitleBarArea(event->pos()))
        return false;
    // The press never reaches the title bar, so give it the focus a click would give.
    if (m_titleBar->focusPolicy() & Qt::ClickFocus)
        m_titleBar->setFocus(Qt::MouseFocusReason);
    // The move starts only once the mouse has travelled, so that a double-click on the
    // title bar still arrives as one.
    m_drag = Drag::Pending;
    return true;
}

bool FramelessWindowAgent::handleMove(QMouseEvent *event)
{
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    if (!leftHeld && m_drag != Drag::None)
        m_drag = Drag::None; // the release went elsewhere (a popup, a grab)

    switch (m_drag) {
    case Drag::None:
        if (!leftHeld) {
            updateEdgeCursor(canResize() && !isSystemButtonAt(event->pos())
                                     ? edgesAt(event->pos()) : Qt::Edges());
        }
        return false;
    case Drag::Pending: {
        const QPoint travelled = event->globalPos() - m_pressGlobalPos;
        // Until the mouse travels startDragDistance, measured as |x| + |y|, moves are swallowed
        // and the drag stays pending. With a distance of 10, a move of (4, 5) stays pending and
        // (6, 5) starts the drag.
        if (travelled.manhattanLength() < QApplication::startDragDistance())
            return true;
        if (m_windowHandle->startSystemMove()) {
            m_drag = Drag::None;
            return true;
        }
        // By hand, a maximized or full-screen window stays where it is.
        if (m_window->isMaximized() || m_window->isFullScreen())
            return true;
        m_drag = Drag::MoveByHand;
        Q_FALLTHROUGH();
    }
    case Drag::MoveByHand:
        // The new top-left is the top-left at the press plus the total travel. A window at (100,
        // 50), pressed at (300, 60) and dragged to (340, 90), goes to (140, 80).
        m_window->move(m_pressGeometry.topLeft() + event->globalPos() - m_pressGlobalPos);
        return true;
    case Drag::ResizeByHand:
        m_window->setGeometry(resizedGeometry(event->globalPos()));
        return true;
    }
    return false;
}

void FramelessWindowAgent::updateEdgeCursor(Qt::Edges edges)
{
    if (!m_window)
        return;
    if (!edges) {
        if (m_edgeCursorSet)
            m_window->unsetCursor();
        m_edgeCursorSet = false;
        return;
    }
    Qt::CursorShape shape = Qt::SizeAllCursor;
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top-left and bottom-right share the backslash-shaped diagonal cursor; the other two
        // corners get the slash-shaped one.
        const bool mainDiagonal = edges == (Qt::TopEdge | Qt::LeftEdge)
                || edges == (Qt::BottomEdge | Qt::RightEdge);
        shape = mainDiagonal ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    } else {
        shape = horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
    }
    m_window->setCursor(shape);
    m_edgeCursorSet = true;
}

void FramelessWindowAgent::toggleMaximized()
{
    if (!m_window)
        return;
    // Full screen counts as enlarged too.
    if (m_window->isMaximized() || m_window->isFullScreen())
        m_window->showNormal();
    else
        m_window->showMaximized();
}

Qt::Edges FramelessWindowAgent::edgesAt(const QPoint &windowPos) const
{
    Qt::Edges edges;
    // Left wins over right and top over bottom, so at most one horizontal and one vertical edge
    // are set. With a margin of m, a point with x < m gives the left edge, x >= width - m the
    // right, and anything between gives neither.
    if (windowPos.x() < ResizeMargin)
        edges |= Qt::LeftEdge;
    else if (windowPos.x() >= m_window->width() - ResizeMargin)
        edges |= Qt::RightEdge;
    if (windowPos.y() < ResizeMargin)
        edges |= Qt::TopEdge;
    else if (windowPos.y() >= m_window->height() - ResizeMargin)
        edges |= Qt::BottomEdge;
    return edges;
}

bool FramelessWindowAgent::isInTitleBarArea(const QPoint &windowPos) const
{
    if (!m_titleBar || !m_titleBar->isVisible())
        return false;
    // childAt returns the deepest visible child under the point, so a press on the window's own
    // background, with no child there, is not a title-bar press.
    QWidget *hit = m_window->childAt(windowPos);
    if (!hit || (hit != m_titleBar && !m_titleBar->isAncestorOf(hit)))
        return false;

    // Anything registered on the way from the hit widget up to the title bar takes
    // the press itself.
    for (QWidget *w = hit; w && w != m_titleBar; w = w->parentWidget()) {
        if (m_hitTestVisible.contains(w))
            return false;
        // A system button inside the title bar acts like a registered widget and keeps its clicks.
        for (const QPointer<QAbstractButton> &button : m_systemButtons) {
            if (button == w)
                return false;
        }
    }
    return true;
}

// The window buttons keep their corner: a press on them never resizes, so the close
// button in the top-right corner closes however far the mouse was thrown.
bool FramelessWindowAgent::isSystemButtonAt(const QPoint &windowPos) const
{
    const QWidget *hit = m_window->childAt(windowPos);
    for (const QPointer<QAbstractButton> &button : m_systemButtons) {
        if (button && hit && (button == hit || button->isAncestorOf(hit)))
            return true;
    }
    return false;
}

bool FramelessWindowAgent::canResize() const
{
    // A fixed-size window, whose minimum equals its maximum, offers no resize edges.
    return !m_window->isMaximized() && !m_window->isFullScreen()
            && m_window->minimumSize() != m_window->maximumSize();
}

bool FramelessWindowAgent::canMaximize() const
{
    // Maximizing by double-click needs a registered maximize button.
    return m_systemButtons.value(Maximize)
            && m_window->minimumSize() != m_window->maximumSize();
}

QRect FramelessWindowAgent::resizedGeometry(const QPoint &globalPos) const
{
    const QPoint delta = globalPos - m_pressGlobalPos;
    // The floor of two margins keeps the edge zones of a shrunk window from overlapping.
    const QSize minSize = m_window->minimumSize().expandedTo(QSize(2 * ResizeMargin, 2 * ResizeMargin));
    const QSize maxSize = m_window->maximumSize();
    QRect rect = m_pressGeometry;

    // Each moved edge goes with the mouse; the opposite edge stays put and the size
    // stays within the window's limits.
    if (m_dragEdges & Qt::LeftEdge) {
        const int width = qBound(minSize.width(), rect.width() - delta.x(), maxSize.width());
        // The left edge is set from the fixed right edge, so the right stays put. A 400-wide rect
        // from x 100 to 499, dragged left by 50, gets width 450 and left 50.
        rect.setLeft(rect.right() + 1 - width);
    } else if (m_dragEdges & Qt::RightEdge) {
        rect.setWidth(qBound(minSize.width(), rect.width() + delta.x(), maxSize.width()));
    }
    if (m_dragEdges & Qt::TopEdge) {
        const int height = qBound(minSize.height(), rect.height() - delta.y(), maxSize.height());
        rect.setTop(rect.bottom() + 1 - height);
    } else if (m_dragEdges & Qt::BottomEdge) {
        rect.setHeight(qBound(minSize.height(), rect.height() + delta.y(), maxSize.height()));
    }
    return rect;
}
