/*
 * Defines the storage behind ThingsboardClient's service getters: owning slots that stay empty
 * until a getter fills them. Destroying a unique_ptr needs the complete type, which is why the
 * service headers are included here.
 */
#pragma once

// The services ThingsboardClient makes on first use; seen by its two sources only.

#include "cloud/thingsboard_client.h"

#include "cloud/service/alarm_service.h"
#include "cloud/service/asset_service.h"
#include "cloud/service/attribute_service.h"
#include "cloud/service/change_password.h"
#include "cloud/service/device_service.h"
#include "cloud/service/entity_query_service.h"
#include "cloud/service/entity_relation_service.h"
#include "cloud/service/ota_package_service.h"
#include "cloud/service/telemetry_websocket_service.h"
#include "cloud/service/user_service.h"
#include "cloud/service/workorder_service.h"
#include "cloud/service/ziv_service.h"

namespace cloud {

struct ThingsboardClient::Services {
    std::unique_ptr<AssetService> assets;
    std::unique_ptr<DeviceService> devices;
    std::unique_ptr<UserService> users;
    std::unique_ptr<AlarmService> alarms;
    std::unique_ptr<EntityQueryService> queries;
    std::unique_ptr<EntityRelationService> relations;
    std::unique_ptr<OtaPackageService> ota;
    std::unique_ptr<AttributeService> attributes;
    std::unique_ptr<ZivService> ziv;
    // Declared after ziv on purpose to keep: members are destroyed in reverse order, so this goes
    // before the ZivService it was made with.
    std::unique_ptr<WorkorderService> workorders;
    std::unique_ptr<TelemetryWebsocketService> telemetry;
};

}  // namespace cloud
