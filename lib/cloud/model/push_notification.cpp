/*
 * Reads notifications from JSON and renders them as text; there is no way back to JSON.
 * PushNotification::fromJson reads the outer record, hands the nested "info" object to
 * PushNotificationInfo::fromJson and keeps "additionalConfig" as raw JSON. Type and status names
 * go through two tables with different strictness: an unknown type is tolerated, an unknown status
 * is not.
 */
#include "cloud/model/push_notification.h"

#include "cloud/model/describe.h"
#include "cloud/model/enum_names.h"

namespace cloud {

using client::Json;
namespace json = client::json;

namespace {
// Names stand at the index of their enumerator in PushNotificationType: RULE_NODE is 10 in both,
// UNKNOWN is 18 and last. A name added here without its enumerator at the same place shifts all
// that follow.
constexpr std::array<const char*, 19> kTypeNames{
    "GENERAL", "ALARM", "DEVICE_ACTIVITY", "ENTITY_ACTION", "ALARM_COMMENT",
    "RULE_ENGINE_COMPONENT_LIFECYCLE_EVENT", "ALARM_ASSIGNMENT", "NEW_PLATFORM_VERSION", "ENTITIES_LIMIT",
    "API_USAGE_LIMIT", "RULE_NODE", "RATE_LIMITS", "INTEGRATION_LIFECYCLE_EVENT", "EDGE_CONNECTION",
    "EDGE_COMMUNICATION_FAILURE", "EXCEEDED_RATE_LIMITS", "USER_ACTIVATED", "USER_REGISTERED", "UNKNOWN"};
// Same rule of position: SENT is 0, READ is 1.
constexpr std::array<const char*, 2> kStatusNames{"SENT", "READ"};
}  // namespace

PushNotificationType notificationTypeFromString(const QString& text)
{
    // Turns the failed lookup into a value, so that one new type does not make the whole
    // notification unreadable. The name received is lost: toShortString then gives "UNKNOWN".
    // Exceptions other than JsonError still pass through.
    try {
        return enumFromName<PushNotificationType>(text, kTypeNames);
    } catch (const client::JsonError&) {
        return PushNotificationType::UNKNOWN;
    }
}
PushNotificationStatus notificationStatusFromString(const QString& text)
{
    // No fallback here: an error from the lookup reaches the caller and ends the reading of the
    // notification.
    return enumFromName<PushNotificationStatus>(text, kStatusNames);
}
QString toShortString(PushNotificationType value) { return enumName(value, kTypeNames); }
QString toShortString(PushNotificationStatus value) { return enumName(value, kStatusNames); }
QString toString(PushNotificationType value) { return QStringLiteral("PushNotificationType.") + toShortString(value); }
QString toString(PushNotificationStatus value)
{
    return QStringLiteral("PushNotificationStatus.") + toShortString(value);
}

PushNotificationInfo PushNotificationInfo::fromJson(const Json& map)
{
    json::expectObject(map, "notification info");
    PushNotificationInfo i;
    i.description = json::readOpt<QString>(map, "description");
    // Stays plain text and is not run through notificationTypeFromString, so a name unknown to the
    // enum survives here.
    i.type = json::readOpt<QString>(map, "type");
    i.alarmSeverity = record::readEnumOpt(map, "alarmSeverity", &alarmSeverityFromString);
    i.alarmStatus = record::readEnumOpt(map, "alarmStatus", &alarmStatusFromString);
    i.alarmType = json::readOpt<QString>(map, "alarmType");
    // The key may point to different kinds of entity, hence the general EntityId in place of a
    // typed id.
    i.stateEntityId = record::readAnyIdOpt(map, "stateEntityId");
    i.acknowledged = json::readOpt<bool>(map, "acknowledged");
    i.cleared = json::readOpt<bool>(map, "cleared");
    (void)json::readOpt<QString>(map, "alarmId");  // must be a text when present; not kept
    return i;
}

QString PushNotificationInfo::toString() const
{
    return client::TextForm::braced(QStringLiteral("PushNotificationInfo"))
        .add("description", describe(description))
        .add("type", describe(type))
        .add("alarmSeverity", describe(alarmSeverity))
        .add("alarmStatus", describe(alarmStatus))
        .add("alarmType", describe(alarmType))
        .add("stateEntityId", describe(stateEntityId))
        .add("acknowledged", describe(acknowledged))
        .add("cleared", describe(cleared))
        .text();
}

PushNotification PushNotification::fromJson(const Json& map)
{
    json::expectObject(map, "notification");
    PushNotification n;
    n.requestId = record::readId<NotificationRequestId>(map, "requestId");
    n.recipientId = record::readId<UserId>(map, "recipientId");
    n.subject = json::read<QString>(map, "subject");
    n.text = json::read<QString>(map, "text");
    // The fallback to UNKNOWN covers names that are not in the table; the key itself is read with
    // the form for required enums.
    n.type = record::readEnum(map, "type", &notificationTypeFromString);
    n.status = record::readEnum(map, "status", &notificationStatusFromString);
    // An absent "info" leaves the field unset. One that is present must read in full, as an error
    // inside it is not caught here.
    if (const auto info = json::readObjectOpt(map, "info"))
        n.info = PushNotificationInfo::fromJson(*info);
    const Json* config = json::readObjectOpt(map, "additionalConfig");
    // Copies the object, so the notification does not depend on the caller's JSON staying alive.
    // The explicit std::optional gives both branches of the conditional a common type.
    n.additionalConfig = config ? std::optional<Json>(*config) : std::nullopt;
    record::readBase(map, n);
    return n;
}

QString PushNotification::toString() const
{
    return record::baseForm(QStringLiteral("PushNotification"), *this)
        .add("requestId", describe(requestId))
        .add("recipientId", describe(recipientId))
        .add("subject", describe(subject))
        .add("text", describe(text))
        .add("type", describe(type))
        .add("status", describe(status))
        .add("info", describe(info))
        .add("additionalConfig", describe(additionalConfig))
        .text();
}

}  // namespace cloud
