#pragma once

// Where a floor plan's picture and its markers go inside a box, and where a press or
// a drag puts a marker. Shared by every view that shows or edits markers; no widget.
//
// Markers are stored in percent (0 to 100) of the picture's width and height from
// its top-left corner. A marker is a kMarkerSize disc whose top-left corner is drawn
// kMarkerOffset pixels right of and below its stored point, so a marker at 100 %
// reaches kMarkerBand pixels past the picture's right and bottom edges. The picture
// is fitted into the box less a band of that width at the right and bottom, which
// keeps every stored position from 0 to 100 % inside the box; band 0 fits it into
// the whole box. All lengths are logical pixels of the box.

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <optional>

namespace client {

class FloorPlanGeometry final {
public:
    static constexpr double kMarkerSize = 24;
    static constexpr double kMarkerOffset = 12;
    static constexpr double kMarkerBand = kMarkerSize + kMarkerOffset;

    // `imageSize`: the plan's stated pixel size; without one (or with a side below 1)
    // the picture takes the whole area the band leaves. The picture is scaled by the
    // smaller ratio of area to stated size and centred in that area.
    FloorPlanGeometry(QSizeF box, std::optional<QSize> imageSize, double band = kMarkerBand);

    [[nodiscard]] QSizeF box() const { return _box; }
    // The rectangle the picture is stretched into (box coordinates).
    [[nodiscard]] QRectF picture() const { return _picture; }
    [[nodiscard]] double scale() const { return _scale; }
    // False when the picture would be drawn with no width or height: then no press
    // or drag places a marker.
    [[nodiscard]] bool hasArea() const { return _picture.width() > 0 && _picture.height() > 0; }

    // The top-left corner of a marker stored at `percent`, and its disc.
    [[nodiscard]] QPointF markerTopLeft(QPointF percent) const;
    [[nodiscard]] QRectF markerRect(QPointF percent) const;

    // The position a press at `point` gives: the point clamped onto the picture, less
    // the marker offset, in percent clamped to 0–100 and rounded to hundredths (half
    // away from zero). The marker's corner lands on the press except within the
    // offset of the left and top edges. None without area.
    [[nodiscard]] std::optional<QPointF> placeAt(QPointF point) const;
    // A marker at `percent` moved by `delta` pixels, each coordinate clamped to
    // 0–100, not rounded. None without area.
    [[nodiscard]] std::optional<QPointF> dragBy(QPointF percent, QPointF delta) const;

    // Two decimals, half away from zero (0.125 → 0.13, -0.125 → -0.13).
    [[nodiscard]] static double toHundredths(double value);

private:
    QSizeF _box;
    QRectF _picture;
    double _scale = 1;
};

}  // namespace client
