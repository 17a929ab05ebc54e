/*
 * Checks how the alarm, relation, package and notification records are read from JSON and written
 * back. The good-path tests parse a reply built from a shared macro, then compare fields, the
 * exact dumped bytes or the text form, so key order and the choice between null and a left-out key
 * are part of what they pin. Bad replies go through one table: a row holds a reader, the reply and
 * the failure text, and the shared fixture runs the reader and compares the text. The macros are
 * string literals joined at compile time, so a test adds its own keys after them.
 */
#include "bad_input.h"

#include "cloud/model/alarm.h"
#include "cloud/model/entity_relation.h"
#include "cloud/model/ota_package_info.h"
#include "cloud/model/push_notification.h"

#include <gtest/gtest.h>

namespace {

using client::Json;
using cloud_model_test::BadInput;
namespace json = client::json;

// The fields an alarm reader is given in the good cases, with no outer braces and no trailing
// comma. A user supplies "{", then a literal that starts with a comma and ends with "}". The
// severity is in lower case on purpose of the first test, which expects it back as CRITICAL.
#define ALARM_CORE                                                                                         \
    R"("type":"displacement","originator":{"entityType":"DEVICE","id":"d"},"severity":"critical",)" \
    R"("status":"ACTIVE_UNACK","acknowledged":false,"cleared":false)"

// An alarm writes null for most absent optionals, unlike the package record below, which leaves
// the key out. Code that reads the saved alarm sees the difference, so both forms are pinned byte
// for byte.
TEST(Alarm, WritesMissingOptionalsAsNull)
{
    const auto alarm = cloud::Alarm::fromJson(Json::parse("{" ALARM_CORE R"(,"startTs":5})"));
    EXPECT_EQ(alarm.severity, cloud::AlarmSeverity::CRITICAL);
    // A missing list reads as an empty one, and is later written as [] and not as null.
    EXPECT_TRUE(alarm.propagateRelationTypes.isEmpty());
    // The originator comes in as entityType then id and goes out as id then entityType, so the
    // order is the writer's own and not that of the input. There is no "id" or "createdTime" key
    // here: those two are left out when absent, while tenantId and customerId are written as null.
    EXPECT_EQ(json::dump(alarm.toJson()),
              QByteArray(R"({"tenantId":null,"customerId":null,"type":"displacement",)"
                         R"("originator":{"id":"d","entityType":"DEVICE"},"severity":"CRITICAL","status":"ACTIVE_UNACK",)"
                         R"("acknowledged":false,"cleared":false,"assigneeId":null,"startTs":5,"endTs":null,)"
                         R"("ackTs":null,"clearTs":null,"assignTs":null,"propagate":null,"propagateToOwner":null,)"
                         R"("propagateToTenant":null,"propagateRelationTypes":[]})"));
}

// AlarmInfo reads more than it writes: the originator's name and the assignee are available after
// reading but do not go back out in the JSON.
TEST(AlarmInfo, ReadsOriginatorAndAssigneeButWritesAsAlarm)
{
    const auto info = cloud::AlarmInfo::fromJson(Json::parse(
        "{" ALARM_CORE R"(,"id":{"entityType":"ALARM","id":"al"},"details":[1],"originatorName":"M7-1",)"
        R"("assignee":{"id":{"entityType":"USER","id":"u"},"email":"a@b"}})"));
    EXPECT_EQ(info.originatorName, QStringLiteral("M7-1"));
    // Stops the test here when the assignee is absent, because the next line dereferences it.
    ASSERT_TRUE(info.assignee.has_value());
    EXPECT_EQ(info.assignee->email, QStringLiteral("a@b"));
    const Json out = info.toJson();
    // With an id present it is the first key written, ahead of tenantId, which comes first when
    // there is none.
    EXPECT_EQ(out.begin().key(), "id");
    EXPECT_FALSE(json::has(out, "originatorName"));
    // Details are kept as whatever JSON arrived; a list is as good as an object here.
    EXPECT_EQ(out["details"], Json::parse("[1]"));
}

// Start, middle and end are checked apart, so the fields between them can change without breaking
// this test. The middle piece pins the join: propagateRelationTypes is the last alarm field and
// details follows it.
TEST(AlarmInfo, TextFormHasTheAlarmsFieldsThenItsOwn)
{
    const auto info = cloud::AlarmInfo::fromJson(Json::parse(
        "{" ALARM_CORE R"(,"id":{"entityType":"ALARM","id":"al"},"propagateRelationTypes":["a","b"],"originatorName":"M7-1"})"));
    const QString text = info.toString();
    // The text form shows createdTime: null, although the JSON form drops that key when it is
    // absent. Streaming the text prints the whole of it on failure, which a bare true/false check
    // would not show.
    EXPECT_TRUE(text.startsWith(QStringLiteral("AlarmInfo{id: AlarmId {id: al}, createdTime: null, tenantId: null, ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(", propagateRelationTypes: [a, b], details: null, originatorName: M7-1, ")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(", assignee: null}"))) << text.toStdString();
}

// The additional info of a relation may arrive as an object or as text that itself holds JSON.
// Both must end up as the same object when written.
TEST(EntityRelation, AdditionalInfoAsObjectOrText)
{
    const char* const ends = R"("from":{"entityType":"ASSET","id":"a"},"to":{"entityType":"DEVICE","id":"d"},)"
                             R"("type":"3D_Fusion","typeGroup":"common")";
    // The second spelling is a JSON string whose content is {"dx":1.5}; the reader has to parse it
    // a second time to reach the object.
    for (const char* info : {R"({"dx":1.5})", R"("{\"dx\":1.5}")"}) {
        const auto r = cloud::EntityRelation::fromJson(Json::parse(std::string("{") + ends + ",\"additionalInfo\":" + info + "}"));
        // The group is read as "common" and written as "COMMON", while the type "3D_Fusion" is
        // free text and keeps its case. The streamed info tells which of the two spellings failed.
        EXPECT_EQ(json::dump(r.toJson()),
                  QByteArray(R"({"from":{"id":"a","entityType":"ASSET"},"to":{"id":"d","entityType":"DEVICE"},)"
                             R"("type":"3D_Fusion","typeGroup":"COMMON","additionalInfo":{"dx":1.5}})"))
            << info;
    }
    // An explicit null counts as absent, and the key is then left out on writing instead of being
    // sent as null.
    const auto none = cloud::EntityRelation::fromJson(Json::parse(std::string("{") + ends + ",\"additionalInfo\":null}"));
    EXPECT_FALSE(json::has(none.toJson(), "additionalInfo"));
}

// Absent optionals are left out here, not written as null. An empty additionalInfo object is still
// a value, so {} survives the round trip.
TEST(OtaPackageInfo, OptionalChecksumLeftOut)
{
    const auto p = cloud::OtaPackageInfo::fromJson(Json::parse(
        R"({"id":{"entityType":"OTA_PACKAGE","id":"o"},"deviceProfileId":{"entityType":"DEVICE_PROFILE","id":"dp"},)"
        R"("type":"firmware","title":"M7","version":"2.1","dataSize":1024,"additionalInfo":{}})"));
    EXPECT_EQ(json::dump(p.toJson()),
              QByteArray(R"({"id":{"id":"o","entityType":"OTA_PACKAGE"},"additionalInfo":{},)"
                         R"("deviceProfileId":{"id":"dp","entityType":"DEVICE_PROFILE"},"type":"FIRMWARE",)"
                         R"("title":"M7","version":"2.1","dataSize":1024})"));
    // This reply also lacks id and dataSize, which shows that neither is required. The algorithm
    // name is matched without regard to case: "sha256" gives SHA256.
    const auto sha = cloud::OtaPackageInfo::fromJson(Json::parse(
        R"({"deviceProfileId":{"entityType":"DEVICE_PROFILE","id":"dp"},"type":"SOFTWARE","title":"t",)"
        R"("version":"v","checksumAlgorithm":"sha256"})"));
    EXPECT_EQ(sha.checksumAlgorithm, cloud::ChecksumAlgorithm::SHA256);
}

// The notification fields that the tests share; type and status are left to each user because
// those are what the cases vary.
#define NOTE_CORE                                                                                         \
    R"("requestId":{"entityType":"NOTIFICATION_REQUEST","id":"r"},"recipientId":{"entityType":"USER","id":"u"},)" \
    R"("subject":"s","text":"t")"

// A type the client does not know reads as UNKNOWN instead of failing, so a new kind of
// notification can still be shown. An unknown status has no such fallback and is refused in the
// table below.
TEST(PushNotification, UnknownTypeReadsAsUnknown)
{
    const auto n = cloud::PushNotification::fromJson(Json::parse(
        "{" NOTE_CORE R"(,"type":"SOMETHING_NEW","status":"read",)"
        R"("info":{"alarmSeverity":"MAJOR","alarmId":"x","stateEntityId":{"entityType":"DEVICE","id":"d"}}})"));
    EXPECT_EQ(n.type, cloud::PushNotificationType::UNKNOWN);
    EXPECT_EQ(n.status, cloud::PushNotificationStatus::READ);
    EXPECT_EQ(n.info->alarmSeverity, cloud::AlarmSeverity::MAJOR);
    EXPECT_EQ(n.info->stateEntityId->entityType(), cloud::EntityType::DEVICE);
    EXPECT_EQ(cloud::notificationTypeFromString(QStringLiteral("alarm")), cloud::PushNotificationType::ALARM);
}

// These wrappers give four different fromJson functions the one signature that BadInput::read
// takes. The result is dropped because a row cares about the failure and not the record.
const auto readAlarm = [](const Json& j) { (void)cloud::AlarmInfo::fromJson(j); };
const auto readRelation = [](const Json& j) { (void)cloud::EntityRelation::fromJson(j); };
const auto readPackage = [](const Json& j) { (void)cloud::OtaPackageInfo::fromJson(j); };
const auto readNote = [](const Json& j) { (void)cloud::PushNotification::fromJson(j); };

// Has no typeGroup, so that a row can supply a wrong one without a duplicate key.
#define REL_ENDS R"("from":{"entityType":"ASSET","id":"a"},"to":{"entityType":"DEVICE","id":"d"},"type":"Contains")"
#define PKG_CORE R"("deviceProfileId":{"entityType":"DEVICE_PROFILE","id":"dp"},"type":"FIRMWARE","title":"t","version":"v")"

// An empty subclass gives this table its own suite name, so the same fixture can serve other
// tables without the suites mixing.
class AlarmFamilyRecords : public cloud_model_test::RefusesBadInput {};
TEST_P(AlarmFamilyRecords, RefuseBadInput) { check(); }

// The whole text is compared, so a changed word or key name in a reader's message fails its row.
// RelationInfoTextOfList shows the two steps of reading additionalInfo: the text "[1]" parses,
// then fails as an array where an object is needed, while "{oops" fails at the parse. A fractional
// dataSize is reported by its value, 1.5, and a wrong kind by its type name. Row names become test
// names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlarmFamilyRecords,
    testing::Values(
        BadInput{"AlarmUnknownSeverity", readAlarm,
                 R"({"type":"t","originator":{"entityType":"DEVICE","id":"d"},"severity":"SEVERE","status":"ACTIVE_ACK","acknowledged":true,"cleared":false})",
                 "No element"},
        BadInput{"AlarmOriginatorWithoutType", readAlarm,
                 R"({"type":"t","originator":{"id":"d"},"severity":"MINOR","status":"ACTIVE_ACK","acknowledged":true,"cleared":false})",
                 "Missing entityType or id!"},
        BadInput{"AlarmAcknowledgedAsText", readAlarm,
                 R"({"type":"t","originator":{"entityType":"DEVICE","id":"d"},"severity":"MINOR","status":"ACTIVE_ACK","acknowledged":"true","cleared":false})",
                 "key \"acknowledged\": expected boolean, got string"},
        BadInput{"AlarmMissingCleared", readAlarm,
                 R"({"type":"t","originator":{"entityType":"DEVICE","id":"d"},"severity":"MINOR","status":"ACTIVE_ACK","acknowledged":true})",
                 "missing key \"cleared\""},
        BadInput{"AlarmTextTime", readAlarm, "{" ALARM_CORE R"(,"startTs":"5"})",
                 "key \"startTs\": expected integer, got string"},
        BadInput{"AlarmAssigneeWithoutEmail", readAlarm, "{" ALARM_CORE R"(,"assignee":{"firstName":"A"}})",
                 "missing key \"email\""},
        BadInput{"AlarmAssigneeOfOtherType", readAlarm, "{" ALARM_CORE R"(,"assigneeId":{"entityType":"TENANT","id":"t"}})",
                 "key \"assigneeId\": expected UserId, got TenantId"},
        BadInput{"RelationUnknownGroup", readRelation, "{" REL_ENDS R"(,"typeGroup":"OTHER"})", "No element"},
        BadInput{"RelationWithoutTo", readRelation,
                 R"({"from":{"entityType":"ASSET","id":"a"},"type":"Contains","typeGroup":"COMMON"})",
                 "missing key \"to\""},
        BadInput{"RelationInfoNotJson", readRelation, "{" REL_ENDS R"(,"typeGroup":"COMMON","additionalInfo":"{oops"})",
                 "key \"additionalInfo\": not JSON"},
        BadInput{"RelationInfoTextOfList", readRelation, "{" REL_ENDS R"(,"typeGroup":"COMMON","additionalInfo":"[1]"})",
                 "key \"additionalInfo\": expected object, got array"},
        BadInput{"RelationInfoNumber", readRelation, "{" REL_ENDS R"(,"typeGroup":"COMMON","additionalInfo":3})",
                 "key \"additionalInfo\": expected string, got integer"},
        BadInput{"PackageUnknownChecksum", readPackage, "{" PKG_CORE R"(,"checksumAlgorithm":"SHA1"})", "No element"},
        BadInput{"PackageChecksumAsNumber", readPackage, "{" PKG_CORE R"(,"checksumAlgorithm":256})",
                 "key \"checksumAlgorithm\": expected string, got integer"},
        BadInput{"PackageFractionalSize", readPackage, "{" PKG_CORE R"(,"dataSize":1.5})",
                 "key \"dataSize\": expected integer, got 1.5"},
        BadInput{"PackageWithoutVersion", readPackage,
                 R"({"deviceProfileId":{"entityType":"DEVICE_PROFILE","id":"dp"},"type":"FIRMWARE","title":"t"})",
                 "missing key \"version\""},
        BadInput{"NotificationUnknownStatus", readNote, "{" NOTE_CORE R"(,"type":"ALARM","status":"ARCHIVED"})",
                 "No element"},
        BadInput{"NotificationNumericAlarmId", readNote,
                 "{" NOTE_CORE R"(,"type":"ALARM","status":"SENT","info":{"alarmId":7}})",
                 "key \"alarmId\": expected string, got integer"},
        BadInput{"NotificationRecipientOfOtherType", readNote,
                 R"({"requestId":{"entityType":"NOTIFICATION_REQUEST","id":"r"},"recipientId":{"entityType":"CUSTOMER","id":"u"},"subject":"s","text":"t","type":"ALARM","status":"SENT"})",
                 "key \"recipientId\": expected UserId, got CustomerId"}),
    cloud_model_test::rowName);

}  // namespace
