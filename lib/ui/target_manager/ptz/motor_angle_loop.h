#pragma once

// The motor-angle read-outs of the pan/tilt tab kept current: while the host says
// so, one "getMotorAngle" every 3 s. One loop with one timer: a turn asked for
// between the ticks reads at once (unless a read runs, which then serves) and starts
// the 3 s anew, so however often the user presses, the instrument is asked at most
// once per 3 s plus once per press. Owned by the tab; it stops with it.

#include "base/clock.h"
#include "instrument/rpc/m7/wy_move_motor.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>

namespace client {

class WyApiClient;

class MotorAngleLoop final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kIntervalMs = 3000;

    // `reads`: whether a turn asks the instrument now; `onAngles`: a reply's angles.
    MotorAngleLoop(Clock& clock, WyApiClient& api, std::function<bool()> reads,
                std::function<void(const GetMotorAngleData&)> onAngles, QObject* parent = nullptr);

    // One turn now; the next comes 3 s after it ended. Nothing while a read runs.
    void turn();
    [[nodiscard]] bool isReading() const { return _reading; }

private:
    static QCoro::Task<> _read(QPointer<MotorAngleLoop> self, WyApiClient& api);
    void _arm();

    WyApiClient& _api;
    Timer _timer;
    std::function<bool()> _reads;
    std::function<void(const GetMotorAngleData&)> _onAngles;
    bool _reading = false;
};

}  // namespace client
