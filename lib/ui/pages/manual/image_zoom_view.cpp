/*
 * Draws an image that the wheel zooms and the left button drags, filling the whole area of a modal
 * overlay. Its state is _zoom, relative to the scale at which the image just fits, and _offset,
 * the shift of the image's centre from the widget's. The image rectangle is worked out from both
 * at each paint, so it follows a resize by itself.
 */
#include "ui/pages/manual/image_zoom_view.h"

#include "ui/components/modal_overlay.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace client {
namespace {

constexpr qreal kDragThreshold = 6;

}  // namespace

ImageZoomView::ImageZoomView(QImage image, QWidget* parent) : QWidget(parent), _image(std::move(image))
{
    setObjectName(QStringLiteral("imageZoomView"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::OpenHandCursor);
}

ImageZoomView* ImageZoomView::open(QWidget* anchor, const QImage& image)
{
    auto* view = new ImageZoomView(image);
    ModalOverlay::open(
        anchor, view, [](const QSize& area, QWidget*) { return QRect(QPoint(0, 0), area); }, false);
    return view;
}

qreal ImageZoomView::_fitScale() const
{
    // Guards the division below against a null image, whose width and height are zero.
    if (_image.isNull() || width() <= 0 || height() <= 0)
        return 1;
    // The tighter side decides: a 1600 by 600 image in an 800 by 600 widget gets min(0.5, 1) =
    // 0.5.
    return std::min(qreal(width()) / _image.width(), qreal(height()) / _image.height());
}

QRectF ImageZoomView::imageRect() const
{
    const qreal scale = _fitScale() * _zoom;
    const QSizeF size(_image.width() * scale, _image.height() * scale);
    const QPointF centre = QRectF(rect()).center() + _offset;
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

void ImageZoomView::zoomBy(qreal factor, QPointF around)
{
    const qreal next = std::clamp(_zoom * factor, kMinZoom, kMaxZoom);
    if (next == _zoom)
        return;
    // The point under the pointer stays where it is.
    const QPointF centre = QRectF(rect()).center() + _offset;
    // Say the centre is at 100, the pointer at 150 and the zoom goes from 1 to 2: the offset
    // changes by 50 * (1 - 2) = -50, and the point once 50 from the centre is now 100 from 50,
    // still at 150.
    _offset += (around - centre) * (1 - next / _zoom);
    _zoom = next;
    update();
}

void ImageZoomView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(imageRect(), _image);
}

void ImageZoomView::wheelEvent(QWheelEvent* event)
{
    // An ordinary wheel notch reports 120, a factor of 1.2; half a notch gives about 1.095, and
    // turning back divides.
    const qreal steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(1.2, steps), event->position());
    event->accept();
}

void ImageZoomView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    _pressed = true;
    _dragged = false;
    _pressAt = _lastAt = event->position();
}

void ImageZoomView::mouseMoveEvent(QMouseEvent* event)
{
    if (!_pressed)
        return;
    // The distance is horizontal plus vertical: a move of 3 and 3 is still a click, 4 and 3 starts
    // a drag.
    if (!_dragged && (event->position() - _pressAt).manhattanLength() > kDragThreshold)
        _dragged = true;
    if (_dragged) {
        _offset += event->position() - _lastAt;
        update();
    }
    // Followed even before the drag begins, so the image does not jump by the threshold distance.
    _lastAt = event->position();
}

void ImageZoomView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !_pressed)
        return;
    _pressed = false;
    if (!_dragged) {
        if (ModalOverlay* overlay = ModalOverlay::holding(this))
            overlay->close();
    }
}

}  // namespace client
