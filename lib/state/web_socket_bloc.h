#pragma once

// The connection holder of one open instrument. Every 3 s (and once at creation) a
// heartbeat check finds the way to the instrument: its own address when the
// instrument there names the expected id, else the cloud relay while logged in. A
// good check refreshes the instrument holder's attributes and points the shared RPC
// client at the local address or away from it; then the one live connection
// (DeviceWebsocket or PlatformWebsocket) is kept, replaced or dropped. The cloud is
// left only at its second failed check in a row. A change of Wi-Fi (not the first
// report) drops the connection and the local address, so the next check starts
// over. Every live message is passed on on messageStream(); status pushes also go to
// the instrument holder.
//
// Checks run one at a time: a tick arriving during a running check does nothing; a
// caller of performHeartbeatCheck() then waits for that check's end instead, so the
// home screen asks its first requests once a way has been chosen. Every probe is
// bounded (the local one by kProbeConnectTimeoutMs and kProbeReplyTimeoutMs on the
// clock, the cloud ones by the cloud client's time-outs), so a hung peer only delays
// the next check.
//
// close() (or destruction) stops the timer and the connectivity listener, disposes
// of the connection, takes the local address from the RPC client and closes
// messageStream(). A check still running then changes nothing shared: no address,
// no cloud id, no attribute update, and a connection it was about to make is
// disposed of unused. UI thread only.

#include "base/clock.h"
#include "base/config/connectivity_monitor.h"
#include "base/json.h"
#include "base/network_settings.h"
#include "instrument/live/web_socket_message_stream.h"
#include "model/device.h"
#include "state/bloc.h"
#include "state/web_socket_event.h"
#include "state/web_socket_state.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace cloud {
class ThingsboardClient;
}

namespace client {

class BaseWebsocket;
class HttpTransport;
class LoginState;
class RpcRelay;
class TelemetrySubscriptions;
class WyApiClient;
class WyDeviceBloc;
class WyDeviceRepository;

class WebSocketBloc final : public Bloc<WebSocketState> {
    Q_OBJECT
public:
    static constexpr qint64 kHeartbeatIntervalMs = 3000;
    static constexpr int kProbeConnectTimeoutMs = 4800;
    // Waiting for the instrument's answer once connected.
    static constexpr int kProbeReplyTimeoutMs = 4800;
    // The longest a caller waits for a running check (its probes are bounded well
    // below this); past it the caller goes on.
    static constexpr qint64 kRunningCheckWaitMs = 60000;

    // What the holder works with; all of it outlives the holder.
    struct Links {
        WyApiClient& api;
        // The cloud login: whether logged in, the relay and the device lookup (in the
        // app, the one cloud login state and its client).
        const LoginState& login;
        RpcRelay& relay;
        cloud::ThingsboardClient& cloud;
        TelemetrySubscriptions& telemetry;
        WyDeviceRepository& repository;
        // Null: no Wi-Fi changes are followed (logged).
        app::ConnectivityMonitor* connectivity;
        HttpTransport& transport;
        const SharedNetworkSettings& settings;
        Clock& clock;
    };

    // Starts the first check and the timer. `device` outlives the holder.
    WebSocketBloc(WyDeviceBloc& device, QString ipAddress, qint64 port, Links links, QObject* parent = nullptr);
    ~WebSocketBloc() override;

    void add(WebSocketEvent event);

    // One check, or, while one runs, the end of that one (no second check starts).
    // Throws only an unexpected failure of a branch it ran (reading the saved row,
    // say); Cancelled when the holder is destroyed.
    [[nodiscard]] QCoro::Task<> performHeartbeatCheck();

    [[nodiscard]] WebSocketMessageStream& messageStream() { return _messages; }
    // The instrument holder the connection serves.
    [[nodiscard]] WyDeviceBloc& device() const { return _device; }
    [[nodiscard]] WebsocketConnectStatus getStatus() const;
    // Whether a heartbeat check is running now.
    [[nodiscard]] bool isChecking() const { return _busy; }
    // Whether the checks have found a way to the instrument: its local address is
    // verified or the cloud stream is current.
    [[nodiscard]] bool hasRoute() const;

    // The local address the checks use; replaced from the saved row when it changes.
    [[nodiscard]] const QString& ipAddress() const { return _ipAddress; }
    [[nodiscard]] qint64 port() const { return _port; }

Q_SIGNALS:
    void stateChanged(const client::WebSocketState& state);

protected:
    void _announce(const WebSocketState& state) override { Q_EMIT stateChanged(state); }

private:
    enum class LocalResult { success, transportFailure, idMismatch };

    void _on(const MessageReceived& event);
    void _on(const WebSocketPhaseChanged& event);
    void _onClosed();
    void _onConnectivity(const app::ConnectivityList& kinds);
    void _tick();
    // One check unless one runs already (then nothing).
    [[nodiscard]] QCoro::Task<> _runCheck();

    // The three branches, by the current connection.
    [[nodiscard]] QCoro::Task<> _checkWithoutConnection();
    [[nodiscard]] QCoro::Task<> _checkDeviceConnection();
    [[nodiscard]] QCoro::Task<> _checkPlatformConnection();

    // web_socket_bloc_checks.cpp
    [[nodiscard]] QCoro::Task<LocalResult> _updateAttributesViaDevice(bool allowReload = true);
    [[nodiscard]] QCoro::Task<LocalResult> _probeLocal();
    [[nodiscard]] QCoro::Task<bool> _reloadDirectAddressFromRepository();
    [[nodiscard]] QCoro::Task<bool> _updateAttributesViaPlatform();
    [[nodiscard]] QCoro::Task<std::optional<QString>> _findCloudId();
    void _updateAttributes(const Json& data);
    [[nodiscard]] QCoro::Task<std::optional<Device>> _savedRow();

    // web_socket_bloc_connection.cpp
    [[nodiscard]] QCoro::Task<> _connectDevice(const Device& row);
    [[nodiscard]] QCoro::Task<> _connectPlatform(const QString& entityUuid);
    [[nodiscard]] QCoro::Task<> _connectWebsocket(std::unique_ptr<BaseWebsocket> next);
    void _cleanupConnections(bool emitState = true);
    void _onStreamError(const QString& error);
    void _onStreamEnded();
    // Disposed connections are deleted on a later turn of the event loop, never
    // inside one of their own signals.
    void _retire(std::unique_ptr<BaseWebsocket> connection);
    void _reapRetired();

    // Side effects on what outlives the holder happen only while it is open.
    void _rebase(const QString& url);
    void _setCloudId(std::optional<QString> id);

    WyDeviceBloc& _device;
    Links _links;
    QMetaObject::Connection _connectivitySubscription;
    std::unique_ptr<BaseWebsocket> _connection;
    quint64 _connectionSerial = 0;  // raised for every connection made current
    QList<QMetaObject::Connection> _listening;
    Timer _heartbeat;
    bool _busy = false;
    // Callers waiting for the running check sleep with this child as their owner;
    // the check's end deletes it to wake them all.
    QPointer<QObject> _checkEnd;
    std::optional<bool> _lastWifi;
    std::optional<app::ConnectivityList> _lastReport;
    QString _ipAddress;
    qint64 _port;
    WebSocketMessageStream _messages;
    std::vector<std::unique_ptr<BaseWebsocket>> _retired;
};

}  // namespace client
