/*
 * Runs the cloud device source against a fake platform server, with a real transport, token
 * storage and client service on a fake clock. A test puts entities or ready-made query pages on
 * the server, logs in, starts the source and advances the clock to its first pass. It then checks
 * the requests that arrived, the lists emitted and the log. An active entity without a device id
 * leads to a second request through the relay, answered from a map keyed by entity. Logging in has
 * to come before the pass, since a logged-out pass sends nothing.
 */
#include "base/net/http_transport.h"
#include "cloud/secure_token_storage.h"
#include "cloud/thingsboard_client.h"
#include "services/device_discovery/cloud_platform.h"
#include "services/tb_client_service.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_cloud.h"
#include "support/fake_secure_store.h"
#include "support/log_capture.h"
#include "support/temp_roots.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using client::Json;
using support::await;
using support::FakeCloud;
using support::FakeResponse;

// Step of the fake clock, in milliseconds, that brings on the first pass after start().
constexpr qint64 kFirstPassMs = 3000;
// Step that brings on the next pass once one has ended.
constexpr qint64 kPeriodMs = 30000;
const QString kQueryPath = QStringLiteral("/api/entitiesQuery/find");

// One entity row as the platform's query reply holds it.
Json row(const QString& entityId, const QString& type, const Json& attributes)
{
    // Each value sits under its kind and key beside a time stamp. With deviceId "WY1", for
    // example, the text is found at latest, ATTRIBUTE, deviceId, value.
    Json out = Json::object();
    out["entityId"] = FakeCloud::entityId(QStringLiteral("DEVICE"), entityId);
    out["latest"]["ENTITY_FIELD"]["type"] = Json{{"ts", 0}, {"value", client::str(type)}};
    // Set before the loop so that an entity without attributes still has an empty object here.
    out["latest"]["ATTRIBUTE"] = Json::object();
    for (const auto& [key, value] : attributes.items())
        out["latest"]["ATTRIBUTE"][key] = Json{{"ts", 0}, {"value", value}};
    return out;
}

// The page count is fixed at 1 whatever hasNext says. The page-failure test gets a second query
// from such a page, so the source goes on by hasNext and not by totalPages.
Json pageOf(const QList<Json>& rows, bool hasNext)
{
    Json data = Json::array();
    for (const Json& r : rows)
        data.push_back(r);
    return Json{{"data", data}, {"totalPages", 1}, {"totalElements", rows.size()}, {"hasNext", hasNext}};
}

// The fixture for the source and the services under it. The client service and the source are made
// in the constructor body because the server's address must be in the settings first.
class Cloud : public testing::Test {
protected:
    Cloud()
    {
        client::NetworkSettings values;
        values.platformBaseUrl = cloud.baseUrl();
        values.cloudRequestTimeoutMs = 5000;
        settings.set(values);
        tb = std::make_unique<client::TbClientService>(transport, settings, clock, storage);
        source = std::make_unique<client::CloudPlatform>(clock, *tb);
        // Each emission adds one entry, an empty list included, so the size of emitted counts
        // emissions and not devices.
        QObject::connect(source.get(), &client::DiscoveryService::deviceLists,
                         [this](const QList<client::DiscoveredDevice>& list) { emitted.append(list); });
        // The last part of the path is the entity asked for. It is recorded in order of arrival,
        // and an entity without a prepared reply gets an empty gateway timeout.
        cloud.serve("POST", QStringLiteral("/api/rpc/twoway/*"), [this](const support::RecordedRequest& request) {
            relayed << request.path.section(QLatin1Char('/'), -1);
            const QString entity = request.path.section(QLatin1Char('/'), -1);
            return relayReplies.value(entity, FakeCloud::emptyGatewayTimeout());
        });
    }

    // Hands a fresh token pair to the client, waits until the service reports the login, then
    // forgets the requests so far, so that tests count just those of the source. An ASSERT that
    // fails here leaves this helper but not the calling test.
    void logIn()
    {
        const auto pair = cloud.issueTokens();
        await(tb->client().setUserFromJwtToken(pair.token, pair.refreshToken));
        ASSERT_TRUE(support::waitUntil([&] { return tb->loggedIn(); }));
        cloud.http().clearRequests();
    }

    // Stores the entity and its attributes separately, as the server keeps them, with the
    // attributes in the server scope. Attributes left out of the JSON stay absent, which some
    // tests rely on.
    QString putDevice(const QString& id, const QString& type, const Json& attributes)
    {
        Json device = Json::object();
        device["id"] = FakeCloud::entityId(QStringLiteral("DEVICE"), id);
        device["name"] = client::str(id);
        device["type"] = client::str(type);
        cloud.putDevice(device);
        for (const auto& [key, value] : attributes.items())
            cloud.setAttribute(QStringLiteral("DEVICE"), id, QStringLiteral("SERVER_SCOPE"), client::qs(key), value);
        return id;
    }

