/*
 * Paints a shaded disc with a centred letter, reading the colour from the palette at each paint so
 * that a new theme shows.
 */
#include "ui/shell/brand_icon.h"

#include <QPainter>

namespace shell {

BrandIcon::BrandIcon(int diameter, QWidget* parent) : QWidget(parent)
{
    setFixedSize(diameter, diameter);
}

void BrandIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel less on each side keeps the smoothed edge inside: a diameter of 60 gives a disc
    // 59 wide.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(r.topLeft(), r.bottomRight());
    const QColor primary = palette().color(QPalette::Highlight);
    fill.setColorAt(0, primary.lighter(130));
    fill.setColorAt(1, primary.darker(130));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(r);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(qMax(8, height() / 2));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("Q"));
}

}  // namespace shell
