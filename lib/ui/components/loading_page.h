#pragma once

// The full-page loading view: the maker's mark, and below it five dots that keep
// changing places (a cycle of 2.5 s on the clock it is given) while it is shown.

#include "ui/components/animation_cycle.h"
#include "ui/components/loading_dots.h"

#include <QWidget>

namespace client {

inline constexpr QRgb kLoadingMarkTint = 0xFF0052D9;

// The dots, painted from loadingDotPositions() at the ticker's time. The arcs
// leave the 196 × 56 area, so the painter reaches kArcRoom beyond it above and
// below; dotPositions() are in the area's own coordinates.
class CircleAnimationPainter final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kArcRoom = 44 + static_cast<int>(kLoadingDotRadius);

    explicit CircleAnimationPainter(Clock& clock, QWidget* parent = nullptr);

    [[nodiscard]] bool isRunning() const { return _ticker.isRunning(); }
    // The value of the cycle drawn last.
    [[nodiscard]] double value() const { return _value; }
    [[nodiscard]] std::array<QPointF, kLoadingDotCount> dotPositions() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    AnimationTicker _ticker;
    double _value = 0;
};

class LoadingPage final : public QWidget {
    Q_OBJECT
public:
    explicit LoadingPage(Clock& clock, QWidget* parent = nullptr);

    [[nodiscard]] CircleAnimationPainter* dots() const { return _dots; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* _dotsArea;  // the 196 × 56 place in the column; the painter lies over it
    CircleAnimationPainter* _dots;
};

}  // namespace client
