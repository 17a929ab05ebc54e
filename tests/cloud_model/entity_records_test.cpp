/*
 * Checks that assets, devices and users survive being read and saved again, and that broken
 * replies are refused. The tests read a JSON reply, sometimes change a field, and compare the dump
 * as exact bytes, which pins key order, left-out keys and filled-in defaults. The records differ
 * in how strict they are: an asset needs its tenant, a device its profile, and a user can be read
 * without either an email or an authority. The table at the end feeds spoiled replies to the same
 * three readers through the shared fixture.
 */
#include "bad_input.h"

#include "cloud/model/asset.h"
#include "cloud/model/platform_device.h"
#include "cloud/model/user.h"

#include <gtest/gtest.h>

namespace {

using client::Json;
using cloud_model_test::BadInput;
namespace json = client::json;

// A full asset reply. It also has an ownerId, which the record does not keep, and lacks
// externalId, so both an ignored key and an absent optional are covered.
const char* const kAsset = R"({
  "id": {"entityType": "ASSET", "id": "a-1"},
  "createdTime": 1700000000000,
  "additionalInfo": {"floorPlan": "img-7", "markers": [1, 2]},
  "tenantId": {"entityType": "TENANT", "id": "t-1"},
  "customerId": {"entityType": "CUSTOMER", "id": "c-1"},
  "name": "Bridge 4",
  "type": "project",
  "label": "old",
  "assetProfileId": {"entityType": "ASSET_PROFILE", "id": "p-1"},
  "ownerId": {"entityType": "TENANT", "id": "t-1"}
})";

// Changing the label must leave the rest of the asset as it was, since a save sends the whole
// record back. The exception is ownerId, which is gone from the output.
TEST(Asset, SavedAgainKeepsEveryKnownKeyInOrder)
{
    auto asset = cloud::Asset::fromJson(Json::parse(kAsset));
    asset.label = QStringLiteral("new");
    EXPECT_EQ(json::dump(asset.toJson()),
              QByteArray(R"({"id":{"id":"a-1","entityType":"ASSET"},"createdTime":1700000000000,)"
                         R"("additionalInfo":{"floorPlan":"img-7","markers":[1,2]},)"
                         R"("tenantId":{"id":"t-1","entityType":"TENANT"},"customerId":{"id":"c-1","entityType":"CUSTOMER"},)"
                         R"("name":"Bridge 4","type":"project","label":"new",)"
                         R"("assetProfileId":{"id":"p-1","entityType":"ASSET_PROFILE"}})"));
}

// The text form lists externalId: null although the JSON form leaves that key out. The additional
// info is shown as compact JSON, whatever spacing it arrived with.
TEST(Asset, TextFormNamesTheBaseFieldsFirstInBraces)
{
    EXPECT_EQ(cloud::Asset::fromJson(Json::parse(kAsset)).toString(),
              QStringLiteral(R"(Asset{id: AssetId {id: a-1}, createdTime: 1700000000000, )"
                             R"(additionalInfo: {"floorPlan":"img-7","markers":[1,2]}, tenantId: TenantId {id: t-1}, )"
                             R"(customerId: CustomerId {id: c-1}, name: Bridge 4, type: project, label: old, )"
                             R"(assetProfileId: AssetProfileId {id: p-1}, externalId: null})"));
}

// An asset that has not been saved must have no "id" key at all, not even a null one.
TEST(Asset, NewOneHasNoIdKey)
{
    const cloud::Asset asset(QStringLiteral("P"), QStringLiteral("project"), QStringLiteral("L"));
    EXPECT_EQ(json::dump(asset.toJson()), QByteArray(R"({"name":"P","type":"project","label":"L"})"));
    // An explicit null id reads as absent and is left out again on writing. The tenant is given
    // because the reader demands it, though an asset made by the constructor has none.
    const auto read = cloud::Asset::fromJson(
        Json::parse(R"({"id":null,"tenantId":{"entityType":"TENANT","id":"t"},"name":"n","type":"t"})"));
    EXPECT_FALSE(read.id.has_value());
    EXPECT_FALSE(json::has(read.toJson(), "id"));
}

