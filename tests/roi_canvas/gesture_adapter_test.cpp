/*
 * Sends made-up mouse, wheel, trackpad and touch events to a real widget and checks which gestures
 * RoiGestureAdapter reports for them. The fixture connects the adapter's signals to lambdas that
 * append short texts to one shared list, so comparing that list checks the content and the order
 * of the signals together. A test clears the list before a sequence that is to be compared on its
 * own.
 */
#include "ui/components/roi_selector/roi_gesture_adapter.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using client::CanvasGesture;
using client::RoiGestureAdapter;

QString point(QPointF p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); }

class GestureAdapter : public testing::Test {
protected:
    GestureAdapter()
    {
        widget.resize(400, 300);
        widget.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
        QObject::connect(adapter, &RoiGestureAdapter::started, [this](const CanvasGesture& g) {
            seen << QStringLiteral("start:%1@%2").arg(g.pointerCount).arg(point(g.focalPoint));
        });
        QObject::connect(adapter, &RoiGestureAdapter::updated, [this](const CanvasGesture& g) {
            // The scale is rounded to two decimals so that a ratio such as 0.6944 compares as the
            // text 0.69.
            seen << QStringLiteral("update:%1@%2 d%3 s%4")
                        .arg(g.pointerCount)
                        .arg(point(g.focalPoint), point(g.focalPointDelta))
                        .arg(std::round(g.scale * 100) / 100);
        });
        QObject::connect(adapter, &RoiGestureAdapter::ended, [this](int n) { seen << QStringLiteral("end:%1").arg(n); });
        QObject::connect(adapter, &RoiGestureAdapter::tapped, [this](QPointF p) { seen << "tap@" + point(p); });
        QObject::connect(adapter, &RoiGestureAdapter::doubleTapped, [this](QPointF p) { seen << "double@" + point(p); });
    }

    // `held` is the set of buttons down after the event, so a release passes NoButton. The result
    // is true only if the event was also accepted.
    bool mouse(QEvent::Type type, QPointF at, Qt::MouseButtons held, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
        return QCoreApplication::sendEvent(&widget, &event) && event.isAccepted();
    }
    bool wheel(QPointF at, int angle, Qt::KeyboardModifiers modifiers)
    {
        // The angle is in eighths of a degree, 120 being one notch of a common wheel. The pixel
        // delta stays empty, as with a plain mouse.
        QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&widget, &event);
        return event.isAccepted();
    }
    // `value` matters for zoom events, where it is the change in scale since the previous event
    // and not the scale itself.
    void native(Qt::NativeGestureType type, QPointF at, double value = 0)
    {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at, widget.mapToGlobal(at),
                                  value, QPointF());
        QCoreApplication::sendEvent(&widget, &event);
    }

    // Declared before the adapter because members are initialised in this order and the adapter is
    // built on the widget.
    QWidget widget;
    RoiGestureAdapter* adapter = new RoiGestureAdapter(&widget);
    QStringList seen;
};

TEST_F(GestureAdapter, MouseIsOnePointerAndAShortPressATap)
{
    mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {30, 40}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {35, 40}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {35, 40}, Qt::NoButton);
    // Each delta runs from the previous point, not from the press: 30 - 10 = 20, then 35 - 30 = 5.
    // The release is (25, 30) away from the press, too far for a tap.
    EXPECT_EQ(seen, (QStringList{"start:1@10,10", "update:1@30,40 d20,30 s1", "update:1@35,40 d5,0 s1", "end:1"}));

    seen.clear();
    mouse(QEvent::MouseButtonPress, {50, 60}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {53, 62}, Qt::LeftButton);
    // A move of (3, 2) is still reported as an update, yet the press counts as a tap, which comes
    // after the end.
    mouse(QEvent::MouseButtonRelease, {53, 62}, Qt::NoButton);
    // A double click's second press comes as the double click: a press and a double tap,
    // whose release is no second tap.
    mouse(QEvent::MouseButtonDblClick, {53, 62}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {53, 62}, Qt::NoButton);
    EXPECT_EQ(seen, (QStringList{"start:1@50,60", "update:1@53,62 d3,2 s1", "end:1", "tap@53,62", "start:1@53,62",
                                 "double@53,62", "end:1"}));

    // Other buttons and moves without a press are not gestures.
    seen.clear();
    // The press is left unaccepted, so a right click stays available to other handlers.
    EXPECT_FALSE(mouse(QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton));
    mouse(QEvent::MouseMove, {8, 8}, Qt::NoButton);
    EXPECT_EQ(seen, QStringList{});
}

