#include "services_fixture.h"

#include "cloud/service/reply_body.h"

#include <QTcpServer>

#include <functional>
#include <ostream>

namespace {

using namespace cloud;
using cloud_services_test::kAlarmId;
using cloud_services_test::kAssetId;
using cloud_services_test::kDeviceId;
using cloud_services_test::kProfileId;
using cloud_services_test::ServicesFixture;
using client::Json;
using support::await;
using support::FakeCloud;
using support::FakeResponse;
using support::failureOf;

const QString kAssetPath = QStringLiteral("/api/asset/") + kAssetId;
const QString kDevicePath = QStringLiteral("/api/device/") + kDeviceId;
const QString kTelemetry = QStringLiteral("/api/plugins/telemetry/DEVICE/") + kDeviceId;

EntityId device() { return EntityId::fromTypeAndUuid(EntityType::DEVICE, kDeviceId); }

QStringList keys(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(','), Qt::SkipEmptyParts); }

Json assetJson(const QString& id, const QString& name)
{
    Json asset = Json::parse(R"({"type":"project"})");
    asset["id"] = FakeCloud::entityId(QStringLiteral("ASSET"), id);
    asset["name"] = client::str(name);
    return asset;
}

// ---- reading one entity by id -------------------------------------------------------

struct ByIdCase {
    const char* name;
    std::function<FakeResponse()> reply;  // none: the fake's own answer
    bool found;
    std::optional<ThingsBoardErrorCode> failure;
};

void PrintTo(const ByIdCase& c, std::ostream* os) { *os << c.name; }

class ReadsById : public ServicesFixture, public testing::WithParamInterface<ByIdCase> {};

TEST_P(ReadsById, AssetAndDevice)
{
    const auto& c = GetParam();
    Json asset = assetJson(kAssetId, QStringLiteral("Bridge 4"));
    Json m7 = Json::parse(R"({"name":"M7-1","type":"M7"})");
    m7["id"] = FakeCloud::entityId(QStringLiteral("DEVICE"), kDeviceId);
    if (c.found) {
        cloud.putAsset(asset);
        cloud.putDevice(m7);
    }
    if (c.reply) {
        cloud.failNext("GET", kAssetPath, c.reply());
        cloud.failNext("GET", kDevicePath, c.reply());
    }
    if (c.failure) {
        const auto assetFailure = failureOf<ThingsboardError>(services->assets.getAsset(kAssetId));
        const auto deviceFailure = failureOf<ThingsboardError>(services->devices.getDevice(kDeviceId));
        ASSERT_TRUE(assetFailure && deviceFailure);
        EXPECT_EQ(assetFailure->errorCode, c.failure);
        EXPECT_EQ(deviceFailure->errorCode, c.failure);
        return;
    }
    const auto gotAsset = await(services->assets.getAsset(kAssetId));
    const auto gotDevice = await(services->devices.getDevice(kDeviceId));
    const bool present = c.found && !c.reply;
    ASSERT_EQ(gotAsset.has_value(), present);
    ASSERT_EQ(gotDevice.has_value(), present);
    if (present) {
        EXPECT_EQ(gotAsset->name, QStringLiteral("Bridge 4"));
        EXPECT_EQ(gotDevice->type, QStringLiteral("M7"));
    }
}

const ByIdCase kByIdCases[] = {
    {"known", nullptr, true, std::nullopt},
    {"unknown_is_404", nullptr, false, std::nullopt},
    {"error_code_32_under_another_status",
     [] { return FakeCloud::errorReply(400, 32, QStringLiteral("Requested item wasn't found!")); }, true, std::nullopt},
    {"empty_200", &FakeCloud::emptyOk, true, std::nullopt},
    {"forbidden_is_raised", &FakeCloud::forbidden, true, ThingsBoardErrorCode::permissionDenied},
    {"plain_text_400_is_raised", [] { return FakeCloud::plainTextBadRequest("Invalid UUID string"); }, true,
     ThingsBoardErrorCode::badRequestParams},
    {"html_body_fails_to_read", [] { return FakeResponse::text("<html>proxy</html>", 200, "text/html"); }, true,
     ThingsBoardErrorCode::general},
};

