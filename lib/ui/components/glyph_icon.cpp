/*
 * Paints small line drawings on a 24 × 24 grid and hands them out as pixmaps, icons or labels.
 * paintGlyph prepares a transparent pixmap, scales the painter so the grid fills the wanted side,
 * sets the pen and calls the drawing function it was given; glyphPixmap passes it the switch in
 * draw, and glyphIcon and glyphLabel wrap the result. Because paintGlyph makes a fresh painter per
 * pixmap, a drawing may change pen, brush or font and leave them changed. The ink is baked into
 * the pixels, so another colour means painting again. paintBusyRing stands apart: it works on the
 * caller's painter, in the caller's units, and restores its state.
 */
#include "ui/components/glyph_icon.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace client {
namespace {

using P = QPointF;
using R = QRectF;

// Four corner brackets pointing out of the box, or into it.
void drawCorners(QPainter& p, const R& r, bool inward)
{
    // The arm length comes from the width alone and serves both axes, which suits a square box: a
    // side of 14.4 gives arms of about 4.6.
    const qreal l = r.width() * 0.32;
    // corners and dirs run in the same order, clockwise from the top left. Each direction leads
    // from its corner into the box, so reordering one array means reordering the other.
    const P corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    const P dirs[] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        // For inward brackets the bend moves one arm length into the box on both axes and the arms
        // run back out to the edges. With the box at 4.8, the first bend lies near (9.4, 9.4) and
        // its arms end at x = 4.8 and y = 4.8.
        const P c = inward ? corners[i] + P(dirs[i].x() * l, dirs[i].y() * l) : corners[i];
        const qreal sx = inward ? -dirs[i].x() : dirs[i].x();
        const qreal sy = inward ? -dirs[i].y() : dirs[i].y();
        // One polyline through the bend, rather than two lines, lets the pen's round join shape
        // the corner.
        p.drawPolyline(QPolygonF{c + P(sx * l, 0), c, c + P(0, sy * l)});
    }
}

