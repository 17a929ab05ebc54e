#pragma once

// What the instrument reports about its schedule, and the reply of the three
// schedule calls: {code, msg, data: {schedule, status}}, or the flat form in which
// "schedule" and "status" sit beside "code" and "msg".

#include "base/json.h"
#include "instrument/rpc/measure_schedule.h"

#include <QString>

#include <optional>

namespace client {

// Read only: the client never sends it.
struct MeasureScheduleStatus {
    bool configured = false;
    bool enabled = false;
    bool manualPaused = false;  // paused by hand until a later planned start or a new schedule
    bool runningBySchedule = false;
    bool measuring = false;
    std::optional<QString> lastRunKey;  // opaque
    std::optional<QString> nextStartAt;  // local date and time as the instrument writes it
    QString timezone = QStringLiteral("Asia/Shanghai");
    bool timeTrusted = true;  // false: the instrument's clock is not synchronised

    bool operator==(const MeasureScheduleStatus&) const = default;

    [[nodiscard]] static MeasureScheduleStatus fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;  // all nine keys, unset texts as null
    [[nodiscard]] QString toString() const;
};

struct MeasureScheduleResponseData {
    MeasureSchedule schedule;
    MeasureScheduleStatus status;

    bool operator==(const MeasureScheduleResponseData&) const = default;

    // "schedule" and "status" are required objects.
    [[nodiscard]] static MeasureScheduleResponseData fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct MeasureScheduleResponse {
    QString code;
    QString msg;
    MeasureScheduleResponseData data;

    bool operator==(const MeasureScheduleResponse&) const = default;

    // The nested form only: "code" and "msg" required texts.
    [[nodiscard]] static MeasureScheduleResponse fromJson(const Json& json);
    // A reply as the instrument sends it. Nested when "data" holds "schedule" and
    // "status" objects; otherwise flat: code and msg as text ("200" and "success" when
    // absent), schedule and status read from the reply itself, so an error reply
    // without them fails.
    [[nodiscard]] static MeasureScheduleResponse fromRpcJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

}  // namespace client
