#pragma once

// The maker's mark, painted: a ring with the tail of a "Q", in one colour. The
// pictures of the brand (the loading view's mark, the avatars of the about pages)
// are drawn from it, so the App ships no picture files for them.

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace client {

// The mark in `tint`, centred in `box` and as large as fits.
void paintBrandMark(QPainter& painter, const QRectF& box, const QColor& tint);

// A square picture of `side` logical pixels: `background` with the white mark on it.
[[nodiscard]] QPixmap brandPicture(int side, const QColor& background, qreal devicePixelRatio = 1);

}  // namespace client
