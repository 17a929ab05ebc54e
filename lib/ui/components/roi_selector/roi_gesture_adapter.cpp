/*
 * Folds mouse, touch, trackpad-zoom and Ctrl+wheel input of the target into one gesture state,
 * where _pointers tells whether a gesture runs and with how many pointers. _begin() opens a
 * gesture, updated() reports its steps and _end() closes it. Focal deltas are measured from the
 * last report, while the scale is measured from the start of the gesture. Whether a press was a
 * tap is decided at its release, from how far it strayed.
 */
#include "ui/components/roi_selector/roi_gesture_adapter.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

namespace client {
namespace {

struct Spread {
    int pointers = 0;
    QPointF centroid;
    double distance = 0;  // mean distance from the centroid
};

// Points lifted in this event are still listed as Released, so both passes skip them. Two fingers
// at (0, 0) and (10, 0) give centroid (5, 0) and distance 5; a single finger gives distance 0.
Spread spreadOf(const QTouchEvent* event)
{
    Spread out;
    for (const QEventPoint& point : event->points()) {
        if (point.state() == QEventPoint::Released)
            continue;
        out.centroid += point.position();
        ++out.pointers;
    }
    if (out.pointers == 0)
        return out;
    out.centroid /= out.pointers;
    for (const QEventPoint& point : event->points()) {
        if (point.state() == QEventPoint::Released)
            continue;
        const QPointF d = point.position() - out.centroid;
        out.distance += std::hypot(d.x(), d.y());
    }
    out.distance /= out.pointers;
    return out;
}

}  // namespace

RoiGestureAdapter::RoiGestureAdapter(QWidget* target) : QObject(target)
{
    target->setAttribute(Qt::WA_AcceptTouchEvents);
    // The filter sees the target's events first, and an event it answers with true does not reach
    // the target's own handlers.
    target->installEventFilter(this);
}

// Callers set _spread or _zoom themselves, since the scale base depends on the kind of input.
// _doubleTap is left alone here, so it has to be set after or apart from this call.
void RoiGestureAdapter::_begin(int pointers, QPointF focal)
{
    _pointers = pointers;
    _focal = focal;
    _pressAt = focal;
    _wandered = false;
    Q_EMIT started(CanvasGesture{focal, {}, 1, pointers});
}

void RoiGestureAdapter::_end()
{
    // Copied first: _pointers is already 0 when ended() reaches its receivers, who still learn the
    // count.
    const int pointers = _pointers;
    _pointers = 0;
    Q_EMIT ended(pointers);
}

bool RoiGestureAdapter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || _pointers != 0)
            return false;
        _begin(1, mouse->position());
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (_pointers != 1 || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPointF p = mouse->position();
        const QPointF delta = p - _focal;
        _focal = p;
        const QPointF moved = p - _pressAt;
        // Measured from the press, not from the last step, and kept until the next _begin(). A
        // move of (6, 6) is about 8.5 pixels and rules out a tap even if the pointer comes back.
        if (std::hypot(moved.x(), moved.y()) > kTapSlop)
            _wandered = true;
        Q_EMIT updated(CanvasGesture{p, delta, 1, 1});
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || _pointers != 1)
            return false;
        // The release of a double click's second press is no tap of its own.
        const bool tap = !_wandered && !_doubleTap;
        _doubleTap = false;
        // The gesture is closed before the tap goes out, so receivers get ended(1) and then
        // tapped().
        _end();
        if (tap)
            Q_EMIT tapped(mouse->position());
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        // Qt sends it in place of the second press: that press still starts a gesture.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (_pointers == 0) {
            _begin(1, mouse->position());
            // Makes the coming release skip its tap. A still double click therefore reports start,
            // end, tap, then start, double tap, end.
            _doubleTap = true;
        }
        Q_EMIT doubleTapped(mouse->position());
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        _touch(static_cast<QTouchEvent*>(event));
        return true;
    case QEvent::NativeGesture: {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        const QPointF p = gesture->position();
        if (gesture->gestureType() == Qt::BeginNativeGesture && _pointers == 0) {
            _zoom = 1;
            _begin(2, p);
        } else if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // A zoom step that comes without a begin opens the gesture itself.
            if (_pointers == 0) {
                _zoom = 1;
                _begin(2, p);
            }
            // A one-pointer drag in progress is not turned into a pinch.
            if (_pointers != 2)
                return false;
            // Each step is relative to the one before, so steps multiply: two of 0.1 give 1.21,
            // the scale since the start.
            _zoom *= 1 + gesture->value();
            const QPointF delta = p - _focal;
            _focal = p;
            Q_EMIT updated(CanvasGesture{p, delta, _zoom, 2});
        } else if (gesture->gestureType() == Qt::EndNativeGesture && _pointers == 2) {
            _end();
        } else {
            return false;
        }
        return true;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier) || _pointers != 0)
            return false;
        // One notch is 120 units: 240 gives 2 notches and a scale of 1.44, -120 gives about 0.83.
        // Fine wheels give fractions.
        const double notches = wheel->angleDelta().y() / 120.0;
        if (notches == 0)
            return true;
        const QPointF p = wheel->position();
        _begin(2, p);
        Q_EMIT updated(CanvasGesture{p, {}, std::pow(kWheelStep, notches), 2});
        _end();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void RoiGestureAdapter::_touch(QTouchEvent* event)
{
    // An unaccepted TouchBegin would cost the widget the rest of the sequence.
    event->accept();
    const bool finished = event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel;
    const Spread now = spreadOf(event);
    if (event->type() == QEvent::TouchBegin)
        _ignoreTouch = false;
    if (finished) {
        if (_pointers != 0 && !_ignoreTouch) {
            const bool tap = _pointers == 1 && !_wandered;
            // At TouchEnd all points are Released and the fresh centroid is empty, so the last
            // reported one is used.
            const QPointF at = _focal;
            _end();
            if (tap)
                Q_EMIT tapped(at);
        }
        _pointers = 0;
        _ignoreTouch = false;
        return;
    }
    if (_ignoreTouch || now.pointers == 0)
        return;
    if (_pointers == 0) {
        _spread = now.distance;
        _begin(now.pointers, now.centroid);
        return;
    }
    // Restarting with a new spread and focal point keeps the added finger from showing up as a
    // jump in position or scale.
    if (now.pointers > _pointers) {
        _end();
        _spread = now.distance;
        _begin(now.pointers, now.centroid);
        return;
    }
    // _end() has set _pointers to 0, so without _ignoreTouch the next update would begin a gesture
    // with the remaining fingers.
    if (now.pointers < _pointers) {
        _end();
        _ignoreTouch = true;
        return;
    }
    const QPointF delta = now.centroid - _focal;
    _focal = now.centroid;
    const QPointF moved = now.centroid - _pressAt;
    if (std::hypot(moved.x(), moved.y()) > kTapSlop)
        _wandered = true;
    // A spread of 50 at the start and 100 now gives 2. One finger, or fingers that started on the
    // same spot, have no spread to divide by and report 1.
    const double scale = _pointers >= 2 && _spread > 0 ? now.distance / _spread : 1;
    Q_EMIT updated(CanvasGesture{now.centroid, delta, scale, _pointers});
}

}  // namespace client
