#pragma once

// The instrument's live stream "/ws" on the fake instrument's own port: a WebSocket
// server behind the HTTP routes, with a push helper per frame kind the instrument
// sends, closes and drops, and a handshake that never completes (hangHandshakes).

#include "base/json.h"
#include "support/fake_ws_server.h"

#include <QString>

namespace support {

class FakeHttpServer;

class FakeInstrumentWs final {
public:
    explicit FakeInstrumentWs(FakeHttpServer& http);

    [[nodiscard]] FakeWsServer& server() { return _server; }
    [[nodiscard]] int clientCount() const { return _server.clientCount(); }
    [[nodiscard]] const QList<QUrl>& openedUrls() const { return _server.openedUrls(); }

    // Faults for the connections opened from now on.
    void hangHandshakes(bool on = true) { _server.hangHandshakes(on); }

    // One frame to every open client.
    void push(const client::Json& frame);
    void pushText(const QString& text);
    void pushBinary(const QByteArray& bytes);
    // {"Attributes": {"wyDeviceStatus": code}}
    void pushStatus(const QString& code);
    // {"Attributes": {"motor1Angle": …, "motor2Angle": …}}
    void pushMotorAngles(double motor1, double motor2);
    // {"Attributes": {"targets": "<the list as JSON text>"}}
    void pushTargets(const client::Json& targets);
    // {"Telemetry": {"ImageData": {"base64", "cameraId", "height", "width", "ts"}}}
    void pushImage(int cameraId, const QString& base64, qint64 ts, int width = 640, int height = 480);
    // {"Telemetry": {"Displacements": readings}}
    void pushDisplacements(const client::Json& readings);
    // {"Telemetry": {"DeviceEnvStatus": status}}
    void pushEnvStatus(const client::Json& status);
    // {"Telemetry": {"ResourceStatus": {"cpuUsage", "diskUsage", "memoryUsage", "threadCount"}}}
    void pushResourceStatus(double cpu, double disk, double memory, int threads);
    // {"Event": {"eventType", "data", "msg", "ts"}}
    void pushEvent(const QString& eventType, const client::Json& data, qint64 ts, const QString& msg = QString());

    void close(QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal,
               const QString& reason = QString())
    {
        _server.closeAll(code, reason);
    }
    void drop() { _server.dropClients(); }

private:
    FakeWsServer _server;
};

}  // namespace support
