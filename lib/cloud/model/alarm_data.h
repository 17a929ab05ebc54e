#pragma once

// One row of an alarm query reply: the alarm, the entity the query matched and the
// latest values of the requested keys.

#include "base/json.h"
#include "cloud/model/alarm.h"
#include "cloud/model/entity_data.h"

namespace cloud {

struct AlarmData final : AlarmInfo {
    AlarmData(AlarmInfo info, EntityId entityId, LatestValues latest = {})
        : AlarmInfo(std::move(info)), entityId(std::move(entityId)), latest(std::move(latest))
    {
    }

    EntityId entityId;
    LatestValues latest;

    // "entityId" and "latest" first, then every alarm field.
    [[nodiscard]] static AlarmData fromJson(const client::Json& map);

    // The alarm's form followed by "entityId" and "latest".
    [[nodiscard]] client::Json toJson() const;
    [[nodiscard]] QString toString() const;
};

}  // namespace cloud
