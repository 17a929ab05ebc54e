#pragma once

// Pull to refresh on a scroll area for mouse and wheel: dragging the list down past
// kPullDistance while it is at its top, or wheeling up three notches there, runs the
// refresh once.

#include <QObject>

#include <functional>
#include <optional>

class QScrollArea;

namespace client {

class PullToRefresh final : public QObject {
    Q_OBJECT
public:
    static constexpr int kPullDistance = 80;
    static constexpr int kWheelPull = 360;

    PullToRefresh(QScrollArea* area, std::function<void()> refresh);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool _atTop() const;

    QScrollArea* _area;
    std::function<void()> _refresh;
    std::optional<int> _pressY;
    bool _armed = false;
    int _wheel = 0;
};

}  // namespace client