TEST_F(GestureAdapter, CtrlWheelAndTrackpadZoomArePinches)
{
    EXPECT_TRUE(wheel({100, 80}, 120, Qt::ControlModifier));
    EXPECT_TRUE(wheel({100, 80}, -240, Qt::ControlModifier));
    // Each wheel event is a whole pinch with its own start and end, so scales do not carry over.
    // An angle of 120 gives 1.2, and -240 gives 1.2 to the power -2, about 0.694.
    EXPECT_EQ(seen, (QStringList{"start:2@100,80", "update:2@100,80 d0,0 s1.2", "end:2", "start:2@100,80",
                                 "update:2@100,80 d0,0 s0.69", "end:2"}));
    seen.clear();
    EXPECT_FALSE(wheel({100, 80}, 120, Qt::NoModifier));  // plain scrolling passes on
    EXPECT_EQ(seen, QStringList{});

    native(Qt::BeginNativeGesture, {20, 30});
    native(Qt::ZoomNativeGesture, {20, 30}, 0.5);
    native(Qt::ZoomNativeGesture, {22, 30}, 1.0);
    native(Qt::EndNativeGesture, {22, 30});
    // Within one trackpad gesture the changes multiply up: 1 + 0.5 = 1.5, then 1.5 × (1 + 1.0) =
    // 3.
    EXPECT_EQ(seen, (QStringList{"start:2@20,30", "update:2@20,30 d0,0 s1.5", "update:2@22,30 d2,0 s3", "end:2"}));
}

TEST_F(GestureAdapter, TouchPointsGiveCentroidAndSpreadRatio)
{
    // The test owns the touch device, which has to outlive the events sent through it.
    const std::unique_ptr<QPointingDevice> owned(QTest::createTouchDevice());
    QPointingDevice* device = owned.get();
    QTest::touchEvent(&widget, device).press(0, QPoint(100, 100), &widget);
    QTest::touchEvent(&widget, device).move(0, QPoint(110, 100), &widget);
    // A second finger: the one-finger gesture ends, a pinch starts at the centroid.
    QTest::touchEvent(&widget, device).move(0, QPoint(110, 100), &widget).press(1, QPoint(130, 100), &widget);
    // The fingers move from 110 and 130 to 90 and 150. The centroid stays at 120, so the delta is
    // 0, while the spread grows from 20 to 60, a scale of 3.
    QTest::touchEvent(&widget, device).move(0, QPoint(90, 100), &widget).move(1, QPoint(150, 100), &widget);
    // Lifting one finger ends the pinch; the rest of the touch is ignored.
    QTest::touchEvent(&widget, device).release(0, QPoint(90, 100), &widget).move(1, QPoint(150, 100), &widget);
    // The finger left over neither starts a new one-finger gesture nor ends in a tap; a new
    // gesture needs a fresh touch.
    QTest::touchEvent(&widget, device).move(1, QPoint(160, 100), &widget);
    QTest::touchEvent(&widget, device).release(1, QPoint(160, 100), &widget);
    EXPECT_EQ(seen, (QStringList{"start:1@100,100", "update:1@110,100 d10,0 s1", "end:1", "start:2@120,100",
                                 "update:2@120,100 d0,0 s3", "end:2"}));

    // A still touch is a tap.
    seen.clear();
    QTest::touchEvent(&widget, device).press(0, QPoint(40, 50), &widget);
    QTest::touchEvent(&widget, device).release(0, QPoint(40, 50), &widget);
    EXPECT_EQ(seen, (QStringList{"start:1@40,50", "end:1", "tap@40,50"}));
}

}  // namespace