// Without deviceData both of its parts get the type DEFAULT, and they are written out even though
// the reply had none. The fallback is for the whole block: the table below refuses a deviceData
// that lacks one part.
TEST(PlatformDevice, WithoutDeviceDataGetsTheDefaults)
{
    const auto device = cloud::PlatformDevice::fromJson(Json::parse(
        R"({"name":"M7-1","type":"M7","deviceProfileId":{"entityType":"DEVICE_PROFILE","id":"dp"}})"));
    // A device may lack its tenant, where an asset without one is refused.
    EXPECT_FALSE(device.tenantId.has_value());
    EXPECT_EQ(json::dump(device.toJson()),
              QByteArray(R"({"name":"M7-1","type":"M7","deviceProfileId":{"id":"dp","entityType":"DEVICE_PROFILE"},)"
                         R"("deviceData":{"configuration":{"type":"DEFAULT"},"transportConfiguration":{"type":"DEFAULT"}}})"));
}

// The transport settings are carried through with keys the client does not interpret, so saving a
// device does not lose them.
TEST(PlatformDevice, TransportSettingsTravelBackUnchanged)
{
    const auto device = cloud::PlatformDevice::fromJson(Json::parse(R"({
      "name": "n", "type": "M9", "deviceProfileId": {"entityType": "DEVICE_PROFILE", "id": "dp"},
      "firmwareId": {"entityType": "OTA_PACKAGE", "id": "fw"},
      "deviceData": {
        "configuration": {"type": "default", "extra": 1},
        "transportConfiguration": {"qos": 1, "type": "mqtt", "topics": {"t": "v1"}}
      }
    })"));
    EXPECT_EQ(device.deviceData.transportConfiguration->getType(), cloud::DeviceTransportType::MQTT);
    // The two parts behave differently. The configuration is rebuilt from its type, so "default"
    // becomes DEFAULT and "extra" is dropped. The transport part keeps its qos, its topics and
    // even the lower-case "mqtt"; just the type moves to the front.
    EXPECT_EQ(json::dump(device.toJson()["deviceData"]),
              QByteArray(R"({"configuration":{"type":"DEFAULT"},)"
                         R"("transportConfiguration":{"type":"mqtt","qos":1,"topics":{"t":"v1"}}})"));
    EXPECT_EQ(device.firmwareId->id(), QStringLiteral("fw"));
}

// A user without email or authority is still readable: the email becomes empty and the authority
// CUSTOMER_USER. Both defaults are then written out as if they had been received.
TEST(User, DefaultsAndOrganisationFields)
{
    const auto user = cloud::User::fromJson(Json::parse(R"({
      "id": {"entityType": "USER", "id": "u"}, "firstName": "Ann", "roles": ["ziv-admin"],
      "department": {"deptName": "Ops"}, "roleInfos": [{"roleId": "r1"}]
    })"));
    EXPECT_EQ(user.email, QString());
    EXPECT_EQ(user.authority, cloud::Authority::CUSTOMER_USER);
    // The department is written before the roles although it arrived after them; the writer sets
    // the order. The contents of department and roleInfos go back as they came.
    EXPECT_EQ(json::dump(user.toJson()),
              QByteArray(R"({"id":{"id":"u","entityType":"USER"},"email":"","authority":"CUSTOMER_USER",)"
                         R"("firstName":"Ann","department":{"deptName":"Ops"},"roles":["ziv-admin"],)"
                         R"("roleInfos":[{"roleId":"r1"}]})"));
    // The authority name is matched without regard to case, and the text form prints it with the
    // enum's name in front.
    const auto admin = cloud::User::fromJson(Json::parse(R"({"authority":"tenant_admin","email":"a@b"})"));
    EXPECT_EQ(admin.authority, cloud::Authority::TENANT_ADMIN);
    EXPECT_TRUE(admin.toString().contains(QStringLiteral("authority: Authority.TENANT_ADMIN")));
}

// Adapters to the signature of BadInput::read; the record they read is thrown away.
const auto readAsset = [](const Json& j) { (void)cloud::Asset::fromJson(j); };
const auto readDevice = [](const Json& j) { (void)cloud::PlatformDevice::fromJson(j); };
const auto readUser = [](const Json& j) { (void)cloud::User::fromJson(j); };

// The field an asset row needs so that reading gets as far as the fault under test. Without it the
// row would fail with the missing tenantId instead.
#define TENANT R"("tenantId":{"entityType":"TENANT","id":"t"})"
// Does the same for the device rows, where the profile is the required reference.
#define PROFILE R"("deviceProfileId":{"entityType":"DEVICE_PROFILE","id":"p"})"

// A suite name of its own for this table; the check itself is inherited.
class EntityRecords : public cloud_model_test::RefusesBadInput {};
TEST_P(EntityRecords, RefuseBadInput) { check(); }

