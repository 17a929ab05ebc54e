#pragma once

// The platform's entity types and the small enumerations that travel with device
// and firmware records. Wire text = the value's name.

#include <QString>

namespace cloud {

enum class EntityType {
    TENANT, CUSTOMER, USER, DASHBOARD, ASSET, DEVICE, ALARM, ENTITY_GROUP, CONVERTER, INTEGRATION,
    RULE_CHAIN, RULE_NODE, SCHEDULER_EVENT, BLOB_ENTITY, ENTITY_VIEW, WIDGETS_BUNDLE, WIDGET_TYPE, ROLE,
    GROUP_PERMISSION, TENANT_PROFILE, DEVICE_PROFILE, ASSET_PROFILE, API_USAGE_STATE, TB_RESOURCE,
    OTA_PACKAGE, EDGE, RPC, QUEUE, NOTIFICATION_TARGET, NOTIFICATION_TEMPLATE, NOTIFICATION_REQUEST,
    NOTIFICATION, NOTIFICATION_RULE, QUEUE_STATS, OAUTH2_CLIENT, DOMAIN, MOBILE_APP, MOBILE_APP_BUNDLE,
    CALCULATED_FIELD, JOB, ADMIN_SETTINGS, AI_MODEL, API_KEY, REPORT_TEMPLATE,
};
inline constexpr int kEntityTypeCount = 44;

enum class DeviceProfileType { DEFAULT };
enum class DeviceTransportType { DEFAULT, MQTT, COAP, LWM2M, SNMP };
enum class OtaPackageType { FIRMWARE, SOFTWARE };

// Case-insensitive lookups; JsonError("No element") for an unknown name.
[[nodiscard]] EntityType entityTypeFromString(const QString& text);
[[nodiscard]] DeviceProfileType deviceProfileTypeFromString(const QString& text);
[[nodiscard]] DeviceTransportType deviceTransportTypeFromString(const QString& text);
[[nodiscard]] OtaPackageType otaPackageTypeFromString(const QString& text);

[[nodiscard]] QString toShortString(EntityType value);
[[nodiscard]] QString toShortString(DeviceProfileType value);
[[nodiscard]] QString toShortString(DeviceTransportType value);
[[nodiscard]] QString toShortString(OtaPackageType value);

// Diagnostic forms: "EntityType.DEVICE".
[[nodiscard]] QString toString(EntityType value);
[[nodiscard]] QString toString(DeviceProfileType value);
[[nodiscard]] QString toString(DeviceTransportType value);
[[nodiscard]] QString toString(OtaPackageType value);

// The id class of a type: "AssetId".
[[nodiscard]] QString entityIdClassName(EntityType type);

}  // namespace cloud