    // Starts the source and runs its first pass to the end.
    void runFirstPass()
    {
        // The start has to finish before the clock moves, or the step could pass before the first
        // pass is scheduled.
        await(source->start());
        clock.advance(kFirstPassMs);
        ASSERT_TRUE(support::waitUntil([&] { return !source->isBusy(); }));
    }

    // The bodies of the device queries in the order they arrived, one for each page asked for.
    [[nodiscard]] QList<Json> queries() const
    {
        QList<Json> out;
        for (const auto& request : cloud.http().requestsTo(kQueryPath))
            out << request.json();
        return out;
    }

    // Gives the level of the first log entry that contains the text. If there is none, the test is
    // marked as failed and error is returned, a level that no caller here expects.
    [[nodiscard]] client::LogLevel levelOf(const QString& part) const
    {
        for (const auto& message : client::historyLogs()) {
            if (message.message.contains(part))
                return message.level;
        }
        ADD_FAILURE() << "not logged: " << part.toStdString();
        return client::LogLevel::error;
    }

    // The order matters: members are built from top to bottom and destroyed in reverse. The clock
    // comes before the transport and the server that use it, and the source goes before the client
    // service it refers to.
    support::LogCapture logs;
    support::FakeClock clock;
    client::HttpTransport transport{clock};
    client::SharedNetworkSettings settings;
    FakeCloud cloud{clock};
    support::FakeSecureStore secure;
    support::TempPreferences prefs;
    cloud::SecureTokenStorage storage{secure, *prefs.store};
    std::unique_ptr<client::TbClientService> tb;
    std::unique_ptr<client::CloudPlatform> source;
    QList<QList<client::DiscoveredDevice>> emitted;
    QMap<QString, FakeResponse> relayReplies;
    QStringList relayed;
};

// Without a login the pass ends quietly: no request, no emission, not even an empty list, and no
// log line.
TEST_F(Cloud, LoggedOutAPassAsksNothingAndLogsNothing)
{
    runFirstPass();
    EXPECT_TRUE(cloud.http().requests().isEmpty());
    EXPECT_TRUE(emitted.isEmpty());
    EXPECT_FALSE(logs.contains("loadCloudDevices"));
}

// 120 entities at 50 to a page make pages of 50, 50 and 20, hence three queries numbered 0 to 2
// and one list at the end.
TEST_F(Cloud, PagesOfFiftyInEntityOrderWithTheModelFromAKnownType)
{
    logIn();
    for (int i = 0; i < 120; ++i) {
        // Padding to three digits, 7 becoming "007", makes the text order of the ids the same as
        // their number order.
        const QString n = QString::number(i).rightJustified(3, QLatin1Char('0'));
        // Just the first entity has a known type. All carry the model "M7", so the first shows
        // that the type wins over the attribute and the second that the attribute is used
        // otherwise.
        putDevice(QStringLiteral("e") + n, i == 0 ? QStringLiteral("t8l") : QStringLiteral("default"),
                  Json{{"deviceId", "WY" + n.toStdString()}, {"deviceName", "site " + n.toStdString()},
                       {"model", "M7"}, {"active", "false"}});
    }
    runFirstPass();

    const QList<Json> asked = queries();
    ASSERT_EQ(asked.size(), 3);
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(asked[page]["pageLink"]["page"], page);
        EXPECT_EQ(asked[page]["pageLink"]["pageSize"], 50);
        EXPECT_FALSE(asked[page]["pageLink"].contains("textSearch"));
        EXPECT_FALSE(asked[page]["pageLink"].contains("sortOrder"));
    }
    EXPECT_EQ(asked[0]["entityFilter"], Json::parse(R"({"type":"entityType","entityType":"DEVICE"})"));
    EXPECT_EQ(asked[0]["entityFields"], Json::parse(R"([{"type":"ENTITY_FIELD","key":"type"}])"));
    EXPECT_EQ(asked[0]["latestValues"], Json::parse(R"([{"type":"ATTRIBUTE","key":"deviceId"},
        {"type":"ATTRIBUTE","key":"model"},{"type":"ATTRIBUTE","key":"deviceName"},{"type":"ATTRIBUTE","key":"active"}])"));

    // The pages are gathered and published together, not one list for each page.
    ASSERT_EQ(emitted.size(), 1);
    const auto& list = emitted[0];
    ASSERT_EQ(list.size(), 120);
    EXPECT_EQ(list[0].id, QStringLiteral("WY000"));
    EXPECT_EQ(list[0].model, QStringLiteral("t8l"));  // the type text as the platform gives it
    EXPECT_EQ(list[1].model, QStringLiteral("M7"));   // another type: the attribute
    EXPECT_EQ(list[119].id, QStringLiteral("WY119"));
    EXPECT_EQ(list[119].name, QStringLiteral("site 119"));
    EXPECT_EQ(list[119].entityUuid, QStringLiteral("e119"));
    // Both are optional and stay unset, as a cloud record brings no local address.
    EXPECT_FALSE(list[119].ipAddress || list[119].port);
    EXPECT_TRUE(relayed.isEmpty());
    EXPECT_TRUE(logs.contains("loadCloudDevices-done-count:120"));
    EXPECT_EQ(levelOf("loadCloudDevices-start"), client::LogLevel::debug);

    // The period runs the next pass.
    clock.advance(kPeriodMs);
    ASSERT_TRUE(support::waitUntil([&] { return emitted.size() == 2; }));
}