// Missing and null are told apart: no tenantId gives "missing key", a null name gives "is null". A
// reference of the wrong type names both classes, as in "expected TenantId, got CustomerId". For a
// list the message gives the position counted from 0, so ["a",1] is reported at [1]. Additional
// info given as text is refused for these records, even when it holds valid JSON such as "{}",
// whereas an entity relation accepts it. The last row has no key to name, so its message starts
// with the record, "user".
INSTANTIATE_TEST_SUITE_P(
    Cases, EntityRecords,
    testing::Values(
        BadInput{"AssetWithoutTenant", readAsset, R"({"name":"n","type":"t"})", "missing key \"tenantId\""},
        BadInput{"AssetNullName", readAsset, "{" TENANT R"(,"name":null,"type":"t"})", "key \"name\" is null"},
        BadInput{"AssetNumericName", readAsset, "{" TENANT R"(,"name":5,"type":"t"})",
                 "key \"name\": expected string, got integer"},
        BadInput{"AssetTextInfo", readAsset, "{" TENANT R"(,"name":"n","type":"t","additionalInfo":"{}"})",
                 "key \"additionalInfo\": expected object, got string"},
        BadInput{"AssetFractionalTime", readAsset, "{" TENANT R"(,"name":"n","type":"t","createdTime":1.5})",
                 "key \"createdTime\": expected integer, got 1.5"},
        BadInput{"AssetTextTime", readAsset, "{" TENANT R"(,"name":"n","type":"t","createdTime":"17"})",
                 "key \"createdTime\": expected integer, got string"},
        BadInput{"AssetTenantOfOtherType", readAsset,
                 R"({"tenantId":{"entityType":"CUSTOMER","id":"t"},"name":"n","type":"t"})",
                 "key \"tenantId\": expected TenantId, got CustomerId"},
        BadInput{"AssetIdOfOtherType", readAsset,
                 "{" TENANT R"(,"name":"n","type":"t","id":{"entityType":"DEVICE","id":"x"}})",
                 "key \"id\": expected AssetId, got DeviceId"},
        BadInput{"AssetIdWithoutType", readAsset, "{" TENANT R"(,"name":"n","type":"t","id":{"id":"x"}})",
                 "Missing entityType or id!"},
        BadInput{"AssetTenantAsText", readAsset, R"({"tenantId":"t","name":"n","type":"t"})",
                 "key \"tenantId\": expected object, got string"},
        BadInput{"DeviceWithoutProfile", readDevice, R"({"name":"n","type":"t"})", "missing key \"deviceProfileId\""},
        BadInput{"DeviceConfigurationWithoutType", readDevice,
                 "{" PROFILE R"(,"name":"n","type":"t","deviceData":{"configuration":{},"transportConfiguration":{"type":"DEFAULT"}}})",
                 "Missing type!"},
        BadInput{"DeviceUnknownTransport", readDevice,
                 "{" PROFILE R"(,"name":"n","type":"t","deviceData":{"configuration":{"type":"DEFAULT"},"transportConfiguration":{"type":"HTTP"}}})",
                 "No element"},
        BadInput{"DeviceDataMissingTransport", readDevice,
                 "{" PROFILE R"(,"name":"n","type":"t","deviceData":{"configuration":{"type":"DEFAULT"}}})",
                 "missing key \"transportConfiguration\""},
        BadInput{"DeviceTextInfo", readDevice, "{" PROFILE R"(,"name":"n","type":"t","additionalInfo":"x"})",
                 "key \"additionalInfo\": expected object, got string"},
        BadInput{"UserUnknownAuthority", readUser, R"({"authority":"ROOT"})", "No element"},
        BadInput{"UserNumericRole", readUser, R"({"roles":["a",1]})", "key \"roles\"[1]: expected string, got integer"},
        BadInput{"UserRolesAsText", readUser, R"({"roles":"a,b"})", "key \"roles\": expected array, got string"},
        BadInput{"UserTextInfo", readUser, R"({"additionalInfo":"x"})",
                 "key \"additionalInfo\": expected object, got string"},
        BadInput{"UserDepartmentAsText", readUser, R"({"department":"Ops"})",
                 "key \"department\": expected object, got string"},
        BadInput{"NotAnObject", readUser, "[]", "user: expected object, got array"}),
    cloud_model_test::rowName);

}  // namespace