INSTANTIATE_TEST_SUITE_P(Replies, ReadsById, testing::ValuesIn(kByIdCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServicesFixture, ForbiddenDeviceCarriesThePlatformMessage)
{
    cloud.forbid(kDeviceId);
    const auto failure = failureOf<ThingsboardError>(services->devices.getDevice(kDeviceId));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->errorCode, ThingsBoardErrorCode::permissionDenied);
    EXPECT_EQ(failure->status, 403);
    EXPECT_EQ(failure->message, QStringLiteral("You don't have permission to perform this operation!"));
}

// ---- calls that must read a body ------------------------------------------------------

struct NeedsBodyCase {
    const char* name;
    QByteArray method;
    QString path;
    std::function<QCoro::Task<>(cloud_services_test::Services&)> call;
};

void PrintTo(const NeedsBodyCase& c, std::ostream* os) { *os << c.name; }

class NeedsABody : public ServicesFixture, public testing::WithParamInterface<NeedsBodyCase> {};

TEST_P(NeedsABody, EmptyReplyFails)
{
    const auto& c = GetParam();
    cloud.failNext(c.method, c.path, FakeCloud::emptyOk());
    const auto failure = failureOf<ThingsboardError>(c.call(*services));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->errorCode, ThingsBoardErrorCode::general);
    EXPECT_TRUE(failure->message && failure->message->contains(QLatin1String("null"))) << failure->toString().toStdString();
}

const NeedsBodyCase kNeedsBody[] = {
    {"save_asset", "POST", QStringLiteral("/api/asset"),
     [](cloud_services_test::Services& s) -> QCoro::Task<> {
         const Asset project(QStringLiteral("P"), QStringLiteral("project"));
         (void)co_await s.assets.saveAsset(project);
     }},
    {"relations", "GET", QStringLiteral("/api/relations"),
     [](cloud_services_test::Services& s) -> QCoro::Task<> {
         (void)co_await s.relations.findByFrom(device(), QStringLiteral("Contains"));
     }},
    {"ack_alarm", "POST", QStringLiteral("/api/alarm/") + kAlarmId + QStringLiteral("/ack"),
     [](cloud_services_test::Services& s) -> QCoro::Task<> { (void)co_await s.alarms.ackAlarm(kAlarmId); }},
    {"user", "GET", QStringLiteral("/api/auth/user"),
     [](cloud_services_test::Services& s) -> QCoro::Task<> { (void)co_await s.users.getUser(); }},
    {"entity_query", "POST", QStringLiteral("/api/entitiesQuery/find"),
     [](cloud_services_test::Services& s) -> QCoro::Task<> {
         const EntityDataQuery query(std::make_shared<EntityTypeFilter>(EntityType::DEVICE), EntityDataPageLink(5));
         (void)co_await s.queries.findEntityDataByQuery(query);
     }},
};

