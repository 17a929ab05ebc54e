/*
 * Paints a fixed-size round picture in layers: shadow rings, then a white disc, then the picture
 * clipped to a smaller circle. The order matters, since each layer covers the inner edge of the
 * one before.
 */
#include "ui/components/circle_image.h"

#include <QPainter>
#include <QPainterPath>

namespace client {

CircleImage::CircleImage(QPixmap image, int diameter, std::optional<QColor> shadowColor, QWidget* parent)
    : QWidget(parent), _image(std::move(image)), _diameter(diameter), _shadow(std::move(shadowColor))
{
    setObjectName(QStringLiteral("circleImage"));
    setFixedSize(diameter + 2 * kShadowMargin, diameter + 2 * kShadowMargin);
}

QColor CircleImage::shadowColor() const
{
    return _shadow.value_or(QColor(0x9E, 0x9E, 0x9E, 77));
}

void CircleImage::setShadowColor(std::optional<QColor> color)
{
    _shadow = std::move(color);
    update();
}

void CircleImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF disc(kShadowMargin, kShadowMargin, _diameter, _diameter);

    // The shadow: rings fading outwards from the disc's edge.
    QColor shade = shadowColor();
    const int baseAlpha = shade.alpha();
    p.setBrush(Qt::NoBrush);
    // Goes from the outermost ring inwards with rising alpha: from a base of 77, ring 6 gets 77 *
    // 1 / 7 = 11 and ring 1 gets 77 * 6 / 7 = 66.
    for (int i = kShadowMargin; i > 0; --i) {
        shade.setAlpha(baseAlpha * (kShadowMargin - i + 1) / (kShadowMargin + 1));
        p.setPen(QPen(shade, 1));
        // The half pixel centres the one-pixel pen, so ring 1 starts exactly at the disc's edge.
        p.drawEllipse(disc.adjusted(-i + 0.5, -i + 0.5, i - 0.5, i - 0.5));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(disc);

    const QRectF inner = disc.adjusted(kRingWidth, kRingWidth, -kRingWidth, -kRingWidth);
    // A null picture leaves the bare white disc and would otherwise give a zero size to divide by.
    if (_image.isNull())
        return;
    QPainterPath clip;
    clip.addEllipse(inner);
    p.setClipPath(clip);
    // Cover: the shorter side fills the circle, the longer one is cut.
    const QSizeF source = _image.deviceIndependentSize();
    // With an inner circle of 74 and a 100 by 50 picture, the scale is max(0.74, 1.48), so 148 by
    // 74 is drawn.
    const qreal scale = std::max(inner.width() / source.width(), inner.height() / source.height());
    const QSizeF drawn = source * scale;
    // The target is in logical pixels, the source rectangle in the pixmap's own device pixels.
    p.drawPixmap(QRectF(inner.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), _image,
                 QRectF(QPointF(0, 0), _image.size()));
}

}  // namespace client
