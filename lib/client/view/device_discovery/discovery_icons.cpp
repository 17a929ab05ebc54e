/*
 * Paints the discovery screens' icons from plain lines, boxes and paths. The drawing code works in
 * grid units and knows nothing of the final size; the pixmap function sets up scale, pixel ratio
 * and smoothing before calling it, and the icon function wraps that pixmap. A new icon needs a
 * value in the enum and a case in the switch, or it comes out blank.
 */
#include "client/view/device_discovery/discovery_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace client {
namespace {

// Every icon is drawn on a 24 by 24 grid.
void paintIcon(QPainter& p, DiscoveryIcon icon, const QColor& ink)
{
    // The pen width is in grid units too, so strokes grow with the icon: 2 units become 4 logical
    // pixels at a side of 48.
    QPen pen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case DiscoveryIcon::search:
    case DiscoveryIcon::searchOff:
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
        // Both search icons share the lens and handle; this one adds the slash.
        if (icon == DiscoveryIcon::searchOff)
            p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    case DiscoveryIcon::wifiOff: {
        for (int ring = 0; ring < 3; ++ring) {
            const qreal r = 4 + ring * 5;
            // Qt measures arcs in sixteenths of a degree, counterclockwise from three o'clock, so
            // this covers 45 to 135 degrees, the top quarter. The radii are 4, 9 and 14 around
            // (12, 19).
            p.drawArc(QRectF(12 - r, 19 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
        }
        // Filled just for the dot at the arcs' common centre.
        p.setBrush(ink);
        p.drawEllipse(QPointF(12, 19), 1.2, 1.2);
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    }
    case DiscoveryIcon::plus:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case DiscoveryIcon::devices:
        p.drawRoundedRect(QRectF(3, 5, 13, 10), 1.5, 1.5);
        p.drawLine(QPointF(6, 18), QPointF(13, 18));
        p.drawRoundedRect(QRectF(17, 8, 4, 10), 1, 1);
        break;
    case DiscoveryIcon::pinFilled:
    case DiscoveryIcon::pinOutlined: {
        QPainterPath head;
        head.moveTo(8, 3);
        head.lineTo(16, 3);
        head.lineTo(15, 10);
        head.lineTo(18, 14);
        head.lineTo(6, 14);
        head.lineTo(9, 10);
        head.closeSubpath();
        // Without this the brush stays empty from the top of the function, which leaves the
        // outlined pin hollow.
        if (icon == DiscoveryIcon::pinFilled)
            p.setBrush(ink);
        p.drawPath(head);
        p.drawLine(QPointF(12, 14), QPointF(12, 21));
        break;
    }
    // Both names give the same drawing.
    case DiscoveryIcon::edit:
    case DiscoveryIcon::pencil: {
        QPainterPath pencil;
        pencil.moveTo(4, 20);
        pencil.lineTo(5, 15);
        pencil.lineTo(16, 4);
        pencil.lineTo(20, 8);
        pencil.lineTo(9, 19);
        pencil.closeSubpath();
        p.drawPath(pencil);
        p.drawLine(QPointF(14, 6), QPointF(18, 10));
        break;
    }
    case DiscoveryIcon::trash:
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawLine(QPointF(9, 6), QPointF(10, 3));
        p.drawLine(QPointF(10, 3), QPointF(14, 3));
        p.drawLine(QPointF(14, 3), QPointF(15, 6));
        p.drawRoundedRect(QRectF(6, 6, 12, 15), 1.5, 1.5);
        p.drawLine(QPointF(10, 10), QPointF(10, 17));
        p.drawLine(QPointF(14, 10), QPointF(14, 17));
        break;
    case DiscoveryIcon::badge:
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.drawEllipse(QPointF(9, 11), 2, 2);
        p.drawLine(QPointF(6, 16), QPointF(12, 16));
        p.drawLine(QPointF(14, 10), QPointF(18, 10));
        p.drawLine(QPointF(14, 14), QPointF(18, 14));
        break;
    case DiscoveryIcon::network:
        p.drawRoundedRect(QRectF(9, 3, 6, 5), 1, 1);
        p.drawRoundedRect(QRectF(3, 16, 6, 5), 1, 1);
        p.drawRoundedRect(QRectF(15, 16, 6, 5), 1, 1);
        p.drawLine(QPointF(12, 8), QPointF(12, 12));
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
        p.drawLine(QPointF(6, 12), QPointF(6, 16));
        p.drawLine(QPointF(18, 12), QPointF(18, 16));
        break;
    }
}

}  // namespace

QPixmap discoveryPixmap(DiscoveryIcon icon, int side, const QColor& ink, qreal devicePixelRatio)
{
    // A side of 24 at ratio 2 allocates 48 by 48 device pixels. Because the ratio is set before
    // the painter starts, painting is in logical units, and the scale below needs the side alone.
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap holds undefined pixels until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 24.0, side / 24.0);
    paintIcon(p, icon, ink);
    return pixmap;
}

QIcon discoveryIcon(DiscoveryIcon icon, int side, const QColor& ink)
{
    return QIcon(discoveryPixmap(icon, side, ink));
}

}  // namespace client