// A pass that finds nothing still publishes an empty list, unlike a logged-out pass, which
// publishes none.
TEST_F(Cloud, ZeroEntitiesEmitAnEmptyList)
{
    logIn();
    runFirstPass();
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_TRUE(emitted[0].isEmpty());
    EXPECT_TRUE(logs.contains("loadCloudDevices-done-count:0"));
}

// A refusal of the second page: the HTTP status, the error code in the body, and the level at
// which the failure must be logged.
struct PageFailure {
    const char* name;
    int status;
    int errorCode;
    client::LogLevel level;
};

class CloudPageFailure : public Cloud, public testing::WithParamInterface<PageFailure> {};

TEST_P(CloudPageFailure, KeepsTheEarlierPagesAndLogsByTheErrorCode)
{
    logIn();
    const PageFailure c = GetParam();
    // Page 0 holds two rows and promises more, so page 1 is asked for and refused. The case is
    // captured by value because the server keeps the handler beyond this function's locals.
    cloud.serve("POST", kQueryPath, [c](const support::RecordedRequest& request) {
        if (request.json()["pageLink"]["page"] == 0) {
            const QList<Json> rows{row(QStringLiteral("e1"), QStringLiteral("default"), Json{{"deviceId", "WY1"}}),
                                   row(QStringLiteral("e2"), QStringLiteral("default"), Json{{"deviceId", "WY2"}})};
            return FakeResponse::json(pageOf(rows, true));
        }
        return FakeCloud::errorReply(c.status, c.errorCode, QStringLiteral("page refused"));
    });
    runFirstPass();
    // Two queries in all: the refused page is not tried again within the pass.
    EXPECT_EQ(queries().size(), 2);
    ASSERT_EQ(emitted.size(), 1);
    ASSERT_EQ(emitted[0].size(), 2);
    EXPECT_EQ(emitted[0][1].id, QStringLiteral("WY2"));
    EXPECT_EQ(levelOf(QStringLiteral("请求设备列表失败:")), c.level);
}

// Code 2 is expected at trace, while codes 20 and 31 are expected at debug.
INSTANTIATE_TEST_SUITE_P(Codes, CloudPageFailure,
                         testing::Values(PageFailure{"General", 500, 2, client::LogLevel::trace},
                                         PageFailure{"PermissionDenied", 403, 20, client::LogLevel::debug},
                                         PageFailure{"BadRequest", 400, 31, client::LogLevel::debug}),
                         [](const auto& info) { return std::string(info.param.name); });

