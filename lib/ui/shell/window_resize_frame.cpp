/*
 * Lays eight invisible grips over the border of a window and turns drags on them into resizes. The
 * frame watches the window's events and places, shows and raises the grips again when its size,
 * state or children change. A grip first hands the drag to the window system; if that is refused,
 * it remembers the press and computes each new geometry through WindowResizeFrame::resized().
 */
#include "ui/shell/window_resize_frame.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>

namespace shell {
namespace {

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top left and bottom right share the diagonal that falls to the right; the other two
        // corners share the rising one.
        const bool falling = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

}  // namespace

WindowResizeGrip::WindowResizeGrip(Qt::Edges edges, QWidget* window) : QWidget(window), _edges(edges)
{
    setObjectName(QStringLiteral("resizeGrip"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setCursor(cursorFor(edges));
}

void WindowResizeGrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    event->accept();
    QWidget* w = window();
    // The window manager resizes smoothly and knows the screen; ask it first.
    if (QWindow* handle = w->windowHandle(); handle && handle->startSystemResize(_edges))
        return;
    // Reached only without a native handle or when the system resize was refused. While this flag
    // is unset, moves go to the base class.
    _dragging = true;
    // Global coordinates are needed because the grip moves along with the window, which would
    // shift local ones during the drag.
    _pressGlobal = event->globalPosition().toPoint();
    _pressGeometry = w->geometry();
}

void WindowResizeGrip::mouseMoveEvent(QMouseEvent* event)
{
    if (!_dragging)
        return QWidget::mouseMoveEvent(event);
    event->accept();
    QWidget* w = window();
    // Computed from the geometry at the press, not from the last move, so nothing accumulates:
    // after stopping at the minimum size, the edge follows again once the pointer comes back.
    const QRect next = WindowResizeFrame::resized(_pressGeometry, _edges, event->globalPosition().toPoint() - _pressGlobal,
                                                  w->minimumSize());
    if (next != w->geometry())
        w->setGeometry(next);
}

void WindowResizeGrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        _dragging = false;
    event->accept();
}

WindowResizeFrame* WindowResizeFrame::install(QWidget* window)
{
    if (!window)
        return nullptr;
    // Only direct children are searched, so a frame belonging to a nested widget is not mistaken
    // for this window's.
    if (auto* frame = window->findChild<WindowResizeFrame*>(QString(), Qt::FindDirectChildrenOnly))
        return frame;
    return new WindowResizeFrame(window);
}

WindowResizeFrame::WindowResizeFrame(QWidget* window) : QObject(window), _window(window)
{
    for (const Qt::Edges edges :
         {Qt::Edges(Qt::LeftEdge), Qt::Edges(Qt::RightEdge), Qt::Edges(Qt::TopEdge), Qt::Edges(Qt::BottomEdge),
          Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge, Qt::BottomEdge | Qt::LeftEdge,
          Qt::BottomEdge | Qt::RightEdge})
        _grips.push_back(new WindowResizeGrip(edges, window));
    // Installed after the grips exist, so adding them does not trigger _place() through
    // ChildAdded.
    window->installEventFilter(this);
    _place();
}

// QRect::right() is left + width - 1, hence the ones in the limits. With left 100, width 400 and
// minimum width 200, right is 499. Dragging the left edge by 350 asks for 450 but stops at 499 + 1
// - 200 = 300, which leaves a width of 200. Dragging the right edge by -350 asks for 149 and stops
// at 299. Top and bottom work the same way.
QRect WindowResizeFrame::resized(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum)
{
    QRect r = start;
    if (edges & Qt::LeftEdge)
        r.setLeft(std::min(start.left() + delta.x(), start.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge)
        r.setRight(std::max(start.right() + delta.x(), start.left() + minimum.width() - 1));
    if (edges & Qt::TopEdge)
        r.setTop(std::min(start.top() + delta.y(), start.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge)
        r.setBottom(std::max(start.bottom() + delta.y(), start.top() + minimum.height() - 1));
    return r;
}

bool WindowResizeFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _window) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::WindowStateChange:
        case QEvent::Show:
        case QEvent::ChildAdded:  // the grips stay above the window's content
            _place();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowResizeFrame::_place()
{
    const bool resizable = !(_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    const int w = _window->width();
    const int h = _window->height();
    // Sides run between the corners and do not overlap them. In an 800 by 600 window the left grip
    // is 5 by 584 at (0, 8) and the bottom right corner is 8 by 8 at (792, 592). Below 16 pixels
    // the side length is held at 0.
    for (WindowResizeGrip* grip : _grips) {
        const Qt::Edges e = grip->edges();
        const bool horizontal = e & (Qt::LeftEdge | Qt::RightEdge);
        const bool vertical = e & (Qt::TopEdge | Qt::BottomEdge);
        QRect r;
        if (horizontal && vertical) {
            r = QRect(e & Qt::LeftEdge ? 0 : w - kCorner, e & Qt::TopEdge ? 0 : h - kCorner, kCorner, kCorner);
        } else if (horizontal) {
            r = QRect(e & Qt::LeftEdge ? 0 : w - kEdge, kCorner, kEdge, std::max(0, h - 2 * kCorner));
        } else {
            r = QRect(kCorner, e & Qt::TopEdge ? 0 : h - kEdge, std::max(0, w - 2 * kCorner), kEdge);
        }
        grip->setGeometry(r);
        grip->setVisible(resizable);
        grip->raise();
    }
}

}  // namespace shell
