#include "ui/pages/project/floor_plan_box.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "services/project/floor_plan_image.h"
#include "ui/components/glyph_icon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace client {

FloorPlanBox::FloorPlanBox(FloorPlanImageLoader& loader, QWidget* parent) : QWidget(parent), _loader(loader)
{
    setMinimumHeight(int(FloorPlanGeometry::kMarkerBand) + 1);
}

void FloorPlanBox::setPlan(const std::optional<QString>& publicLink, std::optional<QSize> imageSize)
{
    _imageSize = imageSize;
    update();
    if (publicLink == _link && _state != State::failed)
        return;
    _link = publicLink;
    const quint64 generation = ++_generation;
    _image = QImage();
    if (!publicLink) {
        _setState(State::empty);
        return;
    }
    if (const auto cached = _loader.cached(publicLink)) {
        _image = *cached;
        _setState(State::shown);
        return;
    }
    _setState(State::loading);
    launch(this, _loader.load(publicLink), QStringLiteral("floor plan box"),
           [this, generation](const std::optional<QImage>& image) {
               if (generation != _generation)
                   return;
               _image = image.value_or(QImage());
               _setState(image ? State::shown : State::failed);
           });
}

void FloorPlanBox::setMarkers(QList<FloorPlanBoxMarker> markers)
{
    _markers = std::move(markers);
    update();
}

void FloorPlanBox::setBand(double band)
{
    _band = band;
    update();
}

FloorPlanGeometry FloorPlanBox::geometry() const
{
    return FloorPlanGeometry(QSizeF(size()), _imageSize, _band);
}

void FloorPlanBox::_setState(State state)
{
    _state = state;
    update();
    Q_EMIT stateChanged(state);
}

int FloorPlanBox::_markerAt(QPointF point) const
{
    const FloorPlanGeometry shape = geometry();
    // The topmost (last drawn) first.
    for (qsizetype i = _markers.size() - 1; i >= 0; --i) {
        if (shape.markerRect(_markers[i].percent).contains(point))
            return int(i);
    }
    return -1;
}

void FloorPlanBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF point = event->position();
    Q_EMIT pressed(point);
    const int at = _markerAt(point);
    if (at >= 0)
        _drag = Drag{_markers[at].id, point, _markers[at].percent, _markers[at].percent};
    event->accept();
}

void FloorPlanBox::mouseMoveEvent(QMouseEvent* event)
{
    if (!_drag)
        return;
    const auto marker = std::find_if(_markers.begin(), _markers.end(),
                                     [this](const FloorPlanBoxMarker& m) { return m.id == _drag->id; });
    if (marker == _markers.end() || !marker->draggable)
        return;
    const auto moved = geometry().dragBy(_drag->startPercent, event->position() - _drag->start);
    if (!moved || *moved == _drag->percent)
        return;
    _drag->moved = true;
    _drag->percent = *moved;
    Q_EMIT markerDragged(_drag->id, *moved);
}

void FloorPlanBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !_drag)
        return;
    const Drag drag = *std::exchange(_drag, std::nullopt);
    if (drag.moved)
        Q_EMIT markerReleased(drag.id, drag.percent);
    else
        Q_EMIT markerTapped(drag.id);
}

void FloorPlanBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    QPainterPath clip;
    clip.addRoundedRect(box, 8, 8);
    painter.setClipPath(clip);
    painter.fillRect(box, QColor(0xf2, 0xf3, 0xf5));
    const QColor muted = palette().color(QPalette::PlaceholderText);
    const FloorPlanGeometry shape = geometry();

    if (_state == State::shown && !_image.isNull()) {
        painter.drawImage(shape.picture(), _image);
    } else if (_state == State::loading) {
        const QRectF ring(box.center().x() - 14, box.center().y() - 14, 28, 28);
        paintBusyRing(painter, ring, palette().color(QPalette::Highlight), 3, 0);
    } else {
        const auto& t = l10n::AppL10n::of();
        painter.setPen(muted);
        painter.drawText(box, Qt::AlignCenter, _state == State::failed ? t.imageLoadFailed() : t.noFloorPlan());
    }

    for (const FloorPlanBoxMarker& marker : _markers) {
        const QRectF disc = shape.markerRect(marker.percent);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(marker.color);
        painter.drawEllipse(disc);
        const QPixmap glyph =
            glyphPixmap(marker.device ? Glyph::devices : Glyph::location, 14, Qt::white, devicePixelRatioF());
        painter.drawPixmap(QPointF(disc.center().x() - 7, disc.center().y() - 7), glyph);
    }
}

}  // namespace client
