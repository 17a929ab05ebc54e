#pragma once

// A picture of how a view looked, laid over the view and faded out on a clock, so
// the change made beneath it (a new page, a new theme) shows as a fade. It takes no
// input and follows the view's size; when the fade is over it hides and lets its
// picture go, and the next fade on the view replaces it.

#include "base/clock.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace shell {

class FadeOverlay final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 16;

    // The overlay's opacity at progress t, 0 to 1.
    using Curve = std::function<qreal(qreal t)>;

    // Lays `before` over `view` at once and fades it by `curve` over `durationMs`.
    // A fade already running on `view` under the same name is replaced: `before`
    // should be grabbed with it in place, so the picture carries on from where it was.
    static FadeOverlay* start(QWidget* view, const QString& name, QPixmap before, qint64 durationMs, Curve curve,
                              client::Clock& clock);

    [[nodiscard]] qreal progress() const;
    [[nodiscard]] qreal opacity() const;
    [[nodiscard]] const QPixmap& picture() const { return _before; }
    [[nodiscard]] bool running() const { return _frames.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FadeOverlay(QWidget* view, QPixmap before, qint64 durationMs, Curve curve, client::Clock& clock);
    void _scheduleFrame();
    void _tick();

    QPixmap _before;
    qint64 _durationMs;
    Curve _curve;
    client::Clock& _clock;
    client::Timer _frames;
    qint64 _startMs;
};

// 0 to 1 through the standard ease-in curve (a cubic from (0, 0) over (0.42, 0) and
// (1, 1) to (1, 1)): slow at first, then faster.
[[nodiscard]] qreal easeIn(qreal t);

}  // namespace shell
