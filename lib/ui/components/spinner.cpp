/*
 * Draws a busy ring whose angle comes from the time its ticker has run. Each tick only asks for a
 * repaint, and paintEvent() works out the turn; showing and hiding the widget start and stop the
 * ticker.
 */
#include "ui/components/spinner.h"

#include "ui/components/glyph_icon.h"

#include <QPainter>

namespace client {

Spinner::Spinner(int side, const QColor& ink, qreal stroke, Clock* clock, QWidget* parent)
    : QWidget(parent), _ink(ink), _stroke(stroke)
{
    setFixedSize(side, side);
    if (clock)
        _ticker = std::make_unique<AnimationTicker>(*clock, [this](qint64) { update(); });
}

Spinner::~Spinner() = default;

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Without a ticker the ring stays at its starting angle.
    const double turn = _ticker ? cycleValue(_ticker->elapsedMs(), kTurnMs) : 0;
    paintBusyRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), _ink, _stroke, turn);
}

// Turns only while someone can see it.
void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (_ticker)
        _ticker->start();
}

void Spinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (_ticker)
        _ticker->stop();
}

}  // namespace client
