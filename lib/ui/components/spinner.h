#pragma once

// The App's one busy spinner: the busy ring (paintBusyRing) turning once a second by
// the clock while it is shown; without a clock it stands still.

#include "ui/components/animation_cycle.h"

#include <QColor>
#include <QWidget>

#include <memory>

namespace client {

class Clock;

class Spinner final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kTurnMs = 1000;

    Spinner(int side, const QColor& ink, qreal stroke, Clock* clock, QWidget* parent = nullptr);
    ~Spinner() override;

    [[nodiscard]] bool isSpinning() const { return _ticker && _ticker->isRunning(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor _ink;
    qreal _stroke;
    std::unique_ptr<AnimationTicker> _ticker;
};

}  // namespace client
