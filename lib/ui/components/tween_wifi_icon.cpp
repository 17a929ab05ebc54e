/*
 * Animates a Wi-Fi icon by mapping elapsed time to one of three icons. The ticker runs between the
 * show and hide events, its callback stores the current icon, and paintEvent draws that from a dot
 * and arcs.
 */
#include "ui/components/tween_wifi_icon.h"

#include "ui/components/int_tween_sequence.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace client {

WifiIcon wifiIconAt(qint64 elapsedMs)
{
    // Hold one bar, ramp up, hold full, ramp down: weights 1, 2, 1, 2 of the cycle.
    static const IntTweenSequence sequence({{0, 0, 1}, {0, 2, 2}, {2, 2, 1}, {2, 0, 2}});
    // The cast relies on the enum's order, 0 to 2. With weights adding up to 6, the ramp up covers
    // about 333 to 1000 ms of the 2000.
    return static_cast<WifiIcon>(sequence.valueAt(cycleValue(elapsedMs, kWifiIconCycleMs)));
}

TweenWifiIcon::TweenWifiIcon(Clock& clock, QWidget* parent)
    : QWidget(parent), _ticker(clock, [this](qint64 elapsedMs) {
          const WifiIcon icon = wifiIconAt(elapsedMs);
          // Repaints on a change of icon, not on each tick.
          if (icon != _icon) {
              _icon = icon;
              update();
          }
      })
{
    setObjectName(QStringLiteral("tweenWifiIcon"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TweenWifiIcon::showEvent(QShowEvent* event)
{
    _ticker.start();
    QWidget::showEvent(event);
}

void TweenWifiIcon::hideEvent(QHideEvent* event)
{
    _ticker.stop();
    QWidget::hideEvent(event);
}

void TweenWifiIcon::paintEvent(QPaintEvent*)
{
    // The dot and up to two arcs above it; the full icon is drawn outlined.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    const QPointF base(width() / 2.0, (height() + side) / 2.0 - side * 0.15);
    const QColor ink = palette().color(QPalette::WindowText);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(base, side * 0.08, side * 0.08);
    // No arc for oneBar, one for twoBars, three for full.
    const int arcs = static_cast<int>(_icon) + (_icon == WifiIcon::full ? 1 : 0);
    for (int i = 1; i <= arcs; ++i) {
        const qreal r = side * (0.1 + 0.19 * i);
        QPainterPath arc;
        // Without this move arcTo would first draw a line from the origin. The arc spans 45° to
        // 135°, centred straight up.
        arc.arcMoveTo(QRectF(base.x() - r, base.y() - r, 2 * r, 2 * r), 45);
        arc.arcTo(QRectF(base.x() - r, base.y() - r, 2 * r, 2 * r), 45, 90);
        p.strokePath(arc, QPen(ink, side * 0.09, Qt::SolidLine, Qt::RoundCap));
    }
}

}  // namespace client
