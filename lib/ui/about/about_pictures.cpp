/*
 * Draws the pictures of the about pages in code, for any requested size.
 */
#include "ui/about/about_pictures.h"

#include "ui/components/brand_mark.h"

#include <QPainter>

namespace app {

QPixmap appIconPicture(int side)
{
    return client::brandPicture(side, QColor(0x00, 0x52, 0xD9), 2);
}

QPixmap siteIconPicture(int side)
{
    return client::brandPicture(side, QColor(0x62, 0x32, 0xFF), 2);
}

void paintHeaderPicture(QPainter& painter, const QRectF& box)
{
    // The brush, pen, clip and render hint set below must not leak into the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(box);
    QLinearGradient sky(box.topLeft(), box.bottomRight());
    sky.setColorAt(0, QColor(0xC9, 0xDD, 0xFF));
    sky.setColorAt(1, QColor(0xE8, 0xE0, 0xFF));
    painter.fillRect(box, sky);
    // Soft rings of the mark across the drawing.
    painter.setBrush(Qt::NoBrush);
    // Each ring is wider and fainter: at height 150 the radii are 75, 142.5, 210 and 277.5, with
    // alpha from 90 down to 36. The clip cuts off what passes the box.
    for (int i = 0; i < 4; ++i) {
        painter.setPen(QPen(QColor(255, 255, 255, 90 - 18 * i), 10));
        const qreal r = box.height() * (0.5 + 0.45 * i);
        painter.drawEllipse(QPointF(box.right() - box.height() * 0.6, box.top() + box.height() * 0.35), r, r);
    }
    painter.restore();
}

}  // namespace app
