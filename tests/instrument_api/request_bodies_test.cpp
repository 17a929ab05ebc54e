// Every call sends exactly its method and params, in key order.

#include "api_fixture.h"

#include "instrument/rpc/m7/m7_wy_api_client.h"
#include "instrument/rpc/wy_test_params.h"
#include "model/target.h"

namespace {

using apitest::ApiTest;
using client::Json;
using client::WyApiClient;

// The id also goes into the name, so "1" gives a target called "T1" and two samples differ in two
// fields. Everything else is fixed, which the rows depend on: they build the same target twice,
// once for the call and once for the expected JSON.
client::Target sampleTarget(const QString& id)
{
    client::Target t;
    t.targetId = id;
    t.name = QStringLiteral("T") + id;
    t.cameraId = 1;
    t.roi = client::ROI{100, 120, 40, 30, 1, 1};
    return t;
}

// Works on its own copy, since erase changes the object in place. The result lacks the key
// altogether, which is what a blank id must look like on the wire: neither "  " nor null.
Json withoutTargetId(Json target)
{
    target.erase("targetId");
    return target;
}

// One request to check. The name becomes part of the gtest test name, so it must be unique among
// all rows and hold only letters, digits and underscores.
struct BodyRow {
    const char* name;
    // The client is passed in because rows are built when the suite is set up, before the fixture
    // that owns the client exists.
    std::function<QCoro::Task<>(WyApiClient&)> call;
    // The method text on the wire, which may differ from the C++ method called: setTargets sends
    // "setTarget" and setIsp sends "ispCtl".
    const char* method;
    // A function as well, so the expected params are built inside the running test and may need
    // several statements.
    std::function<Json()> params;
};

// Drops the typed result: only the request matters here.
template <typename T>
QCoro::Task<> sent(QCoro::Task<T> task)
{
    // The task is a by-value parameter, so this coroutine's frame owns it until the await ends.
    // Holding a reference would dangle, because the row's lambda passes a temporary and returns
    // before the reply is in. A failure still reaches the caller, as co_await rethrows it.
    co_await std::move(task);
}

std::vector<BodyRow> bodyRows()
{
    // Some rows pin values the caller never passes: getLatestPicture(1) must go out with resizeX
    // 640, resizeY 480 and both flags false. The two addTarget rows differ only in the id: a blank
    // one loses its key, "3" keeps it. A missing NTP server is sent as an explicit null, and the
    // shutdown duration goes out unchanged, 5 * 60 as 300.
    return {
        {"getTargets", [](WyApiClient& a) { return sent(a.getTargets()); }, "getTargets", [] { return Json::object(); }},
        {"setTargets", [](WyApiClient& a) { return sent(a.setTargets({sampleTarget("1"), sampleTarget("2")})); },
         "setTarget",
         [] {
             // Arrays compare by position, so the targets must leave in the order the caller gave
             // them.
             return Json{{"targets", Json::array({sampleTarget("1").convertToJson(), sampleTarget("2").convertToJson()})}};
         }},
        {"addTargetBlankId", [](WyApiClient& a) { return sent(a.addTarget(sampleTarget(QStringLiteral("  ")))); },
         "addTarget", [] { return withoutTargetId(sampleTarget(QStringLiteral("  ")).convertToJson()); }},
        {"addTargetWithId", [](WyApiClient& a) { return sent(a.addTarget(sampleTarget("3"))); }, "addTarget",
         [] { return sampleTarget("3").convertToJson(); }},
        {"deleteTarget", [](WyApiClient& a) { return sent(a.deleteTarget({"1", "5"})); }, "deleteTarget",
         [] { return Json{{"targetIds", {"1", "5"}}}; }},
        {"getAttribute", [](WyApiClient& a) { return sent(a.getAttribute()); }, "getAttribute",
         [] { return Json::object(); }},
        {"saveDeviceAttributes",
         [](WyApiClient& a) { return sent(a.saveDeviceAttributes(Json{{"showTs", false}, {"pwm", 3000}})); },
         "wySetAttributes", [] { return Json{{"showTs", false}, {"pwm", 3000}}; }},
        {"setDeviceName", [](WyApiClient& a) { return sent(a.setDeviceName(QStringLiteral("桥 A"))); }, "setDeviceName",
         [] { return Json{{"deviceName", "桥 A"}}; }},
        {"getLatestPicture", [](WyApiClient& a) { return sent(a.getLatestPicture(1)); }, "wyGetLatestPicture",
         [] { return Json{{"cameraId", 1}, {"resizeX", 640}, {"resizeY", 480}, {"inverted", false}, {"showROI", false}}; }},
        {"getInfraRedPWM", [](WyApiClient& a) { return sent(a.getInfraRedPWM()); }, "getInfraRedPWM",
         [] { return Json::object(); }},
        {"setIsp", [](WyApiClient& a) { return sent(a.setIsp(1, 20000, 4)); }, "ispCtl",
         [] { return Json{{"action", "setConfig"}, {"isp", Json::array({{{"cameraId", 1}, {"expTime", 20000}, {"gain", 4}}})}}; }},
        {"wyTestEmptyCamera", [](WyApiClient& a) { return sent(a.wyTest({{{0, {}}}})); }, "wyTest",
         [] { return Json{{"cameraTargets", Json::array({{{"cameraId", 0}, {"targets", Json::array()}}})}}; }},
        {"wyTestOneTarget",
         [](WyApiClient& a) { return sent(a.wyTest({{{1, {{QStringLiteral("7"), client::ROI{5, 6, 7, 8, 2, 1}}}}}})); },
         "wyTest",
         [] {
             // Spelled out key by key instead of using the model's own conversion, so this row
             // pins the names and their order: ROI{5, 6, 7, 8, 2, 1} fills x, y, width, height,
             // factorX and factorY in turn.
             const Json roi{{"x", 5}, {"y", 6}, {"width", 7}, {"height", 8}, {"factorX", 2}, {"factorY", 1}};
             // Json::array is needed around the single elements: a bare brace list may be read as
             // an object or as a copy of its only element, and the expected text would then lose
             // its brackets.
             return Json{{"cameraTargets",
                          Json::array({{{"cameraId", 1}, {"targets", Json::array({{{"targetId", "7"}, {"roi", roi}}})}}})}};
         }},
        {"getSysTime", [](WyApiClient& a) { return sent(a.getSysTime()); }, "getSysTime", [] { return Json::object(); }},
        {"setSysTime", [](WyApiClient& a) { return sent(a.setSysTime(QStringLiteral("1700000000123"))); }, "setSysTime",
         [] { return Json{{"dateTime", "1700000000123"}}; }},
        {"setTimeZone", [](WyApiClient& a) { return sent(a.setTimeZone(QStringLiteral("Europe/Moscow"))); },
         "setTimeZone", [] { return Json{{"timezone", "Europe/Moscow"}}; }},
        {"getAvailableTimezones", [](WyApiClient& a) { return sent(a.getAvailableTimezones()); },
         "getAvailableTimezones", [] { return Json::object(); }},
        {"setNtpServerNull", [](WyApiClient& a) { return sent(a.setNtpServer(std::nullopt)); }, "ntpTimeSync",
         [] { return Json{{"ntpServer", nullptr}}; }},
        {"setNtpServerText", [](WyApiClient& a) { return sent(a.setNtpServer(QStringLiteral("pool.ntp.org"))); },
         "ntpTimeSync", [] { return Json{{"ntpServer", "pool.ntp.org"}}; }},
        {"shutdownFiveMinutes", [](WyApiClient& a) { return sent(a.shutdown(5 * 60)); }, "shutdown",
         [] { return Json{{"duration", 300}}; }},
        {"reboot", [](WyApiClient& a) { return sent(a.reboot()); }, "reboot", [] { return Json::object(); }},
    };
}

// A static configuration with a gap: dns1 stays unset while dns2 is set. The expected body then
// has dns2 and no dns1 key, so an unset address is left out and the second server does not move up
// into the first place.
client::SetNetConfigParams staticEth0()
{
    // applyImmediately is not set here, yet the body must carry it as true, so the row also pins
    // that default.
    client::SetNetConfigParams p{QStringLiteral("eth0"), client::NetConfigMode::staticMode};
    p.address = QStringLiteral("10.1.2.3");
    p.netmask = QStringLiteral("255.255.255.0");
    p.gateway = QStringLiteral("10.1.2.1");
    p.dns2 = QStringLiteral("10.1.2.53");
    return p;
}

std::vector<BodyRow> settingsRows()
{
    using client::SetWifiConfig;
    using client::SetWifiParams;
    using client::WifiConfig;
    // Optional values left unset in the network and Wi-Fi rows are missing from the body, not sent
    // as null. In setNetConfigDhcp only the interface, the mode and applyImmediately remain. The
    // row for RoundRobin keeps syncMeasureDuration 10 in the body beside roundRobinInterval 5,
    // although the mode is not Sync.
    return {
        {"getNetConfig", [](WyApiClient& a) { return sent(a.getNetConfig()); }, "getNetConfig",
         [] { return Json::object(); }},
        {"setNetConfigDhcp",
         [](WyApiClient& a) { return sent(a.setNetConfig({QStringLiteral("eth0"), client::NetConfigMode::dhcp})); },
         "setNetConfig", [] { return Json{{"interface", "eth0"}, {"mode", "dhcp"}, {"applyImmediately", true}}; }},
        {"setNetConfigStaticWithoutDns1", [](WyApiClient& a) { return sent(a.setNetConfig(staticEth0())); },
         "setNetConfig",
         [] {
             // The order of this list is part of the check, since the bodies are compared as text.
             // The enumerator staticMode must appear as "static".
             return Json{{"interface", "eth0"}, {"mode", "static"},        {"address", "10.1.2.3"},
                         {"netmask", "255.255.255.0"}, {"gateway", "10.1.2.1"}, {"dns2", "10.1.2.53"},
                         {"applyImmediately", true}};
         }},
        {"getWifi", [](WyApiClient& a) { return sent(a.getWifi()); }, "getWifi", [] { return Json::object(); }},
        {"setWifiOnlyTheAccessPointPassword",
         [](WyApiClient& a) {
             // Only the innermost third field has a value, and it sits in the second slot of
             // SetWifiConfig, which maps to wlan1. The body therefore holds just the path down to
             // that password, with no "wifi", "wlan0", "enabled" or "ssid".
             return sent(a.setWifi(SetWifiParams{std::nullopt,
                                                 SetWifiConfig{std::nullopt, WifiConfig{std::nullopt, std::nullopt,
                                                                                        QStringLiteral("ap-Secret-9")}}}));
         },
         "setWifi", [] { return Json{{"config", {{"wlan1", {{"password", "ap-Secret-9"}}}}}}; }},
        {"setWifiSwitchAndClient",
         [](WyApiClient& a) {
             // A switch set to false is a value and must be sent, unlike an unset one. The first
             // slot of SetWifiConfig maps to wlan0, and its unset password leaves no key behind.
             return sent(a.setWifi(
                 SetWifiParams{false, SetWifiConfig{WifiConfig{true, QStringLiteral("Site"), std::nullopt}, std::nullopt}}));
         },
         "setWifi", [] { return Json{{"wifi", false}, {"config", {{"wlan0", {{"enabled", true}, {"ssid", "Site"}}}}}}; }},
        {"getMeasureSchedule", [](WyApiClient& a) { return sent(a.getMeasureSchedule()); }, "getMeasureSchedule",
         [] { return Json::object(); }},
        {"setMeasureScheduleDefaults", [](WyApiClient& a) { return sent(a.setMeasureSchedule({})); },
         "setMeasureSchedule",
         [] {
             // The call passes {}, so each value here is a default of the params type. Changing
             // one of them, such as minRunSeconds 60 or wakeEarlySeconds 180, changes what goes to
             // the instrument and must be changed here too.
             return Json{{"schedule",
                          {{"enabled", true},
                           {"windows", Json::array()},
                           {"trigger", {{"type", "continuous"}, {"times", Json::array()}, {"catchUp", true}, {"minRunSeconds", 60}}},
                           {"measureMode", "Sync"},
                           {"roundRobinInterval", 5},
                           {"sleep", {{"enabled", false}, {"wakeEarlySeconds", 180}, {"minSeconds", 300}, {"delaySeconds", 3}}}}}};
         }},
        {"clearMeasureSchedule", [](WyApiClient& a) { return sent(a.clearMeasureSchedule()); }, "clearMeasureSchedule",
         [] { return Json::object(); }},
        {"startRoundRobinStillSendsTheDuration",
         [](WyApiClient& a) { return sent(a.startMeasurement(QStringLiteral("RoundRobin"), 10, 5)); }, "startMeasurement",
         [] { return Json{{"measureMode", "RoundRobin"}, {"syncMeasureDuration", 10}, {"roundRobinInterval", 5}}; }},
        {"wyStopMeasureCamera1", [](WyApiClient& a) { return sent(a.wyStopMeasure(1)); }, "wyStopMeasure",
         [] { return Json{{"cameraId", 1}}; }},
        {"wake", [](WyApiClient& a) { return sent(a.wake()); }, "wake", [] { return Json::object(); }},
    };
}

// The pan/tilt client is made per call, as callers may: its tasks outlive it.
client::M7WyApiClient m7(WyApiClient& a)
{
    // The returned client is a temporary that dies when the row's lambda returns, while the task
    // may still be waiting for its reply. These rows thus need M7WyApiClient methods that do not
    // use their own object after a suspension; the WyApiClient behind it lives on in the fixture.
    return client::M7WyApiClient(a);
}

// In contrast to the Wi-Fi rows, an optional left unset here is sent as an explicit null: linkId,
// order, setting, cruisingPoint and the motorId of rebootMotor all show it. Dropping such a key
// would fail the row.
std::vector<BodyRow> panTiltRows()
{
    // The angle is brought into the positive turn before sending: -90 + 360 = 270. It and the
    // speed must be written as reals, "270.0" and "20.0", though the caller gives whole numbers. A
    // zero point for one motor still goes out as an array, [2].
    return {
        {"getMotorAngle", [](WyApiClient& a) { return sent(m7(a).getMotorAngle()); }, "getMotorAngle",
         [] { return Json::object(); }},
        {"wyMoveMotorNormalisedAsReals", [](WyApiClient& a) { return sent(m7(a).wyMoveMotor({2, -90, 20})); },
         "wyMoveMotor", [] { return Json{{"motorId", 2}, {"angle", 270.0}, {"vel", 20.0}}; }},
        {"wySetZeroPointBothMotors", [](WyApiClient& a) { return sent(m7(a).wySetZeroPointMotor({1, 2})); },
         "wySetZeroPointMotor", [] { return Json{{"motorId", Json::array({1, 2})}}; }},
        {"wySetZeroPointPanMotor", [](WyApiClient& a) { return sent(m7(a).wySetZeroPointMotor({2})); },
         "wySetZeroPointMotor", [] { return Json{{"motorId", Json::array({2})}}; }},
        {"rebootMotor", [](WyApiClient& a) { return sent(m7(a).rebootMotor()); }, "rebootMotor",
         [] { return Json{{"motorId", nullptr}}; }},
        {"setTargetRoleWithoutLink",
         [](WyApiClient& a) {
             // The fields are id, role and link in that order. The first target has no link and
             // the second one links to "4", so both forms of linkId appear in one body.
             return sent(m7(a).setTargetRole({{QStringLiteral("4"), QStringLiteral("RP"), std::nullopt},
                                              {QStringLiteral("5"), QStringLiteral("CP"), QStringLiteral("4")}}));
         },
         "setTargetRole",
         [] {
             return Json{{"targets", Json::array({{{"targetId", "4"}, {"role", "RP"}, {"linkId", nullptr}},
                                                  {{"targetId", "5"}, {"role", "CP"}, {"linkId", "4"}}})}};
         }},
        {"getCruisePaths", [](WyApiClient& a) { return sent(m7(a).getCruisePaths()); }, "getCruisePaths",
         [] { return Json{{"includeTargets", false}}; }},
        {"getAvailableCruisePathOptions", [](WyApiClient& a) { return sent(m7(a).getAvailableCruisePathOptions()); },
         "getAvailableCruisePathOptions", [] { return Json::object(); }},
        {"setTargetCruisePathReferenceTarget",
         [](WyApiClient& a) {
             // The positions are path 1, point 0, the targets, the base point target and the
             // fallback. Order and setting are not given at all, yet both appear in the body as
             // null.
             return sent(m7(a).setTargetCruisePath({1, 0, {QStringLiteral("7")}, QStringLiteral("7"), std::nullopt}));
         },
         "setTargetCruisePath",
         [] {
             return Json{{"cruisingPath", 1},    {"cruisingPoint", 0}, {"targets", Json::array({"7"})}, {"basePointTarget", "7"},
                         {"fallbackFor", nullptr}, {"order", nullptr},  {"setting", nullptr}};
         }},
        {"setTargetCruisePathFallbackOfAPoint",
         [](WyApiClient& a) { return sent(m7(a).setTargetCruisePath({5, 0, {}, std::nullopt, client::FallbackForRef{3, 1}})); },
         "setTargetCruisePath",
         [] {
             // A fallback that names a point becomes an object: FallbackForRef{3, 1} gives pathId
             // 3 and pointId 1. An empty target list stays an empty array and does not turn into
             // null.
             return Json{{"cruisingPath", 5},  {"cruisingPoint", 0},
                         {"targets", Json::array()}, {"basePointTarget", nullptr},
                         {"fallbackFor", {{"pathId", 3}, {"pointId", 1}}}, {"order", nullptr},
                         {"setting", nullptr}};
         }},
        {"setTargetCruisePathFallbackOfAPath",
         [](WyApiClient& a) { return sent(m7(a).setTargetCruisePath({5, 0, {}, std::nullopt, client::FallbackForRef{3}})); },
         "setTargetCruisePath",
         [] {
             // With the point left out, the same field changes its shape: FallbackForRef{3} is
             // sent as the bare number 3, not as an object with a null pointId.
             return Json{{"cruisingPath", 5},         {"cruisingPoint", 0}, {"targets", Json::array()},
                         {"basePointTarget", nullptr}, {"fallbackFor", 3},   {"order", nullptr},
                         {"setting", nullptr}};
         }},
        {"removeWholePath", [](WyApiClient& a) { return sent(m7(a).removeTargetCruisePath({4, std::nullopt})); },
         "removeTargetCruisePath", [] { return Json{{"cruisingPath", 4}, {"cruisingPoint", nullptr}, {"targets", nullptr}}; }},
        {"removeOnePoint", [](WyApiClient& a) { return sent(m7(a).removeTargetCruisePath({4, 2})); },
         "removeTargetCruisePath", [] { return Json{{"cruisingPath", 4}, {"cruisingPoint", 2}, {"targets", nullptr}}; }},
        {"setCruisePathConfigSwitch",
         [](WyApiClient& a) { return sent(m7(a).setCruisePathConfig({{2, std::nullopt, false}})); }, "setCruisePathConfig",
         [] { return Json::array({{{"cruisingPath", 2}, {"order", nullptr}, {"enabled", false}}}); }},
        {"setCruisePathConfigReorder",
         [](WyApiClient& a) { return sent(m7(a).setCruisePathConfig({{2, 0, std::nullopt}, {1, 1, std::nullopt}})); },
         "setCruisePathConfig",
         [] {
             // Here params is itself an array, not an object. Order 0 is a real position and must
             // not be confused with an unset order, which goes out as null as in the row above.
             return Json::array({{{"cruisingPath", 2}, {"order", 0}, {"enabled", nullptr}},
                                 {{"cruisingPath", 1}, {"order", 1}, {"enabled", nullptr}}});
         }},
    };
}

std::vector<BodyRow> allBodyRows()
{
    std::vector<BodyRow> rows = bodyRows();
    // A new group of rows runs only once it is listed here. The names must stay unique across all
    // the groups, since they end up in one suite.
    for (auto more : {settingsRows(), panTiltRows()})
        rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

class RequestBody : public ApiTest, public testing::WithParamInterface<BodyRow> {};

TEST_P(RequestBody, SendsExactlyTheMethodAndParams)
{
    const BodyRow& row = GetParam();
    // The call has to finish before lastRequest() is read, or there would be nothing to compare
    // yet.
    support::await(row.call(api));
    // Method first, then params: the object keeps its insertion order, and that order shows in the
    // text compared below.
    Json expected = Json::object();
    expected["method"] = row.method;
    expected["params"] = row.params();
    // Comparing the dumped text is stricter than comparing Json values: two objects with their
    // numbers as 270 and 270.0 are equal as values but differ as text.
    EXPECT_EQ(client::json::dump(lastRequest()).toStdString(), client::json::dump(expected).toStdString());
    // Exactly one call: a method that first reads something over RPC, or sends twice, fails here
    // even when its last body is right.
    ASSERT_EQ(instrument.rpcCalls().size(), 1);
    EXPECT_EQ(instrument.http().requests().last().header("content-type"), "application/json");
}

// ValuesIn copies the rows, so the temporary vector may go. The lambda names the tests after the
// rows, giving for instance Calls/RequestBody.SendsExactlyTheMethodAndParams/getTargets.
INSTANTIATE_TEST_SUITE_P(Calls, RequestBody, testing::ValuesIn(allBodyRows()),
                         [](const testing::TestParamInfo<BodyRow>& info) { return std::string(info.param.name); });

TEST_F(ApiTest, SyncSysTimeSendsTheLocalClockAsDecimalText)
{
    // Pinning the clock makes "now" a known number, so the digits in the body can be checked
    // exactly.
    clock.setNow(1'712'345'678'901);
    support::await(api.syncSysTimeWithLocalNow());
    const Json params = lastRequest()["params"];
    // Has to stop the test on failure, because get<std::string>() throws when the value is a
    // number.
    ASSERT_TRUE(params["dateTime"].is_string());
    EXPECT_EQ(params["dateTime"].get<std::string>(), "1712345678901");
}

TEST_F(ApiTest, PostRpcSendsTheCallersMapUnchanged)
{
    // The extra top-level members, timeout and persistent, are there to show that postRpc neither
    // filters the map nor reduces it to method and params.
    const Json request{{"method", "otaUpdate"}, {"params", {{"url", "x"}}}, {"timeout", 5000}, {"persistent", false}};
    support::await(api.postRpc(request));
    // The raw body is compared, so order and spacing count as well.
    EXPECT_EQ(instrument.rpcCalls().last().rawBody, client::json::dump(request));
}

TEST_F(ApiTest, DeviceProfileWriteSendsTheInstrumentsOwnIdentity)
{
    // Setting the model is a read followed by a write: the serial number and the manufacturer in
    // the POST can only come from this profile, while the model is replaced by the caller's "M9".
    instrument.profile = {{"model", "P4"}, {"serialNumber", "P4_00017"}, {"manufacturer", "Acme Survey"}};
    support::await(api.setDeviceProfile(QStringLiteral("M9")));
    const auto posts = instrument.http().requestsTo(QStringLiteral("/api/device_profile"));
    // Guards the indexing below; the order of the two requests matters, since the POST is filled
    // from the GET.
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts[0].method, "GET");
    EXPECT_EQ(posts[1].method, "POST");
    EXPECT_EQ(posts[1].body, R"({"model":"M9","serialNumber":"P4_00017","manufacturer":"Acme Survey"})");
}

TEST_F(ApiTest, DeviceProfileWriteNeverSendsANullModel)
{
    instrument.profile = {{"model", "P4"}, {"serialNumber", "S1"}, {"manufacturer", "M1"}};
    // Without a model from the caller, the one just read is written back: "P4" stays "P4".
    support::await(api.setDeviceProfile(std::nullopt));
    EXPECT_EQ(instrument.http().requests().last().body, R"({"model":"P4","serialNumber":"S1","manufacturer":"M1"})");

    // Now neither side has a model, so the call must fail after its read and before any write.
    instrument.profile = {{"serialNumber", "S1"}};
    // Drops the GET and POST of the first call; otherwise the count at the end would be 3 instead
    // of 1.
    instrument.http().clearRequests();
    EXPECT_EQ(apitest::failureText(api.setDeviceProfile(std::nullopt)), "The device profile needs a model");
    EXPECT_EQ(instrument.http().requests().size(), 1);  // the read only
}

TEST_F(ApiTest, DeviceProfileWriteCarriesOnlyItsThreeMembers)
{
    // Whatever else the instrument reports about itself is not written back, and the
    // members go out in their fixed order.
    instrument.profile = {{"firmware", "2.1"}, {"manufacturer", "M1"}, {"serialNumber", "S1"}, {"model", "P4"}};
    support::await(api.setDeviceProfile(QStringLiteral("M9")));
    // The profile lists its members in another order and has a firmware entry; the body keeps
    // neither.
    EXPECT_EQ(instrument.http().requests().last().body, R"({"model":"M9","serialNumber":"S1","manufacturer":"M1"})");
}

TEST_F(ApiTest, CloudConfigWriteSendsBothLinksComplete)
{
    // Both links start from the same defaults and only cloud2 is changed afterwards, so a body
    // that sends one link twice, or swaps them, differs from the expected one.
    client::CloudConnectionSettingsUpdate update{client::CloudConnectionConfig::defaults(QStringLiteral("broker.test")),
                                                 client::CloudConnectionConfig::defaults(QStringLiteral("broker.test"))};
    update.cloud2.enabled = true;
    update.cloud2.password = QStringLiteral("mqtt-secret");
    support::await(api.setCloudConfig(update));
    const auto& post = instrument.http().requests().last();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.path, "/api/config/cloud");
    // The expected text comes from update.toJson(), so this pins that the whole update goes out,
    // the unchanged cloud1 and the password included, and not how the single keys are spelled.
    EXPECT_EQ(post.body, client::json::dump(update.toJson()));
}

}  // namespace