INSTANTIATE_TEST_SUITE_P(Calls, NeedsABody, testing::ValuesIn(kNeedsBody),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- saves --------------------------------------------------------------------------

struct SaveCase {
    const char* name;
    std::function<FakeResponse()> reply;  // none: the fake's own answer (an empty 200)
    bool saved;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class Saves : public ServicesFixture, public testing::WithParamInterface<SaveCase> {};

TEST_P(Saves, AnswerTrueOnlyFor2xx)
{
    const auto& c = GetParam();
    // More than once: the transport may resend a request whose connection dropped.
    if (c.reply) {
        cloud.failNext("POST", kTelemetry + QStringLiteral("/attributes/SERVER_SCOPE"), c.reply(), 5);
        cloud.failNext("POST", kTelemetry + QStringLiteral("/timeseries/ANY"), c.reply(), 5);
    }
    const Json values = Json::parse(R"({"threshold":2.5})");
    EXPECT_EQ(await(services->attributes.saveEntityAttributesV2(device(), QStringLiteral("SERVER_SCOPE"), values)),
              c.saved);
    EXPECT_EQ(await(services->attributes.saveEntityTelemetry(device(), values)), c.saved);
}

const SaveCase kSaves[] = {
    {"empty_200", nullptr, true},
    {"no_content_204", [] { return FakeResponse::text({}, 204, {}); }, true},
    {"plain_text_400", [] { return FakeCloud::plainTextBadRequest("Unable to parse request body"); }, false},
    {"json_500", [] { return FakeCloud::errorReply(500, 2, QStringLiteral("boom")); }, false},
    {"empty_504", &FakeCloud::emptyGatewayTimeout, false},
    {"dropped", &FakeResponse::drop, false},
};

INSTANTIATE_TEST_SUITE_P(Replies, Saves, testing::ValuesIn(kSaves),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServicesFixture, SavesLandInTheFakeAndNeverRaise)
{
    const Json values = Json::parse(R"({"threshold":2.5,"contacts":{"b":1,"a":2}})");
    ASSERT_TRUE(await(services->attributes.saveEntityAttributesV2(device(), QStringLiteral("SERVER_SCOPE"), values)));
    const auto stored = cloud.attribute(QStringLiteral("DEVICE"), kDeviceId, QStringLiteral("SERVER_SCOPE"),
                                        QStringLiteral("contacts"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(client::json::dump((*stored)["value"]), QByteArray(R"({"b":1,"a":2})"));

    // An unknown scope is a plain-text 400 on the platform: false, nothing raised.
    EXPECT_FALSE(await(services->attributes.saveEntityAttributesV2(device(), QStringLiteral("ANY_SCOPE"), values)));

    // A platform that cannot be reached.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    QUrl gone = cloud.baseUrl();
    gone.setPort(closed.serverPort());
    closed.close();
    auto offline = makeClient(gone);
    logIn(*offline);
    AttributeService unreachable(*offline);
    EXPECT_FALSE(await(unreachable.saveEntityTelemetry(device(), values)));
}

// ---- attributes and time series through the fake ----------------------------------------

TEST_F(ServicesFixture, AttributesKeepTheirKinds)
{
    const QString d = QStringLiteral("DEVICE");
    cloud.setAttribute(d, kDeviceId, QStringLiteral("CLIENT_SCOPE"), QStringLiteral("fw"), "2.1", 10);
    cloud.setAttribute(d, kDeviceId, QStringLiteral("SERVER_SCOPE"), QStringLiteral("active"), true, 11);
    cloud.setAttribute(d, kDeviceId, QStringLiteral("SHARED_SCOPE"), QStringLiteral("interval"), 5, 12);
    cloud.setAttribute(d, kDeviceId, QStringLiteral("SHARED_SCOPE"), QStringLiteral("gain"), 5.0, 13);

    const auto all = await(services->attributes.getAttributeKvEntries(device(), {}));
    ASSERT_EQ(all.size(), 4);
    const auto shared = await(services->attributes.getAttributesByScope(device(), QStringLiteral("SHARED_SCOPE"),
                                                                        keys("interval,gain")));
    ASSERT_EQ(shared.size(), 2);
    EXPECT_EQ(shared[0]->getValue(), KvValue(qint64(5)));
    EXPECT_EQ(shared[1]->getValue(), KvValue(5.0));
    EXPECT_EQ(shared[1]->getLastUpdateTs(), 13);
    const auto scoped = await(services->attributes.getAttributesByScope(device(), QStringLiteral("SERVER_SCOPE"),
                                                                        keys("active")));
    ASSERT_EQ(scoped.size(), 1);
    EXPECT_EQ(scoped[0]->getBooleanValue(), true);
}

TEST_F(ServicesFixture, LatestTimeSeriesSkipsKeysWithoutData)
{
    cloud.addPoint(QStringLiteral("DEVICE"), kDeviceId, QStringLiteral("dx"), 100, 1.25);
    cloud.addPoint(QStringLiteral("DEVICE"), kDeviceId, QStringLiteral("dx"), 200, 1.5);
    // "dy" has no data: the platform answers it with a null value.
    const auto latest = await(services->attributes.getLatestTimeseries(device(), keys("dx,dy")));
    ASSERT_EQ(latest.size(), 1);
    EXPECT_EQ(latest[0]->getKey(), QStringLiteral("dx"));
    EXPECT_EQ(latest[0]->getTs(), 200);
    EXPECT_EQ(latest[0]->getValue(), KvValue(1.5));
}

TEST_F(ServicesFixture, ValuesAsTextsWithoutStrictTypes)
{
    cloud.addPoint(QStringLiteral("DEVICE"), kDeviceId, QStringLiteral("dx"), 2, 1.5);
    cloud.addPoint(QStringLiteral("DEVICE"), kDeviceId, QStringLiteral("on"), 2, true);
    QueryParams query;
    query.emplace_back(QStringLiteral("keys"), QStringLiteral("dx,on"));
    const auto reply = await(client->get(kTelemetry + QStringLiteral("/values/timeseries"), defaultHttpOptions(), query));
    const auto latest = RestJsonConverter::toTimeseries(replyJson(reply));
    ASSERT_EQ(latest.size(), 2);
    EXPECT_EQ(latest[0]->getValue(), KvValue(QStringLiteral("1.5")));
    EXPECT_EQ(latest[1]->getValue(), KvValue(QStringLiteral("true")));
    EXPECT_EQ(latest[1]->getBooleanValue(), std::nullopt);

    // The same reply where strict types were asked for but not honoured.
    cloud.failNext("GET", kTelemetry + QStringLiteral("/values/timeseries"), FakeResponse::json(replyJson(reply)));
    const auto served = await(services->attributes.getLatestTimeseries(device(), keys("dx,on")));
    ASSERT_EQ(served.size(), 2);
    EXPECT_EQ(served[0]->getValue(), KvValue(QStringLiteral("1.5")));
}

TEST_F(ServicesFixture, HistoryHonoursTheCallersLimitNewestFirst)
{
    for (qint64 ts = 1; ts <= 12; ++ts)
        cloud.addPoint(QStringLiteral("DEVICE"), kDeviceId, QStringLiteral("t"), ts * 1000, ts);
    const auto points = await(services->attributes.getTimeseries(device(), keys("t"), Aggregation::NONE, 0, 100000,
                                                                 0, 5));
    ASSERT_EQ(points.size(), 5);
    EXPECT_EQ(points[0]->getTs(), 12000);
    EXPECT_EQ(points[4]->getTs(), 8000);
    EXPECT_EQ(points[0]->getValue(), KvValue(qint64(12)));
}

TEST_F(ServicesFixture, ReadFailuresCarryThePlatformText)
{
    cloud.failNext("GET", kTelemetry + QStringLiteral("/values/attributes"),
                   FakeCloud::plainTextBadRequest("Invalid entity id"));
    const auto failure = failureOf<ThingsboardError>(services->attributes.getAttributeKvEntries(device(), keys("a")));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, QStringLiteral("Invalid entity id"));
    EXPECT_EQ(failure->errorCode, ThingsBoardErrorCode::badRequestParams);

    cloud.setAttribute(QStringLiteral("DEVICE"), kDeviceId, QStringLiteral("SHARED_SCOPE"), QStringLiteral("odd"),
                       nullptr);
    const auto unreadable = failureOf<ThingsboardError>(services->attributes.getAttributeKvEntries(device(), {}));
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->message, QStringLiteral("Can't parse value: null"));
    EXPECT_EQ(unreadable->errorCode, ThingsBoardErrorCode::invalidArguments);
}

TEST_F(ServicesFixture, AnExpiredAccessTokenIsRefreshedOnTheWay)
{
    clock.advance(cloud.accessLifetimeMs + 1000);
    cloud.addPoint(QStringLiteral("DEVICE"), kDeviceId, QStringLiteral("dx"), 1, 3);
    const auto latest = await(services->attributes.getLatestTimeseries(device(), keys("dx")));
    ASSERT_EQ(latest.size(), 1);
    EXPECT_EQ(cloud.http().requestsTo(QStringLiteral("/api/auth/token")).size(), 1);
    const auto reads = cloud.http().requestsTo(kTelemetry + QStringLiteral("/values/timeseries"));
    ASSERT_FALSE(reads.isEmpty());
    EXPECT_TRUE(cloud.isValidAccessToken(QString::fromLatin1(reads.constLast().header("X-Authorization").mid(7))));
}

// ---- entity services through the fake --------------------------------------------------

TEST_F(ServicesFixture, SavedRecordsComeBackAsThePlatformStoredThem)
{
    const Asset project(QStringLiteral("Bridge 4"), QStringLiteral("project"));
    const Asset saved = await(services->assets.saveAsset(project));
    ASSERT_TRUE(saved.id.has_value());
    EXPECT_TRUE(saved.tenantId.has_value());
    EXPECT_TRUE(cloud.asset(saved.id->id()).has_value());
    await(services->assets.deleteAsset(saved.id->id()));
    EXPECT_FALSE(cloud.asset(saved.id->id()).has_value());
    EXPECT_FALSE(await(services->assets.getAsset(saved.id->id())).has_value());

    const PlatformDevice m7(QStringLiteral("M7-1"), QStringLiteral("M7"), DeviceProfileId(kProfileId));
    const PlatformDevice device = await(services->devices.saveDevice(m7));
    ASSERT_TRUE(device.id.has_value());
    EXPECT_EQ(device.name, QStringLiteral("M7-1"));
    EXPECT_EQ(device.deviceProfileId->id(), kProfileId);
}

TEST_F(ServicesFixture, RelationsRoundTrip)
{
    const EntityId root = EntityId::fromTypeAndUuid(EntityType::ASSET, kAssetId);
    await(services->relations.saveRelation(EntityRelation(root, device(), QStringLiteral("Contains"))));
    await(services->relations.saveRelation(EntityRelation(root, device(), QStringLiteral("Measures"))));
    const auto from = await(services->relations.findByFrom(root, QStringLiteral("Contains")));
    ASSERT_EQ(from.size(), 1);
    EXPECT_EQ(from[0].to.id(), kDeviceId);
    EXPECT_EQ(await(services->relations.findByTo(device(), QStringLiteral("Measures"), RelationTypeGroup::COMMON)).size(),
              1);
    await(services->relations.deleteRelation(root, QStringLiteral("Contains"), device()));
    EXPECT_TRUE(await(services->relations.findByFrom(root, QStringLiteral("Contains"))).isEmpty());
    EXPECT_EQ(failureOf<ThingsboardError>(services->relations.deleteRelation(root, QStringLiteral("Contains"), device()))
                  ->errorCode,
              ThingsBoardErrorCode::itemNotFound);
}

// A relation whose "additionalInfo" is no JSON fails the list unless the caller asks
// to leave such relations out; a relation broken otherwise fails it either way.
TEST_F(ServicesFixture, RelationsWithUnreadableInfoFailTheListOrAreLeftOut)
{
    const QString type = QStringLiteral("3D_Fusion");
    const auto to = [](const char* id, Json info) {
        Json relation{{"type", "3D_Fusion"}, {"typeGroup", "COMMON"}, {"additionalInfo", std::move(info)}};
        relation["from"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), kDeviceId);
        relation["to"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), QString::fromLatin1(id));
        return relation;
    };
    cloud.putRelation(to("a", Json::object()));
    cloud.putRelation(to("b", "{oops"));
    cloud.putRelation(to("c", R"({"k": 1})"));
    const auto skip = cloud::UnreadableRelationInfo::skip;
    EXPECT_TRUE(failureOf<ThingsboardError>(services->relations.findByFrom(device(), type)).has_value());
    const auto kept = await(services->relations.findByFrom(device(), type, std::nullopt, skip));
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].to.id(), QStringLiteral("a"));
    EXPECT_EQ(kept[1].to.id(), QStringLiteral("c"));
    EXPECT_EQ(kept[1].additionalInfo, Json::parse(R"({"k": 1})"));

    Json broken = to("d", "{oops");
    broken["to"].erase("entityType");
    cloud.putRelation(broken);
    EXPECT_TRUE(failureOf<ThingsboardError>(services->relations.findByFrom(device(), type, std::nullopt, skip)).has_value());
}

