#pragma once

// Pull to refresh on a scroll area for mouse and wheel, with the desktop's ways in:
// dragging the list down past kPullDistance while it is at its top, wheeling up three
// notches there, F5 while the area shows (bindShortcut) or a button (bindButton). The
// refresh runs once at a time; an indicator over the top of the list shows until its
// task ends, and then closes without a word.

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QAbstractButton;
class QAbstractScrollArea;
class QWidget;

namespace client {

class Clock;
class Spinner;

class PullToRefresh final : public QObject {
    Q_OBJECT
public:
    static constexpr int kPullDistance = 80;
    static constexpr int kWheelPull = 360;
    using Refresh = std::function<QCoro::Task<>()>;

    // The spinner turns by `clock`; without one it stands still.
    PullToRefresh(QAbstractScrollArea* area, Refresh refresh, Clock* clock = nullptr);

    // Starts the refresh unless one runs.
    void trigger();
    [[nodiscard]] bool isRefreshing() const { return _refreshing; }
    // F5 refreshes while `scope` shows in the active window.
    void bindShortcut(QWidget* scope);
    // A click refreshes; the button is disabled while a refresh runs.
    void bindButton(QAbstractButton* button);

Q_SIGNALS:
    void refreshingChanged(bool refreshing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool _atTop() const;
    QCoro::Task<> _run();
    void _setRefreshing(bool refreshing);
    void _placeIndicator();

    QAbstractScrollArea* _area;
    Refresh _refresh;
    QPointer<Spinner> _indicator;
    std::optional<int> _pressY;
    bool _armed = false;
    int _wheel = 0;
    bool _refreshing = false;
};

}  // namespace client