// Every glyph is drawn on a 24 × 24 grid.
void draw(QPainter& p, Glyph glyph, const QColor& ink)
{
    // There is no default case, so a compiler that checks switches over enums can report a new
    // Glyph without a drawing. At run time such a value would draw nothing and leave the pixmap
    // transparent.
    switch (glyph) {
    case Glyph::back:
        p.drawPolyline(QPolygonF{P(15, 5), P(8, 12), P(15, 19)});
        break;
    case Glyph::close:
        p.drawLine(P(6, 6), P(18, 18));
        p.drawLine(P(18, 6), P(6, 18));
        break;
    case Glyph::chevronRight:
        p.drawPolyline(QPolygonF{P(9, 5), P(16, 12), P(9, 19)});
        break;
    case Glyph::chevronUp:
        p.drawPolyline(QPolygonF{P(6, 15), P(12, 9), P(18, 15)});
        break;
    case Glyph::chevronDown:
        p.drawPolyline(QPolygonF{P(6, 9), P(12, 15), P(18, 9)});
        break;
    case Glyph::check:
        p.drawPolyline(QPolygonF{P(5, 12.5), P(10, 17.5), P(19, 7)});
        break;
    case Glyph::plus:
        p.drawLine(P(12, 5), P(12, 19));
        p.drawLine(P(5, 12), P(19, 12));
        break;
    case Glyph::info:
        p.drawEllipse(R(3, 3, 18, 18));
        p.drawLine(P(12, 11), P(12, 17));
        // A point takes the pen's width and round cap, so it shows as a round dot as thick as the
        // lines.
        p.drawPoint(P(12, 7.5));
        break;
    case Glyph::error:
        p.drawEllipse(R(3, 3, 18, 18));
        p.drawLine(P(12, 7.5), P(12, 13));
        p.drawPoint(P(12, 16.5));
        break;
    case Glyph::language: {
        // A character and a Latin letter side by side.
        QFont f = p.font();
        // The size is in grid units, as the painter is already scaled: at a side of 48 these 12
        // units cover 24 logical pixels.
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.drawText(R(1, 2, 12, 14), Qt::AlignCenter, QStringLiteral("文"));
        p.drawText(R(11, 8, 12, 14), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case Glyph::globe:
        p.drawEllipse(R(3, 3, 18, 18));
        p.drawEllipse(R(8, 3, 8, 18));
        p.drawLine(P(3, 12), P(21, 12));
        break;
    case Glyph::envelope:
        p.drawRoundedRect(R(3, 6, 18, 13), 1, 1);
        p.drawPolyline(QPolygonF{P(3.5, 7), P(12, 13.5), P(20.5, 7)});
        break;
    case Glyph::route:
        // Two stops joined by a winding way.
        p.drawEllipse(R(3, 3, 5, 5));
        p.drawEllipse(R(16, 16, 5, 5));
        p.drawPolyline(QPolygonF{P(8, 5.5), P(17, 5.5), P(17, 12), P(7, 12), P(7, 18.5), P(16, 18.5)});
        break;
    case Glyph::location: {
        QPainterPath pin;
        pin.moveTo(P(12, 21.5));
        // The left side rises from the tip to (5, 9.5), which is where the arc's 180° point lies.
        // The arc then runs clockwise over the top to (19, 9.5), and the last curve mirrors the
        // first back to the tip.
        pin.cubicTo(P(6, 15), P(5, 12), P(5, 9.5));
        pin.arcTo(R(5, 2.5, 14, 14), 180, -180);
        pin.cubicTo(P(19, 12), P(18, 15), P(12, 21.5));
        p.drawPath(pin);
        p.drawEllipse(R(9.5, 7, 5, 5));
        break;
    }
    case Glyph::network:
        p.drawRoundedRect(R(9, 3, 6, 5), 1, 1);
        p.drawRoundedRect(R(3, 16, 6, 5), 1, 1);
        p.drawRoundedRect(R(15, 16, 6, 5), 1, 1);
        p.drawLine(P(12, 8), P(12, 12));
        p.drawLine(P(6, 12), P(18, 12));
        p.drawLine(P(6, 12), P(6, 16));
        p.drawLine(P(18, 12), P(18, 16));
        break;
    case Glyph::devices:
        p.drawRoundedRect(R(3, 5, 13, 10), 1.5, 1.5);
        p.drawLine(P(6, 18), P(13, 18));
        p.drawRoundedRect(R(17, 8, 4, 10), 1, 1);
        break;
    case Glyph::wifiOff:
        // Three arcs share the centre (12, 19) with radii 4, 9 and 14. Each spans 90° from 45° to
        // 135°, so they open upwards; drawArc takes its angles in sixteenths of a degree, hence
        // the factor 16.
        for (int ring = 0; ring < 3; ++ring) {
            const qreal r = 4 + ring * 5;
            p.drawArc(R(12 - r, 19 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
        }
        // The brush is filled just for the dot at the arcs' centre and cleared again, so it can't
        // affect a shape added after it.
        p.setBrush(ink);
        p.drawEllipse(P(12, 19), 1.2, 1.2);
        p.setBrush(Qt::NoBrush);
        p.drawLine(P(4, 4), P(20, 20));
        break;
    case Glyph::contact:
        // A card with a head and two lines.
        p.drawRoundedRect(R(3, 5, 18, 14), 2, 2);
        p.drawEllipse(P(9, 10.5), 2, 2);
        p.drawLine(P(6, 15.5), P(12, 15.5));
        p.drawLine(P(14, 10), P(18, 10));
        p.drawLine(P(14, 14), P(18, 14));
        break;
    case Glyph::person:
        // The figure is solid, so the pen is switched off; otherwise its stroke would widen both
        // shapes by half the pen's width on every side.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(P(12, 8.5), 4.5, 4.5);
        // The chord takes the upper half of an ellipse centred on (12, 21), which gives shoulders
        // from y = 14 down to a flat edge at y = 21.
        p.drawChord(R(4, 14, 16, 14), 0, 180 * 16);
        break;
    case Glyph::notification: {
        QPainterPath bell;
        bell.moveTo(6, 17);
        bell.lineTo(6, 11);
        bell.cubicTo(6, 7, 8.5, 5, 12, 5);
        bell.cubicTo(15.5, 5, 18, 7, 18, 11);
        bell.lineTo(18, 17);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawLine(P(4, 17), P(20, 17));
        p.drawLine(P(10.5, 20), P(13.5, 20));
        break;
    }
    case Glyph::assignment:
        p.drawRoundedRect(R(5, 4, 14, 17), 2, 2);
        p.drawLine(P(9, 10), P(15, 10));
        p.drawLine(P(9, 14), P(15, 14));
        p.drawLine(P(10, 3), P(14, 3));
        break;
    case Glyph::folder: {
        QPainterPath folder;
        folder.moveTo(3, 7);
        folder.lineTo(3, 19);
        folder.lineTo(21, 19);
        folder.lineTo(21, 9);
        folder.lineTo(12, 9);
        folder.lineTo(10, 6);
        folder.lineTo(4, 6);
        // The path starts at (3, 7) and its last point is (4, 6), so closing it cuts the top left
        // corner at a slant.
        folder.closeSubpath();
        p.drawPath(folder);
        break;
    }
    case Glyph::link:
        p.drawRoundedRect(R(2.5, 9, 10, 6), 3, 3);
        p.drawRoundedRect(R(11.5, 9, 10, 6), 3, 3);
        p.drawLine(P(8.5, 12), P(15.5, 12));
        break;
    case Glyph::alarm:
        p.drawPolygon(QPolygonF{P(12, 4), P(21, 20), P(3, 20)});
        p.drawLine(P(12, 10), P(12, 14.5));
        p.drawPoint(P(12, 17.5));
        break;
    case Glyph::paperclip: {
        QPainterPath clip;
        clip.moveTo(15.5, 7);
        clip.lineTo(15.5, 16);
        // Negative sweeps turn clockwise on screen. This one runs from (15.5, 16) round the bottom
        // to (8.5, 16); the next goes over the top, and the last makes the smaller inner bend.
        // Where a line stops short of an arc's start, arcTo joins the two with a straight piece.
        clip.arcTo(R(8.5, 12.5, 7, 7), 0, -180);
        clip.lineTo(8.5, 6.5);
        clip.arcTo(R(8.5, 3, 5, 5), 180, -180);
        clip.lineTo(13.5, 15);
        clip.arcTo(R(10.5, 13.5, 3, 3), 0, -180);
        clip.lineTo(10.5, 8);
        p.drawPath(clip);
        break;
    }
    case Glyph::book:
        p.drawRoundedRect(R(5, 3, 14, 18), 1.5, 1.5);
        p.drawLine(P(8, 3), P(8, 21));
        break;
    case Glyph::article:
        p.drawRoundedRect(R(4, 4, 16, 16), 2, 2);
        for (qreal y : {9.0, 12.5, 16.0})
            p.drawLine(P(8, y), P(16, y));
        break;
    case Glyph::search:
    case Glyph::searchOff:
        p.drawEllipse(P(10, 10), 6, 6);
        // The circle's edge on this diagonal is near 14.24, so the handle starts just outside it
        // and its round cap closes the gap.
        p.drawLine(P(14.5, 14.5), P(20, 20));
        if (glyph == Glyph::searchOff)
            p.drawLine(P(3, 3), P(21, 21));
        break;
    case Glyph::pencil: {
        QPainterPath pencil;
        pencil.moveTo(4, 20);
        pencil.lineTo(5, 15);
        pencil.lineTo(16, 4);
        pencil.lineTo(20, 8);
        pencil.lineTo(9, 19);
        pencil.closeSubpath();
        p.drawPath(pencil);
        p.drawLine(P(14, 6), P(18, 10));
        break;
    }
    case Glyph::trash:
        p.drawLine(P(4, 6), P(20, 6));
        p.drawPolyline(QPolygonF{P(9, 6), P(10, 3), P(14, 3), P(15, 6)});
        p.drawRoundedRect(R(6, 6, 12, 15), 1.5, 1.5);
        p.drawLine(P(10, 10), P(10, 17));
        p.drawLine(P(14, 10), P(14, 17));
        break;
    case Glyph::pinFilled:
    case Glyph::pinOutlined: {
        QPainterPath head;
        head.moveTo(8, 3);
        head.lineTo(16, 3);
        head.lineTo(15, 10);
        head.lineTo(18, 14);
        head.lineTo(6, 14);
        head.lineTo(9, 10);
        head.closeSubpath();
        // Both pins share one outline; the filled one differs only in the brush, which has to be
        // set before the path is drawn.
        if (glyph == Glyph::pinFilled)
            p.setBrush(ink);
        p.drawPath(head);
        p.drawLine(P(12, 14), P(12, 21));
        break;
    }
    case Glyph::lockOpen:
    case Glyph::lockClosed: {
        p.drawRoundedRect(R(P(5, 11), P(19, 21)), 2, 2);
        QPainterPath shackle;
        shackle.moveTo(8, 11);
        shackle.lineTo(8, 7);
        // The arc goes from (8, 7) over the top to (16, 7). Only the closed lock adds the right
        // leg down to y = 11, the upper edge of the body; the open one ends in the air.
        shackle.arcTo(R(P(8, 3), P(16, 11)), 180, -180);
        if (glyph == Glyph::lockClosed)
            shackle.lineTo(16, 11);
        p.drawPath(shackle);
        break;
    }
    case Glyph::save:
        p.drawRoundedRect(R(4, 4, 16, 16), 2, 2);
        p.drawRect(R(8, 4, 8, 5));
        p.drawRect(R(7, 13, 10, 7));
        break;
    case Glyph::camera:
        p.drawRoundedRect(R(3, 7, 18, 13), 2, 2);
        p.drawEllipse(P(12, 13.5), 3.5, 3.5);
        p.drawPolyline(QPolygonF{P(9, 7), P(10, 4.5), P(14, 4.5), P(15, 7)});
        break;
    case Glyph::clock:
        p.drawEllipse(P(12, 12), 9, 9);
        p.drawLine(P(12, 12), P(12, 6.5));
        p.drawLine(P(12, 12), P(16, 14));
        break;
    case Glyph::hourglass:
        p.drawLine(P(6, 3.5), P(18, 3.5));
        p.drawLine(P(6, 20.5), P(18, 20.5));
        p.drawPolyline(QPolygonF{P(7.5, 3.5), P(7.5, 7), P(12, 12), P(16.5, 7), P(16.5, 3.5)});
        p.drawPolyline(QPolygonF{P(7.5, 20.5), P(7.5, 17), P(12, 12), P(16.5, 17), P(16.5, 20.5)});
        break;
    case Glyph::eye:
    case Glyph::eyeOff: {
        QPainterPath eye;
        eye.moveTo(2, 12);
        // A quadratic curve gets halfway to its control point, so control heights of 2 and 22 put
        // the lids at y = 7 and y = 17. That leaves room for the circle, which spans 9 to 15.
        eye.quadTo(12, 2, 22, 12);
        eye.quadTo(12, 22, 2, 12);
        p.drawPath(eye);
        p.drawEllipse(P(12, 12), 3, 3);
        if (glyph == Glyph::eyeOff)
            p.drawLine(P(4, 20), P(20, 4));
        break;
    }
    case Glyph::target:
        p.drawEllipse(P(12, 12), 8, 8);
        p.drawEllipse(P(12, 12), 3.5, 3.5);
        // Each tick reaches from 10.5 to 6.5 units from the centre and so crosses the outer ring,
        // whose radius is 8. The first pair is spelled out as std::pair so that the type of the
        // braced list can be deduced.
        for (const auto& [a, b] : {std::pair{P(12, 1.5), P(12, 5.5)}, {P(12, 18.5), P(12, 22.5)},
                                   {P(1.5, 12), P(5.5, 12)}, {P(18.5, 12), P(22.5, 12)}})
            p.drawLine(a, b);
        break;
    case Glyph::radar:
        p.drawEllipse(P(12, 12), 9, 9);
        p.drawEllipse(P(12, 12), 5, 5);
        p.drawLine(P(12, 12), P(18.4, 5.6));
        p.drawPoint(P(12, 12));
        p.drawPoint(P(9, 16));
        break;
    case Glyph::sliders:
        for (int i = 0; i < 3; ++i) {
            const qreal y = 6 + i * 6;
            // The middle knob sits to the right and the other two to the left. The rail stops 2.5
            // units, the knob's radius, on either side, so no line shows through the hollow knob:
            // the middle row has rails from 3 to 12.5 and from 17.5 to 21.
            const qreal knob = i == 1 ? 15 : 8;
            p.drawLine(P(3, y), P(knob - 2.5, y));
            p.drawLine(P(knob + 2.5, y), P(21, y));
            p.drawEllipse(P(knob, y), 2.5, 2.5);
        }
        break;
    case Glyph::gauge:
        // The box is centred on (12, 14), so the half circle ends on the base line drawn next, and
        // the needle starts from the same centre.
        p.drawArc(R(3, 5, 18, 18), 0, 180 * 16);
        p.drawLine(P(3, 14), P(21, 14));
        p.drawLine(P(12, 14), P(16.5, 8.5));
        break;
    case Glyph::gamepad:
        p.drawRoundedRect(R(2.5, 7, 19, 11), 5, 5);
        p.drawLine(P(7.5, 10), P(7.5, 15));
        p.drawLine(P(5, 12.5), P(10, 12.5));
        p.drawPoint(P(15.5, 11));
        p.drawPoint(P(18, 13.5));
        break;
    case Glyph::bulb: {
        QPainterPath glass;
        glass.moveTo(9, 16);
        glass.cubicTo(9, 13.5, 5.5, 12, 5.5, 8.5);
        // The arc's box is centred on (12, 8.5) with radius 6.5, so its ends at x = 5.5 and x =
        // 18.5 meet the two side curves without a step.
        glass.arcTo(R(5.5, 2, 13, 13), 180, -180);
        glass.cubicTo(18.5, 12, 15, 13.5, 15, 16);
        glass.closeSubpath();
        p.drawPath(glass);
        p.drawLine(P(9.5, 19), P(14.5, 19));
        p.drawLine(P(10.5, 22), P(13.5, 22));
        break;
    }
    case Glyph::battery:
        p.drawRoundedRect(R(2.5, 7, 17, 10), 2, 2);
        p.drawLine(P(21.5, 10.5), P(21.5, 13.5));
        // The outline and the terminal are already drawn, so the brush fills just the charge bar.
        p.setBrush(ink);
        p.drawRect(R(5.5, 10, 7, 4));
        break;
    case Glyph::image:
        p.drawRoundedRect(R(3, 4, 18, 16), 2, 2);
        p.drawEllipse(P(8.5, 9.5), 1.8, 1.8);
        p.drawPolyline(QPolygonF{P(4, 18), P(10, 12.5), P(14, 16), P(16.5, 13.5), P(20, 17)});
        break;
    case Glyph::stop:
        p.drawRoundedRect(R(6, 6, 12, 12), 1.5, 1.5);
        break;
    case Glyph::power:
        // A ring open at the top, where the bar stands.
        p.drawArc(R(4, 4.5, 16, 16), 125 * 16, 290 * 16);
        p.drawLine(P(12, 2.5), P(12, 11));
        break;
    case Glyph::wifi:
        for (int ring = 0; ring < 3; ++ring) {
            const qreal r = 4 + ring * 5;
            p.drawArc(R(12 - r, 19 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
        }
        p.setBrush(ink);
        p.drawEllipse(P(12, 19), 1.2, 1.2);
        break;
    case Glyph::upload:
        p.drawPolyline(QPolygonF{P(7, 9), P(12, 4), P(17, 9)});
        p.drawLine(P(12, 4), P(12, 16));
        p.drawPolyline(QPolygonF{P(4, 15), P(4, 20), P(20, 20), P(20, 15)});
        break;
    case Glyph::cube:
        p.drawPolygon(QPolygonF{P(12, 2.5), P(20.5, 7), P(20.5, 17), P(12, 21.5), P(3.5, 17), P(3.5, 7)});
        p.drawPolyline(QPolygonF{P(3.5, 7), P(12, 11.5), P(20.5, 7)});
        p.drawLine(P(12, 11.5), P(12, 21.5));
        break;
    case Glyph::cloud: {
        QPainterPath cloud;
        cloud.moveTo(7, 19);
        // Three clockwise arcs make the left, top and right bulges, with arcTo adding a short line
        // wherever one doesn't start at the last one's end. The first begins and the last ends at
        // y = 19, so closing the path gives a flat base.
        cloud.arcTo(R(2, 10, 9, 9), 270, -180);
        cloud.arcTo(R(6, 4, 11, 11), 160, -150);
        cloud.arcTo(R(13, 9.5, 9.5, 9.5), 100, -190);
        cloud.closeSubpath();
        p.drawPath(cloud);
        break;
    }
    case Glyph::gear:
        p.drawEllipse(P(12, 12), 3, 3);
        p.drawEllipse(P(12, 12), 7, 7);
        for (int i = 0; i < 8; ++i) {
            // Eight teeth stand 45° apart, each a short spoke from the outer ring at radius 7 out
            // to 9.5.
            const qreal a = i * M_PI / 4;
            p.drawLine(P(12 + 7 * std::cos(a), 12 + 7 * std::sin(a)), P(12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a)));
        }
        break;
    case Glyph::play:
        p.setBrush(ink);
        p.drawPolygon(QPolygonF{P(7, 5), P(7, 19), P(19, 12)});
        break;
    case Glyph::pause:
        p.setBrush(ink);
        p.drawRect(R(6.2, 4.8, 2.9, 14.4));
        p.drawRect(R(14.9, 4.8, 2.9, 14.4));
        break;
    case Glyph::refresh: {
        const R ring(4.8, 4.8, 14.4, 14.4);
        QPainterPath arc;
        // Moves to the arc's start without drawing. Otherwise arcTo would first draw a line from
        // the path's default start at (0, 0).
        arc.arcMoveTo(ring, 60);
        arc.arcTo(ring, 60, 300);
        p.drawPath(arc);
        // The 300° sweep from 60° ends at 360°, the three o'clock point (19.2, 12). Taking the
        // point from the path keeps the arrowhead attached if the ring or the angles change.
        const P end = arc.pointAtPercent(1);
        p.drawPolyline(QPolygonF{end + P(-3.84, -0.48), end, end + P(-0.48, -3.84)});
        break;
    }
    case Glyph::fullScreen:
        drawCorners(p, R(4.8, 4.8, 14.4, 14.4), false);
        break;
    case Glyph::exitFullScreen:
        drawCorners(p, R(4.8, 4.8, 14.4, 14.4), true);
        break;
    case Glyph::singleView:
        p.drawRoundedRect(R(4, 5, 16, 14), 2, 2);
        break;
    case Glyph::tiledView:
        for (int i = 0; i < 4; ++i)
            p.drawRect(R(4 + (i % 2) * 9, 4 + (i / 2) * 9, 7, 7));
        break;
    }
}

}  // namespace

// Here `draw` is the caller's function, which hides the glyph switch of the same name. It is
// called once, before this function returns.
QPixmap paintGlyph(int side, const QColor& ink, const std::function<void(QPainter&)>& draw, qreal devicePixelRatio)
{
    // The pixmap holds side × ratio device pixels, 40 × 40 for side 20 at ratio 2. Setting the
    // ratio before the painter opens lets the rest of the code count in logical pixels.
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's pixels are undefined until filled, and the drawings leave most of them
    // untouched.
    pixmap.fill(Qt::transparent);
    // With no side there is nothing to paint on, and the pen's width below divides by side.
    if (side <= 0)
        return pixmap;
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 24.0, side / 24.0);
    // Two grid units, but never thinner than 1.4 pixels on small icons.
    p.setPen(QPen(ink, std::max(2.0, 1.4 * 24 / side), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    draw(p);
    return pixmap;
}

QPixmap glyphPixmap(Glyph glyph, int side, const QColor& ink, qreal devicePixelRatio)
{
    // Capturing ink by reference is enough because paintGlyph runs the lambda before it returns; a
    // drawing kept for later would need a copy.
    return paintGlyph(side, ink, [glyph, &ink](QPainter& p) { draw(p, glyph, ink); }, devicePixelRatio);
}

QIcon glyphIcon(Glyph glyph, int side, const QColor& ink)
{
    // The icon gets this one pixmap, painted at the default ratio of 2.
    return QIcon(glyphPixmap(glyph, side, ink));
}

QLabel* glyphLabel(Glyph glyph, int side, const QColor& ink, QWidget* parent)
{
    // The parent owns the label; with a null parent that falls to the caller.
    auto* label = new QLabel(parent);
    label->setPixmap(glyphPixmap(glyph, side, ink));
    return label;
}

void paintBusyRing(QPainter& p, const QRectF& box, const QColor& ink, qreal stroke, double turn)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, stroke, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The stroke lies half on each side of the arc, so moving the arc in by half a stroke keeps
    // the ring's outer edge within the box.
    const qreal inset = stroke / 2;
    // Qt counts sixteenths of a degree, counter-clockwise from three o'clock.
    const int start = static_cast<int>((90 - 360 * turn) * 16);
    p.drawArc(box.adjusted(inset, inset, -inset, -inset), start, 270 * 16);
    p.restore();
}

}  // namespace client
