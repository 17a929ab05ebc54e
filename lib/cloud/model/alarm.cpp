/*
 * Turns alarm JSON into typed records, and records into JSON or readable text. Alarm::fromJson and
 * Alarm::toJson use the same keys, and the severity and status tables serve both directions.
 * AlarmInfo is read from the same JSON object as its alarm: it takes its own extra keys and hands
 * the whole map to Alarm::fromJson for the rest. Both alarm text forms go through addAlarmFields,
 * which keeps their common fields in one order. A new alarm field therefore needs a place in
 * fromJson, toJson and addAlarmFields.
 */
#include "cloud/model/alarm.h"

#include "cloud/model/describe.h"
#include "cloud/model/enum_names.h"

namespace cloud {

using client::Json;
namespace json = client::json;

namespace {
// The tables carry no enum values, so a name's position is what ties it to its value. Entries must
// stay in the order of the enum, and a new value needs its name at the same place.
constexpr std::array<const char*, 5> kSeverityNames{"CRITICAL", "MAJOR", "MINOR", "WARNING", "INDETERMINATE"};
constexpr std::array<const char*, 4> kStatusNames{"ACTIVE_UNACK", "ACTIVE_ACK", "CLEARED_UNACK", "CLEARED_ACK"};
constexpr std::array<const char*, 5> kSearchStatusNames{"ANY", "ACTIVE", "CLEARED", "ACK", "UNACK"};
}  // namespace

AlarmSeverity alarmSeverityFromString(const QString& text) { return enumFromName<AlarmSeverity>(text, kSeverityNames); }
AlarmStatus alarmStatusFromString(const QString& text) { return enumFromName<AlarmStatus>(text, kStatusNames); }
QString toShortString(AlarmSeverity value) { return enumName(value, kSeverityNames); }
QString toShortString(AlarmStatus value) { return enumName(value, kStatusNames); }
QString toShortString(AlarmSearchStatus value) { return enumName(value, kSearchStatusNames); }
// The prefixed form, such as "AlarmSeverity.CRITICAL", is for reading only. JSON takes the bare
// name from toShortString, which is the form alarmSeverityFromString looks up.
QString toString(AlarmSeverity value) { return QStringLiteral("AlarmSeverity.") + toShortString(value); }
QString toString(AlarmStatus value) { return QStringLiteral("AlarmStatus.") + toShortString(value); }
QString toString(AlarmSearchStatus value) { return QStringLiteral("AlarmSearchStatus.") + toShortString(value); }

Alarm Alarm::fromJson(const Json& map)
{
    json::expectObject(map, "alarm");
    Alarm a;
    a.tenantId = record::readIdOpt<TenantId>(map, "tenantId");
    a.customerId = record::readIdOpt<CustomerId>(map, "customerId");
    a.type = json::read<QString>(map, "type");
    a.originator = record::readAnyId(map, "originator");
    a.severity = record::readEnum(map, "severity", &alarmSeverityFromString);
    a.status = record::readEnum(map, "status", &alarmStatusFromString);
    a.acknowledged = json::read<bool>(map, "acknowledged");
    a.cleared = json::read<bool>(map, "cleared");
    a.assigneeId = record::readIdOpt<UserId>(map, "assigneeId");
    a.startTs = json::readOpt<qint64>(map, "startTs");
    a.endTs = json::readOpt<qint64>(map, "endTs");
    a.ackTs = json::readOpt<qint64>(map, "ackTs");
    a.clearTs = json::readOpt<qint64>(map, "clearTs");
    a.assignTs = json::readOpt<qint64>(map, "assignTs");
    a.propagate = json::readOpt<bool>(map, "propagate");
    a.propagateToOwner = json::readOpt<bool>(map, "propagateToOwner");
    a.propagateToTenant = json::readOpt<bool>(map, "propagateToTenant");
    // The record does not keep the difference between a missing list and an empty one; toJson
    // writes the key either way.
    a.propagateRelationTypes = record::readStringListOpt(map, "propagateRelationTypes").value_or(QStringList());
    // Kept as raw JSON, so its content passes through without being checked against a structure.
    a.details = json::readOpt<Json>(map, "details");
    record::readBase(map, a);
    return a;
}

// Type, originator, severity, status and the two flags have no absent state in the record and are
// written directly. The optional fields go through helpers that deal with the empty case.
Json Alarm::toJson() const
{
    Json out = record::writeBase(*this);
    record::putOrNull(out, "tenantId", tenantId);
    record::putOrNull(out, "customerId", customerId);
    out["type"] = client::str(type);
    out["originator"] = originator.toJson();
    out["severity"] = client::str(toShortString(severity));
    out["status"] = client::str(toShortString(status));
    out["acknowledged"] = acknowledged;
    out["cleared"] = cleared;
    record::putOrNull(out, "assigneeId", assigneeId);
    record::putOrNull(out, "startTs", startTs);
    record::putOrNull(out, "endTs", endTs);
    record::putOrNull(out, "ackTs", ackTs);
    record::putOrNull(out, "clearTs", clearTs);
    record::putOrNull(out, "assignTs", assignTs);
    record::putOrNull(out, "propagate", propagate);
    record::putOrNull(out, "propagateToOwner", propagateToOwner);
    record::putOrNull(out, "propagateToTenant", propagateToTenant);
    out["propagateRelationTypes"] = record::stringList(propagateRelationTypes);
    // Goes through putWhenSet, unlike the optional fields above. Keep the difference: a key left
    // out and a key holding null are not the same JSON.
    record::putWhenSet(out, "details", details);
    return out;
}

namespace {

// Appends to the caller's form and returns it, so AlarmInfo can chain its own fields after the
// shared ones. The parameter is a non-const reference, so callers must hold the form in a
// variable; a temporary would not bind.
client::TextForm& addAlarmFields(client::TextForm& form, const Alarm& a)
{
    return form.add("tenantId", describe(a.tenantId))
        .add("customerId", describe(a.customerId))
        .add("type", describe(a.type))
        .add("originator", describe(a.originator))
        .add("severity", describe(a.severity))
        .add("status", describe(a.status))
        .add("acknowledged", describe(a.acknowledged))
        .add("cleared", describe(a.cleared))
        .add("assigneeId", describe(a.assigneeId))
        .add("startTs", describe(a.startTs))
        .add("endTs", describe(a.endTs))
        .add("ackTs", describe(a.ackTs))
        .add("clearTs", describe(a.clearTs))
        .add("assignTs", describe(a.assignTs))
        .add("propagate", describe(a.propagate))
        .add("propagateToOwner", describe(a.propagateToOwner))
        .add("propagateToTenant", describe(a.propagateToTenant))
        .add("propagateRelationTypes", describe(a.propagateRelationTypes))
        .add("details", describe(a.details));
}

}  // namespace

QString Alarm::toString() const
{
    client::TextForm form = record::baseForm(QStringLiteral("Alarm"), *this);
    return addAlarmFields(form, *this).text();
}

AlarmAssignee AlarmAssignee::fromJson(const Json& map)
{
    json::expectObject(map, "assignee");
    AlarmAssignee a;
    a.id = record::readIdOpt<UserId>(map, "id");
    a.firstName = json::readOpt<QString>(map, "firstName");
    a.lastName = json::readOpt<QString>(map, "lastName");
    // The email is the one field read without an optional reader; the id and both names may be
    // absent.
    a.email = json::read<QString>(map, "email");
    return a;
}

QString AlarmAssignee::toString() const
{
    return client::TextForm::braced(QStringLiteral("AlarmAssignee"))
        .add("id", describe(id))
        .add("firstName", describe(firstName))
        .add("lastName", describe(lastName))
        .add("email", describe(email))
        .text();
}

AlarmInfo AlarmInfo::fromJson(const Json& map)
{
    json::expectObject(map, "alarm");
    AlarmInfo a;
    a.originatorName = json::readOpt<QString>(map, "originatorName");
    a.originatorLabel = json::readOpt<QString>(map, "originatorLabel");
    a.originatorDisplayName = json::readOpt<QString>(map, "originatorDisplayName");
    // Without an assignee object the field keeps its initial state, and AlarmAssignee::fromJson is
    // not called.
    if (const auto assignee = json::readObjectOpt(map, "assignee"))
        a.assignee = AlarmAssignee::fromJson(*assignee);
    // Assigns only the Alarm part of the object. The cast selects the base class assignment, so
    // the originator names and the assignee read above stay as they are.
    static_cast<Alarm&>(a) = Alarm::fromJson(map);
    return a;
}

QString AlarmInfo::toString() const
{
    // The form starts with this type's own title and then takes the shared alarm fields, so the
    // output differs from Alarm::toString in the title and in the four fields added at the end.
    client::TextForm form = record::baseForm(QStringLiteral("AlarmInfo"), *this);
    return addAlarmFields(form, *this)
        .add("originatorName", describe(originatorName))
        .add("originatorLabel", describe(originatorLabel))
        .add("originatorDisplayName", describe(originatorDisplayName))
        .add("assignee", describe(assignee))
        .text();
}

}  // namespace cloud
