/*
 * Draws a text and a sheared translucent copy over it. The first show records the clock and starts
 * the frame timer; each tick turns elapsed time into _t and asks for a repaint, which derives the
 * copy's angle from _t.
 */
#include "ui/starter/pavonis_text.h"

#include <QPainter>
#include <QTransform>

#include <cmath>
#include <numbers>

namespace shell {

PavonisText::PavonisText(QString text, QColor color, int fontSize, client::Clock& clock, QWidget* parent)
    : QWidget(parent), _text(std::move(text)), _color(color), _fontSize(fontSize), _clock(clock), _frames(clock)
{
    setObjectName(QStringLiteral("pavonisText"));
    setFixedSize(sizeHint());
}

QFont PavonisText::_font() const
{
    QFont f = font();
    f.setPixelSize(_fontSize);
    return f;
}

QSize PavonisText::sizeHint() const
{
    const QFontMetrics m(_font());
    return {m.horizontalAdvance(_text) + 8, m.height()};
}

qreal PavonisText::value() const
{
    // Fast at first: t = 0.5 already gives 1 - 0.03125 = 0.96875.
    return 1 + std::pow(_t - 1, 5);
}

qreal PavonisText::shearAngle() const
{
    return value() * std::numbers::pi / 30;
}

void PavonisText::showEvent(QShowEvent* event)
{
    // Negative means never shown, so hiding and showing again does not replay the animation.
    if (_startMs < 0) {
        _startMs = _clock.elapsedMs();
        _frames.start(kFrameMs, [this] { _tick(); }, true);
    }
    QWidget::showEvent(event);
}

void PavonisText::_tick()
{
    // Capped because a frame may come late: 816 ms would give 1.02.
    _t = std::min<qreal>(1.0, static_cast<qreal>(_clock.elapsedMs() - _startMs) / kDurationMs);
    if (_t >= 1.0)
        _frames.stop();
    update();
}

void PavonisText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(_font());
    const QFontMetrics m(_font());
    const QSizeF size(m.horizontalAdvance(_text), m.height());
    p.translate(width() / 2.0 - size.width() / 2, height() / 2.0 - size.height() / 2);
    const QRectF box(QPointF(0, 0), size);
    p.setPen(_color);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, _text);
    QColor copy = _color;
    copy.setAlpha(88);
    p.setPen(copy);
    // Combined with the translation, so the box's top edge stays put and lower points move left,
    // by about 0.105 pixels per pixel of depth at 6 degrees.
    p.setTransform(QTransform().shear(-std::tan(shearAngle()), 0), true);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, _text);
}

}  // namespace shell
