#pragma once

// One work order with everything its detail screen shows.

#include "cloud/model/alarm.h"
#include "cloud/model/workorder.h"
#include "cloud/model/workorder_event.h"

#include <QList>

#include <optional>

namespace cloud {

struct WorkorderView {
    Workorder workorder;  // from "workorder" when that is an object, else the record itself
    std::optional<WorkorderUserInfo> creator;
    QList<WorkorderUserInfo> assignees;
    QList<WorkorderUserInfo> collaborators;
    QList<WorkorderEntityRef> refs;
    // Alarms are platform records and read strictly: one that cannot be read is left
    // out with a warning line.
    QList<AlarmInfo> relatedAlarms;
    QList<WorkorderEvent> events;

    [[nodiscard]] static WorkorderView fromJson(const client::Json& map);
};

}  // namespace cloud
