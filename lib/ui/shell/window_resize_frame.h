#pragma once

// The resize edges of a frameless window: a thin grip along each side and at each
// corner, with the matching cursor. Dragging one asks the window manager to resize
// the window; where it cannot (no window manager, offscreen), the grip resizes the
// window itself, never below its minimum size. Hidden while maximised or full screen.

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <vector>

namespace shell {

class WindowResizeGrip final : public QWidget {
    Q_OBJECT
public:
    WindowResizeGrip(Qt::Edges edges, QWidget* window);

    [[nodiscard]] Qt::Edges edges() const { return _edges; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Qt::Edges _edges;
    bool _dragging = false;
    QPoint _pressGlobal;
    QRect _pressGeometry;
};

class WindowResizeFrame final : public QObject {
    Q_OBJECT
public:
    static constexpr int kEdge = 5;     // thickness of the side grips
    static constexpr int kCorner = 8;   // side of the corner grips

    // Puts the grips on `window`; the frame lives as long as the window. Installing
    // twice keeps one frame.
    static WindowResizeFrame* install(QWidget* window);

    // The new geometry for a drag of `edges` by `delta` from `start`: the dragged
    // sides move, the others stay, and the size stays at least `minimum`.
    [[nodiscard]] static QRect resized(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowResizeFrame(QWidget* window);
    void _place();

    QWidget* _window;
    std::vector<WindowResizeGrip*> _grips;
};

}  // namespace shell
