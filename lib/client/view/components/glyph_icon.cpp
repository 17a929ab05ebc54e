/*
 * Paints a named glyph in one colour onto a transparent pixmap. glyphPixmap sets up the pixmap and
 * a round-ended pen, then one switch case strokes the shape through two helpers that scale 24-unit
 * coordinates to the wanted side; drawCorners serves the two full-screen glyphs. glyphIcon wraps
 * the result for widgets that take an icon.
 */
#include "client/view/components/glyph_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace client {
namespace {

// Four corner brackets pointing out of the box, or into it.
void drawCorners(QPainter& p, const QRectF& r, bool inward)
{
    const qreal l = r.width() * 0.32;
    // The two arrays go by the same index: each direction points from its corner into the box.
    const QPointF corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    const QPointF dirs[] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        // Inward brackets move the vertex in by one arm length and turn the arms back, so they end
        // on the box's edge. For a box from 4.8 to 19.2 the arm is 4.608: the first vertex sits at
        // 9.408 and its arms reach back to 4.8.
        const QPointF c = inward ? corners[i] + QPointF(dirs[i].x() * l, dirs[i].y() * l) : corners[i];
        const qreal sx = inward ? -dirs[i].x() : dirs[i].x();
        const qreal sy = inward ? -dirs[i].y() : dirs[i].y();
        p.drawPolyline(QPolygonF{c + QPointF(sx * l, 0), c, c + QPointF(0, sy * l)});
    }
}

}  // namespace

QPixmap glyphPixmap(Glyph glyph, int side, const QColor& ink, qreal devicePixelRatio)
{
    // Side 24 at ratio 2 gives 48 × 48 real pixels. With the ratio set before painting starts, the
    // drawing code still works in 0 to 24.
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;
    // Side 24 gives a pen of 2; below 16.8 the floor of 1.4 keeps lines visible.
    const qreal w = std::max<qreal>(1.4, s / 12);
    p.setPen(QPen(ink, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Drawn on a 24-unit grid.
    const auto at = [s](qreal x, qreal y) { return QPointF(x * s / 24, y * s / 24); };
    const auto box = [s](qreal x, qreal y, qreal bw, qreal bh) {
        return QRectF(x * s / 24, y * s / 24, bw * s / 24, bh * s / 24);
    };
    switch (glyph) {
    case Glyph::back:
        p.drawPolyline(QPolygonF{at(15, 5), at(8, 12), at(15, 19)});
        break;
    case Glyph::close:
        p.drawLine(at(6, 6), at(18, 18));
        p.drawLine(at(18, 6), at(6, 18));
        break;
    case Glyph::chevronRight:
        p.drawPolyline(QPolygonF{at(9, 5), at(16, 12), at(9, 19)});
        break;
    case Glyph::check:
        p.drawPolyline(QPolygonF{at(5, 12.5), at(10, 17.5), at(19, 7)});
        break;
    case Glyph::info:
        p.drawEllipse(box(3, 3, 18, 18));
        p.drawLine(at(12, 11), at(12, 17));
        // The round cap turns this point into a dot as wide as the pen.
        p.drawPoint(at(12, 7.5));
        break;
    case Glyph::language: {
        // A character and a Latin letter side by side.
        QFont f = p.font();
        f.setPixelSize(static_cast<int>(s * 0.5));
        f.setBold(true);
        p.setFont(f);
        p.drawText(box(1, 2, 12, 14), Qt::AlignCenter, QStringLiteral("文"));
        p.drawText(box(11, 8, 12, 14), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case Glyph::globe:
        p.drawEllipse(box(3, 3, 18, 18));
        p.drawEllipse(box(8, 3, 8, 18));
        p.drawLine(at(3, 12), at(21, 12));
        break;
    case Glyph::envelope:
        p.drawRoundedRect(box(3, 6, 18, 13), s / 24, s / 24);
        p.drawPolyline(QPolygonF{at(3.5, 7), at(12, 13.5), at(20.5, 7)});
        break;
    case Glyph::route:
        // Two stops joined by a winding way.
        p.drawEllipse(box(3, 3, 5, 5));
        p.drawEllipse(box(16, 16, 5, 5));
        p.drawPolyline(QPolygonF{at(8, 5.5), at(17, 5.5), at(17, 12), at(7, 12), at(7, 18.5), at(16, 18.5)});
        break;
    case Glyph::location: {
        QPainterPath pin;
        pin.moveTo(at(12, 21.5));
        pin.cubicTo(at(6, 15), at(5, 12), at(5, 9.5));
        // The arc starts at nine o'clock, (5, 9.5), where the first curve ended, and runs
        // clockwise over the top to (19, 9.5), where the mirrored curve takes over.
        pin.arcTo(box(5, 2.5, 14, 14), 180, -180);
        pin.cubicTo(at(19, 12), at(18, 15), at(12, 21.5));
        p.drawPath(pin);
        p.drawEllipse(box(9.5, 7, 5, 5));
        break;
    }
    case Glyph::play:
        p.setBrush(ink);
        p.drawPolygon(QPolygonF{at(6.7, 4.8), at(6.7, 19.2), at(19.2, 12)});
        break;
    case Glyph::pause:
        p.setBrush(ink);
        p.drawRect(box(6.2, 4.8, 2.9, 14.4));
        p.drawRect(box(14.9, 4.8, 2.9, 14.4));
        break;
    case Glyph::fullScreen:
        drawCorners(p, box(4.8, 4.8, 14.4, 14.4), false);
        break;
    case Glyph::exitFullScreen:
        drawCorners(p, box(4.8, 4.8, 14.4, 14.4), true);
        break;
    case Glyph::refresh: {
        const QRectF ring = box(4.8, 4.8, 14.4, 14.4);
        QPainterPath arc;
        // Moving to the arc's start first avoids a line from the origin. The sweep of 300 from 60
        // degrees ends at three o'clock, (19.2, 12), leaving the gap at the upper right.
        arc.arcMoveTo(ring, 60);
        arc.arcTo(ring, 60, 300);
        p.drawPath(arc);
        const QPointF end = arc.pointAtPercent(1);
        // Here at() scales offsets from the arc's end, which works because it only multiplies.
        p.drawPolyline(QPolygonF{end + at(-3.84, -0.48), end, end + at(-0.48, -3.84)});
        break;
    }
    }
    return pixmap;
}

QIcon glyphIcon(Glyph glyph, int side, const QColor& ink)
{
    return QIcon(glyphPixmap(glyph, side, ink));
}

}  // namespace client
