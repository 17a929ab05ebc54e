/*
 * Checks that an entity id is read into its typed form, written back and printed, and that bad ids
 * are refused with the right text. One test walks through the whole range of entity types, so the
 * factory, the names and the class names must agree for each. The table then runs three readers,
 * whose demands differ, against broken ids. A last test covers the lookup of smaller enums by
 * name.
 */
#include "cloud/model/entity_id.h"
#include "cloud/model/entity_type.h"
#include "support/failure_of_call.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using client::Json;
using cloud::EntityId;
using cloud::EntityType;

// Type and uuid are treated differently: "asset" is matched without regard to case and written as
// ASSET, while the uuid keeps its case and its blanks.
TEST(EntityId, ReadsTypeWithoutCaseAndKeepsUuidAsReceived)
{
    const auto id = EntityId::fromJson(Json::parse(R"({"entityType":"asset","id":" ABC-1 "})"));
    EXPECT_EQ(id.entityType(), EntityType::ASSET);
    EXPECT_EQ(id.id(), QStringLiteral(" ABC-1 "));
    EXPECT_EQ(client::json::dump(id.toJson()), QByteArray(R"({"id":" ABC-1 ","entityType":"ASSET"})"));
    EXPECT_EQ(id.toString(), QStringLiteral("AssetId {id:  ABC-1 }"));
}

TEST(EntityId, FactoryGivesEveryTypeItsClass)
{
    // Relies on the enum values running from 0 to kEntityTypeCount - 1 without gaps. A type added
    // within that count is tested without a change here.
    for (int i = 0; i < cloud::kEntityTypeCount; ++i) {
        const auto type = static_cast<EntityType>(i);
        const auto id = EntityId::fromTypeAndUuid(type, QStringLiteral("u"));
        EXPECT_EQ(id.entityType(), type);
        // Round trip: the short name of a type must lead back to the same type.
        EXPECT_EQ(cloud::entityTypeFromString(cloud::toShortString(type)), type);
        EXPECT_TRUE(id.toString().startsWith(cloud::entityIdClassName(type) + QStringLiteral(" {id: u}")));
    }
    // Literal spellings, because the loop compares the functions with each other and would miss an
    // error they share.
    EXPECT_EQ(cloud::toString(EntityType::REPORT_TEMPLATE), QStringLiteral("EntityType.REPORT_TEMPLATE"));
    EXPECT_EQ(cloud::DeviceId(QStringLiteral("d")).toString(), QStringLiteral("DeviceId {id: d}"));
    EXPECT_EQ(cloud::Oauth2ClientId(QStringLiteral("o")).toString(), QStringLiteral("Oauth2ClientId {id: o}"));
}

// Same idea as BadInput, kept separate for the id readers.
struct BadId {
    const char* name;
    std::function<void(const Json&)> read;
    const char* json;
    const char* error;
};

void PrintTo(const BadId& c, std::ostream* os) { *os << c.name; }

class EntityIdRefuses : public testing::TestWithParam<BadId> {};

TEST_P(EntityIdRefuses, WithItsText)
{
    const auto& c = GetParam();
    const auto failure = support::failureOfCall<client::JsonError>([&] { c.read(Json::parse(c.json)); });
    ASSERT_TRUE(failure);
    EXPECT_STREQ(failure->what(), c.error);
}

// anyId accepts an id of any known type, recordId reads through HasUuid, and deviceId accepts a
// device id only. The first two word a missing uuid differently: "Missing entityType or id!"
// against "Missing id!".
const auto anyId = [](const Json& j) { (void)EntityId::fromJson(j); };
const auto recordId = [](const Json& j) { (void)cloud::HasUuid::fromJson(j); };
const auto deviceId = [](const Json& j) { (void)cloud::DeviceId::fromJson(j); };

// A missing key and a null one are different failures: no entityType gives the "Missing" text,
// while null is reported as a wrong kind of value. Case is forgiven in a type name but blanks are
// not, so " DEVICE" is an unknown type.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntityIdRefuses,
    testing::Values(BadId{"NoType", anyId, R"({"id":"u"})", "Missing entityType or id!"},
                    BadId{"NoUuid", anyId, R"({"entityType":"DEVICE"})", "Missing entityType or id!"},
                    BadId{"UnknownType", anyId, R"({"entityType":"GADGET","id":"u"})", "No element"},
                    BadId{"TypeWithBlanks", anyId, R"({"entityType":" DEVICE","id":"u"})", "No element"},
                    BadId{"NullType", anyId, R"({"entityType":null,"id":"u"})",
                          "key \"entityType\": expected string, got null"},
                    BadId{"NumericUuid", anyId, R"({"entityType":"DEVICE","id":5})",
                          "key \"id\": expected string, got integer"},
                    BadId{"NotAnObject", anyId, R"("u")", "id object: expected object, got string"},
                    BadId{"RecordIdWithoutType", recordId, R"({"id":"u"})", "Missing entityType or id!"},
                    BadId{"RecordIdWithoutUuid", recordId, R"({"entityType":"DEVICE"})", "Missing id!"},
                    BadId{"OtherTypeForTypedReader", deviceId, R"({"entityType":"ASSET","id":"u"})",
                          "id: expected DeviceId, got AssetId"}),
    [](const auto& info) { return std::string(info.param.name); });

// Case does not matter, but an unknown name throws; there is no default to fall back on.
TEST(SmallEnums, LookUpByNameIgnoringCase)
{
    EXPECT_EQ(cloud::deviceTransportTypeFromString(QStringLiteral("lwm2m")), cloud::DeviceTransportType::LWM2M);
    EXPECT_EQ(cloud::otaPackageTypeFromString(QStringLiteral("Software")), cloud::OtaPackageType::SOFTWARE);
    EXPECT_EQ(cloud::toShortString(cloud::OtaPackageType::FIRMWARE), QStringLiteral("FIRMWARE"));
    EXPECT_THROW((void)cloud::deviceProfileTypeFromString(QStringLiteral("CUSTOM")), client::JsonError);
}

}  // namespace
