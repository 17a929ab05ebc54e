// The schedule's one JSON form: defaults, enumerations, strictness, both reply
// shapes' parts, and the cloud snapshot.

#include "base/net/http_transport.h"
#include "cloud/secure_token_storage.h"
#include "cloud/thingsboard_client.h"
#include "instrument/rpc/measure_schedule_response.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_cloud.h"
#include "support/fake_secure_store.h"
#include "support/temp_roots.h"

#include <gtest/gtest.h>

namespace {

using client::Json;
using client::MeasureSchedule;

// The members stand in the order in which a schedule writes them, and the comparison is made on
// dumped text, so moving one here breaks the rows. The trigger's "everySeconds" and
// "durationSeconds" are absent because they are written only when they are set.
const Json kDefaults{
    {"enabled", true},
    {"windows", Json::array()},
    {"trigger", {{"type", "continuous"}, {"times", Json::array()}, {"catchUp", true}, {"minRunSeconds", 60}}},
    {"measureMode", "Sync"},
    {"roundRobinInterval", 5},
    {"sleep", {{"enabled", false}, {"wakeEarlySeconds", 180}, {"minSeconds", 300}, {"delaySeconds", 3}}}};

// The defaults are copied first, so the shared constant stays as it is. Assigning to a key that
// already exists keeps its place in the order; a new key would land at the end.
Json defaultsWith(const char* key, Json value)
{
    Json j = kDefaults;
    j[key] = std::move(value);
    return j;
}

// The trigger is replaced as a whole and not merged, so a row has to spell out the defaulted
// members such as "catchUp" and "minRunSeconds" too.
Json triggerWith(Json trigger)
{
    return defaultsWith("trigger", std::move(trigger));
}

// A row describes either a successful read, with an empty failure, or a failed one, with a null
// result. The test tells them apart by whether the read throws.
struct ScheduleRow {
    const char* name;
    Json given;
    Json written;          // null when the read fails
    const char* failure;  // the read's failure text
};

class ScheduleJson : public testing::TestWithParam<ScheduleRow> {};

TEST_P(ScheduleJson, ReadsAndWritesBack)
{
    const auto& row = GetParam();
    try {
        const auto schedule = MeasureSchedule::fromJson(row.given);
        // Comparing the dumps checks the order of members and the spelling of numbers as well as
        // the values, and gives readable text when a row fails.
        EXPECT_EQ(client::json::dump(schedule.toJson()).toStdString(), client::json::dump(row.written).toStdString());
        // Reading the written form again must give an equal schedule, so nothing is lost after the
        // first read, not even for a mode that was turned into "unknown".
        EXPECT_EQ(MeasureSchedule::fromJson(schedule.toJson()), schedule);
        // This is reached when the read succeeds, so a row that expected a failure is caught here.
        EXPECT_STREQ(row.failure, "");
    } catch (const client::JsonError& e) {
        // A row that should have been readable has an empty failure text, so an unexpected
        // exception fails this comparison too.
        EXPECT_EQ(std::string(e.what()), row.failure);
    }
}

// A missing or null member takes its default, but a wrong type throws and names the key.
// Enumerations are milder: "sync", "Polling" and the number 1 all read as "unknown", since case
// matters and nothing is converted. Fractions are cut and not rounded, so 600.9 becomes 600 and
// 7.9 becomes 7. A partly filled "sleep" keeps the defaults of its other members. A window needs
// its "stop", while its "days" pass through unchecked, even a mix of texts and numbers.
INSTANTIATE_TEST_SUITE_P(
    Values, ScheduleJson,
    testing::Values(
        ScheduleRow{"emptyObject", Json::object(), kDefaults, ""},
        ScheduleRow{"unknownModeRoundTrips", {{"measureMode", "Polling"}}, defaultsWith("measureMode", "unknown"), ""},
        ScheduleRow{"modeCaseMatters", {{"measureMode", "sync"}}, defaultsWith("measureMode", "unknown"), ""},
        ScheduleRow{"numericMode", {{"measureMode", 1}}, defaultsWith("measureMode", "unknown"), ""},
        ScheduleRow{"nullMode", {{"measureMode", nullptr}}, kDefaults, ""},
        ScheduleRow{"cruiseMode", {{"measureMode", "Cruise"}}, defaultsWith("measureMode", "Cruise"), ""},
        ScheduleRow{"upperCaseTrigger", {{"trigger", {{"type", "INTERVAL"}}}},
                    triggerWith({{"type", "unknown"}, {"times", Json::array()}, {"catchUp", true}, {"minRunSeconds", 60}}), ""},
        ScheduleRow{"intervalTrigger",
                    {{"trigger", {{"type", "interval"}, {"everySeconds", 600.9}, {"durationSeconds", 30}, {"catchUp", false},
                                  {"minRunSeconds", nullptr}}}},
                    triggerWith({{"type", "interval"}, {"everySeconds", 600}, {"times", Json::array()},
                                 {"durationSeconds", 30}, {"catchUp", false}, {"minRunSeconds", 60}}),
                    ""},
        ScheduleRow{"timesTrigger", {{"trigger", {{"type", "times"}, {"times", Json::array({"08:00", "20:30"})}}}},
                    triggerWith({{"type", "times"}, {"times", Json::array({"08:00", "20:30"})}, {"catchUp", true},
                                 {"minRunSeconds", 60}}),
                    ""},
        ScheduleRow{"fractionCut", {{"roundRobinInterval", 7.9}}, defaultsWith("roundRobinInterval", 7), ""},
        ScheduleRow{"textInterval", {{"roundRobinInterval", "7"}}, Json(),
                    "key \"roundRobinInterval\": expected number, got string"},
        ScheduleRow{"textFlag", {{"enabled", "true"}}, Json(), "key \"enabled\": expected boolean, got string"},
        ScheduleRow{"nullFlags", {{"enabled", nullptr}, {"sleep", {{"enabled", nullptr}}}}, kDefaults, ""},
        ScheduleRow{"sleepSettings", {{"sleep", {{"enabled", true}, {"minSeconds", 600}}}},
                    defaultsWith("sleep", {{"enabled", true}, {"wakeEarlySeconds", 180}, {"minSeconds", 600}, {"delaySeconds", 3}}),
                    ""},
        ScheduleRow{"windowWithoutDays", {{"windows", Json::array({{{"start", "08:00"}, {"stop", "18:00"}}})}},
                    defaultsWith("windows", Json::array({{{"start", "08:00"}, {"stop", "18:00"}}})), ""},
        ScheduleRow{"windowDaysPassThrough",
                    {{"windows", Json::array({{{"start", "22:00"}, {"stop", "06:00"}, {"days", Json::array({"mon", 2, "Sunday"})}}})}},
                    defaultsWith("windows", Json::array({{{"start", "22:00"}, {"stop", "06:00"}, {"days", Json::array({"mon", 2, "Sunday"})}}})),
                    ""},
        ScheduleRow{"windowWithoutStop", {{"windows", Json::array({{{"start", "08:00"}}})}}, Json(), "missing key \"stop\""},
        ScheduleRow{"windowNotAnObject", {{"windows", Json::array({1})}}, Json(), "windows[0]: expected object, got integer"},
        ScheduleRow{"timeNotAText", {{"trigger", {{"times", Json::array({800})}}}}, Json(),
                    "times[0]: expected string, got integer"},
        ScheduleRow{"triggerList", {{"trigger", Json::array()}}, Json(), "key \"trigger\": expected object, got array"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScheduleStatus, EmptyObjectReadsTheDefaults)
{
    const auto status = client::MeasureScheduleStatus::fromJson(Json::object());
    // An unset "lastRunKey" or "nextStartAt" is written as null here, whereas a schedule leaves
    // its unset members out. The defaults differ as well: "enabled" is false in a status and true
    // in a schedule.
    EXPECT_EQ(client::json::dump(status.toJson()).toStdString(),
              R"({"configured":false,"enabled":false,"manualPaused":false,"runningBySchedule":false,"measuring":false,)"
              R"("lastRunKey":null,"nextStartAt":null,"timezone":"Asia/Shanghai","timeTrusted":true})");
    const auto read = client::MeasureScheduleStatus::fromJson(
        {{"measuring", true}, {"nextStartAt", "2025-01-02T08:00:00"}, {"timeTrusted", false}});
    EXPECT_TRUE(read.measuring);
    EXPECT_EQ(read.nextStartAt, QStringLiteral("2025-01-02T08:00:00"));
    EXPECT_FALSE(read.timeTrusted);
    // Flags are strict in a status too: the number 1 is not taken for true.
    EXPECT_THROW((void)client::MeasureScheduleStatus::fromJson({{"measuring", 1}}), client::JsonError);
}

TEST(ScheduleReply, FlatAndNestedForms)
{
    // Two empty objects are enough, as every member of both parts has a default. What matters is
    // that both keys are present.
    const Json parts{{"schedule", Json::object()}, {"status", Json::object()}};
    // The flat form has no "code" or "msg" of its own, so they are filled in as "200" and
    // "success".
    const auto flat = client::MeasureScheduleResponse::fromRpcJson(parts);
    EXPECT_EQ(flat.code, QStringLiteral("200"));
    EXPECT_EQ(flat.msg, QStringLiteral("success"));
    Json nested{{"code", "0"}, {"msg", "ok"}, {"data", parts}};
    // With both parts inside "data", the reply form and the plain form must read the same value.
    EXPECT_EQ(client::MeasureScheduleResponse::fromRpcJson(nested), client::MeasureScheduleResponse::fromJson(nested));
    // "data" that is not the nested pair makes the reply flat, read from the top.
    Json halfNested{{"code", "0"}, {"msg", "ok"}, {"data", {{"schedule", Json::object()}}}};
    // Here "status" is missing from "data", so the parts are looked for beside "code" and "msg",
    // where neither exists, and the read throws.
    EXPECT_THROW((void)client::MeasureScheduleResponse::fromRpcJson(halfNested), client::JsonError);
    EXPECT_TRUE(flat.toString().startsWith(QStringLiteral("MeasureScheduleResponse(code: 200, msg: success, data: ")));
}

// ---- The cloud snapshot -------------------------------------------------------------

const QString kDevice = QStringLiteral("6f1c2a3e-1b2c-4d5e-8f90-0000000000d7");

// Runs a real client against a fake cloud. Each test gets a fresh, signed-in client and a device
// without a stored schedule.
class CloudSnapshot : public testing::Test {
protected:
    // All members are already built when this body runs. The settings get the fake's address
    // before the client is made from them, and the sign-in comes last because it needs the client.
    CloudSnapshot()
    {
        client::NetworkSettings values;
        values.platformBaseUrl = cloud.baseUrl();
        values.cloudRequestTimeoutMs = 5000;
        settings.set(values);
        tb = std::make_unique<cloud::ThingsboardClient>(transport, settings, clock, storage, [] {});
        // The tokens come from the same fake cloud that later answers the queries.
        const auto pair = cloud.issueTokens();
        support::await(tb->setUserFromJwtToken(pair.token, pair.refreshToken));
        // Lets work queued by the sign-in run before a test begins.
        support::processEvents();
    }

    // A C string turns into a JSON text, not into parsed JSON. So store("{not json") puts exactly
    // that text into the attribute.
    void store(Json value)
    {
        cloud.setAttribute(QStringLiteral("DEVICE"), kDevice, QStringLiteral("SHARED_SCOPE"),
                           QStringLiteral("measureSchedule"), std::move(value));
    }

    std::optional<MeasureSchedule> query() { return support::await(MeasureSchedule::queryByPlatform(*tb, kDevice)); }

    // The order of these members matters. The clock comes first because the transport and the
    // cloud are built from it, and the storage follows the two stores it is given. Members are
    // destroyed in reverse, so the client, being last, goes before everything it was built with.
    support::FakeClock clock;
    client::HttpTransport transport{clock};
    client::SharedNetworkSettings settings;
    support::FakeCloud cloud{clock};
    support::FakeSecureStore secure;
    support::TempPreferences prefs;
    cloud::SecureTokenStorage storage{secure, *prefs.store};
    std::unique_ptr<cloud::ThingsboardClient> tb;
};

TEST_F(CloudSnapshot, ReadsAnObjectOrJsonTextAndNothingElse)
{
    // No attribute has been stored yet, which gives no value and not a schedule made of defaults.
    EXPECT_EQ(query(), std::nullopt);

    store({{"enabled", false}, {"measureMode", "RoundRobin"}});
    auto schedule = query();
    ASSERT_TRUE(schedule);
    EXPECT_FALSE(schedule->enabled);
    EXPECT_EQ(schedule->measureMode, client::MeasureScheduleMode::roundRobin);

    // This stores a text that holds JSON. It is parsed before it is read, so the 9 arrives as if
    // an object had been stored.
    store(R"({"roundRobinInterval": 9})");
    schedule = query();
    ASSERT_TRUE(schedule);
    EXPECT_EQ(schedule->roundRobinInterval, 9);

    // A text that doesn't parse, a number and a list are all treated like a missing attribute and
    // throw nothing.
    store("{not json");
    EXPECT_EQ(query(), std::nullopt);
    store(42);
    EXPECT_EQ(query(), std::nullopt);
    store(Json::array({1}));
    EXPECT_EQ(query(), std::nullopt);

    // The last request shows that the shared scope is read, the one store() writes to.
    const auto request = cloud.http().requests().last();
    EXPECT_TRUE(request.path.endsWith(QStringLiteral("/values/attributes/SHARED_SCOPE"))) << request.path.toStdString();
}

// An object of the right shape with a wrong member type is an error and not an absent schedule, so
// a caller must expect both outcomes.
TEST_F(CloudSnapshot, AMalformedObjectFails)
{
    store({{"enabled", "yes"}});
    EXPECT_THROW((void)query(), client::JsonError);
}

}  // namespace
