/*
 * Fits a picture into a box once, in the constructor, and converts between marker percentages and
 * box pixels from that fitted rectangle. The marker offset is added when drawing and subtracted
 * when placing, so the two directions must change together.
 */
#include "model/floor_plan_geometry.h"

#include <algorithm>
#include <cmath>

namespace client {

FloorPlanGeometry::FloorPlanGeometry(QSizeF box, std::optional<QSize> imageSize, double band) : _box(box)
{
    const double areaWidth = box.width() - band;
    const double areaHeight = box.height() - band;
    const bool stated = imageSize && imageSize->width() >= 1 && imageSize->height() >= 1;
    const double w = stated ? imageSize->width() : areaWidth;
    const double h = stated ? imageSize->height() : areaHeight;
    // A 436 by 336 box with band 36 leaves 400 by 300. An 800 by 400 image gives ratios 0.5 and
    // 0.75, so it is drawn 400 by 200 with its top at 50. Without a stated size, both ratios are
    // 1. The guard avoids dividing by zero when the box is no larger than the band.
    _scale = w > 0 && h > 0 ? std::min(areaWidth / w, areaHeight / h) : 1;
    const double drawnWidth = w * _scale;
    const double drawnHeight = h * _scale;
    _picture = QRectF((areaWidth - drawnWidth) / 2, (areaHeight - drawnHeight) / 2, drawnWidth, drawnHeight);
}

QPointF FloorPlanGeometry::markerTopLeft(QPointF percent) const
{
    return {_picture.x() + _picture.width() * percent.x() / 100 + kMarkerOffset,
            _picture.y() + _picture.height() * percent.y() / 100 + kMarkerOffset};
}

QRectF FloorPlanGeometry::markerRect(QPointF percent) const
{
    return {markerTopLeft(percent), QSizeF(kMarkerSize, kMarkerSize)};
}

std::optional<QPointF> FloorPlanGeometry::placeAt(QPointF point) const
{
    if (!hasArea())
        return std::nullopt;
    const double px = std::clamp(point.x(), _picture.left(), _picture.right());
    const double py = std::clamp(point.y(), _picture.top(), _picture.bottom());
    // On that 400 by 200 picture at (0, 50), a press at (212, 150) gives (50, 44). A press at x 0
    // would give -3 and is clamped to 0.
    const double x = std::clamp((px - _picture.x() - kMarkerOffset) * 100 / _picture.width(), 0.0, 100.0);
    const double y = std::clamp((py - _picture.y() - kMarkerOffset) * 100 / _picture.height(), 0.0, 100.0);
    return QPointF(toHundredths(x), toHundredths(y));
}

std::optional<QPointF> FloorPlanGeometry::dragBy(QPointF percent, QPointF delta) const
{
    if (!hasArea())
        return std::nullopt;
    // A drag is a difference, so no marker offset applies: 4 pixels across a width of 400 add 1
    // percent.
    return QPointF(std::clamp(percent.x() + delta.x() * 100 / _picture.width(), 0.0, 100.0),
                   std::clamp(percent.y() + delta.y() * 100 / _picture.height(), 0.0, 100.0));
}

double FloorPlanGeometry::toHundredths(double value)
{
    return std::round(value * 100) / 100;
}

}  // namespace client
