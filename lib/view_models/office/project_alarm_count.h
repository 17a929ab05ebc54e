#pragma once

// The number of a project's active, unacknowledged alarms: one alarm-data query over
// everything the project relates to directly (any relation type), of which only the
// page's total is read. UI thread; the client outlives the call.

#include "cloud/model/entity_data_query.h"
#include "cloud/model/entity_id.h"

#include <qcoro/qcorotask.h>

namespace cloud {
class ThingsboardClient;
}  // namespace cloud

namespace client {

[[nodiscard]] cloud::AlarmDataQuery activeUnackAlarmQuery(const cloud::AssetId& projectId);
// Raises what the query raises.
[[nodiscard]] QCoro::Task<qint64> loadActiveUnackAlarmCount(cloud::ThingsboardClient& client, cloud::AssetId projectId);

}  // namespace client
