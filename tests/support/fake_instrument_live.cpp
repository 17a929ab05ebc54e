/*
 * Produces the live readings of a fake instrument from a clock. Each timer tick first calls
 * follow(), which decides from the manual flag and the stored schedule whether to measure, and
 * then pushes readings if so. Targets and schedule are read afresh from the instrument on each
 * tick, and the status is written back to it. The values depend only on target, camera and time,
 * so a test can compute what was pushed.
 */
#include "support/fake_instrument_live.h"

#include "support/fake_instrument.h"

#include <QStringList>
#include <QTime>

#include <cmath>
#include <numbers>

namespace support {

using client::Json;

namespace {

// A noise in [-1, 1) that depends only on the target and the time.
double noise(const QString& targetId, qint64 ts, int channel)
{
    // The channel is mixed into the upper 32 bits so that sigmaX, sigmaY and r of one reading get
    // different noise.
    quint64 h = qHash(targetId) ^ (static_cast<quint64>(ts) * 0x9E3779B97F4A7C15ULL) ^ (quint64(channel) << 32);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return static_cast<double>(h % 2000001) / 1000000.0 - 1.0;
}

// 1 for Monday … 7 for Sunday; 0 for anything else.
int weekday(const Json& day)
{
    if (day.is_number_integer())
        return day.get<int>() >= 1 && day.get<int>() <= 7 ? day.get<int>() : 0;
    if (!day.is_string())
        return 0;
    static const QStringList names{"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    const QString text = QString::fromStdString(day.get<std::string>()).toLower();
    // A name that is not found has index -1 and so ends up as 0. "Wednesday" is cut to "wed",
    // index 2, and gives 3.
    return static_cast<int>(names.indexOf(text.left(3))) + 1;
}

// A window without a "days" array holds on every day, while an empty array holds on none.
bool onDay(const Json& window, int dayOfWeek)
{
    const Json days = window.value("days", Json());
    if (!days.is_array())
        return true;
    for (const Json& day : days) {
        if (weekday(day) == dayOfWeek)
            return true;
    }
    return false;
}

// Minutes since midnight, "07:30" giving 450, or -1 for a missing or malformed time, which makes
// scheduleMeasures skip the window.
int minuteOf(const Json& window, const char* key)
{
    const QTime time = QTime::fromString(QString::fromStdString(window.value(key, std::string())), QStringLiteral("HH:mm"));
    return time.isValid() ? time.hour() * 60 + time.minute() : -1;
}

}  // namespace

FakeLiveReadings::FakeLiveReadings(FakeInstrument& instrument, client::Clock& clock)
    : _instrument(instrument), _clock(clock), _timer(clock)
{
    _timer.start(kReadingMs, [this] { _tick(); }, true);
}

// The drift starts again at each UTC midnight. At 06:00 UTC the swing is 0, so sigmaX is 0.6 give
// or take 0.05 and x about 322.4.
Json FakeLiveReadings::displacement(const QString& targetId, qint64 cameraId, qint64 ts)
{
    // Millimetres: a drift of 0.1 mm an hour, a swing of 0.5 mm every 10 minutes, noise.
    const double hours = static_cast<double>(ts % 86400000) / 3600000.0;
    const double swing = std::sin(2 * std::numbers::pi * static_cast<double>(ts % 600000) / 600000.0);
    const double sigmaX = 0.1 * hours + 0.5 * swing + 0.05 * noise(targetId, ts, 0);
    const double sigmaY = -0.05 * hours + 0.3 * swing + 0.05 * noise(targetId, ts, 1);
    return {{"targetId", targetId.toStdString()},
            {"cameraId", cameraId},
            {"ts", ts},
            {"sigmaX", sigmaX},
            {"sigmaY", sigmaY},
            {"x", 320.0 + sigmaX * 4},
            {"y", 240.0 + sigmaY * 4},
            {"r", 0.5 + 0.01 * noise(targetId, ts, 2)}};
}

Json FakeLiveReadings::environment(qint64 ts)
{
    const double hours = static_cast<double>(ts % 86400000) / 3600000.0;
    // Zero at 09:00 UTC and highest at 15:00, when outSideTemp reaches 24. It is negative from
    // 21:00 to 09:00, where the light values are held at 0.
    const double day = std::sin(2 * std::numbers::pi * (hours - 9) / 24);
    return {{"ts", ts},
            {"wyBottomTemp", 24.0 + 4 * day},
            {"outSideTemp", 18.0 + 6 * day},
            {"outSideWet", 60.0 - 15 * day},
            {"wyBottomPressure", 1013.0 + noise(QString(), ts, 3)},
            {"wyBat", 12.4},
            {"cpuTemp", 45.0 + 3 * day},
            {"alsLx", std::max(0.0, 800 * day)},
            {"alsC", std::max(0.0, 500 * day)},
            {"alsR", std::max(0.0, 200 * day)},
            {"alsG", std::max(0.0, 220 * day)},
            {"alsB", std::max(0.0, 120 * day)},
            {"alsIr", std::max(0.0, 90 * day)}};
}

bool FakeLiveReadings::scheduleMeasures(const Json& schedule, const QDateTime& at)
{
    if (!schedule.is_object() || schedule.empty() || !schedule.value("enabled", true))
        return false;
    const Json windows = schedule.value("windows", Json::array());
    if (!windows.is_array() || windows.empty())
        return true;
    const int minute = at.time().hour() * 60 + at.time().minute();
    const int today = at.date().dayOfWeek();
    const int yesterday = today == 1 ? 7 : today - 1;
    for (const Json& window : windows) {
        const int start = minuteOf(window, "start");
        const int stop = minuteOf(window, "stop");
        if (start < 0 || stop < 0)
            continue;
        // The stop minute is excluded. A window whose stop is not after its start runs past
        // midnight: 22:00 to 06:00 on "mon" also covers Tuesday before 06:00, hence the check
        // against yesterday.
        if (start < stop ? minute >= start && minute < stop && onDay(window, today)
                         : (minute >= start && onDay(window, today)) || (minute < stop && onDay(window, yesterday)))
            return true;
    }
    return false;
}

void FakeLiveReadings::_tick()
{
    // Comes first so that a tick at the edge of a window starts or stops measuring before anything
    // is pushed.
    follow();
    if (!_measuring)
        return;
    const qint64 ts = _clock.nowMs();
    Json readings = Json::array();
    for (const Json& target : _instrument.targets) {
        const QString id = QString::fromStdString(target.value("targetId", std::string()));
        if (!id.isEmpty())
            readings.push_back(displacement(id, target.value("cameraId", qint64{0}), ts));
    }
    if (!readings.empty())
        _instrument.ws().pushDisplacements(readings);
    // Counts ticks even when there are no targets; _follow resets it, so the first environment
    // reading comes on the tenth tick after a start.
    if (++_readings % kEnvironmentEvery == 0)
        _instrument.ws().pushEnvStatus(environment(ts));
}

void FakeLiveReadings::_follow(bool measuring)
{
    const char* code = measuring ? "1" : "2";
    // Written even when nothing changed, which restores a status overwritten by "wySetAttributes".
    // The push below happens only on a real change.
    _instrument.sharedAttributes["wyDeviceStatus"] = code;
    _instrument.scheduleStatus["measuring"] = measuring;
    if (measuring == _measuring)
        return;
    _measuring = measuring;
    _readings = 0;
    _instrument.ws().pushStatus(QLatin1String(code));
}

void FakeLiveReadings::follow()
{
    // The conversion gives local time, so windows are read in the time zone of the machine running
    // the test.
    const bool bySchedule = scheduleMeasures(_instrument.schedule, QDateTime::fromMSecsSinceEpoch(_clock.nowMs()));
    _instrument.scheduleStatus["runningBySchedule"] = bySchedule && !_instrument.measuringByHand;
    _follow(_instrument.measuringByHand || bySchedule);
}

}  // namespace support
