/*
 * Describes each tab's glyph as vector paths on a common grid and paints them into a transparent
 * pixmap of the wanted size. The outlines are drawn first, then the solid parts, both in one
 * opaque colour; a translucent colour is applied once at the end over the whole picture.
 * appTabIcon() repeats this at several sizes.
 */
#include "ui/shell/app_tab_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace shell {
namespace {

constexpr qreal kGrid = 24.0;  // the glyphs are drawn on a 24-unit square
constexpr qreal kStroke = 2.0;

// Two paths because they are painted differently: filling the outlines as well would turn the
// clipboard or the cylinder into a solid block.
struct Glyph {
    QPainterPath stroked;  // drawn with a round 2-unit pen
    QPainterPath filled;
};

Glyph projectListGlyph()
{
    // A clipboard holding a list.
    Glyph g;
    g.stroked.addRoundedRect(QRectF(4.5, 4, 15, 17.5), 2, 2);
    // Each row has a dot centred at x = 8 and a line from 11 to 16; the round caps extend the line
    // by half the pen, so it shows from 10 to 17.
    for (const qreal y : {10.0, 14.0, 18.0}) {
        g.stroked.moveTo(11, y);
        g.stroked.lineTo(16, y);
        g.filled.addEllipse(QPointF(8, y), 1.2, 1.2);
    }
    g.filled.addRoundedRect(QRectF(8.5, 2, 7, 4), 1.2, 1.2);
    return g;
}

Glyph deviceHomeGlyph()
{
    // The instrument: a camera body with its lens on a tripod.
    Glyph g;
    g.stroked.addRoundedRect(QRectF(3, 4, 18, 11), 2.5, 2.5);
    g.stroked.addEllipse(QPointF(12, 9.5), 3, 3);
    g.stroked.moveTo(12, 15);
    g.stroked.lineTo(12, 18);
    g.stroked.moveTo(12, 18);
    g.stroked.lineTo(7, 22);
    g.stroked.moveTo(12, 18);
    g.stroked.lineTo(17, 22);
    g.filled.addEllipse(QPointF(18, 6.8), 1, 1);
    return g;
}

Glyph dataCenterGlyph()
{
    // A database: a cylinder of three layers.
    Glyph g;
    // The ellipse is widest at its middle, y = 2.5 + 5.5 / 2 = 5.25, which is where the side lines
    // start.
    const QRectF top(4, 2.5, 16, 5.5);
    g.stroked.addEllipse(top);
    g.stroked.moveTo(4, 5.25);
    g.stroked.lineTo(4, 18.75);
    g.stroked.moveTo(20, 5.25);
    g.stroked.lineTo(20, 18.75);
    for (const qreal y : {9.5, 16.0}) {
        // For y = 9.5 the band runs from 6.75 to 12.25. A sweep of 180 degrees from the left end
        // goes counter-clockwise through the bottom, so only the front half of the ring is drawn;
        // arcMoveTo() avoids a joining line from the previous shape.
        const QRectF band(4, y - 2.75, 16, 5.5);
        g.stroked.arcMoveTo(band, 180);
        g.stroked.arcTo(band, 180, 180);
    }
    return g;
}

Glyph otherGlyph()
{
    // More: four tiles.
    Glyph g;
    for (const qreal x : {3.5, 13.5}) {
        for (const qreal y : {3.5, 13.5})
            g.filled.addRoundedRect(QRectF(x, y, 7, 7), 1.8, 1.8);
    }
    return g;
}

Glyph glyphOf(AppTab tab)
{
    switch (tab) {
    case AppTab::projectList:
        return projectListGlyph();
    case AppTab::wyHome:
        return deviceHomeGlyph();
    case AppTab::dataCenter:
        return dataCenterGlyph();
    case AppTab::mine:
        return otherGlyph();
    }
    return {};
}

}  // namespace

QPixmap appTabGlyph(AppTab tab, const QColor& color, int size, qreal devicePixelRatio)
{
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // A size of 24 at a ratio of 1.5 gives 36 device pixels, while the painter still counts 24
    // logical ones.
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Lets the glyphs keep their grid units: at size 48 one unit is 2 logical pixels and the pen
    // becomes 4 wide.
    p.scale(size / kGrid, size / kGrid);
    // Opaque first: overlapping parts must not add up; the colour's alpha comes after.
    QColor ink = color;
    ink.setAlpha(255);
    const Glyph glyph = glyphOf(tab);
    p.setPen(QPen(ink, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(glyph.stroked);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(glyph.filled);
    if (color.alpha() < 255) {
        p.resetTransform();
        // Keeps what is drawn and multiplies its alpha by the fill's; the fill's black never
        // shows. With a colour alpha of 128, a solid pixel ends at 128 and an edge pixel of 100 at
        // about 50.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(QRectF(0, 0, size, size), QColor(0, 0, 0, color.alpha()));
    }
    return pixmap;
}

QIcon appTabIcon(AppTab tab, const QColor& color)
{
    QIcon icon;
    // QIcon shrinks a pixmap to fit but does not enlarge it, so several sizes are supplied.
    for (const int size : {18, 22, 24, 32, 48})
        icon.addPixmap(appTabGlyph(tab, color, size));
    return icon;
}

}  // namespace shell
