/*
 * Draws the mark from proportions of the largest centred square, so it keeps its shape at any
 * size; brandPicture paints it in white on a filled pixmap.
 */
#include "ui/components/brand_mark.h"

#include <QPainter>

#include <algorithm>

namespace client {

void paintBrandMark(QPainter& painter, const QRectF& box, const QColor& tint)
{
    const qreal side = std::min(box.width(), box.height());
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    const qreal stroke = side * 0.12;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(tint, stroke, Qt::SolidLine, Qt::RoundCap));
    // For a side of 100 the ring runs from 16 to 84 with a stroke of 12, so its outer edge lies at
    // 10, and the tail goes from 60 to 88.
    const QRectF ring = square.adjusted(side * 0.16, side * 0.16, -side * 0.16, -side * 0.16);
    painter.drawEllipse(ring);
    painter.drawLine(QPointF(ring.center().x() + side * 0.1, ring.center().y() + side * 0.1),
                     QPointF(square.right() - side * 0.12, square.bottom() - side * 0.12));
    painter.restore();
}

QPixmap brandPicture(int side, const QColor& background, qreal devicePixelRatio)
{
    // The pixmap is sized in device pixels while painting stays in logical ones: side 40 at ratio
    // 2 gives 80 by 80.
    QPixmap picture(QSize(side, side) * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(background);
    QPainter p(&picture);
    paintBrandMark(p, QRectF(0, 0, side, side).adjusted(side * 0.15, side * 0.15, -side * 0.15, -side * 0.15),
                   Qt::white);
    return picture;
}

}  // namespace client
