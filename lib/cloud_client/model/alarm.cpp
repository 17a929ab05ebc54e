/*
 * Converts alarms between JSON, C++ values and readable text. Reading goes through the fromJson
 * methods, which let a missing required key fail and leave optional fields empty; AlarmInfo reads
 * its own extras and hands the same object to Alarm for the rest. Enum values pass through the
 * name tables in both directions, and the text forms of Alarm and AlarmInfo share one list of
 * fields.
 */
#include "cloud_client/model/alarm.h"

#include "cloud_client/model/enum_names.h"
#include "cloud_client/model/text_form.h"

namespace cloud {

using client::Json;
namespace json = client::json;

namespace {
// The tables hold names alone, so position is what ties a name to its enumerator. Adding or moving
// an enumerator in the header needs the same change here, or values are read and written under the
// wrong name. The array size must grow with the list as well.
constexpr std::array<const char*, 5> kSeverityNames{"CRITICAL", "MAJOR", "MINOR", "WARNING", "INDETERMINATE"};
constexpr std::array<const char*, 4> kStatusNames{"ACTIVE_UNACK", "ACTIVE_ACK", "CLEARED_UNACK", "CLEARED_ACK"};
constexpr std::array<const char*, 5> kSearchStatusNames{"ANY", "ACTIVE", "CLEARED", "ACK", "UNACK"};
}  // namespace

AlarmSeverity alarmSeverityFromString(const QString& text) { return enumFromName<AlarmSeverity>(text, kSeverityNames); }
AlarmStatus alarmStatusFromString(const QString& text) { return enumFromName<AlarmStatus>(text, kStatusNames); }
QString toShortString(AlarmSeverity value) { return enumName(value, kSeverityNames); }
QString toShortString(AlarmStatus value) { return enumName(value, kStatusNames); }
QString toShortString(AlarmSearchStatus value) { return enumName(value, kSearchStatusNames); }
// For people, not for the wire: a major alarm reads "AlarmSeverity.MAJOR" here, while toJson
// writes the short "MAJOR" that alarmSeverityFromString reads back.
QString toString(AlarmSeverity value) { return QStringLiteral("AlarmSeverity.") + toShortString(value); }
QString toString(AlarmStatus value) { return QStringLiteral("AlarmStatus.") + toShortString(value); }
QString toString(AlarmSearchStatus value) { return QStringLiteral("AlarmSearchStatus.") + toShortString(value); }

Alarm Alarm::fromJson(const Json& map)
{
    json::expectObject(map, "alarm");
    Alarm a;
    a.tenantId = record::readIdOpt<TenantId>(map, "tenantId");
    a.customerId = record::readIdOpt<CustomerId>(map, "customerId");
    // Keys taken with read are required and those taken with readOpt may be missing, so an alarm
    // without a type is rejected while one without startTs is accepted.
    a.type = json::read<QString>(map, "type");
    // An originator can be an entity of differing types, so it is read as a general EntityId,
    // unlike the tenant, customer and assignee, whose id types are fixed.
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
    // This field is a plain list, so a missing key and an empty list look the same afterwards, and
    // toJson writes [] for both.
    a.propagateRelationTypes = record::readStringListOpt(map, "propagateRelationTypes").value_or(QStringList());
    a.details = json::readOpt<Json>(map, "details");
    // The id and createdTime shown by toString are not read above; they come from the base record.
    record::readBase(map, a);
    return a;
}

Json Alarm::toJson() const
{
    Json out = record::writeBase(*this);
    record::putOrNull(out, "tenantId", tenantId);
    record::putOrNull(out, "customerId", customerId);
    out["type"] = client::str(type);
    out["originator"] = originator.toJson();
    // Has to be the short form, since the prefixed text from toString is not in the name table and
    // could not be read back.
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
    // The one optional field here written with putWhenSet; the others use putOrNull. The choice
    // decides how an empty value looks in the JSON, so keep it when adding or moving keys.
    record::putWhenSet(out, "details", details);
    return out;
}

namespace {

// Shared by Alarm and AlarmInfo so that both list the common fields alike, in the order added
// here. It returns the form it was given, which lets AlarmInfo chain its extra fields after these.
TextForm& addAlarmFields(TextForm& form, const Alarm& a)
{
    return form.add("id", a.id)
        .add("createdTime", a.createdTime)
        .add("tenantId", a.tenantId)
        .add("customerId", a.customerId)
        .add("type", a.type)
        .add("originator", a.originator)
        .add("severity", a.severity)
        .add("status", a.status)
        .add("acknowledged", a.acknowledged)
        .add("cleared", a.cleared)
        .add("assigneeId", a.assigneeId)
        .add("startTs", a.startTs)
        .add("endTs", a.endTs)
        .add("ackTs", a.ackTs)
        .add("clearTs", a.clearTs)
        .add("assignTs", a.assignTs)
        .add("propagate", a.propagate)
        .add("propagateToOwner", a.propagateToOwner)
        .add("propagateToTenant", a.propagateToTenant)
        .add("propagateRelationTypes", a.propagateRelationTypes)
        .add("details", a.details);
}

}  // namespace

QString Alarm::toString() const
{
    TextForm form(QStringLiteral("Alarm"));
    return addAlarmFields(form, *this).str();
}

AlarmAssignee AlarmAssignee::fromJson(const Json& map)
{
    json::expectObject(map, "assignee");
    AlarmAssignee a;
    a.id = record::readIdOpt<UserId>(map, "id");
    a.firstName = json::readOpt<QString>(map, "firstName");
    a.lastName = json::readOpt<QString>(map, "lastName");
    // The only required key of an assignee. Because AlarmInfo reads the assignee as part of
    // itself, a missing email makes the whole alarm fail to load.
    a.email = json::read<QString>(map, "email");
    return a;
}

QString AlarmAssignee::toString() const
{
    return TextForm(QStringLiteral("AlarmAssignee"))
        .add("id", id)
        .add("firstName", firstName)
        .add("lastName", lastName)
        .add("email", email)
        .str();
}

AlarmInfo AlarmInfo::fromJson(const Json& map)
{
    json::expectObject(map, "alarm");
    AlarmInfo a;
    a.originatorName = json::readOpt<QString>(map, "originatorName");
    a.originatorLabel = json::readOpt<QString>(map, "originatorLabel");
    a.originatorDisplayName = json::readOpt<QString>(map, "originatorDisplayName");
    // With no assignee the field stays empty, but a value that is not an object is an error and is
    // not skipped.
    if (const auto assignee = record::readObjectOpt(map, "assignee"))
        a.assignee = AlarmAssignee::fromJson(*assignee);
    // Assigns only the Alarm part of the object, so the originator names and assignee set above
    // survive. A field added to Alarm is picked up here without further change.
    static_cast<Alarm&>(a) = Alarm::fromJson(map);
    return a;
}

QString AlarmInfo::toString() const
{
    // Needs a name because addAlarmFields takes a non-const reference, which a temporary cannot
    // bind to.
    TextForm form(QStringLiteral("AlarmInfo"));
    return addAlarmFields(form, *this)
        .add("originatorName", originatorName)
        .add("originatorLabel", originatorLabel)
        .add("originatorDisplayName", originatorDisplayName)
        .add("assignee", assignee)
        .str();
}

}  // namespace cloud
