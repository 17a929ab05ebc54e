/*
 * Turns status, signal, connection, cloud and card action values into icons drawn with painter
 * calls, and status values into colours. The icon functions pass a drawing lambda to `painted()`,
 * which has `paintGlyph` run it for the given side and ink. Shapes use fixed coordinates between 1
 * and 23 that do not depend on the side, so a new shape should keep to the same range. The colour
 * is fixed when an icon is painted; another ink needs another icon.
 */
#include "ui/device_home/status_icons.h"

#include "ui/components/glyph_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace client {
namespace {

QIcon painted(int side, const QColor& ink, const std::function<void(QPainter&)>& draw)
{
    return QIcon(paintGlyph(side, ink, draw));
}

void circlingArrows(QPainter& p)
{
    // `drawArc` counts in sixteenths of a degree, anticlockwise from three o'clock. The arcs run
    // from 30 to 180 and from 210 to 360 degrees, leaving two gaps of 30 degrees for the arrow
    // heads.
    p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
    p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
    p.drawPolyline(QPolygonF({{17, 3}, {19, 7}, {15, 8}}));
    // The first head turned by half a circle about the centre (12, 12): (17, 3) becomes (7, 21).
    p.drawPolyline(QPolygonF({{7, 21}, {5, 17}, {9, 16}}));
}

void cloudShape(QPainter& p)
{
    // One outline, clockwise from the lower left: left bulge, top, right bulge, then the flat base
    // drawn by closing the path. `arcTo` takes whole degrees, unlike `drawArc`, and negative spans
    // run clockwise. It joins each arc to the previous end with a straight line.
    QPainterPath path;
    path.moveTo(6, 18);
    path.arcTo(QRectF(2, 10, 8, 8), 270, -180);
    path.arcTo(QRectF(6, 5, 11, 11), 160, -150);
    path.arcTo(QRectF(14, 10, 8, 8), 90, -180);
    path.closeSubpath();
    p.drawPath(path);
}

}  // namespace

// The colours are opaque and independent of the theme. `SettingTab` writes them into a style sheet
// through `name()`, which drops alpha, so a translucent colour would lose its transparency there.
QColor statusColor(StatusColor color)
{
    switch (color) {
    case StatusColor::grey: return QColor(0x9e, 0x9e, 0x9e);
    case StatusColor::orange: return QColor(0xff, 0x98, 0x00);
    case StatusColor::purple: return QColor(0x9c, 0x27, 0xb0);
    case StatusColor::green: return QColor(0x4c, 0xaf, 0x50);
    case StatusColor::yellow: return QColor(0xe0, 0xb0, 0x00);
    case StatusColor::red: return QColor(0xf4, 0x43, 0x36);
    case StatusColor::blue: return QColor(0x21, 0x96, 0xf3);
    case StatusColor::amber: return QColor(0xff, 0xb3, 0x00);
    }
    return QColor(Qt::gray);
}

// A value without a case draws nothing and gives a blank icon.
QIcon statusIcon(StatusIcon icon, const QColor& ink, int side)
{
    return painted(side, ink, [icon](QPainter& p) {
        switch (icon) {
        case StatusIcon::pauseCircle:
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.drawLine(QPointF(10, 8.5), QPointF(10, 15.5));
            p.drawLine(QPointF(14, 8.5), QPointF(14, 15.5));
            break;
        case StatusIcon::sync:
            circlingArrows(p);
            break;
        case StatusIcon::flask:
            p.drawPolyline(QPolygonF({{9, 3}, {9, 9}, {4, 20}, {20, 20}, {15, 9}, {15, 3}}));
            p.drawLine(QPointF(8, 3), QPointF(16, 3));
            // The liquid level. At y = 15 the slanted walls stand at about 6.3 and 17.7, so the
            // line ends just inside them.
            p.drawLine(QPointF(6.5, 15), QPointF(17.5, 15));
            break;
        case StatusIcon::heartMonitor:
            p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
            p.drawPolyline(QPolygonF({{5, 12}, {9, 12}, {11, 8}, {13, 16}, {15, 12}, {19, 12}}));
            break;
        case StatusIcon::wrenchCircle:
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.drawLine(QPointF(9, 15), QPointF(13, 11));
            p.drawEllipse(QRectF(12, 7, 5, 5));
            break;
        }
    });
}