TEST_F(ServicesFixture, EntityQueryPagesWalkToTheEnd)
{
    for (int i = 1; i <= 5; ++i) {
        Json m7 = Json::parse(R"({"type":"M7"})");
        m7["name"] = "M7-" + std::to_string(i);
        cloud.putDevice(m7);
    }
    cloud.putDevice(Json::parse(R"({"name":"X1","type":"GNSS"})"));
    const QList<EntityKey> fields{EntityKey(EntityKeyType::ENTITY_FIELD, QStringLiteral("name"))};
    EntityDataPageLink link(2, 0, std::nullopt,
                            EntityDataSortOrder(fields[0], EntityDataSortOrderDirection::DESC));
    QStringList names;
    for (;;) {
        const EntityDataQuery query(std::make_shared<DeviceTypeFilter>(QStringList{QStringLiteral("M7")}), link, fields);
        const auto page = await(services->queries.findEntityDataByQuery(query));
        EXPECT_EQ(page.totalElements, 5);
        for (const auto& row : page.data)
            names << row.field(QStringLiteral("name")).value_or(QString());
        if (!page.hasNext)
            break;
        link = link.nextPageLink();
    }
    EXPECT_EQ(names, QStringList({QStringLiteral("M7-5"), QStringLiteral("M7-4"), QStringLiteral("M7-3"),
                                  QStringLiteral("M7-2"), QStringLiteral("M7-1")}));
}

