#pragma once

// Tap feedback: a tap shrinks the child to the factor over the duration and lets it
// grow back over the same duration. The tap action runs at once, as the shrinking
// starts; the end action once the child is back to full size. Time comes from the
// clock given, so a fake clock drives it in tests.

#include "base/clock.h"

#include <QWidget>

#include <functional>

class QGraphicsEffect;

namespace client {

enum class FeedMode { scale };

class FeedbackView final : public QWidget {
    Q_OBJECT
public:
    FeedbackView(QWidget* child, qreal factor, qint64 durationMs, Clock& clock, std::function<void()> onTap = {},
                 std::function<void()> onEnd = {}, QWidget* parent = nullptr);

    [[nodiscard]] QWidget* child() const { return _child; }
    [[nodiscard]] FeedMode mode() const { return FeedMode::scale; }
    [[nodiscard]] qreal factor() const { return _factor; }
    [[nodiscard]] qint64 durationMs() const { return _durationMs; }
    // The animation's value, 0 at rest and 1 fully shrunk.
    [[nodiscard]] qreal progress() const { return _value; }
    // The scale the child is drawn at: 1 + (factor - 1) × progress.
    [[nodiscard]] qreal scale() const { return 1 + (_factor - 1) * _value; }

    // A new duration takes effect from the next frame on.
    void setDurationMs(qint64 durationMs) { _durationMs = std::max<qint64>(1, durationMs); }
    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }

    // What a click does: the tap action, then the shrink and the growth.
    void tap();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Run { idle, forward, reverse };

    void _frame();
    void _setValue(qreal value);

    QWidget* _child;
    qreal _factor;
    qint64 _durationMs;
    Clock& _clock;
    std::function<void()> _onTap;
    std::function<void()> _onEnd;
    QGraphicsEffect* _effect;
    Timer _timer;
    Run _run = Run::idle;
    qreal _value = 0;
    qreal _runFrom = 0;      // the value the current run started at
    qint64 _runStarted = 0;  // the clock's elapsedMs() then
    bool _pressed = false;
};

}  // namespace client
