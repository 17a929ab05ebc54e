#include "services_fixture.h"

#include "cloud/service/entity_path.h"

#include <functional>
#include <ostream>

namespace {

using namespace cloud;
using cloud_services_test::kAlarmId;
using cloud_services_test::kAssetId;
using cloud_services_test::kDeviceId;
using cloud_services_test::kProfileId;
using cloud_services_test::Services;
using client::Json;

struct RequestCase {
    const char* name;
    std::function<QCoro::Task<>(Services&)> call;
    const char* method;
    QString path;       // as the platform decodes it
    const char* query;  // decoded, in order
    const char* body;   // the exact text; "" for none
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class SendsRequest : public cloud_services_test::ServicesFixture, public testing::WithParamInterface<RequestCase> {};

TEST_P(SendsRequest, MethodPathQueryAndBody)
{
    const auto& c = GetParam();
    cloud.http().clearRequests();
    try {
        support::await(c.call(*services));
    } catch (const ThingsboardError&) {
        // Only the request matters here; replies have tests of their own.
    }
    const auto request = onlyRequest();
    EXPECT_EQ(request.method, QByteArray(c.method));
    EXPECT_EQ(request.path, c.path);
    EXPECT_EQ(request.query.query(QUrl::FullyDecoded), QString::fromUtf8(c.query));
    EXPECT_EQ(request.body, QByteArray(c.body));
    EXPECT_TRUE(request.header("X-Authorization").startsWith("Bearer "));
}

EntityId device() { return EntityId::fromTypeAndUuid(EntityType::DEVICE, kDeviceId); }
// Comma-separated keys as a list, made outside the coroutines (GCC 12 refuses
// braced string lists inside them).
QStringList keys(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(','), Qt::SkipEmptyParts);
}
AlarmDataQuery anyAlarms()
{
    return AlarmDataQuery(std::make_shared<EntityTypeFilter>(EntityType::DEVICE),
                          AlarmDataPageLink(10, 0, {AlarmSearchStatus::ANY}), {});
}
EntityId asset() { return EntityId::fromTypeAndUuid(EntityType::ASSET, kAssetId); }

const QString kTelemetry = QStringLiteral("/api/plugins/telemetry/DEVICE/") + kDeviceId;

const RequestCase kRequests[] = {
    {"get_asset", [](Services& s) -> QCoro::Task<> { (void)co_await s.assets.getAsset(kAssetId); }, "GET",
     QStringLiteral("/api/asset/") + kAssetId, "", ""},
    {"save_asset",
     [](Services& s) -> QCoro::Task<> {
         const Asset project(QStringLiteral("Bridge 4"), QStringLiteral("project"));
         (void)co_await s.assets.saveAsset(project);
     },
     "POST", QStringLiteral("/api/asset"), "", R"({"name":"Bridge 4","type":"project"})"},
    {"delete_asset", [](Services& s) -> QCoro::Task<> { co_await s.assets.deleteAsset(kAssetId); }, "DELETE",
     QStringLiteral("/api/asset/") + kAssetId, "", ""},
    {"get_device", [](Services& s) -> QCoro::Task<> { (void)co_await s.devices.getDevice(kDeviceId); }, "GET",
     QStringLiteral("/api/device/") + kDeviceId, "", ""},
    {"save_device_with_bare_keys",
     [](Services& s) -> QCoro::Task<> {
         const PlatformDevice m7(QStringLiteral("M7-1"), QStringLiteral("M7"), DeviceProfileId(kProfileId));
         (void)co_await s.devices.saveDevice(m7);
     },
     "POST", QStringLiteral("/api/device"), "accessToken&entityGroupId&entityGroupIds",
     R"({"name":"M7-1","type":"M7","deviceProfileId":{"id":"6f1c2a3e-1b2c-4d5e-8f90-0000000000f1",)"
     R"("entityType":"DEVICE_PROFILE"},"deviceData":{"configuration":{"type":"DEFAULT"},)"
     R"("transportConfiguration":{"type":"DEFAULT"}}})"},
    {"relations_from_without_group",
     [](Services& s) -> QCoro::Task<> { (void)co_await s.relations.findByFrom(asset(), QStringLiteral("Contains")); },
     "GET", QStringLiteral("/api/relations"),
     "fromId=6f1c2a3e-1b2c-4d5e-8f90-0000000000a1&fromType=ASSET&relationType=Contains", ""},
    {"relations_to_with_group",
     [](Services& s) -> QCoro::Task<> {
         (void)co_await s.relations.findByTo(device(), QStringLiteral("3D_Fusion"), RelationTypeGroup::COMMON);
     },
     "GET", QStringLiteral("/api/relations"),
     "toId=6f1c2a3e-1b2c-4d5e-8f90-0000000000d1&toType=DEVICE&relationType=3D_Fusion&relationTypeGroup=COMMON", ""},
    {"save_relation",
     [](Services& s) -> QCoro::Task<> {
         const EntityRelation relation(asset(), device(), QStringLiteral("Contains"));
         co_await s.relations.saveRelation(relation);
     },
     "POST", QStringLiteral("/api/relation"), "",
     R"({"from":{"id":"6f1c2a3e-1b2c-4d5e-8f90-0000000000a1","entityType":"ASSET"},)"
     R"("to":{"id":"6f1c2a3e-1b2c-4d5e-8f90-0000000000d1","entityType":"DEVICE"},"type":"Contains","typeGroup":"COMMON"})"},
    {"delete_relation_keys_in_order",
     [](Services& s) -> QCoro::Task<> {
         co_await s.relations.deleteRelation(asset(), QStringLiteral("Contains"), device());
     },
     "DELETE", QStringLiteral("/api/relation"),
     "fromId=6f1c2a3e-1b2c-4d5e-8f90-0000000000a1&fromType=ASSET&relationType=Contains&"
     "toId=6f1c2a3e-1b2c-4d5e-8f90-0000000000d1&toType=DEVICE",
     ""},
    {"ack_alarm_without_body", [](Services& s) -> QCoro::Task<> { (void)co_await s.alarms.ackAlarm(kAlarmId); },
     "POST", QStringLiteral("/api/alarm/") + kAlarmId + QStringLiteral("/ack"), "", ""},
    {"firmware_packages",
     [](Services& s) -> QCoro::Task<> {
         const PageLink link(20, 0, SortOrder{QStringLiteral("createdTime"), Direction::DESC});
         (void)co_await s.ota.getOtaPackagesByDeviceProfileId(kProfileId, link);
     },
     "GET", QStringLiteral("/api/otaPackages/") + kProfileId + QStringLiteral("/FIRMWARE"),
     "pageSize=20&page=0&sortProperty=createdTime&sortOrder=DESC", ""},
    {"current_user", [](Services& s) -> QCoro::Task<> { (void)co_await s.users.getUser(); }, "GET",
     QStringLiteral("/api/auth/user"), "", ""},
    {"entity_query",
     [](Services& s) -> QCoro::Task<> {
         const EntityDataQuery query(std::make_shared<EntityTypeFilter>(EntityType::DEVICE), EntityDataPageLink(2));
         (void)co_await s.queries.findEntityDataByQuery(query);
     },
     "POST", QStringLiteral("/api/entitiesQuery/find"), "",
     R"({"entityFilter":{"type":"entityType","entityType":"DEVICE"},"keyFilters":[],)"
     R"("pageLink":{"pageSize":2,"page":0,"dynamic":false},"entityFields":[],"latestValues":[]})"},
    {"alarm_query",
     [](Services& s) -> QCoro::Task<> {
         const AlarmDataQuery query = anyAlarms();
         (void)co_await s.queries.findAlarmDataByQuery(query);
     },
     "POST", QStringLiteral("/api/alarmsQuery/find"), "",
     R"({"entityFilter":{"type":"entityType","entityType":"DEVICE"},"keyFilters":[],)"
     R"("pageLink":{"pageSize":10,"page":0,"dynamic":false,"statusList":["ANY"]},"entityFields":[],)"
     R"("latestValues":[],"alarmFields":[]})"},
    {"attributes_of_every_scope",
     [](Services& s) -> QCoro::Task<> {
         const QStringList wanted = keys("a,b");
         (void)co_await s.attributes.getAttributeKvEntries(device(), wanted);
     },
     "GET", kTelemetry + QStringLiteral("/values/attributes"), "keys=a,b", ""},
    {"attributes_of_one_scope_without_keys",
     [](Services& s) -> QCoro::Task<> {
         const QStringList none;
         (void)co_await s.attributes.getAttributesByScope(device(), toShortString(AttributeScope::SHARED_SCOPE), none);
     },
     "GET", kTelemetry + QStringLiteral("/values/attributes/SHARED_SCOPE"), "keys=", ""},
    {"latest_time_series",
     [](Services& s) -> QCoro::Task<> {
         const QStringList wanted = keys("dx,dy");
         (void)co_await s.attributes.getLatestTimeseries(device(), wanted);
     },
     "GET", kTelemetry + QStringLiteral("/values/timeseries"), "keys=dx,dy&useStrictDataTypes=true", ""},
    {"history_default_limit",
     [](Services& s) -> QCoro::Task<> {
         const QStringList wanted = keys("dx");
         (void)co_await s.attributes.getTimeseries(device(), wanted, Aggregation::AVG, 1000, 2000, 60000);
     },
     "GET", kTelemetry + QStringLiteral("/values/timeseries"),
     "keys=dx&interval=60000&agg=AVG&limit=10000&orderBy=DESC&useStrictDataTypes=true&startTs=1000&endTs=2000", ""},
    {"history_own_limit",
     [](Services& s) -> QCoro::Task<> {
         const QStringList wanted = keys("t");
         (void)co_await s.attributes.getTimeseries(device(), wanted, Aggregation::NONE, 1, 2, 0, 5000);
     },
     "GET", kTelemetry + QStringLiteral("/values/timeseries"),
     "keys=t&interval=0&agg=NONE&limit=5000&orderBy=DESC&useStrictDataTypes=true&startTs=1&endTs=2", ""},
    {"save_attributes",
     [](Services& s) -> QCoro::Task<> {
         const Json values = Json::parse(R"({"z":1,"a":{"b":2.0}})");
         (void)co_await s.attributes.saveEntityAttributesV2(device(), QStringLiteral("SERVER_SCOPE"), values);
     },
     "POST", kTelemetry + QStringLiteral("/attributes/SERVER_SCOPE"), "", R"({"z":1,"a":{"b":2.0}})"},
    {"save_telemetry",
     [](Services& s) -> QCoro::Task<> {
         const Json values = Json::parse(R"({"sleep":true})");
         (void)co_await s.attributes.saveEntityTelemetry(device(), values);
     },
     "POST", kTelemetry + QStringLiteral("/timeseries/ANY"), "", R"({"sleep":true})"},
};

INSTANTIATE_TEST_SUITE_P(Calls, SendsRequest, testing::ValuesIn(kRequests),
                         [](const auto& info) { return std::string(info.param.name); });

// Ids come from replies and screens; whatever they hold stays one path segment.
class IdsInPaths : public cloud_services_test::ServicesFixture {};

TEST_F(IdsInPaths, CannotLeaveTheirSegment)
{
    EXPECT_FALSE(support::await(services->assets.getAsset(QStringLiteral("../../auth/user"))));
    auto request = onlyRequest();
    EXPECT_EQ(request.path, QStringLiteral("/api/asset/../../auth/user"));

    cloud.http().clearRequests();
    EXPECT_FALSE(support::await(services->devices.getDevice(QStringLiteral("x?pageSize=1#frag"))));
    request = onlyRequest();
    EXPECT_EQ(request.path, QStringLiteral("/api/device/x?pageSize=1#frag"));
    EXPECT_TRUE(request.query.isEmpty());

    cloud.http().clearRequests();
    const EntityId odd = EntityId::fromTypeAndUuid(EntityType::DEVICE, QStringLiteral("a/../../../../auth/logout"));
    (void)support::failureOf<ThingsboardError>(services->attributes.getLatestTimeseries(odd, keys("dx")));
    request = onlyRequest();
    EXPECT_EQ(request.path,
              QStringLiteral("/api/plugins/telemetry/DEVICE/a/../../../../auth/logout/values/timeseries"));
}

TEST_F(IdsInPaths, PercentEncodedOnTheWire)
{
    EXPECT_EQ(pathSegment(QStringLiteral("a/b?c=d%")), QStringLiteral("a%2Fb%3Fc%3Dd%25"));
    EXPECT_EQ(pathSegment(kDeviceId), kDeviceId);
    EXPECT_EQ(telemetryPath(EntityId::fromTypeAndUuid(EntityType::ASSET, QStringLiteral("../x"))),
              QStringLiteral("/api/plugins/telemetry/ASSET/..%2Fx"));
}

TEST_F(IdsInPaths, UnusableIdsAreRefusedBeforeSending)
{
    for (const QString& id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        const auto failure = support::failureOf<ThingsboardError>(services->assets.getAsset(id));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->errorCode, ThingsBoardErrorCode::invalidArguments) << id.toStdString();
        const EntityId entity = EntityId::fromTypeAndUuid(EntityType::DEVICE, id);
        EXPECT_FALSE(support::await(services->attributes.saveEntityTelemetry(entity, Json::object())));
    }
    EXPECT_TRUE(cloud.http().requests().isEmpty());
}

}  // namespace
