#pragma once

// Turns a widget's pointer input into the scale-gesture reports of the region canvas
// (start, update, end with a pointer count, focal point, focal-point delta and scale
// since the start), plus taps and double taps:
//  - the left mouse button is one pointer;
//  - touch points: the focal point is their centroid, the scale the ratio of their
//    mean distance from it to that distance at the start;
//  - the trackpad's zoom gesture and Ctrl+wheel are a two-pointer pinch at the cursor
//    (one wheel notch, one short pinch of kWheelStep).
// A double click is a press (its second one) and a double tap.
// A gesture's end reports the pointer count it ran with. When the count of touch
// points rises, the running gesture ends and one with the new count starts; when it
// falls, the gesture ends and the rest of the touch sequence is ignored, so lifting
// one finger of a pinch never turns into a press.

#include "view_models/roi_canvas_model.h"

#include <QObject>
#include <QPointF>

class QTouchEvent;
class QWidget;

namespace client {

class RoiGestureAdapter final : public QObject {
    Q_OBJECT
public:
    static constexpr double kWheelStep = 1.2;  // zoom per wheel notch
    static constexpr double kTapSlop = 8;      // display pixels a tap may wander

    // Watches `target` (touch events turned on); belongs to it.
    explicit RoiGestureAdapter(QWidget* target);

Q_SIGNALS:
    void started(const client::CanvasGesture& gesture);
    void updated(const client::CanvasGesture& gesture);
    void ended(int pointerCount);
    void tapped(QPointF position);
    void doubleTapped(QPointF position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _touch(QTouchEvent* event);
    void _begin(int pointers, QPointF focal);
    void _end();

    int _pointers = 0;  // of the running gesture; 0 when none runs
    QPointF _focal;     // last reported
    QPointF _pressAt;
    bool _wandered = false;
    bool _doubleTap = false;  // the running press is a double click's second one
    double _spread = 0;  // mean distance of touch points from their centroid at the start
    double _zoom = 1;    // native zoom gesture, since its start
    bool _ignoreTouch = false;
};

}  // namespace client
