#pragma once

// A stand-in for one instrument on 127.0.0.1: its RPC endpoint "/api/rpc" (a scripted
// handler per method over canned defaults that keep a little state), "/api/attribute",
// "/api/device_profile", "/api/cloud/status" and "/api/config/cloud", and its live
// stream "/ws" (FakeInstrumentWs). Every RPC is
// recorded with its method, params and raw body. Faults come from the handlers
// (FakeResponse: any status and body, plain text, delay, hang, drop), the code style
// (text "200" or number 200) and another device id.

#include "support/fake_http_server.h"
#include "support/fake_instrument_live.h"
#include "support/fake_instrument_ws.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace support {

struct RpcCall {
    QString method;
    client::Json params;
    client::Json request;  // the whole envelope as received
    QByteArray rawBody;
};

class FakeInstrument final : public QObject {
    Q_OBJECT
public:
    using RpcHandler = std::function<FakeResponse(const RpcCall&)>;
    enum class CodeStyle { text, number };

    explicit FakeInstrument(QString deviceId = QStringLiteral("WY0001"), QString model = QStringLiteral("P4"));

    [[nodiscard]] quint16 port() const { return _http.port(); }
    [[nodiscard]] QString baseUrl() const;  // "http://127.0.0.1:<port>"
    [[nodiscard]] FakeHttpServer& http() { return _http; }
    // The live stream "/ws" on the same port.
    [[nodiscard]] FakeInstrumentWs& ws() { return _ws; }
    // From now on, measuring pushes live readings on "/ws" on `clock` (which outlives
    // the instrument); without it measuring only changes the status.
    FakeLiveReadings& measureLive(client::Clock& clock);
    [[nodiscard]] FakeLiveReadings* live() const { return _live.get(); }

    // A handler replaces the canned answer of one method; unknown methods are refused.
    void onRpc(const QString& method, RpcHandler handler);
    void onRpc(const QString& method, FakeResponse response);
    // Replaces the answer of one plain HTTP route ("GET", "/api/cloud/status").
    void onHttp(const QByteArray& method, const QString& path, FakeResponse response);

    // {"code": "200" (or 200), "msg": "success", "data": data} in the current style.
    [[nodiscard]] client::Json envelope(const client::Json& data) const;
    [[nodiscard]] FakeResponse ok(const client::Json& data = client::Json()) const;
    [[nodiscard]] static FakeResponse refusal(const client::Json& code, const QString& msg);

    void setCodeStyle(CodeStyle style) { _codeStyle = style; }
    // The id this instrument reports, e.g. to play another instrument at a saved address.
    void setDeviceId(const QString& id);
    [[nodiscard]] QString deviceId() const;

    // State the canned answers read and change.
    client::Json clientAttributes;  // "client" half of getAttribute and /api/attribute
    client::Json sharedAttributes;  // "shared" half; wySetAttributes merges into it
    client::Json targets;           // list served by getTargets
    client::Json lights;            // list served by getInfraRedPWM
    client::Json deviceTime;        // served by getSysTime
    client::Json timezones;         // served by getAvailableTimezones
    client::Json profile;           // "data" of /api/device_profile
    client::Json cloudConfig;       // "data" of /api/config/cloud
    client::Json cloudStatus;       // "data" of /api/cloud/status
    client::Json netConfig;         // "config" of getNetConfig; setNetConfig changes it
    client::Json wifi;              // "data" of getWifi; setWifi merges into its "wifi" and "config"
    client::Json schedule;          // the stored schedule; clearMeasureSchedule empties it
    client::Json scheduleStatus;    // "status" beside it
    client::Json motorAngles;       // "data" of getMotorAngle; moves and zeroing change it
    client::Json cruisePaths;       // list served by getCruisePaths; the cruise-path calls change it
    // Added to the delay of every answer to a method ("*": to every method).
    QMap<QString, int> rpcDelayMs;
    // Set by "startMeasurement", cleared by "wyStopMeasure".
    bool measuringByHand = false;

    [[nodiscard]] const QList<RpcCall>& rpcCalls() const { return _calls; }
    [[nodiscard]] QList<RpcCall> rpcCalls(const QString& method) const;
    void clearRecords();

Q_SIGNALS:
    void rpcReceived(const support::RpcCall& call);

private:
    FakeResponse _answerRpc(const RecordedRequest& request);
    FakeResponse _canned(const RpcCall& call);
    void _installCanned();
    void _installCannedSettings();
    void _installCannedPanTilt();
    void _installHttp();

    FakeHttpServer _http;
    FakeInstrumentWs _ws{_http};
    std::unique_ptr<FakeLiveReadings> _live;
    CodeStyle _codeStyle = CodeStyle::text;
    QMap<QString, RpcHandler> _handlers;
    QMap<QString, RpcHandler> _cannedHandlers;
    QList<RpcCall> _calls;
    int _nextTargetId = 1;
};

}  // namespace support
