/*
 * Paints the account tab's icons from vector strokes, so one set of coordinates serves different
 * sizes and colours. accountGlyph prepares a transparent, antialiased pixmap and scales the
 * painter before draw paints the chosen shape; accountIcon wraps that pixmap in a QIcon.
 */
#include "client/view/pages/account/account_glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace client {
namespace {

// Drawn on a 24 × 24 grid.
void draw(QPainter& p, AccountGlyph glyph, const QColor& color)
{
    // The width is in grid units and scales with the painter: at size 48 the factor is 2 and a
    // stroke is 4 pixels wide.
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case AccountGlyph::notification: {
        QPainterPath bell;
        bell.moveTo(6, 17);
        bell.lineTo(6, 11);
        bell.cubicTo(6, 7, 8.5, 5, 12, 5);
        bell.cubicTo(15.5, 5, 18, 7, 18, 11);
        bell.lineTo(18, 17);
        // Closing adds the edge from (18, 17) back to (6, 17); the rim line drawn next overhangs
        // it by 2 units on both sides.
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawLine(QPointF(4, 17), QPointF(20, 17));
        p.drawLine(QPointF(10.5, 20), QPointF(13.5, 20));
        break;
    }
    case AccountGlyph::assignment:
        p.drawRoundedRect(QRectF(5, 4, 14, 17), 2, 2);
        p.drawLine(QPointF(9, 10), QPointF(15, 10));
        p.drawLine(QPointF(9, 14), QPointF(15, 14));
        p.drawLine(QPointF(10, 3), QPointF(14, 3));
        break;
    case AccountGlyph::book:
        p.drawRoundedRect(QRectF(5, 3, 14, 18), 1.5, 1.5);
        p.drawLine(QPointF(8, 3), QPointF(8, 21));
        break;
    case AccountGlyph::article:
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
        for (qreal y : {9.0, 12.5, 16.0})
            p.drawLine(QPointF(8, y), QPointF(16, y));
        break;
    case AccountGlyph::information:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        p.drawPoint(QPointF(12, 7.5));
        break;
    case AccountGlyph::contact:
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.drawEllipse(QPointF(9, 10.5), 2, 2);
        p.drawLine(QPointF(6, 15.5), QPointF(12, 15.5));
        p.drawLine(QPointF(14, 10), QPointF(18, 10));
        p.drawLine(QPointF(14, 14), QPointF(18, 14));
        break;
    case AccountGlyph::chevron:
        p.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(15, 12), QPointF(9, 18)}));
        break;
    case AccountGlyph::person:
        // Filled without a pen, the shapes keep their exact size, which leaves 1 unit between the
        // head's bottom at 13 and the shoulders' top at 14.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 8.5), 4.5, 4.5);
        // Angles are in sixteenths of a degree, so this is the upper half of the ellipse, from y
        // 14 to 21; the half that would leave the grid is not drawn.
        p.drawChord(QRectF(4, 14, 16, 14), 0, 180 * 16);
        break;
    }
}

}  // namespace

QPixmap accountGlyph(AccountGlyph glyph, const QColor& color, int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined, so it must be cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    draw(p, glyph, color);
    return pixmap;
}

QIcon accountIcon(AccountGlyph glyph, const QColor& color, int size)
{
    return QIcon(accountGlyph(glyph, color, size));
}

}  // namespace client
