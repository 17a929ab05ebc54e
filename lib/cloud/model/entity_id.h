#pragma once

// Ids of platform objects: an entity type and a UUID text kept exactly as received.
// Ids define no equality: two ids name the same entity when their id texts (and,
// where both may differ, their types) are equal.

#include "base/json.h"
#include "cloud/model/entity_type.h"

#include <QString>

#include <utility>

namespace cloud {

class EntityId;

class HasUuid {
public:
    explicit HasUuid(QString id) : _id(std::move(id)) {}

    [[nodiscard]] const QString& id() const { return _id; }
    [[nodiscard]] client::Json toJson() const;  // {"id": …}

    // The reader behind a record's "id": an id object must carry its entity type.
    [[nodiscard]] static EntityId fromJson(const client::Json& map);

private:
    QString _id;
};

class EntityId : public HasUuid {
public:
    [[nodiscard]] EntityType entityType() const { return _entityType; }
    [[nodiscard]] client::Json toJson() const;  // {"id": …, "entityType": …}
    [[nodiscard]] QString toString() const;     // "AssetId {id: …}"

    [[nodiscard]] static EntityId fromJson(const client::Json& map);
    [[nodiscard]] static EntityId fromTypeAndUuid(EntityType type, QString id);

protected:
    EntityId(EntityType type, QString id) : HasUuid(std::move(id)), _entityType(type) {}

private:
    EntityType _entityType;
};

// The id class of one entity type (DeviceId, AssetId, …).
template <EntityType Type>
class TypedEntityId final : public EntityId {
public:
    static constexpr EntityType kType = Type;

    explicit TypedEntityId(QString id) : EntityId(Type, std::move(id)) {}

    // An id of any type, which must be of this one (JsonError otherwise).
    [[nodiscard]] static TypedEntityId from(const EntityId& id, std::string_view label = "id");
    [[nodiscard]] static TypedEntityId fromJson(const client::Json& map) { return from(EntityId::fromJson(map)); }
};

// Fails with "<label>: expected AssetId, got DeviceId".
[[noreturn]] void failWrongIdType(std::string_view label, EntityType expected, EntityType got);

template <EntityType Type>
TypedEntityId<Type> TypedEntityId<Type>::from(const EntityId& id, std::string_view label)
{
    if (id.entityType() != Type)
        failWrongIdType(label, Type, id.entityType());
    return TypedEntityId(id.id());
}

using TenantId = TypedEntityId<EntityType::TENANT>;
using CustomerId = TypedEntityId<EntityType::CUSTOMER>;
using UserId = TypedEntityId<EntityType::USER>;
using DashboardId = TypedEntityId<EntityType::DASHBOARD>;
using AssetId = TypedEntityId<EntityType::ASSET>;
using DeviceId = TypedEntityId<EntityType::DEVICE>;
using AlarmId = TypedEntityId<EntityType::ALARM>;
using EntityGroupId = TypedEntityId<EntityType::ENTITY_GROUP>;
using ConverterId = TypedEntityId<EntityType::CONVERTER>;
using IntegrationId = TypedEntityId<EntityType::INTEGRATION>;
using RuleChainId = TypedEntityId<EntityType::RULE_CHAIN>;
using RuleNodeId = TypedEntityId<EntityType::RULE_NODE>;
using SchedulerEventId = TypedEntityId<EntityType::SCHEDULER_EVENT>;
using BlobEntityId = TypedEntityId<EntityType::BLOB_ENTITY>;
using EntityViewId = TypedEntityId<EntityType::ENTITY_VIEW>;
using WidgetsBundleId = TypedEntityId<EntityType::WIDGETS_BUNDLE>;
using WidgetTypeId = TypedEntityId<EntityType::WIDGET_TYPE>;
using RoleId = TypedEntityId<EntityType::ROLE>;
using GroupPermissionId = TypedEntityId<EntityType::GROUP_PERMISSION>;
using TenantProfileId = TypedEntityId<EntityType::TENANT_PROFILE>;
using DeviceProfileId = TypedEntityId<EntityType::DEVICE_PROFILE>;
using AssetProfileId = TypedEntityId<EntityType::ASSET_PROFILE>;
using ApiUsageStateId = TypedEntityId<EntityType::API_USAGE_STATE>;
using TbResourceId = TypedEntityId<EntityType::TB_RESOURCE>;
using OtaPackageId = TypedEntityId<EntityType::OTA_PACKAGE>;
using EdgeId = TypedEntityId<EntityType::EDGE>;
using RpcId = TypedEntityId<EntityType::RPC>;
using QueueId = TypedEntityId<EntityType::QUEUE>;
using NotificationTargetId = TypedEntityId<EntityType::NOTIFICATION_TARGET>;
using NotificationTemplateId = TypedEntityId<EntityType::NOTIFICATION_TEMPLATE>;
using NotificationRequestId = TypedEntityId<EntityType::NOTIFICATION_REQUEST>;
using NotificationId = TypedEntityId<EntityType::NOTIFICATION>;
using NotificationRuleId = TypedEntityId<EntityType::NOTIFICATION_RULE>;
using QueueStatsId = TypedEntityId<EntityType::QUEUE_STATS>;
using Oauth2ClientId = TypedEntityId<EntityType::OAUTH2_CLIENT>;
using DomainId = TypedEntityId<EntityType::DOMAIN>;
using MobileAppId = TypedEntityId<EntityType::MOBILE_APP>;
using MobileAppBundleId = TypedEntityId<EntityType::MOBILE_APP_BUNDLE>;
using CalculatedFieldId = TypedEntityId<EntityType::CALCULATED_FIELD>;
using JobId = TypedEntityId<EntityType::JOB>;
using AdminSettingsId = TypedEntityId<EntityType::ADMIN_SETTINGS>;
using AiModelId = TypedEntityId<EntityType::AI_MODEL>;
using ApiKeyId = TypedEntityId<EntityType::API_KEY>;
using ReportTemplateId = TypedEntityId<EntityType::REPORT_TEMPLATE>;

// Base of every platform record: its own id, or none before the platform stored it.
template <typename Id>
struct IdBased {
    std::optional<Id> id;
};

}  // namespace cloud
