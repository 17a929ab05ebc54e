#include "cloud/model/entity_type.h"

#include "cloud/model/enum_names.h"

namespace cloud {
namespace {

constexpr std::array<const char*, kEntityTypeCount> kEntityTypeNames{
    "TENANT", "CUSTOMER", "USER", "DASHBOARD", "ASSET", "DEVICE", "ALARM", "ENTITY_GROUP", "CONVERTER",
    "INTEGRATION", "RULE_CHAIN", "RULE_NODE", "SCHEDULER_EVENT", "BLOB_ENTITY", "ENTITY_VIEW",
    "WIDGETS_BUNDLE", "WIDGET_TYPE", "ROLE", "GROUP_PERMISSION", "TENANT_PROFILE", "DEVICE_PROFILE",
    "ASSET_PROFILE", "API_USAGE_STATE", "TB_RESOURCE", "OTA_PACKAGE", "EDGE", "RPC", "QUEUE",
    "NOTIFICATION_TARGET", "NOTIFICATION_TEMPLATE", "NOTIFICATION_REQUEST", "NOTIFICATION",
    "NOTIFICATION_RULE", "QUEUE_STATS", "OAUTH2_CLIENT", "DOMAIN", "MOBILE_APP", "MOBILE_APP_BUNDLE",
    "CALCULATED_FIELD", "JOB", "ADMIN_SETTINGS", "AI_MODEL", "API_KEY", "REPORT_TEMPLATE"};

constexpr std::array<const char*, kEntityTypeCount> kIdClassNames{
    "TenantId", "CustomerId", "UserId", "DashboardId", "AssetId", "DeviceId", "AlarmId", "EntityGroupId",
    "ConverterId", "IntegrationId", "RuleChainId", "RuleNodeId", "SchedulerEventId", "BlobEntityId",
    "EntityViewId", "WidgetsBundleId", "WidgetTypeId", "RoleId", "GroupPermissionId", "TenantProfileId",
    "DeviceProfileId", "AssetProfileId", "ApiUsageStateId", "TbResourceId", "OtaPackageId", "EdgeId", "RpcId",
    "QueueId", "NotificationTargetId", "NotificationTemplateId", "NotificationRequestId", "NotificationId",
    "NotificationRuleId", "QueueStatsId", "Oauth2ClientId", "DomainId", "MobileAppId", "MobileAppBundleId",
    "CalculatedFieldId", "JobId", "AdminSettingsId", "AiModelId", "ApiKeyId", "ReportTemplateId"};

constexpr std::array<const char*, 1> kDeviceProfileTypeNames{"DEFAULT"};
constexpr std::array<const char*, 5> kDeviceTransportTypeNames{"DEFAULT", "MQTT", "COAP", "LWM2M", "SNMP"};
constexpr std::array<const char*, 2> kOtaPackageTypeNames{"FIRMWARE", "SOFTWARE"};

}  // namespace

EntityType entityTypeFromString(const QString& text) { return enumFromName<EntityType>(text, kEntityTypeNames); }
DeviceProfileType deviceProfileTypeFromString(const QString& text)
{
    return enumFromName<DeviceProfileType>(text, kDeviceProfileTypeNames);
}
DeviceTransportType deviceTransportTypeFromString(const QString& text)
{
    return enumFromName<DeviceTransportType>(text, kDeviceTransportTypeNames);
}
OtaPackageType otaPackageTypeFromString(const QString& text)
{
    return enumFromName<OtaPackageType>(text, kOtaPackageTypeNames);
}

QString toShortString(EntityType value) { return enumName(value, kEntityTypeNames); }
QString toShortString(DeviceProfileType value) { return enumName(value, kDeviceProfileTypeNames); }
QString toShortString(DeviceTransportType value) { return enumName(value, kDeviceTransportTypeNames); }
QString toShortString(OtaPackageType value) { return enumName(value, kOtaPackageTypeNames); }

QString toString(EntityType value) { return QStringLiteral("EntityType.") + toShortString(value); }
QString toString(DeviceProfileType value) { return QStringLiteral("DeviceProfileType.") + toShortString(value); }
QString toString(DeviceTransportType value) { return QStringLiteral("DeviceTransportType.") + toShortString(value); }
QString toString(OtaPackageType value) { return QStringLiteral("OtaPackageType.") + toShortString(value); }

QString entityIdClassName(EntityType type) { return enumName(type, kIdClassNames); }

}  // namespace cloud
