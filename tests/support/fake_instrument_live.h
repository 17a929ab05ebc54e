#pragma once

// The fake instrument measuring: while it measures it pushes on "/ws", on the clock
// given, one displacement reading per target every second ({"Telemetry":
// {"Displacements": [...]}}: targetId, cameraId, ts, sigmaX, sigmaY, x, y, r; a slow
// drift with noise, the same for the same target and time) and an environment
// reading every 10 s ({"Telemetry": {"DeviceEnvStatus": {...}}}: ts and the twelve
// environment keys). It measures from "startMeasurement" until "wyStopMeasure",
// and inside the windows of a stored, enabled schedule (every day, or the window's
// days; no windows: all day); the trigger is not followed. When measuring starts or
// ends it reports the status as the instrument does ({"Attributes":
// {"wyDeviceStatus": "1"}} or "2") and keeps the attributes and the schedule status
// in step.

#include "base/clock.h"
#include "base/json.h"

#include <QDateTime>
#include <QString>

namespace support {

class FakeInstrument;

class FakeLiveReadings final {
public:
    static constexpr qint64 kReadingMs = 1000;
    static constexpr int kEnvironmentEvery = 10;  // readings

    // Both outlive this object.
    FakeLiveReadings(FakeInstrument& instrument, client::Clock& clock);

    [[nodiscard]] bool isMeasuring() const { return _measuring; }
    // Takes up a start, a stop or a new schedule at once rather than at the next
    // reading (the instrument's handlers call it).
    void follow();

    // The reading of `targetId` at `ts`, as it is pushed.
    [[nodiscard]] static client::Json displacement(const QString& targetId, qint64 cameraId, qint64 ts);
    [[nodiscard]] static client::Json environment(qint64 ts);
    // Whether an enabled schedule measures at local time `at`.
    [[nodiscard]] static bool scheduleMeasures(const client::Json& schedule, const QDateTime& at);

private:
    void _tick();
    void _follow(bool measuring);

    FakeInstrument& _instrument;
    client::Clock& _clock;
    client::Timer _timer;
    bool _measuring = false;
    int _readings = 0;
};

}  // namespace support
