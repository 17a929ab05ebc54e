/*
 * Watches the viewport's mouse and wheel events and calls the refresh callback after a pull at the
 * top of the list. A press stores the start, a move arms and the release fires; the wheel keeps
 * its own sum and needs no release. Events are passed on, so normal scrolling goes on.
 */
#include "ui/pages/data_center/pull_to_refresh.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace client {

PullToRefresh::PullToRefresh(QScrollArea* area, std::function<void()> refresh)
    : QObject(area), _area(area), _refresh(std::move(refresh))
{
    area->viewport()->installEventFilter(this);
}

bool PullToRefresh::_atTop() const
{
    const QScrollBar* bar = _area->verticalScrollBar();
    return bar->value() <= bar->minimum();
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        _armed = false;
        if (press->button() == Qt::LeftButton && _atTop())
            _pressY = qRound(press->position().y());
        break;
    }
    case QEvent::MouseMove:
        // Pressed at y 100, the pull arms at 180; moving back up before the release does not
        // disarm it.
        if (_pressY && qRound(static_cast<QMouseEvent*>(event)->position().y()) - *_pressY >= kPullDistance)
            _armed = true;
        break;
    case QEvent::MouseButtonRelease:
        if (std::exchange(_armed, false))
            _refresh();
        _pressY.reset();
        break;
    case QEvent::Wheel: {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta > 0 && _atTop()) {
            // Steps of 120 add up to 240, then reach 360 and fire; a step down, or one away from
            // the top, starts the sum over.
            _wheel += delta;
            if (_wheel >= kWheelPull) {
                _wheel = 0;
                _refresh();
            }
        } else {
            _wheel = 0;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace client
