#pragma once

// A rectangle on the 640 × 480 display canvas, kept as its four edges. QRectF keeps
// a width instead of the right edge, which can move an edge by a rounding step and
// break the exact conversions to device pixels.

#include <QRectF>
#include <QString>

namespace client {

struct DisplayRect final {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    bool operator==(const DisplayRect&) const = default;

    [[nodiscard]] double width() const { return right - left; }
    [[nodiscard]] double height() const { return bottom - top; }
    [[nodiscard]] bool isZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }

    [[nodiscard]] QRectF toQRectF() const { return QRectF(QPointF(left, top), QPointF(right, bottom)); }
    [[nodiscard]] static DisplayRect fromQRectF(const QRectF& r) { return {r.left(), r.top(), r.right(), r.bottom()}; }

    // "Rect.fromLTRB(245.0, 165.0, 395.0, 315.0)", as log lines show it.
    [[nodiscard]] QString toString() const;
};

}  // namespace client
