#pragma once

// The animated Wi-Fi icon of the discovery page: one bar, two bars, full, and back,
// over a cycle of two seconds, on the clock it is given. It runs while shown.

#include "ui/components/animation_cycle.h"

#include <QWidget>

namespace client {

inline constexpr qint64 kWifiIconCycleMs = 2000;

enum class WifiIcon { oneBar, twoBars, full };

// The icon shown `elapsedMs` after the animation started.
[[nodiscard]] WifiIcon wifiIconAt(qint64 elapsedMs);

class TweenWifiIcon final : public QWidget {
    Q_OBJECT
public:
    explicit TweenWifiIcon(Clock& clock, QWidget* parent = nullptr);

    [[nodiscard]] WifiIcon icon() const { return _icon; }
    [[nodiscard]] bool isRunning() const { return _ticker.isRunning(); }
    [[nodiscard]] QSize sizeHint() const override { return {24, 24}; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    AnimationTicker _ticker;
    WifiIcon _icon = WifiIcon::oneBar;
};

}  // namespace client
