// Every call sends exactly its method and params, in key order.

#include "api_fixture.h"

#include "client/api/wy_test_params.h"
#include "client/model/target.h"

namespace {

using apitest::ApiTest;
using client::Json;
using client::WyApiClient;

client::Target sampleTarget(const QString& id)
{
    client::Target t;
    t.targetId = id;
    t.name = QStringLiteral("T") + id;
    t.cameraId = 1;
    t.roi = client::ROI{100, 120, 40, 30, 1, 1};
    return t;
}

Json withoutTargetId(Json target)
{
    target.erase("targetId");
    return target;
}

struct BodyRow {
    const char* name;
    std::function<QCoro::Task<>(WyApiClient&)> call;
    const char* method;
    std::function<Json()> params;
};

// Drops the typed result: only the request matters here.
template <typename T>
QCoro::Task<> sent(QCoro::Task<T> task)
{
    co_await std::move(task);
}

std::vector<BodyRow> bodyRows()
{
    return {
        {"getTargets", [](WyApiClient& a) { return sent(a.getTargets()); }, "getTargets", [] { return Json::object(); }},
        {"setTargets", [](WyApiClient& a) { return sent(a.setTargets({sampleTarget("1"), sampleTarget("2")})); },
         "setTarget",
         [] {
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
             const Json roi{{"x", 5}, {"y", 6}, {"width", 7}, {"height", 8}, {"factorX", 2}, {"factorY", 1}};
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

class RequestBody : public ApiTest, public testing::WithParamInterface<BodyRow> {};

TEST_P(RequestBody, SendsExactlyTheMethodAndParams)
{
    const BodyRow& row = GetParam();
    support::await(row.call(api));
    Json expected = Json::object();
    expected["method"] = row.method;
    expected["params"] = row.params();
    EXPECT_EQ(client::json::dump(lastRequest()).toStdString(), client::json::dump(expected).toStdString());
    ASSERT_EQ(instrument.rpcCalls().size(), 1);
    EXPECT_EQ(instrument.http().requests().last().header("content-type"), "application/json");
}

INSTANTIATE_TEST_SUITE_P(Calls, RequestBody, testing::ValuesIn(bodyRows()),
                         [](const testing::TestParamInfo<BodyRow>& info) { return std::string(info.param.name); });

TEST_F(ApiTest, SyncSysTimeSendsTheLocalClockAsDecimalText)
{
    clock.setNow(1'712'345'678'901);
    support::await(api.syncSysTimeWithLocalNow());
    const Json params = lastRequest()["params"];
    ASSERT_TRUE(params["dateTime"].is_string());
    EXPECT_EQ(params["dateTime"].get<std::string>(), "1712345678901");
}

TEST_F(ApiTest, PostRpcSendsTheCallersMapUnchanged)
{
    const Json request{{"method", "otaUpdate"}, {"params", {{"url", "x"}}}, {"timeout", 5000}, {"persistent", false}};
    support::await(api.postRpc(request));
    EXPECT_EQ(instrument.rpcCalls().last().rawBody, client::json::dump(request));
}

TEST_F(ApiTest, DeviceProfileWriteSendsTheInstrumentsOwnIdentity)
{
    instrument.profile = {{"model", "P4"}, {"serialNumber", "P4_00017"}, {"manufacturer", "Acme Survey"}};
    support::await(api.setDeviceProfile(QStringLiteral("M9")));
    const auto posts = instrument.http().requestsTo(QStringLiteral("/api/device_profile"));
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts[0].method, "GET");
    EXPECT_EQ(posts[1].method, "POST");
    EXPECT_EQ(posts[1].body, R"({"model":"M9","serialNumber":"P4_00017","manufacturer":"Acme Survey"})");
}

TEST_F(ApiTest, DeviceProfileWriteNeverSendsANullModel)
{
    instrument.profile = {{"model", "P4"}, {"serialNumber", "S1"}, {"manufacturer", "M1"}};
    support::await(api.setDeviceProfile(std::nullopt));
    EXPECT_EQ(instrument.http().requests().last().body, R"({"model":"P4","serialNumber":"S1","manufacturer":"M1"})");

    instrument.profile = {{"serialNumber", "S1"}};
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
    EXPECT_EQ(instrument.http().requests().last().body, R"({"model":"M9","serialNumber":"S1","manufacturer":"M1"})");
}

TEST_F(ApiTest, CloudConfigWriteSendsBothLinksComplete)
{
    client::CloudConnectionSettingsUpdate update{client::CloudConnectionConfig::defaults(QStringLiteral("broker.test")),
                                                 client::CloudConnectionConfig::defaults(QStringLiteral("broker.test"))};
    update.cloud2.enabled = true;
    update.cloud2.password = QStringLiteral("mqtt-secret");
    support::await(api.setCloudConfig(update));
    const auto& post = instrument.http().requests().last();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.path, "/api/config/cloud");
    EXPECT_EQ(post.body, client::json::dump(update.toJson()));
}

}  // namespace