QIcon signalIcon(SignalIcon icon, const QColor& ink, int side)
{
    // There is no three-bar step: a value other than one or two bars lights all four.
    const int bars = icon == SignalIcon::oneBar ? 1 : icon == SignalIcon::twoBars ? 2 : 4;
    return painted(side, ink, [bars, ink](QPainter& p) {
        for (int i = 0; i < 4; ++i) {
            // Heights are 4, 8.5, 13 and 17.5. Subtracting them from 21 puts the bars on a common
            // base line, as y grows downwards.
            const qreal h = 4 + i * 4.5;
            const QRectF bar(3 + i * 5, 21 - h, 3, h);
            // Unlit bars keep their outline, so the full scale stays visible. The brush is set on
            // every pass because it would otherwise carry over from the bar before.
            p.setBrush(i < bars ? QBrush(ink) : QBrush(Qt::NoBrush));
            p.drawRect(bar);
        }
    });
}

QIcon connectionIcon(ConnectionIcon icon, const QColor& ink, int side)
{
    return painted(side, ink, [icon](QPainter& p) {
        switch (icon) {
        case ConnectionIcon::circlingArrows:
            circlingArrows(p);
            break;
        case ConnectionIcon::chainLink:
            // The links overlap between x = 11 and 13, which makes them look joined; the broken
            // chain below leaves a gap from 10 to 14 instead.
            p.drawRoundedRect(QRectF(2, 9, 11, 6), 3, 3);
            p.drawRoundedRect(QRectF(11, 9, 11, 6), 3, 3);
            break;
        case ConnectionIcon::brokenChain:
            p.drawRoundedRect(QRectF(1, 9, 9, 6), 3, 3);
            p.drawRoundedRect(QRectF(14, 9, 9, 6), 3, 3);
            p.drawLine(QPointF(12, 3), QPointF(12, 6));
            p.drawLine(QPointF(12, 18), QPointF(12, 21));
            break;
        case ConnectionIcon::exclamation:
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.drawLine(QPointF(12, 7), QPointF(12, 13.5));
            p.drawPoint(QPointF(12, 17));
            break;
        }
    });
}

QIcon cloudIcon(CloudIcon icon, const QColor& ink, int side)
{
    return painted(side, ink, [icon](QPainter& p) {
        // The cloud is common to all variants and is drawn first, so the mark lies over it.
        cloudShape(p);
        switch (icon) {
        case CloudIcon::plain:
            break;
        case CloudIcon::tick:
            p.drawPolyline(QPolygonF({{9, 13}, {11.5, 15.5}, {15.5, 11}}));
            break;
        case CloudIcon::circlingArrows:
            // Runs from 45 to 315 degrees, leaving the ring open on the right.
            p.drawArc(QRectF(9, 10, 6, 6), 45 * 16, 270 * 16);
            break;
        case CloudIcon::crossedOut:
            p.drawLine(QPointF(3, 3), QPointF(21, 21));
            break;
        }
    });
}

QIcon cardActionIcon(CardAction action, const QColor& ink, int side)
{
    return painted(side, ink, [action, ink](QPainter& p) {
        switch (action) {
        case CardAction::edit:
            p.drawPolygon(QPolygonF({{4, 20}, {5, 15}, {16, 4}, {20, 8}, {9, 19}}));
            p.drawLine(QPointF(14, 6), QPointF(18, 10));
            break;
        case CardAction::qrCode:
            // Three 7 by 7 corner frames, each with a 2 by 2 core; the offset of 2.5 centres it,
            // as 2.5 + 2 + 2.5 = 7.
            for (const QPointF corner : {QPointF(3, 3), QPointF(14, 3), QPointF(3, 14)}) {
                p.drawRect(QRectF(corner, QSizeF(7, 7)));
                p.fillRect(QRectF(corner + QPointF(2.5, 2.5), QSizeF(2, 2)), ink);
            }
            p.fillRect(QRectF(15, 15, 2.5, 2.5), ink);
            p.fillRect(QRectF(18.5, 18.5, 2.5, 2.5), ink);
            break;
        case CardAction::copy:
            p.drawRoundedRect(QRectF(8, 8, 12, 13), 2, 2);
            // The sheet behind is an open line that stops short of the front sheet, so no edge
            // shows through it.
            p.drawPolyline(QPolygonF({{5, 16}, {4, 16}, {4, 3}, {16, 3}, {16, 5}}));
            break;
        }
    });
}

}  // namespace client
