// How the typed calls read replies: one table of (call, reply) -> result or failure.

#include "api_fixture.h"

#include "base/text_form.h"
#include "instrument/rpc/m7/m7_wy_api_client.h"

namespace {

using apitest::ApiTest;
using client::Json;
using client::WyApiClient;

using Summary = std::function<QCoro::Task<QString>(WyApiClient&)>;

// Only targets that could be read reach the summary, in the order of the returned list. Items 1, 2
// (unreadable) and 3 give "targets [1,3]", and a reply with no usable list gives "targets []"
// instead of a failure text.
QCoro::Task<QString> targetIds(WyApiClient& api)
{
    const auto targets = co_await api.getTargets();
    QStringList ids;
    for (const auto& t : targets)
        ids << t.targetId;
    co_return QStringLiteral("targets [%1]").arg(ids.join(QLatin1Char(',')));
}

// Prints only the shared part of the result. The row attributesMerged sends deviceId and model
// under "client" with an empty "shared" and still expects "id WY9 model M9", so this summary
// proves that the client values are carried over, with deviceId ending up in wyID.
QCoro::Task<QString> attributes(WyApiClient& api)
{
    const auto a = co_await api.getAttribute();
    co_return QStringLiteral("id %1 model %2").arg(a.shared.wyID, a.shared.model);
}

// Uses the whole text form so that both the items and the cut of a real duty cycle show: 30.0 must
// print as 30. Unlike the target list, one unreadable light or a missing "lights" key fails the
// whole call.
QCoro::Task<QString> lights(WyApiClient& api)
{
    const auto list = co_await api.getInfraRedPWM();
    co_return list.toString();
}

QCoro::Task<QString> sysTime(WyApiClient& api)
{
    const auto time = co_await api.getSysTime();
    co_return QStringLiteral("%1 %2 %3").arg(time.code).arg(time.data.timestampMillis)
        .arg(time.data.timezone.value_or(QStringLiteral("<none>")));
}

QCoro::Task<QString> zones(WyApiClient& api)
{
    const auto z = co_await api.getAvailableTimezones();
    co_return z.data.toString();
}

// The offset comes from the nested device time, so a reply without "deviceTime" fails rather than
// passing for a finished change. On a refusal the co_await throws and no summary is built.
QCoro::Task<QString> zoneChange(WyApiClient& api)
{
    const auto z = co_await api.setTimeZone(QStringLiteral("UTC"));
    co_return QStringLiteral("%1 %2").arg(z.data.timezone, z.data.deviceTime.timezoneOffset);
}

// Read leniently: a missing link flag, or no data at all, counts as false, so {} prints both links
// as false. A "data" of the wrong kind and an HTTP error status still fail.
QCoro::Task<QString> cloudStatus(WyApiClient& api)
{
    const auto s = co_await api.getCloudStatus();
    co_return s.toString();
}

// The connect status has two empty forms that must stay distinct: a missing cloud_connect_status
// prints "none", while an empty object prints a status with both links false.
QCoro::Task<QString> cloudConfig(WyApiClient& api)
{
    const auto m = co_await api.getCloudConfig();
    // The first link is compared as a whole with the defaults for the api's broker host and only
    // the outcome is printed, so a link that was read but equals the defaults also shows as
    // "default". The second prints host and port, which makes the cut of 8883.7 to 8883 visible.
    co_return QStringLiteral("%1 %2:%3 status %4")
        .arg(m.cloud1 == client::CloudConnectionConfig::defaults(api.newPlatformBrokerHost()) ? "default" : "read")
        .arg(m.cloud2.host)
        .arg(m.cloud2.port)
        .arg(m.cloudConnectStatus ? m.cloudConnectStatus->toString() : QStringLiteral("none"));
}

QCoro::Task<QString> netConfig(WyApiClient& api)
{
    const auto r = co_await api.getNetConfig();
    co_return r.code + QLatin1Char(' ') + r.data.config.toString();
}

QCoro::Task<QString> netChange(WyApiClient& api)
{
    // The params are moved into the call and must not be used after it. They do not shape the
    // summary, which is built from the scripted reply alone.
    client::SetNetConfigParams params{QStringLiteral("eth0"), client::NetConfigMode::dhcp};
    const auto r = co_await api.setNetConfig(std::move(params));
    // The arg() overload with several texts replaces the markers in one pass, so a percent sign
    // and digit inside a warning would not be taken for a marker, as could happen with chained
    // calls.
    co_return QStringLiteral("%1 applied %2 warnings %3")
        .arg(r.code, client::boolText(r.data.applied), client::listText(r.data.warnings));
}

QCoro::Task<QString> wifi(WyApiClient& api)
{
    const auto w = co_await api.getWifi();
    co_return w.status.toString();
}

QCoro::Task<QString> wifiChange(WyApiClient& api)
{
    // The request turns wifi off while the scripted reply says it is on, and the row expects "wifi
    // true". The summary therefore shows that the result is read from the reply and is not an echo
    // of the request.
    client::SetWifiParams params{false, std::nullopt};
    const auto w = co_await api.setWifi(std::move(params));
    co_return QStringLiteral("wifi %1 %2").arg(client::boolText(w.wifi), w.config.toString());
}

// Code and msg are printed because the reply has two accepted shapes. With schedule and status at
// the top level, a missing code and msg become "200" and "success", and a numeric 200 is taken.
// Nested under "data", a numeric code is an error. A null "data" is read as the flat shape, which
// is why the error reply fails on the missing "schedule" and not with its own msg.
QCoro::Task<QString> schedule(WyApiClient& api)
{
    const auto r = co_await api.getMeasureSchedule();
    co_return QStringLiteral("%1 %2 mode %3 configured %4")
        .arg(r.code, r.msg, client::measureModeWire(r.data.schedule.measureMode), client::boolText(r.data.status.configured));
}

QCoro::Task<QString> motorAngles(WyApiClient& api)
{
    // The wrapper is a local of the coroutine, so it lives in the coroutine frame and is still
    // there when the co_await resumes.
    const client::M7WyApiClient m7(api);
    const auto r = co_await m7.getMotorAngle();
    co_return r.data.toString();
}

// A 500 reply with readable data is a value here too, so the code leads the text. The paths are
// strict: one bad target in one point fails the whole list.
QCoro::Task<QString> cruisePaths(WyApiClient& api)
{
    const client::M7WyApiClient m7(api);
    const auto r = co_await m7.getCruisePaths();
    co_return r.code + QLatin1Char(' ') + client::listText(r.data);
}

// Prints the nested data in full, because the rows check keys at each depth. A point without
// targetCount fails the call even though the path around it is complete.
QCoro::Task<QString> pathOptions(WyApiClient& api)
{
    const client::M7WyApiClient m7(api);
    const auto r = co_await m7.getAvailableCruisePathOptions();
    co_return r.data.toString();
}

QCoro::Task<QString> refTargets(WyApiClient& api)
{
    // A default request is enough, since the rows vary only the reply. Here "data" may be missing
    // and prints as null, but if present it must be an object, and the code must be a text.
    client::WyCalculateRefTargets720View request;
    const client::M7WyApiClient m7(api);
    const auto r = co_await m7.wyCalculateRefTargets720View(std::move(request));
    co_return r.toString();
}

// Wraps data in the envelope of a successful reply. Rows about a missing or odd code, msg or data
// write the envelope out themselves, so changing this helper would not alter what they test.
Json env(const Json& data)
{
    return Json{{"code", "200"}, {"msg", "success"}, {"data", data}};
}

// Has no "timezone", so the optional zone is tested by default, and its milliseconds carry a
// fraction: 1704067200123.9 must come out as 1704067200123, cut and not rounded. The other members
// agree with each other: 28800 seconds are 8 hours, hence +08:00.
const Json kTime{{"dateTime", "2024-01-01 08:00:00"}, {"timestamp", 1704067200},
                 {"timestampMillis", 1704067200123.9}, {"timezoneOffsetSeconds", 28800}, {"timezoneOffset", "+08:00"}};

// One scripted reply and the single text it must lead to. Value and failure share the expected
// field, so a row does not say which it means; the text alone tells them apart. The char pointers
// are not owned and must point to string literals, because rows outlive the function that builds
// them.
struct ReplyRow {
    const char* name;
    Summary call;
    const char* method;  // RPC method scripted, or an HTTP path starting with "/"
    support::FakeResponse reply;
    const char* expected;  // the summary, or the failure text
};

// Builds the reply parts first, mostly as a good value plus copies with one member changed, so
// that a failing row points to that one member. Changing a base value such as eth0 or path also
// changes its copies and the expected texts of several rows.
std::vector<ReplyRow> replyRows()
{
    using support::FakeResponse;
    Json goodTarget{{"targetId", "1"}, {"name", "A"}};
    // Carries "id" in place of "targetId" and must still be read, as target 3.
    Json otherTarget{{"id", "3"}, {"name", "C"}};
    // A numeric role makes this one item unreadable. It sits between two good targets in its row,
    // which shows that reading goes on after the bad one.
    Json badTarget{{"targetId", "2"}, {"role", 5}};
    Json withTimezone = kTime;
    withTimezone["timezone"] = "Asia/Shanghai";
    Json noMillis = kTime;
    noMillis.erase("timestampMillis");
    const Json eth0{{"interface", "eth0"}, {"mode", "static"}, {"address", "10.0.0.2"}};
    Json manual = eth0;
    // Only the mode differs from eth0, so the failure must name that key and the two accepted
    // texts.
    manual["mode"] = "manual";
    // Leaves out "warnings", which must read as an empty list and not as a missing key.
    const Json changed{{"config", eth0}, {"persisted", true}, {"applied", false}, {"routeUpdated", false},
                       {"dnsUpdated", false}};
    Json warned = changed;
    warned["warnings"] = Json::array({"DNS unreachable", "route kept"});
    const Json up{{"present", true}, {"up", true}, {"ipAddress", "10.0.0.9"}, {"defaultRoute", true}};
    // Status is given only for wlan0 and config only for wlan1, so a mix-up of the two interfaces
    // would show. The password is there to be absent from the expected text of the setWifi row.
    const Json wifiInfo{{"wifi", true}, {"status", {{"wlan0", up}}}, {"config", {{"wlan1", {{"ssid", "ZQN-1"}, {"password", "pw"}}}}}};
    // Used both under "data" and as the whole body, so the nested and the flat schedule replies
    // hold the same content.
    const Json scheduleData{{"schedule", {{"measureMode", "RoundRobin"}}}, {"status", {{"configured", true}}}};
    // The whole number 90 must print as 90.0, since angles are real numbers, while the optional
    // members left out here must read as null.
    const Json point{{"id", 0}, {"targets", Json::array({"1"})}, {"xAngle", 90}, {"yAngle", 12.5}};
    // Same point with a number as target id. The failure names the list position, "targets[0]",
    // and the number is not turned into a text.
    Json numberTarget = point;
    numberTarget["targets"] = Json::array({1});
    // Without "order" and "fallbackFor", which must read as 0 and null.
    const Json path{{"id", 1}, {"enabled", true}, {"cruisePoints", Json::array({point})}};
    Json textFallback = path;
    textFallback["fallbackFor"] = "3";
    // The rows pin how strict each call is, and the calls differ on purpose of the table: an empty
    // body is an empty list for getTargets but "expected object, got null" for getNetConfig, and a
    // 500 reply is a value for getNetConfig but fails with its msg for setNetConfig. Making the
    // readers uniform would break rows on one side or the other.
    return {
        {"netConfigStaticWithoutDns2", netConfig, "getNetConfig", FakeResponse::json(env({{"config", eth0}})),
         "200 NetConfig(interface: eth0, mode: NetConfigMode.staticMode, address: 10.0.0.2, netmask: null, "
         "gateway: null, dns1: null, dns2: null)"},
        {"netConfigManualMode", netConfig, "getNetConfig", FakeResponse::json(env({{"config", manual}})),
         "key \"mode\": invalid value \"manual\", expected one of dhcp, static"},
        {"netConfigRefusalIsAValue", netConfig, "getNetConfig",
         FakeResponse::json({{"code", "500"}, {"msg", "busy"}, {"data", {{"config", eth0}}}}),
         "500 NetConfig(interface: eth0, mode: NetConfigMode.staticMode, address: 10.0.0.2, netmask: null, "
         "gateway: null, dns1: null, dns2: null)"},
        {"netConfigNullBody", netConfig, "getNetConfig", FakeResponse::text({}, 200, "application/json"),
         "reply body: expected object, got null"},
        {"netConfigWithoutMsg", netConfig, "getNetConfig", FakeResponse::json({{"code", "200"}, {"data", {{"config", eth0}}}}),
         "missing key \"msg\""},
        {"netChangeWithoutWarnings", netChange, "setNetConfig", FakeResponse::json(env(changed)),
         "200 applied false warnings []"},
        {"netChangeWarnings", netChange, "setNetConfig", FakeResponse::json(env(warned)),
         "200 applied false warnings [DNS unreachable, route kept]"},
        {"netChangeRefused", netChange, "setNetConfig",
         FakeResponse::json({{"code", "500"}, {"msg", "address in use"}, {"data", changed}}), "address in use"},
        {"wifiWithoutAccessPointStatus", wifi, "getWifi", FakeResponse::json(env(wifiInfo)),
         "WifiStatusByInterface(wlan0: WifiStatus(present: true, up: true, ipAddress: 10.0.0.9, macAddress: null, "
         "defaultRoute: true), wlan1: null)"},
        {"wifiCodeIsNotRead", wifi, "getWifi", FakeResponse::json({{"data", wifiInfo}}),
         "WifiStatusByInterface(wlan0: WifiStatus(present: true, up: true, ipAddress: 10.0.0.9, macAddress: null, "
         "defaultRoute: true), wlan1: null)"},
        {"wifiWithoutData", wifi, "getWifi", FakeResponse::json({{"code", "200"}}), "missing key \"data\""},
        {"wifiStatusWithoutUp", wifi, "getWifi",
         FakeResponse::json(env({{"wifi", true}, {"status", {{"wlan1", {{"present", true}, {"defaultRoute", false}}}}},
                                 {"config", Json::object()}})),
         "missing key \"up\""},
        {"wifiChangeShowsNoPassword", wifiChange, "setWifi", FakeResponse::json(env(wifiInfo)),
         "wifi true SetWifiConfig(wlan0: null, wlan1: WifiConfig(enabled: null, ssid: ZQN-1))"},
        {"scheduleNested", schedule, "getMeasureSchedule", FakeResponse::json(env(scheduleData)),
         "200 success mode RoundRobin configured true"},
        {"scheduleFlatWithoutCodeAndMsg", schedule, "getMeasureSchedule", FakeResponse::json(scheduleData),
         "200 success mode RoundRobin configured true"},
        {"scheduleFlatNumericCode", schedule, "getMeasureSchedule",
         FakeResponse::json({{"code", 200}, {"schedule", Json::object()}, {"status", Json::object()}}),
         "200 success mode Sync configured false"},
        {"scheduleNestedNumericCode", schedule, "getMeasureSchedule",
         FakeResponse::json({{"code", 200}, {"msg", "success"}, {"data", scheduleData}}),
         "key \"code\": expected string, got integer"},
        {"scheduleErrorReply", schedule, "getMeasureSchedule",
         FakeResponse::json({{"code", "500"}, {"msg", "no schedule"}, {"data", nullptr}}), "missing key \"schedule\""},
        {"scheduleNullBody", schedule, "getMeasureSchedule", FakeResponse::text({}, 200, "application/json"),
         "reply body: expected object, got null"},
        {"motorAngleWholeNumber", motorAngles, "getMotorAngle",
         FakeResponse::json({{"code", "200"}, {"msg", "ok"}, {"data", {{"motorId1Angle", 12}}}}),
         "GetMotorAngleData(motorId1Angle: 12.0, motorId2Angle: null)"},
        {"motorAngleWithoutData", motorAngles, "getMotorAngle", FakeResponse::json({{"code", "200"}, {"msg", "ok"}}),
         "missing key \"data\""},
        {"cruisePathsEmpty", cruisePaths, "getCruisePaths", FakeResponse::json(env(Json::array())), "200 []"},
        {"cruisePathDefaults", cruisePaths, "getCruisePaths",
         FakeResponse::json({{"code", "500"}, {"msg", "stale"}, {"data", Json::array({path})}}),
         "500 [CruisePath(id: 1, enabled: true, order: 0, fallbackFor: null, cruisePoints: [CruisePoint(id: 0, "
         "targets: [1], transitionTarget: null, xAngle: 90.0, yAngle: 12.5, basePointTarget: null, setting: null)])]"},
        {"cruisePointNumberTarget", cruisePaths, "getCruisePaths",
         FakeResponse::json(env(Json::array({{{"id", 1}, {"enabled", true}, {"cruisePoints", Json::array({numberTarget})}}}))),
         "targets[0]: expected string, got integer"},
        {"cruisePathTextFallback", cruisePaths, "getCruisePaths", FakeResponse::json(env(Json::array({textFallback}))),
         "Unsupported fallbackFor: 3"},
        {"cruisePathsWithoutCode", cruisePaths, "getCruisePaths", FakeResponse::json({{"msg", "ok"}, {"data", Json::array()}}),
         "missing key \"code\""},
        {"pathOptions", pathOptions, "getAvailableCruisePathOptions",
         FakeResponse::json(env({{"nextPathId", 2},
                                 {"paths", {{{"enabled", false}, {"id", 1}, {"fallbackFor", {{"pathId", 0}, {"pointId", nullptr}}},
                                             {"nextPointId", 1}, {"points", {{{"id", 0}, {"isPlaceholder", true}, {"targetCount", 0}}}}}}}})),
         "AvailableCruisePathData(nextPathId: 2, paths: [AvailableCruisePath(enabled: false, id: 1, fallbackFor: "
         "FallbackForRef(pathId: 0, pointId: null), nextPointId: 1, points: [AvailableCruisePoint(id: 0, "
         "isPlaceholder: true, targetCount: 0)])])"},
        {"pathOptionsPointWithoutCount", pathOptions, "getAvailableCruisePathOptions",
         FakeResponse::json(env({{"nextPathId", 2},
                                 {"paths", {{{"enabled", false}, {"id", 1}, {"nextPointId", 1},
                                             {"points", {{{"id", 0}, {"isPlaceholder", true}}}}}}}})),
         "missing key \"targetCount\""},
        {"refTargetsWithoutData", refTargets, "wyCalculateRefTargets720View",
         FakeResponse::json({{"code", "200"}, {"msg", "ok"}}), "ResponseData(code: 200, msg: ok, data: null)"},
        {"refTargetsNumericCode", refTargets, "wyCalculateRefTargets720View",
         FakeResponse::json({{"code", 200}, {"msg", "ok"}}), "key \"code\": expected string, got integer"},
        {"refTargetsDataList", refTargets, "wyCalculateRefTargets720View",
         FakeResponse::json({{"code", "200"}, {"msg", "ok"}, {"data", Json::array({1})}}), "key \"data\": expected object, got array"},
        {"targetsEmpty", targetIds, "getTargets", FakeResponse::json(env({{"targets", Json::array()}})), "targets []"},
        {"targetsMissing", targetIds, "getTargets", FakeResponse::json(env(Json::object())), "targets []"},
        {"targetsNotAList", targetIds, "getTargets", FakeResponse::json(env({{"targets", "none"}})), "targets []"},
        {"targetsNoData", targetIds, "getTargets", FakeResponse::json({{"code", "200"}}), "missing key \"data\""},
        {"targetsEmptyBody", targetIds, "getTargets", FakeResponse::text({}, 200, "application/json"), "targets []"},
        {"targetsTextBody", targetIds, "getTargets", FakeResponse::text("ok"), "reply body: expected object, got string"},
        {"targetsSkipsBadItem", targetIds, "getTargets",
         FakeResponse::json(env({{"targets", Json::array({goodTarget, badTarget, otherTarget})}})), "targets [1,3]"},
        {"targetsSkipsNonMap", targetIds, "getTargets",
         FakeResponse::json(env({{"targets", Json::array({7, goodTarget})}})), "targets [1]"},
        {"attributesMerged", attributes, "getAttribute",
         FakeResponse::json(env({{"client", {{"deviceId", "WY9"}, {"model", "M9"}}}, {"shared", Json::object()}})),
         "id WY9 model M9"},
        {"attributesNoData", attributes, "getAttribute", FakeResponse::json({{"code", "200"}}), "missing key \"data\""},
        {"attributesDataList", attributes, "getAttribute", FakeResponse::json(env(Json::array())),
         "key \"data\": expected object, got array"},
        {"lightsFractionCut", lights, "getInfraRedPWM",
         FakeResponse::json(env({{"lights", Json::array({{{"lightNum", 0}, {"dutyCycle", 30.0}}})}})),
         "LightList(lights: [LightItem(lightNum: 0, dutyCycle: 30)])"},
        {"lightsEmpty", lights, "getInfraRedPWM", FakeResponse::json(env({{"lights", Json::array()}})),
         "LightList(lights: [])"},
        {"lightsMissing", lights, "getInfraRedPWM", FakeResponse::json(env(Json::object())), "missing key \"lights\""},
        {"lightsNoData", lights, "getInfraRedPWM", FakeResponse::json({{"code", "200"}}),
         "key \"data\": expected object, got null"},
        {"lightsTextDuty", lights, "getInfraRedPWM",
         FakeResponse::json(env({{"lights", Json::array({{{"lightNum", 0}, {"dutyCycle", "30"}}})}})),
         "key \"dutyCycle\": expected number, got string"},
        {"timeFractionAndNoZone", sysTime, "getSysTime", FakeResponse::json(env(kTime)), "200 1704067200123 <none>"},
        {"timeWithZone", sysTime, "getSysTime", FakeResponse::json(env(withTimezone)),
         "200 1704067200123 Asia/Shanghai"},
        {"timeRefusalIsAValue", sysTime, "getSysTime",
         FakeResponse::json({{"code", "500"}, {"msg", "busy"}, {"data", kTime}}), "500 1704067200123 <none>"},
        {"timeNoData", sysTime, "getSysTime", FakeResponse::json({{"code", "200"}, {"msg", "success"}}),
         "missing key \"data\""},
        {"timeNoMillis", sysTime, "getSysTime", FakeResponse::json(env(noMillis)), "missing key \"timestampMillis\""},
        {"timeNullBody", sysTime, "getSysTime", FakeResponse::text({}, 200, "application/json"),
         "reply body: expected object, got null"},
        {"zonesListed", zones, "getAvailableTimezones", FakeResponse::json(env({{"timezones", {"UTC", "Asia/Hong_Kong"}}})),
         "GetAvailableTimezonesData(timezones: [UTC, Asia/Hong_Kong])"},
        {"zonesWithANumber", zones, "getAvailableTimezones", FakeResponse::json(env({{"timezones", {"UTC", 8}}})),
         "timezones[1]: expected string, got integer"},
        {"zoneChanged", zoneChange, "setTimeZone",
         FakeResponse::json(env({{"timezone", "UTC"}, {"deviceTime", kTime}})), "UTC +08:00"},
        {"zoneChangeWithoutClock", zoneChange, "setTimeZone", FakeResponse::json(env({{"timezone", "UTC"}})),
         "missing key \"deviceTime\""},
        // A refused change fails with the instrument's message, so the time panel shows
        // "failed" instead of taking the refusal for done.
        {"zoneChangeRefused", zoneChange, "setTimeZone",
         FakeResponse::json({{"code", "500"}, {"msg", "unknown zone"}, {"data", {{"timezone", "UTC"}, {"deviceTime", kTime}}}}),
         "unknown zone"},
        {"statusOneLink", cloudStatus, "/api/cloud/status", FakeResponse::json({{"data", {{"cloud2", true}}}}),
         "CloudConnectionStatus(cloud1: false, cloud2: true)"},
        {"statusEmptyReply", cloudStatus, "/api/cloud/status", FakeResponse::json(Json::object()),
         "CloudConnectionStatus(cloud1: false, cloud2: false)"},
        {"statusDataList", cloudStatus, "/api/cloud/status", FakeResponse::json({{"data", Json::array()}}),
         "key \"data\": expected object, got array"},
        {"statusHttpFailure", cloudStatus, "/api/cloud/status", FakeResponse::text("down", 500),
         "HTTP 500 Internal Server Error"},
        {"configWithoutData", cloudConfig, "/api/config/cloud", FakeResponse::json({{"code", "200"}}),
         "default mqtt.quorvane.com:1883 status none"},
        {"configReadsLinks", cloudConfig, "/api/config/cloud",
         FakeResponse::json({{"data", {{"cloud2", {{"host", "b.example"}, {"port", 8883.7}}},
                                       {"cloud_connect_status", Json::object()}}}}),
         "default b.example:8883 status CloudConnectionStatus(cloud1: false, cloud2: false)"},
        {"configWrongKind", cloudConfig, "/api/config/cloud",
         FakeResponse::json({{"data", {{"cloud1", {{"port", "1883"}}}}}}), "key \"port\": expected number, got string"},
    };
}

// Joins the shared api fixture with the row parameter. GoogleTest builds a new fixture object for
// each row, so a reply scripted for one row is registered on that row's own fixture.
class TypedReply : public ApiTest, public testing::WithParamInterface<ReplyRow> {};

TEST_P(TypedReply, ReadsWithTheCallsStrictness)
{
    const ReplyRow& row = GetParam();
    // The first character picks the transport: "/api/cloud/status" is scripted as an HTTP GET,
    // "getTargets" as an RPC method. The reply has to be registered before the call is started
    // below.
    if (row.method[0] == '/')
        instrument.onHttp("GET", QString::fromLatin1(row.method), row.reply);
    else
        instrument.onRpc(QString::fromLatin1(row.method), row.reply);
    QString result;
    try {
        // Waits for the coroutine to finish; a failure inside the call is expected to surface here
        // as an exception.
        result = support::await(row.call(api));
    } catch (const std::exception& e) {
        // The failure text goes into the same variable as a summary, so an unexpected failure
        // shows its message in the mismatch below instead of ending the test without a comparison.
        result = QString::fromUtf8(e.what());
    }
    EXPECT_EQ(result.toStdString(), row.expected);
}

// The row name becomes the last part of the test name, as in
// Calls/TypedReply.ReadsWithTheCallsStrictness/wifiWithoutData. GoogleTest requires these names to
// be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Calls, TypedReply, testing::ValuesIn(replyRows()),
                         [](const testing::TestParamInfo<ReplyRow>& info) { return std::string(info.param.name); });

