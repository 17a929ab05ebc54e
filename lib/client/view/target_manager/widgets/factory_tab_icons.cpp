/*
 * Paints the factory tab's icons into a pixmap of twice the logical side, mapping grid points
 * through a small lambda rather than scaling the painter.
 */
#include "client/view/target_manager/widgets/factory_tab_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace client {

QPixmap factoryIconPixmap(FactoryIcon icon, int side, const QColor& ink)
{
    constexpr qreal ratio = 2;
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 24-unit grid.
    const qreal u = side / 24.0;
    auto at = [u](qreal x, qreal y) { return QPointF(x * u, y * u); };
    // The painter itself is not scaled, so the pen width needs the factor too: side 48 gives u = 2
    // and a width of 4.
    p.setPen(QPen(ink, 2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (icon) {
    case FactoryIcon::lockOpen:
    case FactoryIcon::lockClosed: {
        p.drawRoundedRect(QRectF(at(5, 11), at(19, 21)), 2 * u, 2 * u);
        QPainterPath shackle;
        shackle.moveTo(at(8, 11));
        shackle.lineTo(at(8, 7));
        // A negative sweep goes clockwise: from (8, 7) over the top at y 3 to (16, 7). The open
        // lock ends there, 4 units above the body; the closed one runs down to it.
        shackle.arcTo(QRectF(at(8, 3), at(16, 11)), 180, -180);
        if (icon == FactoryIcon::lockClosed)
            shackle.lineTo(at(16, 11));
        p.drawPath(shackle);
        break;
    }
    case FactoryIcon::play: {
        p.setBrush(ink);
        p.drawPolygon(QPolygonF{at(8, 5), at(19, 12), at(8, 19)});
        break;
    }
    case FactoryIcon::error:
        p.drawEllipse(QRectF(at(3, 3), at(21, 21)));
        p.drawLine(at(12, 7.5), at(12, 13));
        p.drawPoint(at(12, 16.5));
        break;
    }
    return pixmap;
}

}  // namespace client
