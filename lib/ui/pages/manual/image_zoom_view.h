#pragma once

// A picture over the whole window on a transparent ground: fitted at first, zoomed
// between 0.5 and 4 times with the wheel around the pointer, panned by dragging. A
// tap (a press released without dragging) closes it.

#include <QImage>
#include <QPointF>
#include <QWidget>

namespace client {

class ModalOverlay;

class ImageZoomView final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kMinZoom = 0.5;
    static constexpr qreal kMaxZoom = 4;

    explicit ImageZoomView(QImage image, QWidget* parent = nullptr);

    // Opens the view over the window of `anchor`.
    static ImageZoomView* open(QWidget* anchor, const QImage& image);

    [[nodiscard]] qreal zoom() const { return _zoom; }
    void zoomBy(qreal factor, QPointF around);
    // Where the picture is drawn, in the view.
    [[nodiscard]] QRectF imageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    [[nodiscard]] qreal _fitScale() const;

    QImage _image;
    qreal _zoom = 1;
    QPointF _offset;  // of the picture's centre from the view's centre
    QPointF _pressAt;
    QPointF _lastAt;
    bool _pressed = false;
    bool _dragged = false;
};

}  // namespace client