TEST_F(ApiTest, TargetListLogsItsLengthAndEachUnreadableItem)
{
    // The first item has only an id and is readable; the second fails on its numeric role.
    instrument.targets = Json::array({{{"targetId", "1"}}, {{"targetId", "2"}, {"role", 5}}});
    const auto targets = support::await(api.getTargets());
    EXPECT_EQ(targets.size(), 1);
    // The logged length counts the items received, 2, and not the 1 target returned.
    EXPECT_TRUE(logs.texts().contains(QStringLiteral("getTargets-len:2")));
    const auto bad = logs.texts().filter(QStringLiteral("反序列化标靶失败:"));
    // One unreadable item leaves two log lines with this text. The size is asserted, not just
    // expected, because the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(bad.size(), 2);
    EXPECT_EQ(bad[0], QStringLiteral("反序列化标靶失败:{targetId: 2, role: 5}"));
}

TEST_F(ApiTest, TimeCallsLogTheirReplies)
{
    // No reply is scripted here, so the fixture's own answers are used. The results are dropped;
    // what counts is that each log line holds the method name followed by the reply as JSON,
    // starting with its code.
    support::await(api.getSysTime());
    support::await(api.getAvailableTimezones());
    EXPECT_TRUE(logs.contains(QStringLiteral("getSysTime: {\"code\":\"200\"")));
    EXPECT_TRUE(logs.contains(QStringLiteral("getAvailableTimezones: {\"code\":\"200\"")));
}

}  // namespace
