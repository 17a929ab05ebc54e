/*
 * Holds a notification, its type and status enums and the optional details about an alarm or
 * entity. The structs are filled by their fromJson functions and have a text form but no toJson.
 * The enums are tied by position to the name tables in the .cpp file.
 */
#pragma once

// Platform notifications delivered to the user; read only.

#include "cloud/model/alarm.h"

namespace cloud {

// A new type goes in here and into kTypeNames at the same position, and the size of that array
// grows with it. UNKNOWN doubles as the fallback for names the table lacks.
enum class PushNotificationType {
    GENERAL, ALARM, DEVICE_ACTIVITY, ENTITY_ACTION, ALARM_COMMENT, RULE_ENGINE_COMPONENT_LIFECYCLE_EVENT,
    ALARM_ASSIGNMENT, NEW_PLATFORM_VERSION, ENTITIES_LIMIT, API_USAGE_LIMIT, RULE_NODE, RATE_LIMITS,
    INTEGRATION_LIFECYCLE_EVENT, EDGE_CONNECTION, EDGE_COMMUNICATION_FAILURE, EXCEEDED_RATE_LIMITS,
    USER_ACTIVATED, USER_REGISTERED, UNKNOWN,
};
enum class PushNotificationStatus { SENT, READ };

// An unknown name gives UNKNOWN (types grow with platform versions).
[[nodiscard]] PushNotificationType notificationTypeFromString(const QString& text);
[[nodiscard]] PushNotificationStatus notificationStatusFromString(const QString& text);
[[nodiscard]] QString toShortString(PushNotificationType value);
[[nodiscard]] QString toShortString(PushNotificationStatus value);
[[nodiscard]] QString toString(PushNotificationType value);
[[nodiscard]] QString toString(PushNotificationStatus value);

struct PushNotificationInfo final {
    std::optional<QString> description;
    // Text as received, not the enum that PushNotification::type uses.
    std::optional<QString> type;
    std::optional<AlarmSeverity> alarmSeverity;
    std::optional<AlarmStatus> alarmStatus;
    std::optional<QString> alarmType;
    std::optional<EntityId> stateEntityId;
    std::optional<bool> acknowledged;
    std::optional<bool> cleared;

    [[nodiscard]] static PushNotificationInfo fromJson(const client::Json& map);
    [[nodiscard]] QString toString() const;
};

// The values set below hold for an object built by hand; fromJson overwrites requestId,
// recipientId, type and status.
struct PushNotification final : BaseData<NotificationId> {
    NotificationRequestId requestId{QString()};
    UserId recipientId{QString()};
    QString subject;
    QString text;
    PushNotificationType type = PushNotificationType::UNKNOWN;
    PushNotificationStatus status = PushNotificationStatus::SENT;
    std::optional<PushNotificationInfo> info;
    // A copy of the received object, kept without checking its keys.
    std::optional<client::Json> additionalConfig;

    [[nodiscard]] static PushNotification fromJson(const client::Json& map);
    [[nodiscard]] QString toString() const;
};

}  // namespace cloud
