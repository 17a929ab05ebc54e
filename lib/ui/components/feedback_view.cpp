/*
 * Shrinks a child widget and lets it grow back by driving one value from 0 to 1 and back. tap()
 * starts the run and the frame timer; _frame works out the value from the clock's elapsed time,
 * not from a count of frames, so late frames do not slow the run. _setValue stores it and asks the
 * effect to repaint, and the effect reads scale() from the view.
 */
#include "ui/components/feedback_view.h"

#include <QGraphicsEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace client {
namespace {

constexpr qint64 kFrameMs = 16;

// Draws the child scaled about its centre.
class ScaleEffect final : public QGraphicsEffect {
public:
    explicit ScaleEffect(const FeedbackView* view) : _view(view) {}

protected:
    void draw(QPainter* painter) override
    {
        const qreal s = _view->scale();
        if (s == 1) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
        const QRectF box(offset, pixmap.deviceIndependentSize());
        const QPointF c = box.center();
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Scales about c: with c at x = 50 and s = 0.9, x = 0 lands at 5 and x = 100 at 95.
        painter->translate(c);
        painter->scale(s, s);
        painter->translate(-c);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    const FeedbackView* _view;
};

}  // namespace

FeedbackView::FeedbackView(QWidget* child, qreal factor, qint64 durationMs, Clock& clock, std::function<void()> onTap,
                           std::function<void()> onEnd, QWidget* parent)
    : QWidget(parent),
      _child(child),
      _factor(factor),
      _durationMs(std::max<qint64>(1, durationMs)),
      _clock(clock),
      _onTap(std::move(onTap)),
      _onEnd(std::move(onEnd)),
      _effect(new ScaleEffect(this)),
      _timer(clock)
{
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // The child takes ownership of the effect.
    child->setGraphicsEffect(_effect);
}

void FeedbackView::tap()
{
    _run = Run::forward;
    // A tap during a run shrinks on from the current value, so the drawing does not jump.
    _runFrom = _value;
    _runStarted = _clock.elapsedMs();
    if (!_timer.isActive())
        _timer.start(kFrameMs, [this] { _frame(); }, true);
    // Without waiting for the animation.
    if (_onTap)
        _onTap();
}

void FeedbackView::_frame()
{
    // _durationMs is kept at 1 or more, so the division is defined.
    const auto stepSince = [this](qint64 started) {
        return static_cast<qreal>(_clock.elapsedMs() - started) / static_cast<qreal>(_durationMs);
    };
    if (_run == Run::forward) {
        if (_runFrom + stepSince(_runStarted) < 1) {
            _setValue(_runFrom + stepSince(_runStarted));
            return;
        }
        // The way back starts when the way there ended, not at this frame.
        _runStarted += static_cast<qint64>((1 - _runFrom) * static_cast<qreal>(_durationMs));
        // With a duration of 100 ms and a start at 0.5, the way there takes 50 ms, so a frame at
        // 70 ms already shows 0.8.
        _runFrom = 1;
        _run = Run::reverse;
    }
    // Not an else: one late frame may finish the shrinking and the growth together.
    if (_run == Run::reverse) {
        _setValue(std::max<qreal>(0, _runFrom - stepSince(_runStarted)));
        if (_value <= 0) {
            // The run is settled before _onEnd, so a tap() made there starts a fresh one.
            _run = Run::idle;
            _timer.stop();
            if (_onEnd)
                _onEnd();
        }
    }
}

void FeedbackView::_setValue(qreal value)
{
    if (value == _value)
        return;
    _value = value;
    _effect->update();
}

void FeedbackView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    _pressed = true;
    event->accept();
}

void FeedbackView::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the view cancels the tap.
    const bool tapped = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    _pressed = false;
    event->accept();
    if (tapped)
        tap();
}

}  // namespace client
