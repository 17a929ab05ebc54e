// Equality, hashing and text forms of the request and reply values.

#include "instrument/rpc/device_time_info.h"
#include "instrument/rpc/isp_item.h"
#include "instrument/rpc/light_list.h"
#include "instrument/rpc/wy_test_params.h"

#include <gtest/gtest.h>

namespace {

using client::Json;

TEST(ValueTypes, EqualLightsHashAlike)
{
    const client::LightItem a{1, 40};
    // Real numbers are cut to whole ones: 1.0 becomes 1 and 40.7 becomes 40. Rounding would give
    // 41 and break the equality below.
    const client::LightItem b = client::LightItem::fromJson({{"lightNum", 1.0}, {"dutyCycle", 40.7}});
    EXPECT_EQ(a, b);
    // Equal values must have equal hashes, or lookups in Qt's hash containers would miss them.
    EXPECT_EQ(qHash(a), qHash(b));
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_NE(a, (client::LightItem{1, 41}));
    EXPECT_TRUE(a.toString().startsWith(QStringLiteral("LightItem(lightNum: ")));
}

TEST(ValueTypes, IspNeedsNumbers)
{
    EXPECT_EQ(client::IspItem::fromJson({{"cameraId", 1}, {"expTime", 20000}, {"gain", 4}}), (client::IspItem{1, 20000, 4}));
    // Digits in a text are not converted: "20000" fails where the number 20000 is accepted above.
    EXPECT_THROW((void)client::IspItem::fromJson({{"cameraId", 1}, {"expTime", "20000"}, {"gain", 4}}), client::JsonError);
}

// The wire value has no "timezone". Writing adds the key with null, and reading that null back
// must give an equal value, so absent and null mean the same.
TEST(ValueTypes, TimeInfoRoundTripsWithNullZone)
{
    const Json wire{{"dateTime", "2024-01-01 08:00:00"}, {"timestamp", 1704067200}, {"timestampMillis", 1704067200000},
                    {"timezoneOffsetSeconds", 28800}, {"timezoneOffset", "+08:00"}};
    const auto info = client::DeviceTimeInfo::fromJson(wire);
    EXPECT_TRUE(info.toString().startsWith(QStringLiteral("DeviceTimeInfo(dateTime: 2024-01-01 08:00:00, timestamp: ")));
    EXPECT_TRUE(info.toJson().contains("timezone"));
    EXPECT_TRUE(info.toJson()["timezone"].is_null());
    EXPECT_EQ(client::DeviceTimeInfo::fromJson(info.toJson()), info);
}

// The first two values list their object keys in a different order and must be equal with equal
// hashes. The third swaps the list [1,2] to [2,1] and must differ, because order counts in lists.
TEST(ValueTypes, UntypedDataComparesInDepth)
{
    const client::SetSysTimeResponse a{QStringLiteral("200"), QStringLiteral("success"), Json{{"a", 1}, {"b", {1, 2}}}};
    const client::SetSysTimeResponse b{QStringLiteral("200"), QStringLiteral("success"), Json{{"b", {1, 2}}, {"a", 1}}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    const client::SetSysTimeResponse c{QStringLiteral("200"), QStringLiteral("success"), Json{{"a", 1}, {"b", {2, 1}}}};
    EXPECT_NE(a, c);
}

// Both values are built separately, so equality has to reach down through the nested containers to
// the region's numbers. Changing one of them from 4 to 5 is enough to make the values differ.
TEST(ValueTypes, TestParamsCompareRegionsByValue)
{
    const client::WyTestParams a{{{0, {{QStringLiteral("1"), client::ROI{1, 2, 3, 4, 1, 1}}}}}};
    const client::WyTestParams b{{{0, {{QStringLiteral("1"), client::ROI{1, 2, 3, 4, 1, 1}}}}}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, (client::WyTestParams{{{0, {{QStringLiteral("1"), client::ROI{1, 2, 3, 5, 1, 1}}}}}}));
}

}  // namespace

#include "instrument/rpc/m7/cruise_path.h"
#include "instrument/rpc/net_config.h"

namespace {

using client::Json;

TEST(ValueTypes, NetConfigModeReadsOnlyItsTwoWireTexts)
{
    const Json eth0{{"interface", "eth0"}, {"mode", "static"}, {"address", "10.0.0.2"}};
    const auto config = client::NetConfig::fromJson(eth0);
    EXPECT_EQ(config.mode, client::NetConfigMode::staticMode);
    EXPECT_EQ(config.dns2, std::nullopt);
    EXPECT_TRUE(config.toString().startsWith(QStringLiteral("NetConfig(interface: eth0, mode: NetConfigMode.staticMode")));
    // Pins the exact text, including the key order. Members absent from the input are written as
    // null, and the mode goes back to its wire text "static" although its text form says
    // staticMode.
    EXPECT_EQ(client::json::dump(config.toJson()).toStdString(),
              R"({"interface":"eth0","mode":"static","address":"10.0.0.2","netmask":null,"gateway":null,"dns1":null,"dns2":null})");
    EXPECT_EQ(client::NetConfig::fromJson(config.toJson()), config);
    EXPECT_EQ(qHash(client::NetConfig::fromJson(config.toJson())), qHash(config));
    // An unknown text, a known one in the wrong case, a number and null must be refused alike,
    // with a message that lists the accepted texts.
    for (const Json& mode : {Json("manual"), Json("DHCP"), Json(1), Json()}) {
        Json wire = eth0;
        wire["mode"] = mode;
        try {
            (void)client::NetConfig::fromJson(wire);
            // Reached only if the bad mode was accepted; without it the loop would pass silently
            // when nothing is thrown.
            ADD_FAILURE() << mode.dump();
        } catch (const client::JsonError& e) {
            EXPECT_TRUE(std::string(e.what()).find("dhcp, static") != std::string::npos) << e.what();
        }
    }
    // A missing mode has no default either. Only the exception type is checked here, not its text.
    Json noMode = eth0;
    noMode.erase("mode");
    EXPECT_THROW((void)client::NetConfig::fromJson(noMode), client::JsonError);
}

// Both replies share one envelope, and the request its members with the configuration.
TEST(ValueTypes, NetConfigRepliesAndRequestRoundTripAndRead)
{
    // Holds just the interface and the mode; the five address members must read as null.
    const Json config{{"interface", "eth0"}, {"mode", "dhcp"}};
    const auto got = client::GetNetConfigResponse::fromJson(
        Json{{"code", "200"}, {"msg", "ok"}, {"data", {{"config", config}}}});
    EXPECT_EQ(client::GetNetConfigResponse::fromJson(got.toJson()), got);
    EXPECT_EQ(got.toString(), QStringLiteral("GetNetConfigResponse(code: 200, msg: ok, data: GetNetConfigData(config: "
                                             "NetConfig(interface: eth0, mode: NetConfigMode.dhcp, address: null, "
                                             "netmask: null, gateway: null, dns1: null, dns2: null)))"));

    const Json change{{"config", config}, {"persisted", true}, {"applied", false}, {"routeUpdated", false},
                      {"dnsUpdated", true}};
    // The reply type reads code 500 like any other text. Turning a refusal into a failure belongs
    // to the call, not to fromJson.
    const auto changed =
        client::SetNetConfigResponse::fromJson(Json{{"code", "500"}, {"msg", "busy"}, {"data", change}});
    EXPECT_EQ(client::SetNetConfigResponse::fromJson(changed.toJson()), changed);
    EXPECT_TRUE(changed.toString().startsWith(
        QStringLiteral("SetNetConfigResponse(code: 500, msg: busy, data: SetNetConfigData(config: NetConfig(")));
    // A body that is not an object and an envelope without "data" must be refused by both reply
    // types.
    for (const Json& bad : {Json::array(), Json{{"code", "200"}, {"msg", "ok"}}}) {
        EXPECT_THROW((void)client::GetNetConfigResponse::fromJson(bad), client::JsonError) << bad.dump();
        EXPECT_THROW((void)client::SetNetConfigResponse::fromJson(bad), client::JsonError) << bad.dump();
    }

    // Interface and mode are enough to build a request. The text below shows the rest left null
    // and applyImmediately true without being set.
    client::SetNetConfigParams params{QStringLiteral("eth0"), client::NetConfigMode::staticMode};
    params.address = QStringLiteral("10.0.0.2");
    EXPECT_EQ(params.toString(), QStringLiteral("SetNetConfigParams(interface: eth0, mode: NetConfigMode.staticMode, "
                                                "address: 10.0.0.2, netmask: null, gateway: null, dns1: null, "
                                                "dns2: null, applyImmediately: true)"));
}

// One form of the member, what reading it gives and what is written back. In rows that expect a
// failure, the last field is not compared.
struct FallbackRow {
    const char* name;
    Json given;          // the "fallbackFor" member; absent when discarded
    const char* result;  // the reference's text form, "none", or the failure text
    Json written;
};

class FallbackFor : public testing::TestWithParam<FallbackRow> {};

TEST_P(FallbackFor, ReadsBothFormsAndWritesTheShortestBack)
{
    const auto& row = GetParam();
    const Json path{{"fallbackFor", row.given}};
    try {
        // Takes the object that holds the key, not the member itself. If it throws, both checks
        // below are skipped and the message is compared in the handler; a bad form that is
        // accepted would fail on the first check.
        const auto ref = client::readFallbackFor(path);
        EXPECT_EQ((ref ? ref->toString() : QStringLiteral("none")).toStdString(), row.result);
        EXPECT_EQ(client::fallbackForJson(ref), row.written);
    } catch (const client::JsonError& e) {
        EXPECT_EQ(std::string(e.what()), row.result);
    }
}

// A reference without a point is written as the bare number, so 3, 3.7 and {pathId 3, pointId
// null} all go back as 3. Only a reference with a point keeps the object form. Texts, flags and
// lists are refused, even "3".
INSTANTIATE_TEST_SUITE_P(
    Forms, FallbackFor,
    testing::Values(
        FallbackRow{"bareNumber", 3, "FallbackForRef(pathId: 3, pointId: null)", 3},
        FallbackRow{"realNumber", 3.7, "FallbackForRef(pathId: 3, pointId: null)", 3},
        FallbackRow{"pathAndPoint", {{"pathId", 3}, {"pointId", 1}}, "FallbackForRef(pathId: 3, pointId: 1)",
                    {{"pathId", 3}, {"pointId", 1}}},
        FallbackRow{"objectWithoutPoint", {{"pathId", 3}}, "FallbackForRef(pathId: 3, pointId: null)", 3},
        FallbackRow{"objectNullPoint", {{"pathId", 3}, {"pointId", nullptr}}, "FallbackForRef(pathId: 3, pointId: null)", 3},
        FallbackRow{"null", nullptr, "none", nullptr},
        FallbackRow{"text", "3", "Unsupported fallbackFor: 3", nullptr},
        FallbackRow{"flag", true, "Unsupported fallbackFor: true", nullptr},
        FallbackRow{"list", Json::array({3}), "Unsupported fallbackFor: [3]", nullptr},
        FallbackRow{"objectWithoutPath", {{"pointId", 1}}, "missing key \"pathId\"", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ValueTypes, CruisePathWritesEveryKey)
{
    // Mixes whole and real numbers: xAngle 90 must be written as 90.0, while brightnessThreshold
    // 200.6 must be cut to 200.
    const Json point{{"id", 0}, {"targets", Json::array({"1", "2"})}, {"xAngle", 90}, {"yAngle", -12.5},
                     {"setting", {{"pwm", 40}, {"brightnessThreshold", 200.6}}}};
    const auto path = client::CruisePath::fromJson({{"id", 2}, {"enabled", false}, {"cruisePoints", Json::array({point})}});
    // Optional members are written with null, also inside the setting, and the missing order is
    // written as 0.
    EXPECT_EQ(client::json::dump(path.toJson()).toStdString(),
              R"({"id":2,"enabled":false,"order":0,"fallbackFor":null,"cruisePoints":[{"id":0,"targets":["1","2"],)"
              R"("transitionTarget":null,"xAngle":90.0,"yAngle":-12.5,"basePointTarget":null,"setting":{"pwm":40,)"
              R"("brightnessThreshold":200,"measurementTimeout":null,"gainX":null,"gainY":null}}]})");
    EXPECT_EQ(client::CruisePath::fromJson(path.toJson()), path);
    // Lacks "enabled", which has no default, unlike "order".
    EXPECT_THROW((void)client::CruisePath::fromJson({{"id", 2}, {"cruisePoints", Json::array()}}), client::JsonError);
    EXPECT_THROW((void)client::CruisePoint::fromJson({{"id", 0}, {"targets", Json::array()}, {"xAngle", 1}}),
                 client::JsonError);
    // Both angles are present, so the text given for "setting" is what must cause the failure: the
    // member may be absent, but not of another kind.
    EXPECT_THROW((void)client::CruisePoint::fromJson(
                     {{"id", 0}, {"targets", Json::array()}, {"xAngle", 1}, {"yAngle", 1}, {"setting", "none"}}),
                 client::JsonError);
}

}  // namespace
