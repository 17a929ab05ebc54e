#include "ui/shell/fade_overlay.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace shell {

qreal easeIn(qreal t)
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(1.0, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve.valueForProgress(std::clamp<qreal>(t, 0.0, 1.0));
}

FadeOverlay* FadeOverlay::start(QWidget* view, const QString& name, QPixmap before, qint64 durationMs, Curve curve,
                                client::Clock& clock)
{
    if (!view)
        return nullptr;
    // Not from inside a fade's own frame, so the running one can go at once.
    qDeleteAll(view->findChildren<FadeOverlay*>(name, Qt::FindDirectChildrenOnly));
    auto* overlay = new FadeOverlay(view, std::move(before), durationMs, std::move(curve), clock);
    overlay->setObjectName(name);
    return overlay;
}

FadeOverlay::FadeOverlay(QWidget* view, QPixmap before, qint64 durationMs, Curve curve, client::Clock& clock)
    : QWidget(view),
      _before(std::move(before)),
      _durationMs(std::max<qint64>(1, durationMs)),
      _curve(std::move(curve)),
      _clock(clock),
      _frames(clock),
      _startMs(clock.elapsedMs())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(view->rect());
    view->installEventFilter(this);
    raise();
    show();
    _scheduleFrame();
}

void FadeOverlay::_scheduleFrame()
{
    // The last frame falls on the end, so the fade is over exactly when its time is.
    const qint64 remaining = std::max<qint64>(0, _startMs + _durationMs - _clock.elapsedMs());
    _frames.start(std::min<qint64>(kFrameMs, remaining), [this] { _tick(); }, false);
}

qreal FadeOverlay::progress() const
{
    return std::clamp<qreal>(static_cast<qreal>(_clock.elapsedMs() - _startMs) / _durationMs, 0.0, 1.0);
}

qreal FadeOverlay::opacity() const
{
    return std::clamp<qreal>(_curve(progress()), 0.0, 1.0);
}

void FadeOverlay::_tick()
{
    if (progress() >= 1.0) {
        // Done: hidden and emptied; the next fade on the view or the view itself deletes it.
        hide();
        _before = QPixmap();
        return;
    }
    update();
    _scheduleFrame();
}

bool FadeOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            raise();  // a page added beneath stays beneath while the fade runs
    }
    return QWidget::eventFilter(watched, event);
}

void FadeOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setOpacity(opacity());
    p.drawPixmap(rect(), _before);
}

}  // namespace shell
