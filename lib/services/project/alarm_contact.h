#pragma once

// One person told about a project's alarms, as the project asset's attribute
// `externalAlarmContacts` (a JSON array of these objects) stores it. The value only;
// reading and writing a project's list belongs to the alarm configuration.

#include "base/json.h"
#include "cloud/model/alarm.h"

#include <QList>
#include <QString>

#include <optional>

namespace client {

struct AlarmContact {
    std::optional<qint64> createdTime;  // ms since the epoch
    std::optional<QString> name;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<bool> enabled;
    // Never an empty list: none in its place.
    std::optional<QList<cloud::AlarmSeverity>> alarmSeverities;
    std::optional<QString> id;  // unique within its project's list

    bool operator==(const AlarmContact&) const = default;

    // Strict: "createdTime" an integer, the texts texts, "enabled" a truth value (each
    // or null), else JsonError. "alarmSeverities": text elements must name one of the
    // five severities exactly ("major" fails), other elements are skipped, and a value
    // that is not an array gives none.
    [[nodiscard]] static AlarmContact fromJson(const Json& map);
    // The seven keys in field order, none as null.
    [[nodiscard]] Json toJson() const;
};

// A JSON array of contact objects; JsonError for anything else or a bad element.
[[nodiscard]] QList<AlarmContact> alarmContactsFromJson(const Json& list);

}  // namespace client
