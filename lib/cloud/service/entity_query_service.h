#pragma once

// Entity and alarm queries. Holds only the client, which outlives it. Every
// failure, a reply that cannot be read included, is a ThingsboardError.

#include "cloud/model/alarm_data.h"
#include "cloud/model/entity_data.h"
#include "cloud/model/entity_data_query.h"
#include "cloud/model/page_data.h"

#include <qcoro/qcorotask.h>

namespace cloud {

class ThingsboardClient;

class EntityQueryService final {
public:
    explicit EntityQueryService(ThingsboardClient& client) : _client(client) {}

    [[nodiscard]] QCoro::Task<PageData<EntityData>> findEntityDataByQuery(EntityDataQuery query);
    [[nodiscard]] QCoro::Task<PageData<AlarmData>> findAlarmDataByQuery(AlarmDataQuery query);

private:
    ThingsboardClient& _client;
};

}  // namespace cloud
