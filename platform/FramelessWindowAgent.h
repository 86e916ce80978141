#pragma once

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSet>

class QAbstractButton;
class QMouseEvent;
class QWidget;
class QWindow;

// Makes a top-level widget frameless and gives it back what the window frame did:
// dragging the title bar moves the window, double-clicking it toggles maximized,
// and the window edges resize it.
//
// The agent watches the mouse events of the window's QWindow, before any widget sees
// them, and decides there like a native hit test: presses on the registered system
// buttons and hit-test-visible widgets go on to them, the rest of the title bar moves
// the window. Moving and resizing go through the window system where it offers an
// interactive move or resize, and are done by hand where it does not (no window
// manager, offscreen).
class FramelessWindowAgent : public QObject
{
    Q_OBJECT

public:
    enum SystemButton { Minimize, Maximize, Close };

    explicit FramelessWindowAgent(QObject *parent = nullptr);

    // The usual set-up in one call: a new agent, child of `window`, that makes it frameless
    // with `titleBar` and the window's buttons (any may be null; see setWindowButtons).
    static FramelessWindowAgent *install(QWidget *window, QWidget *titleBar, QAbstractButton *minimize,
                                         QAbstractButton *maximize, QAbstractButton *close);

    // Makes the window frameless and starts watching it. Returns false for a null
    // widget or one that is not a window.
    bool setup(QWidget *window);
    void setTitleBar(QWidget *titleBar);
    // Only marks the button: it receives the mouse and makes a double-click toggle
    // possible (Maximize). Its clicks are the caller's to connect (setWindowButtons does both).
    void setSystemButton(SystemButton kind, QAbstractButton *button);
    // Marks the window's buttons (any may be null) and connects their clicks: minimize,
    // maximize or restore, close. Call after setup().
    void setWindowButtons(QAbstractButton *minimize, QAbstractButton *maximize, QAbstractButton *close);
    // A visible widget receives the mouse instead of moving the window. Outside the
    // title bar this changes nothing.
    void setHitTestVisible(QWidget *widget, bool visible = true);

    // Width of the band along the window edges that resizes the window.
    static constexpr int ResizeMargin = 6;

public slots:
    // Maximizes the window, or restores it when it is maximized or full screen; the
    // maximize button and a double-click on the title bar both do this.
    void toggleMaximized();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Drag { None, Pending, MoveByHand, ResizeByHand };

    void attachWindowHandle();
    bool handleWindowMouseEvent(QMouseEvent *event);
    bool handlePress(QMouseEvent *event);
    bool handleMove(QMouseEvent *event);
    void updateEdgeCursor(Qt::Edges edges);

    Qt::Edges edgesAt(const QPoint &windowPos) const;
    bool isInTitleBarArea(const QPoint &windowPos) const;
    bool isSystemButtonAt(const QPoint &windowPos) const;
    bool canResize() const;
    bool canMaximize() const;
    QRect resizedGeometry(const QPoint &globalPos) const;

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_windowHandle;
    QPointer<QWidget> m_titleBar;
    QHash<SystemButton, QPointer<QAbstractButton>> m_systemButtons;
    QSet<QWidget *> m_hitTestVisible;

    Drag m_drag = Drag::None;
    Qt::Edges m_dragEdges;
    QPoint m_pressGlobalPos;
    QRect m_pressGeometry;
    bool m_edgeCursorSet = false;
};