// Of the five entities, two are relayed: e-active, whose id is empty, and e-silent, which has
// none. e-inactive and e-unknown are not marked active, and e-named already has its id. The list
// ends with WY5 from the relay and WY9 from the attribute.
TEST_F(Cloud, OnlyActiveInstrumentsWithoutAnIdAreAskedThroughTheRelay)
{
    logIn();
    putDevice(QStringLiteral("e-active"), QStringLiteral("default"),
              Json{{"deviceId", ""}, {"model", "P4-MAX"}, {"active", "true"}});
    putDevice(QStringLiteral("e-inactive"), QStringLiteral("default"), Json{{"active", "false"}});
    putDevice(QStringLiteral("e-unknown"), QStringLiteral("default"), Json::object());
    putDevice(QStringLiteral("e-silent"), QStringLiteral("default"), Json{{"active", "true"}});
    putDevice(QStringLiteral("e-named"), QStringLiteral("default"), Json{{"deviceId", "WY9"}, {"active", "true"}});
    // The reply leaves out the model, so the "P4-MAX" already read from the attributes has to
    // survive.
    relayReplies.insert(QStringLiteral("e-active"),
                        FakeResponse::json(Json::parse(
                            R"({"code":"200","msg":"success","data":{"client":{"deviceId":"WY5","deviceName":"dam"}}})")));
    runFirstPass();

    EXPECT_EQ(relayed, (QStringList{"e-active", "e-silent"}));
    const auto asked = cloud.http().requestsTo(QStringLiteral("/api/rpc/twoway/e-active"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].json(),
              Json::parse(R"({"method":"getAttribute","params":{"keys":["deviceId","model","deviceName"]}})"));

    ASSERT_EQ(emitted.size(), 1);
    ASSERT_EQ(emitted[0].size(), 2);
    EXPECT_EQ(emitted[0][0].id, QStringLiteral("WY5"));
    EXPECT_EQ(emitted[0][0].model, QStringLiteral("P4-MAX"));  // kept from the attribute
    EXPECT_EQ(emitted[0][0].name, QStringLiteral("dam"));
    EXPECT_EQ(emitted[0][0].entityUuid, QStringLiteral("e-active"));
    EXPECT_EQ(emitted[0][1].id, QStringLiteral("WY9"));
    // The relay that timed out skips only its entity, with two trace lines.
    EXPECT_EQ(levelOf(QStringLiteral("loadCloudDevices-查询deviceId失败,device-uuid:e-silent")), client::LogLevel::trace);
    EXPECT_TRUE(logs.contains(QStringLiteral("loadCloudDevices-查询deviceId失败,err:")));
    EXPECT_TRUE(logs.contains(QStringLiteral("loadCloudDevices-getAttribute-result:WY5,P4-MAX")));
}

// The id comes as the number 42 instead of text. The entity is dropped and logged, and the pass
// still ends with a list, here an empty one.
TEST_F(Cloud, ARelayReplyOfTheWrongShapeSkipsTheEntity)
{
    logIn();
    putDevice(QStringLiteral("e1"), QStringLiteral("default"), Json{{"active", "true"}});
    relayReplies.insert(QStringLiteral("e1"),
                        FakeResponse::json(Json::parse(R"({"data":{"client":{"deviceId":42}}})")));
    runFirstPass();
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_TRUE(emitted[0].isEmpty());
    EXPECT_TRUE(logs.contains(QStringLiteral("loadCloudDevices-查询deviceId失败,device-uuid:e1")));
}

// Stops the source while the reply to its first page is held back. That page says more will
// follow, so without the stop a second query would be due once it is released.
TEST_F(Cloud, StoppedDuringPagingItEmitsNothing)
{
    logIn();
    putDevice(QStringLiteral("e1"), QStringLiteral("default"), Json{{"deviceId", "WY1"}});
    cloud.serve("POST", kQueryPath, [](const support::RecordedRequest&) {
        const QList<Json> rows{row(QStringLiteral("e1"), QStringLiteral("default"), Json{{"deviceId", "WY1"}})};
        return FakeResponse::json(pageOf(rows, true)).held();
    });
    await(source->start());
    clock.advance(kFirstPassMs);
    // The query must have reached the server before the stop, otherwise the test would cover a
    // pass that never began.
    ASSERT_TRUE(support::waitUntil([&] { return queries().size() == 1; }));
    await(source->stop());
    EXPECT_FALSE(source->isEnabled());
    cloud.http().releaseHeld();
    // Leaves time for the released reply to arrive and for a wrong second query to show itself.
    support::spinFor(200);
    EXPECT_EQ(queries().size(), 1);  // no next page
    EXPECT_TRUE(emitted.isEmpty());
    EXPECT_FALSE(logs.contains("loadCloudDevices-done-count"));
}

TEST_F(Cloud, NothingIsEmittedAfterDispose)
{
    logIn();
    putDevice(QStringLiteral("e1"), QStringLiteral("default"), Json{{"deviceId", "WY1"}});
    await(source->start());
    source->dispose();
    clock.advance(kFirstPassMs);
    // The pass still runs to its end after dispose() and logs one device. Waiting for that line
    // shows that a list was ready and was held back, not that the pass was merely late.
    ASSERT_TRUE(support::waitUntil([&] { return logs.contains("loadCloudDevices-done-count:1"); }));
    EXPECT_TRUE(emitted.isEmpty());
}

}  // namespace
