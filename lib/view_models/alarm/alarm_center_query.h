#pragma once

// The alarm center's query of one page: the alarms whose originator the project's
// asset has a relation to (any type, one level), newest first, twenty a page, by
// the screen's status and severity filters and its search text.

#include "cloud/model/alarm.h"
#include "cloud/model/entity_data_query.h"
#include "cloud/model/entity_id.h"

#include <QList>
#include <QString>

#include <optional>

namespace client {

inline constexpr int kAlarmCenterPageSize = 20;

struct AlarmCenterFilters {
    // None: every status, every severity.
    std::optional<cloud::AlarmStatus> status = cloud::AlarmStatus::ACTIVE_UNACK;
    std::optional<cloud::AlarmSeverity> severity;
    QString searchText;  // as applied; sent trimmed, and only when not empty

    bool operator==(const AlarmCenterFilters&) const = default;
};

// none → ANY; ACTIVE_UNACK → ACTIVE, UNACK; … CLEARED_ACK → CLEARED, ACK.
[[nodiscard]] QList<cloud::AlarmSearchStatus> alarmSearchStatuses(const std::optional<cloud::AlarmStatus>& status);

// The ALARM_FIELD keys "severity", "status", "originator", "createdTime", "type", "details".
[[nodiscard]] const QList<cloud::EntityKey>& alarmCenterFields();

[[nodiscard]] cloud::AlarmDataQuery buildAlarmDataQuery(const cloud::AssetId& project,
                                                        const AlarmCenterFilters& filters, int page);

}  // namespace client
