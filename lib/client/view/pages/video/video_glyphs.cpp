/*
 * Draws the video control icons from proportions of the requested side, inside a box that leaves a
 * fifth of the side free at each edge. videoGlyphIcon prepares a double-density pixmap and paints
 * the glyph, leaving the two full-screen shapes to drawCorners.
 */
#include "client/view/pages/video/video_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace client {
namespace {

// Draws an L at each corner of r, with arms 0.32 of its width. For a 12-unit box at (4, 4), the
// first outward L has its vertex at (4, 4); inward, the vertex moves to (7.84, 7.84) and the arms
// run back to the box's edges.
void drawCorners(QPainter& p, const QRectF& r, bool inward)
{
    const qreal l = r.width() * 0.32;
    const QPointF corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    const QPointF dirs[] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        const QPointF c = inward ? corners[i] + QPointF(dirs[i].x() * l, dirs[i].y() * l) : corners[i];
        const qreal sx = inward ? -dirs[i].x() : dirs[i].x();
        const qreal sy = inward ? -dirs[i].y() : dirs[i].y();
        p.drawPolyline(QPolygonF{c + QPointF(sx * l, 0), c, c + QPointF(0, sy * l)});
    }
}

}  // namespace

QIcon videoGlyphIcon(VideoGlyph glyph, int side, const QColor& ink)
{
    const qreal ratio = 2;
    QPixmap pixmap(QSize(side, side) * ratio);
    // Set before the painter opens, so drawing uses logical units: a side of 20 has 40 pixels but
    // coordinates from 0 to 20.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = side;
    const QRectF box(w * 0.2, w * 0.2, w * 0.6, w * 0.6);
    // The floor of 1.5 applies below a side of 18; a side of 24 gives 2.
    p.setPen(QPen(ink, std::max(1.5, w / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (glyph) {
    case VideoGlyph::play: {
        p.setBrush(ink);
        p.drawPolygon(QPolygonF{box.topLeft() + QPointF(w * 0.08, 0), box.bottomLeft() + QPointF(w * 0.08, 0),
                                QPointF(box.right(), box.center().y())});
        break;
    }
    case VideoGlyph::pause:
        p.setBrush(ink);
        p.drawRect(QRectF(box.left() + w * 0.06, box.top(), w * 0.12, box.height()));
        p.drawRect(QRectF(box.right() - w * 0.18, box.top(), w * 0.12, box.height()));
        break;
    case VideoGlyph::fullScreen:
        drawCorners(p, box, false);
        break;
    case VideoGlyph::exitFullScreen:
        drawCorners(p, box, true);
        break;
    case VideoGlyph::refresh: {
        QPainterPath arc;
        // Without this move the path would start with a line from the origin. The arc runs 300
        // degrees counter-clockwise from 60 and ends at the box's right middle, leaving a
        // 60-degree gap.
        arc.arcMoveTo(box, 60);
        arc.arcTo(box, 60, 300);
        p.drawPath(arc);
        const QPointF end = arc.pointAtPercent(1);
        p.drawPolyline(QPolygonF{end + QPointF(-w * 0.16, -w * 0.02), end, end + QPointF(-w * 0.02, -w * 0.16)});
        break;
    }
    }
    return QIcon(pixmap);
}

}  // namespace client
