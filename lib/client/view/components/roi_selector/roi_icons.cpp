/*
 * Turns a RoiIcon into a QIcon of the wanted size and colour. roiIcon prepares a transparent
 * pixmap at twice the side, scales the painter to the grid and sets the pen; draw then only
 * strokes shapes in grid units, with no knowledge of size or colour.
 */
#include "client/view/components/roi_selector/roi_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace client {
namespace {

// Drawn on a 24 × 24 grid.
void draw(QPainter& p, RoiIcon icon)
{
    switch (icon) {
    case RoiIcon::singleView:
        p.drawRoundedRect(QRectF(4, 5, 16, 14), 2, 2);
        break;
    case RoiIcon::tiledView:
        // i % 2 picks the column and i / 2 the row: i = 3 gives the square from (13, 13) to (20,
        // 20).
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(4 + (i % 2) * 9, 4 + (i / 2) * 9, 7, 7));
        break;
    case RoiIcon::eye:
    case RoiIcon::eyeOff: {
        QPainterPath eye;
        eye.moveTo(2, 12);
        // A quadratic curve goes only halfway to its control point, so the lids peak at y 7 and
        // 17, not 2 and 22.
        eye.quadTo(12, 2, 22, 12);
        eye.quadTo(12, 22, 2, 12);
        p.drawPath(eye);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (icon == RoiIcon::eyeOff)
            p.drawLine(QPointF(4, 20), QPointF(20, 4));
        break;
    }
    case RoiIcon::clock:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 12), QPointF(12, 6.5));
        p.drawLine(QPointF(12, 12), QPointF(16, 14));
        break;
    case RoiIcon::save:
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
        p.drawRect(QRectF(8, 4, 8, 5));
        p.drawRect(QRectF(7, 13, 10, 7));
        break;
    case RoiIcon::request:
        p.drawRoundedRect(QRectF(3, 7, 18, 13), 2, 2);
        p.drawEllipse(QPointF(12, 13.5), 3.5, 3.5);
        p.drawLine(QPointF(9, 7), QPointF(10, 4.5));
        p.drawLine(QPointF(10, 4.5), QPointF(14, 4.5));
        p.drawLine(QPointF(14, 4.5), QPointF(15, 7));
        break;
    case RoiIcon::arrowUp:
        p.drawLine(QPointF(6, 15), QPointF(12, 9));
        p.drawLine(QPointF(12, 9), QPointF(18, 15));
        break;
    case RoiIcon::arrowDown:
        p.drawLine(QPointF(6, 9), QPointF(12, 15));
        p.drawLine(QPointF(12, 15), QPointF(18, 9));
        break;
    case RoiIcon::exitFullScreen:
        for (const QPointF corner : {QPointF(9, 9), QPointF(15, 9), QPointF(9, 15), QPointF(15, 15)}) {
            // The signs point away from the centre: the corner (9, 9) gets arms to (4, 9) and (9,
            // 4).
            const double sx = corner.x() < 12 ? -1 : 1;
            const double sy = corner.y() < 12 ? -1 : 1;
            p.drawLine(corner, corner + QPointF(sx * 5, 0));
            p.drawLine(corner, corner + QPointF(0, sy * 5));
        }
        break;
    }
}

}  // namespace

QIcon roiIcon(RoiIcon icon, int side, const QColor& ink)
{
    const qreal ratio = 2;
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is scaled too: its width of 2 grid units becomes 3 at side 36.
    p.scale(side / 24.0, side / 24.0);
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    draw(p, icon);
    // Painting has to end before the pixmap is handed to the icon, as the painter would otherwise
    // still be active on it.
    p.end();
    return QIcon(pixmap);
}

}  // namespace client