TEST_F(ServicesFixture, AlarmsQueriedAndAcknowledged)
{
    Json m7 = Json::parse(R"({"name":"M7-1","type":"M7"})");
    m7["id"] = FakeCloud::entityId(QStringLiteral("DEVICE"), kDeviceId);
    cloud.putDevice(m7);
    Json alarm = Json::parse(R"({"type":"displacement","severity":"CRITICAL","status":"ACTIVE_UNACK",)"
                             R"("acknowledged":false,"cleared":false})");
    alarm["id"] = FakeCloud::entityId(QStringLiteral("ALARM"), kAlarmId);
    alarm["originator"] = FakeCloud::entityId(QStringLiteral("DEVICE"), kDeviceId);
    cloud.putAlarm(alarm);

    const AlarmDataQuery query(std::make_shared<EntityTypeFilter>(EntityType::DEVICE),
                               AlarmDataPageLink(10, 0, {AlarmSearchStatus::ACTIVE, AlarmSearchStatus::UNACK}),
                               {EntityKey(EntityKeyType::ALARM_FIELD, QStringLiteral("createdTime"))},
                               {EntityKey(EntityKeyType::ENTITY_FIELD, QStringLiteral("name"))});
    const auto page = await(services->queries.findAlarmDataByQuery(query));
    ASSERT_EQ(page.data.size(), 1);
    EXPECT_EQ(page.data[0].originatorName, QStringLiteral("M7-1"));
    EXPECT_EQ(page.data[0].entityId.id(), kDeviceId);

    const AlarmInfo acked = await(services->alarms.ackAlarm(kAlarmId));
    EXPECT_TRUE(acked.acknowledged);
    EXPECT_EQ(acked.status, AlarmStatus::ACTIVE_ACK);
    EXPECT_TRUE(await(services->queries.findAlarmDataByQuery(query)).data.isEmpty());
}

