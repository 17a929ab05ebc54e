/*
 * Models an alarm in two layers, the plain alarm and the same alarm with display names and an
 * assignee record, plus the enumerations they use. Each record is built by its static fromJson and
 * described by toString. Only Alarm declares toJson, so a derived record that calls it gets the
 * plain alarm's keys. The free functions convert enum values to text in a short and a long form;
 * severity and status can also be parsed back, while the search status cannot.
 */
#pragma once

// Platform alarms. Unlike the entity records, an alarm writes its optional keys as
// null instead of leaving them out (only "details" is left out).

#include "cloud/model/base_data.h"

namespace cloud {

enum class AlarmSeverity { CRITICAL, MAJOR, MINOR, WARNING, INDETERMINATE };
enum class AlarmStatus { ACTIVE_UNACK, ACTIVE_ACK, CLEARED_UNACK, CLEARED_ACK };
enum class AlarmSearchStatus { ANY, ACTIVE, CLEARED, ACK, UNACK };  // queries only

[[nodiscard]] AlarmSeverity alarmSeverityFromString(const QString& text);
[[nodiscard]] AlarmStatus alarmStatusFromString(const QString& text);
[[nodiscard]] QString toShortString(AlarmSeverity value);
[[nodiscard]] QString toShortString(AlarmStatus value);
[[nodiscard]] QString toShortString(AlarmSearchStatus value);
[[nodiscard]] QString toString(AlarmSeverity value);
[[nodiscard]] QString toString(AlarmStatus value);
[[nodiscard]] QString toString(AlarmSearchStatus value);

struct Alarm : BaseData<AlarmId> {
    std::optional<TenantId> tenantId;
    std::optional<CustomerId> customerId;
    QString type;
    // A placeholder that lets an Alarm be default-built; set the real originator before using the
    // record.
    EntityId originator = EntityId::fromTypeAndUuid(EntityType::DEVICE, QString());
    AlarmSeverity severity = AlarmSeverity::INDETERMINATE;
    // The status and the two flags below describe the same state twice, and nothing here ties them
    // together. ACTIVE_ACK, for example, corresponds to acknowledged true and cleared false, so
    // change them as a set.
    AlarmStatus status = AlarmStatus::ACTIVE_UNACK;
    bool acknowledged = false;
    bool cleared = false;
    std::optional<UserId> assigneeId;
    std::optional<qint64> startTs;
    std::optional<qint64> endTs;
    std::optional<qint64> ackTs;
    std::optional<qint64> clearTs;
    std::optional<qint64> assignTs;
    // Three states: none means no value was given, which differs from an explicit false.
    std::optional<bool> propagate;
    std::optional<bool> propagateToOwner;
    std::optional<bool> propagateToTenant;
    QStringList propagateRelationTypes;
    std::optional<client::Json> details;  // any JSON value, as received

    [[nodiscard]] static Alarm fromJson(const client::Json& map);
    // Also the form of an AlarmInfo: its own fields are not written.
    [[nodiscard]] client::Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct AlarmAssignee final {
    std::optional<UserId> id;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    QString email;

    [[nodiscard]] static AlarmAssignee fromJson(const client::Json& map);
    [[nodiscard]] QString toString() const;
};

struct AlarmInfo : Alarm {
    std::optional<QString> originatorName;
    std::optional<QString> originatorLabel;
    std::optional<QString> originatorDisplayName;
    std::optional<AlarmAssignee> assignee;

    [[nodiscard]] static AlarmInfo fromJson(const client::Json& map);
    [[nodiscard]] QString toString() const;
};

}  // namespace cloud
