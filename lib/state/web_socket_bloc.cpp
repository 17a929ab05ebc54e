/*
 * Keeps one live connection to an instrument, either directly or through the platform, and picks
 * the route in a repeated check. With no connection the check tries the direct route first and the
 * platform second; with one, it tests that route and may switch. _busy lets a single check run at
 * a time, and _connectionSerial tells a check whether its connection was replaced during a wait.
 * Incoming messages go on to _messages, and status messages also to the device holder. A Wi-Fi
 * change or closing drops the connection from outside the check.
 */
#include "state/web_socket_bloc.h"

#include "base/async.h"
#include "base/log.h"
#include "base/text_form.h"
#include "instrument/live/base_websocket.h"
#include "instrument/live/device_websocket.h"
#include "instrument/live/platform_websocket.h"
#include "instrument/rpc/wy_api_client.h"
#include "state/wy_device_bloc.h"

#include <QPointer>

namespace client {

WebSocketBloc::WebSocketBloc(WyDeviceBloc& device, QString ipAddress, qint64 port, Links links, QObject* parent)
    : Bloc(WebSocketState{}, parent),
      _device(device),
      _links(links),
      _heartbeat(links.clock),
      _ipAddress(std::move(ipAddress)),
      _port(port)
{
    QObject::connect(this, &BlocBase::closed, this, &WebSocketBloc::_onClosed);
    if (_links.connectivity) {
        _connectivitySubscription = QObject::connect(_links.connectivity, &app::ConnectivityMonitor::connectivityChanged,
                                                     this, &WebSocketBloc::_onConnectivity);
    } else {
        errorLog(QStringLiteral("无法监听设备网络状态变化: ") + QStringLiteral("no connectivity monitor"));
    }
    _rebase(QString());
    // The first check starts at once, so connecting does not wait for a whole heartbeat interval.
    _tick();
    _heartbeat.start(kHeartbeatIntervalMs, [this] { _tick(); }, true);
}

WebSocketBloc::~WebSocketBloc()
{
    close();
    // While every member is still there: a connect() waiting on one of them resumes
    // (with Cancelled) into a whole holder.
    _reapRetired();
}

void WebSocketBloc::add(WebSocketEvent event)
{
    _dispatch(event, [this](auto&& e) { _on(e); });
}

// Nobody awaits this check. A tick that falls into a running one is dropped by _runCheck.
void WebSocketBloc::_tick()
{
    launch(_runCheck(), QStringLiteral("performHeartbeatCheck"));
}

bool WebSocketBloc::hasRoute() const
{
    return !_links.api.baseUrl().isEmpty() || dynamic_cast<const PlatformWebsocket*>(_connection.get()) != nullptr;
}

// While connecting, the answer is disconnected even if a connection object exists already.
WebsocketConnectStatus WebSocketBloc::getStatus() const
{
    if (state().phase == WebSocketPhase::connecting || !_connection)
        return WebsocketConnectStatus::disconnected;
    if (dynamic_cast<const DeviceWebsocket*>(_connection.get()))
        return WebsocketConnectStatus::device;
    if (dynamic_cast<const PlatformWebsocket*>(_connection.get()))
        return WebsocketConnectStatus::platform;
    return WebsocketConnectStatus::disconnected;
}

// Runs a check, or waits for the one in progress. The wait ends early when _runCheck deletes
// _checkEnd, which cancels the sleep, and otherwise after kRunningCheckWaitMs. A waiter does not
// learn whether the running check failed; only a caller that ran it gets the exception.
QCoro::Task<> WebSocketBloc::performHeartbeatCheck()
{
    if (isClosed())
        co_return;
    if (!_busy) {
        co_await _runCheck();
        co_return;
    }
    if (!_checkEnd)
        _checkEnd = new QObject(this);
    const QPointer<WebSocketBloc> self(this);
    try {
        co_await _links.clock.sleep(kRunningCheckWaitMs, _checkEnd.data());
    } catch (const Cancelled&) {
        // Cancelled has two causes here: the check ended, which is the normal way out, or the
        // holder was destroyed and took _checkEnd with it.
        if (!self)
            throw;  // the holder itself is gone
    }
}

QCoro::Task<> WebSocketBloc::_runCheck()
{
    if (_busy || isClosed())
        co_return;
    _busy = true;
    const QPointer<WebSocketBloc> self(this);
    // Held back so that _busy is cleared and the waiters are released after a failure too;
    // otherwise no later check would run.
    std::exception_ptr failure;
    try {
        if (!_connection)
            co_await _checkWithoutConnection();
        else if (dynamic_cast<DeviceWebsocket*>(_connection.get()))
            co_await _checkDeviceConnection();
        else
            co_await _checkPlatformConnection();
    } catch (...) {
        failure = std::current_exception();
    }
    // The holder may have been destroyed during the wait, so no member may be touched before this
    // test.
    if (!self)
        throw Cancelled();
    _busy = false;
    // Wakes the callers waiting in performHeartbeatCheck, after _busy is cleared so that they find
    // the holder idle. Without waiters the pointer is null and the delete does nothing.
    delete _checkEnd.data();
    if (failure)
        std::rethrow_exception(failure);
}

// Each step below returns only while the holder exists; its waits throw Cancelled
// once it is destroyed.
QCoro::Task<> WebSocketBloc::_checkWithoutConnection()
{
    const LocalResult local = co_await _updateAttributesViaDevice();
    if (local == LocalResult::success) {
        const std::optional<Device> row = co_await _savedRow();
        if (!row)
            debugLog(QStringLiteral("WebSocketBloc: 本地网络连接失败，未找到设备信息"));
        else
            co_await _connectDevice(*row);
        // The instrument answered locally, so the platform is not tried, even when the saved row
        // is missing.
        co_return;
    }
    _rebase(QString());
    if (!co_await _updateAttributesViaPlatform()) {
        traceLog(QStringLiteral("无可用连接方式"));
        co_return;
    }
    const std::optional<Device> row = co_await _savedRow();
    if (!row || row->entityUuid.value_or(QString()).isEmpty())
        debugLog(QStringLiteral("WebSocketBloc: platform 连接失败，未找到设备或 entityUuid"));
    else
        co_await _connectPlatform(*row->entityUuid);
}

QCoro::Task<> WebSocketBloc::_checkDeviceConnection()
{
    const quint64 serial = _connectionSerial;
    // Only an id mismatch gives up the direct connection; any other result leaves it as it is.
    const LocalResult local = co_await _updateAttributesViaDevice();
    // Dropped meanwhile (a Wi-Fi change, the peer's close): the next check starts over.
    if (local != LocalResult::idMismatch || !_connection || serial != _connectionSerial)
        co_return;
    _cleanupConnections();
    _rebase(QString());
    if (!co_await _updateAttributesViaPlatform())
        co_return;
    const std::optional<Device> row = co_await _savedRow();
    if (!row || row->entityUuid.value_or(QString()).isEmpty())
        debugLog(QStringLiteral("WebSocketBloc: 切换 platform 连接失败，未找到设备或 entityUuid"));
    else
        co_await _connectPlatform(*row->entityUuid);
}

QCoro::Task<> WebSocketBloc::_checkPlatformConnection()
{
    const quint64 serial = _connectionSerial;
    const bool reached = co_await _updateAttributesViaPlatform();
    // Looked up after the wait, because the connection may have been dropped meanwhile and an
    // earlier pointer would dangle.
    auto* platform = dynamic_cast<PlatformWebsocket*>(_connection.get());
    if (!platform || serial != _connectionSerial)
        co_return;
    if (reached) {
        platform->failureCount = 0;
        co_return;
    }
    // Two failures in a row are needed: the first makes the count 1 and keeps the connection, a
    // success sets it back to 0, and a second failure makes it 2 and moves on to the direct route.
    // If that fails as well, the next check starts without a connection.
    if (++platform->failureCount < 2)
        co_return;
    _cleanupConnections();
    if (co_await _updateAttributesViaDevice() != LocalResult::success)
        co_return;
    const std::optional<Device> row = co_await _savedRow();
    if (!row)
        debugLog(QStringLiteral("WebSocketBloc: 切换本地网络连接失败，未找到设备信息"));
    else
        co_await _connectDevice(*row);
}

void WebSocketBloc::_on(const MessageReceived& event)
{
    // The two receivers close independently, so each is tested by itself.
    if (!_messages.isClosed())
        _messages.add(event.message);
    if (_device.isClosed())
        return;
    if (const auto* status = std::get_if<DeviceStatusMessage>(&event.message)) {
        _device.add(ReceivedWyDeviceStatusUpdate{status->wyDeviceStatus});
    } else if (const auto* motor = std::get_if<MotorAngleMessage>(&event.message)) {
        debugLog(QStringLiteral("接收到motorAngle更新: ") + valueText(motor->attributes));
    }
}

void WebSocketBloc::_on(const WebSocketPhaseChanged& event)
{
    _emit(WebSocketState{event.phase, event.error});
}

// Acts only when Wi-Fi comes or goes. The first report just sets the starting point; another kind
// of network added beside Wi-Fi changes nothing, while losing Wi-Fi drops the connection and
// leaves the next check to find a route.
void WebSocketBloc::_onConnectivity(const app::ConnectivityList& kinds)
{
    if (_lastReport == kinds)
        return;
    _lastReport = kinds;
    const bool wifi = kinds.contains(app::NetConnect::wifi);
    if (!_lastWifi) {
        _lastWifi = wifi;
        return;
    }
    if (*_lastWifi == wifi)
        return;
    _lastWifi = wifi;
    try {
        _rebase(QString());
        _cleanupConnections();
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("清空websocket连接失败: ") + QString::fromUtf8(e.what()));
    }
}

void WebSocketBloc::_onClosed()
{
    // The network reports and the heartbeat stop first, so neither acts on a holder that is being
    // taken down.
    QObject::disconnect(_connectivitySubscription);
    _heartbeat.stop();
    _cleanupConnections(false);
    // Still open for the shared client's sake: the last thing this holder points it at.
    _links.api.rebase(QString());
    _messages.close();
}

// A check can resume after closing; the test keeps it from redirecting a client that others share.
// _setCloudId follows the same rule.
void WebSocketBloc::_rebase(const QString& url)
{
    if (!isClosed())
        _links.api.rebase(url);
}

void WebSocketBloc::_setCloudId(std::optional<QString> id)
{
    if (!isClosed())
        _links.api.setDeviceUuid(std::move(id));
}

}  // namespace client
