/*
 * Turns a pull, an upward wheel at the top, F5 or a button click into a call of trigger, which
 * does nothing while a refresh runs. The event filter on the viewport only watches the input and
 * lets it pass on. _run holds the refreshing flag from before the action starts until its task
 * ends, and _setRefreshing ties the indicator and the signal to that flag.
 */
#include "ui/components/pull_to_refresh.h"

#include "base/async.h"
#include "ui/components/spinner.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

namespace client {
namespace {

constexpr int kIndicatorSide = 28;
constexpr int kIndicatorTop = 8;

}  // namespace

PullToRefresh::PullToRefresh(QAbstractScrollArea* area, Refresh refresh, Clock* clock)
    : QObject(area), _area(area), _refresh(std::move(refresh))
{
    area->viewport()->installEventFilter(this);
    _indicator = new Spinner(kIndicatorSide, area->palette().color(QPalette::Highlight), 3, clock, area);
    _indicator->setObjectName(QStringLiteral("refreshIndicator"));
    _indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    _indicator->hide();
}

void PullToRefresh::trigger()
{
    if (_refreshing)
        return;
    launch(_run(), QStringLiteral("PullToRefresh"));
}

QCoro::Task<> PullToRefresh::_run()
{
    // The scroll area may be destroyed, and this object with it, during the await; members are
    // touched afterwards only if the guard still holds.
    const LifeGuard guard(this);
    _setRefreshing(true);
    // Copied: the refresh may replace the action while it runs.
    const Refresh refresh = _refresh;
    try {
        co_await refresh();
    } catch (...) {
        // Cleared on failure too, or trigger would refuse each later refresh; the exception then
        // goes on to the caller.
        if (guard)
            _setRefreshing(false);
        throw;
    }
    if (guard)
        _setRefreshing(false);
}

void PullToRefresh::_setRefreshing(bool refreshing)
{
    if (_refreshing == refreshing)
        return;
    _refreshing = refreshing;
    if (_indicator) {
        _placeIndicator();
        _indicator->setVisible(refreshing);
        if (refreshing)
            _indicator->raise();
    }
    Q_EMIT refreshingChanged(refreshing);
}

void PullToRefresh::_placeIndicator()
{
    const QRect viewport = _area->viewport()->geometry();
    _indicator->move(viewport.center().x() - kIndicatorSide / 2, viewport.top() + kIndicatorTop);
}

void PullToRefresh::bindShortcut(QWidget* scope)
{
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), scope);
    // Fires only with the keyboard focus in scope or one of its children.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &PullToRefresh::trigger);
}

void PullToRefresh::bindButton(QAbstractButton* button)
{
    connect(button, &QAbstractButton::clicked, this, &PullToRefresh::trigger);
    connect(this, &PullToRefresh::refreshingChanged, button, [button](bool busy) { button->setEnabled(!busy); });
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
        // Only a press at the top sets the start. From a press at y 40 the pull arms once the
        // pointer reaches 120, and it stays armed until the release even if the pointer moves
        // back.
        if (press->button() == Qt::LeftButton && _atTop())
            _pressY = qRound(press->position().y());
        break;
    }
    case QEvent::MouseMove:
        if (_pressY && qRound(static_cast<QMouseEvent*>(event)->position().y()) - *_pressY >= kPullDistance)
            _armed = true;
        break;
    case QEvent::MouseButtonRelease:
        if (std::exchange(_armed, false))
            trigger();
        _pressY.reset();
        break;
    case QEvent::Wheel: {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // Upward steps add up only while the list is at its top; a downward step or one away from
        // the top starts the count over.
        if (delta > 0 && _atTop()) {
            _wheel += delta;
            if (_wheel >= kWheelPull) {
                _wheel = 0;
                trigger();
            }
        } else {
            _wheel = 0;
        }
        break;
    }
    case QEvent::Resize:
        if (_refreshing && _indicator)
            _placeIndicator();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace client
