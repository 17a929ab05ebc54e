#pragma once

// A thinned line holds a low and a high point for every pixel column, so stroking it
// as a line costs a join per point. Drawn instead as one bar per pixel column, from
// the highest to the lowest height the line reaches there, it looks the same and
// costs a rectangle fill per column.

#include <QList>
#include <QPointF>
#include <QRectF>

namespace client {

// `points`: one run in device pixels, x ascending. One bar, one pixel wide, for each
// pixel column the run crosses between `left` and `right`, covering every height the
// run's segments reach there, widened by `halfWidth` up and down; left to right.
[[nodiscard]] QList<QRectF> bandColumns(const QList<QPointF>& points, qreal halfWidth, qreal left, qreal right);

}  // namespace client