TEST_F(ServicesFixture, FirmwarePackagesNewestFirst)
{
    for (qint64 created : {100, 300, 200}) {
        Json package = Json::parse(R"({"type":"FIRMWARE","title":"M7","version":"v"})");
        package["deviceProfileId"] = FakeCloud::entityId(QStringLiteral("DEVICE_PROFILE"), kProfileId);
        package["createdTime"] = created;
        cloud.putOtaPackage(package);
    }
    Json software = Json::parse(R"({"type":"SOFTWARE","title":"M7","version":"s","createdTime":999})");
    software["deviceProfileId"] = FakeCloud::entityId(QStringLiteral("DEVICE_PROFILE"), kProfileId);
    cloud.putOtaPackage(software);

    const PageLink link(2, 0, SortOrder{QStringLiteral("createdTime"), Direction::DESC});
    const auto first = await(services->ota.getOtaPackagesByDeviceProfileId(kProfileId, link));
    ASSERT_EQ(first.data.size(), 2);
    EXPECT_EQ(first.data[0].createdTime, 300);
    EXPECT_EQ(first.data[1].createdTime, 200);
    EXPECT_TRUE(first.hasNext);
    const auto second = await(services->ota.getOtaPackagesByDeviceProfileId(kProfileId, link.nextPageLink()));
    ASSERT_EQ(second.data.size(), 1);
    EXPECT_EQ(second.data[0].createdTime, 100);
    EXPECT_FALSE(second.hasNext);
}

TEST_F(ServicesFixture, CurrentUser)
{
    const User user = await(services->users.getUser());
    EXPECT_EQ(user.email, QStringLiteral("engineer@example.com"));
    EXPECT_EQ(user.authority, Authority::TENANT_ADMIN);
}

}  // namespace
