/*
 * Plays one instrument out of a set of public JSON values that tests may edit between requests. A
 * POST to "/api/rpc" goes through _answerRpc, which records the call, announces it, and then
 * prefers a handler set with onRpc over the canned one. The canned handlers and the plain HTTP
 * routes read and write the same values, so a change made by RPC shows in the next GET. The
 * lambdas capture the instrument itself and look at its values when they run, not when they are
 * installed.
 */
#include "support/fake_instrument.h"

#include "model/device_capabilities.h"

#include <algorithm>

namespace support {

using client::Json;

FakeInstrument::FakeInstrument(QString deviceId, QString model)
{
    const std::string id = client::str(deviceId);
    const std::string modelText = client::str(model);
    clientAttributes = {{"deviceId", id},          {"deviceName", "Fake " + id}, {"model", modelText},
                        {"current_fw_title", "wy"}, {"current_fw_version", "1.0.0"}};
    Json isp = Json::array();
    // One entry per camera with ids from 0. "ispCtl" matches on these ids, so settings for a
    // camera that is not listed here change nothing.
    for (int camera = 0; camera < client::DeviceSpec::getCameraCount(model); ++camera)
        isp.push_back({{"cameraId", camera}, {"expTime", 20000}, {"gain", 1024}});
    clientAttributes["isp"] = isp;
    sharedAttributes = {{"model", modelText}, {"pwm", 2000}, {"wyDeviceStatus", "2"}};
    targets = Json::array();
    lights = Json::array({{{"lightNum", 0}, {"dutyCycle", 30}}, {{"lightNum", 1}, {"dutyCycle", 30}}});
    // The numeric fields agree with each other: 1700000000000 ms is 1700000000 s, and 28800 s is
    // the 8 hours of "+08:00".
    deviceTime = {{"dateTime", "2023-11-14 22:13:20"}, {"timestamp", 1700000000}, {"timestampMillis", 1700000000000},
                  {"timezone", "Asia/Shanghai"},       {"timezoneOffsetSeconds", 28800}, {"timezoneOffset", "+08:00"}};
    timezones = Json::array({"Asia/Shanghai", "Asia/Hong_Kong", "Europe/Moscow", "UTC"});
    profile = {{"model", modelText}, {"serialNumber", modelText + "_" + id}, {"manufacturer", "Fake Instruments Ltd"}};
    cloudConfig = Json::object();
    cloudStatus = {{"cloud1", false}, {"cloud2", false}};
    netConfig = {{"interface", "eth0"}, {"mode", "dhcp"},    {"address", "127.0.0.2"}, {"netmask", "255.0.0.0"},
                 {"gateway", nullptr},  {"dns1", nullptr},  {"dns2", nullptr}};
    wifi = {{"wifi", true},
            {"status",
             {{"wlan0", {{"present", true}, {"up", false}, {"ipAddress", nullptr}, {"macAddress", nullptr},
                         {"defaultRoute", false}}},
              {"wlan1", {{"present", true}, {"up", true}, {"ipAddress", "127.0.0.3"}, {"macAddress", nullptr},
                         {"defaultRoute", false}}}}},
            {"config",
             {{"wlan0", {{"enabled", false}, {"ssid", ""}}}, {"wlan1", {{"enabled", true}, {"ssid", "ZQN-" + id}}}}}};
    schedule = Json::object();
    scheduleStatus = {{"configured", false}, {"timezone", "Asia/Shanghai"}};
    motorAngles = {{"motorId1Angle", 0.0}, {"motorId2Angle", 0.0}};
    cruisePaths = Json::array();

    _http.route("POST", QStringLiteral("/api/rpc"), [this](const RecordedRequest& r) { return _answerRpc(r); });
    _installCanned();
    _installCannedSettings();
    _installCannedPanTilt();
    _installHttp();
}

// A second call builds the new readings first and then destroys the old ones, so a reference
// returned earlier must not be used afterwards.
FakeLiveReadings& FakeInstrument::measureLive(client::Clock& clock)
{
    _live = std::make_unique<FakeLiveReadings>(*this, clock);
    return *_live;
}

QString FakeInstrument::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

// The handler takes over the whole answer, so the canned side effects no longer happen: with
// "addTarget" replaced, `targets` stays as it was unless the handler changes it.
void FakeInstrument::onRpc(const QString& method, RpcHandler handler)
{
    _handlers.insert(method, std::move(handler));
}

// The response is captured by value and copied out for each call, so the delay _answerRpc adds to
// one answer does not build up over later ones.
void FakeInstrument::onRpc(const QString& method, FakeResponse response)
{
    onRpc(method, [response](const RpcCall&) { return response; });
}

// Replacing POST "/api/rpc" here bypasses _answerRpc, and such calls then no longer appear in
// rpcCalls().
void FakeInstrument::onHttp(const QByteArray& method, const QString& path, FakeResponse response)
{
    _http.route(method, path, std::move(response));
}

// The code style is read for each envelope, so setCodeStyle affects the next canned answer but not
// a FakeResponse a test has already built.
Json FakeInstrument::envelope(const Json& data) const
{
    Json body = Json::object();
    body["code"] = _codeStyle == CodeStyle::text ? Json("200") : Json(200);
    body["msg"] = "success";
    body["data"] = data;
    return body;
}

FakeResponse FakeInstrument::ok(const Json& data) const
{
    return FakeResponse::json(envelope(data));
}

// A refusal is still an HTTP 200; only the "code" in the body tells of it. The code is sent as
// given, whatever the code style.
FakeResponse FakeInstrument::refusal(const Json& code, const QString& msg)
{
    Json body = Json::object();
    body["code"] = code;
    body["msg"] = client::str(msg);
    body["data"] = nullptr;
    return FakeResponse::json(body);
}

// Only the reported attribute changes. With the defaults, setDeviceId("WY0002") leaves the name
// "Fake WY0001" and the serial number "P4_WY0001".
void FakeInstrument::setDeviceId(const QString& id)
{
    clientAttributes["deviceId"] = client::str(id);
}

QString FakeInstrument::deviceId() const
{
    return client::qs(clientAttributes.value("deviceId", std::string()));
}

QList<RpcCall> FakeInstrument::rpcCalls(const QString& method) const
{
    QList<RpcCall> out;
    for (const auto& call : _calls) {
        if (call.method == method)
            out.append(call);
    }
    return out;
}

// Forgets what was received, in both the RPC and the HTTP record. Handlers, routes, the JSON state
// and the target id counter stay.
void FakeInstrument::clearRecords()
{
    _calls.clear();
    _http.clearRequests();
}

FakeResponse FakeInstrument::_answerRpc(const RecordedRequest& request)
{
    RpcCall call;
    call.rawBody = request.body;
    const auto parsed = client::json::tryParse(request.body);
    // A body that is no JSON object is turned away before it is recorded, so it shows up in the
    // HTTP server's requests() but not in rpcCalls().
    if (!parsed || !parsed->is_object())
        return FakeResponse::text("request is not a JSON object", 400);
    call.request = *parsed;
    call.method = client::qs(parsed->value("method", std::string()));
    call.params = parsed->value("params", Json());
    _calls.append(call);
    Q_EMIT rpcReceived(call);
    // Looked up after the signal, so a directly connected slot can still set the handler, the
    // state or the delay for this very call.
    const auto handler = _handlers.find(call.method);
    FakeResponse response = handler != _handlers.end() ? handler.value()(call) : _canned(call);
    // The delays add up, and a missing entry counts as 0: a handler's 100 ms, 50 ms for the method
    // and 20 ms for "*" make 170 ms.
    response.delayMs += rpcDelayMs.value(call.method) + rpcDelayMs.value(QStringLiteral("*"));
    return response;
}

FakeResponse FakeInstrument::_canned(const RpcCall& call)
{
    if (auto it = _cannedHandlers.find(call.method); it != _cannedHandlers.end())
        return it.value()(call);
    return refusal("404", QStringLiteral("unknown method: ") + call.method);
}

// Fills the table _canned looks in. Inserting a method name again replaces its entry, so a name
// should be installed in one place only.
void FakeInstrument::_installCanned()
{
    auto& h = _cannedHandlers;
    auto done = [this](const RpcCall&) { return ok(); };
    // Asked for some keys, each half holds only those it has.
    h.insert(QStringLiteral("getAttribute"), [this](const RpcCall& c) {
        // Params may be missing or not an object, and a keyed lookup works only on objects.
        // Without a "keys" array both halves are returned whole.
        const Json keys = c.params.is_object() ? c.params.value("keys", Json()) : Json();
        if (!keys.is_array())
            return ok({{"client", clientAttributes}, {"shared", sharedAttributes}});
        // With the initial state, keys ["model", "pwm"] give "client" just the model but "shared"
        // both; a key found in neither half is left out rather than sent as null.
        const auto only = [&keys](const Json& half) {
            Json kept = Json::object();
            for (const auto& key : keys) {
                if (key.is_string() && half.contains(key.get<std::string>()))
                    kept[key.get<std::string>()] = half[key.get<std::string>()];
            }
            return kept;
        };
        return ok({{"client", only(clientAttributes)}, {"shared", only(sharedAttributes)}});
    });
    h.insert(QStringLiteral("wySetAttributes"), [this](const RpcCall& c) {
        // Merges at the top level: named attributes are replaced, the others kept. Params of
        // another type change nothing and still get a success.
        if (c.params.is_object())
            sharedAttributes.update(c.params);
        return ok();
    });
    h.insert(QStringLiteral("setDeviceName"), [this](const RpcCall& c) {
        clientAttributes["deviceName"] = c.params.value("deviceName", std::string());
        return ok();
    });
    h.insert(QStringLiteral("getTargets"), [this](const RpcCall&) { return ok({{"targets", targets}}); });
    h.insert(QStringLiteral("addTarget"), [this](const RpcCall& c) {
        Json target = c.params;
        // The counter moves only when it hands out an id, so targets that bring their own do not
        // use up numbers. Assigned ids are strings: "1", "2" and so on.
        if (!target.contains("targetId"))
            target["targetId"] = std::to_string(_nextTargetId++);
        targets.push_back(target);
        return ok({{"targetId", target["targetId"]}});
    });
    h.insert(QStringLiteral("setTarget"), [this](const RpcCall& c) {
        for (const auto& changed : c.params.value("targets", Json::array())) {
            for (auto& target : targets) {
                // The stored target is replaced as a whole, not merged, so a field left out of the
                // request is lost. Unknown ids are skipped.
                if (target.value("targetId", Json()) == changed.value("targetId", Json()))
                    target = changed;
            }
        }
        return ok();
    });
    h.insert(QStringLiteral("deleteTarget"), [this](const RpcCall& c) {
        const Json ids = c.params.value("targetIds", Json::array());
        Json kept = Json::array();
        for (const auto& target : targets) {
            // Ids compare as JSON values, so the number 1 does not delete the target "1". Without
            // "targetIds" the list is empty and everything is kept.
            if (std::find(ids.begin(), ids.end(), target.value("targetId", Json())) == ids.end())
                kept.push_back(target);
        }
        targets = kept;
        return ok();
    });
    h.insert(QStringLiteral("getInfraRedPWM"), [this](const RpcCall&) { return ok({{"lights", lights}}); });
    h.insert(QStringLiteral("setInfraRedPWM"), [this](const RpcCall& c) {
        for (const auto& changed : c.params.value("lights", Json::array())) {
            for (auto& light : lights) {
                // Only the duty cycle is taken over, and a light sent without one goes to 0.
                if (light["lightNum"] == changed.value("lightNum", Json()))
                    light["dutyCycle"] = changed.value("dutyCycle", Json(0));
            }
        }
        return ok();
    });
    h.insert(QStringLiteral("getSysTime"), [this](const RpcCall&) { return ok(deviceTime); });
    h.insert(QStringLiteral("setSysTime"), [this](const RpcCall& c) {
        const QString text = client::qs(c.params.value("dateTime", std::string()));
        bool isNumber = false;
        const qint64 ms = text.toLongLong(&isNumber);
        // Only text that is a whole number, read as milliseconds, moves the clock values:
        // "1700000060000" sets the seconds to 1700000060. Other text is acknowledged without a
        // change.
        if (isNumber) {
            deviceTime["timestampMillis"] = ms;
            deviceTime["timestamp"] = ms / 1000;
        }
        return ok();
    });
    h.insert(QStringLiteral("getAvailableTimezones"), [this](const RpcCall&) { return ok({{"timezones", timezones}}); });
    h.insert(QStringLiteral("setTimeZone"), [this](const RpcCall& c) {
        deviceTime["timezone"] = c.params.value("timezone", std::string());
        return ok({{"timezone", deviceTime["timezone"]}, {"deviceTime", deviceTime}});
    });
    h.insert(QStringLiteral("ispCtl"), [this](const RpcCall& c) {
        for (const auto& changed : c.params.value("isp", Json::array())) {
            for (auto& item : clientAttributes["isp"]) {
                // Merges into the camera's entry: {"cameraId": 0, "gain": 2048} keeps its expTime
                // of 20000.
                if (item["cameraId"] == changed.value("cameraId", Json()))
                    item.update(changed);
            }
        }
        return ok();
    });
    // These are acknowledged without touching any state, so a test can tell they came only from
    // the recorded calls or the signal.
    for (const char* method : {"ntpTimeSync", "wyTest", "wyGetLatestPicture", "shutdown", "reboot", "wyReboot"})
        h.insert(QLatin1String(method), done);
}

void FakeInstrument::_installHttp()
{
    _http.route("GET", QStringLiteral("/api/attribute"), [this](const RecordedRequest&) {
        return ok({{"client", clientAttributes}, {"shared", sharedAttributes}});
    });
    _http.route("GET", QStringLiteral("/api/device_profile"), [this](const RecordedRequest&) { return ok(profile); });
    _http.route("POST", QStringLiteral("/api/device_profile"), [this](const RecordedRequest& r) {
        const auto body = client::json::tryParse(r.body);
        if (!body || !body->is_object())
            return FakeResponse::text("body is not a JSON object", 400);
        // A partial profile is enough: keys not sent keep their values, and the reply shows the
        // merged result.
        profile.update(*body);
        return ok(profile);
    });
    _http.route("GET", QStringLiteral("/api/cloud/status"), [this](const RecordedRequest&) { return ok(cloudStatus); });
    _http.route("GET", QStringLiteral("/api/config/cloud"), [this](const RecordedRequest&) {
        // Works on a copy so that the connection status goes into the reply without becoming part
        // of the stored config.
        Json data = cloudConfig;
        data["cloud_connect_status"] = cloudStatus;
        return ok(data);
    });
    _http.route("POST", QStringLiteral("/api/config/cloud"), [this](const RecordedRequest& r) {
        const auto body = client::json::tryParse(r.body);
        if (!body || !body->is_object())
            return FakeResponse::text("body is not a JSON object", 400);
        // Unlike the profile, the config is replaced outright, so a key missing from the body is
        // gone afterwards.
        cloudConfig = *body;
        return ok();
    });
}

}  // namespace support
