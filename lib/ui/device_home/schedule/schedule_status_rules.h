#pragma once

// What the schedule panel's status strip shows, worked out from the instrument's
// reported schedule state, the cloud's latest low-power readings and the form's
// unsaved Enable switch; and the small readers the panel's load and save use.

#include "base/l10n/enum/language.h"
#include "cloud/model/kv_entry.h"
#include "cloud/service/rest_json_converter.h"
#include "instrument/rpc/measure_schedule.h"
#include "instrument/rpc/measure_schedule_response.h"

#include <QColor>
#include <QString>

#include <optional>

namespace client {

// In the order the strip checks them.
enum class SchedulePhase { sleeping, measuring, paused, planned, idle };

// The latest low-power time series of the instrument; never stored with all four absent.
struct MeasureSleepTelemetry {
    std::optional<bool> measureSleep;
    std::optional<qint64> sleepTs;  // seconds since the epoch
    std::optional<qint64> wakeTs;
    std::optional<qint64> nextMeasureTs;

    bool operator==(const MeasureSleepTelemetry&) const = default;
};

// The telemetry keys read, in this order.
[[nodiscard]] QStringList sleepTelemetryKeys();

// Tolerant readers of a time-series value: texts "true"/"1"/"false"/"0" (trimmed, any
// case) and numbers (non-zero true); integers, truncated reals and decimal texts.
// Anything else, a non-finite real or one beyond 64 bits gives none.
[[nodiscard]] std::optional<bool> readTelemetryBool(const cloud::KvValue& value);
[[nodiscard]] std::optional<qint64> readTelemetryInt(const cloud::KvValue& value);

// The four keys collected from `entries` (a later entry of a key wins); none when
// all four are absent.
[[nodiscard]] std::optional<MeasureSleepTelemetry> sleepTelemetryFrom(const cloud::TsKvEntries& entries);

[[nodiscard]] bool isSleepingNow(const std::optional<MeasureSleepTelemetry>& telemetry, qint64 nowSeconds);

[[nodiscard]] SchedulePhase schedulePhase(const std::optional<MeasureScheduleStatus>& status, bool sleepingNow,
                                          bool enableSwitchOn);
[[nodiscard]] QString scheduleStatusText(SchedulePhase phase, const std::optional<MeasureScheduleStatus>& status);
[[nodiscard]] QColor schedulePhaseColor(SchedulePhase phase);

// "-" below one second; else the local date and time with seconds.
[[nodiscard]] QString formatEpochSeconds(qint64 seconds, l10n::Language language);
// "-" for none or empty; the text as it came when it is no ISO date-time; else the
// date with hours and minutes, in UTC when the text names a zone, as written when not.
[[nodiscard]] QString formatNextStartAt(const std::optional<QString>& text, l10n::Language language);
// The time after "Next start", none when there is nothing to show.
[[nodiscard]] std::optional<QString> nextStartLabel(SchedulePhase phase,
                                                    const std::optional<MeasureScheduleStatus>& status,
                                                    const std::optional<MeasureSleepTelemetry>& telemetry,
                                                    l10n::Language language);

// A set or clear reply the instrument accepted: code "0" or "200", or msg "success"
// (trimmed, any case).
[[nodiscard]] bool isMeasureScheduleResponseSuccess(const MeasureScheduleResponse& reply);

// What a panel shows when neither the instrument nor the cloud copy answers.
[[nodiscard]] MeasureSchedule defaultSchedulePlan(bool rotatable);

}  // namespace client
