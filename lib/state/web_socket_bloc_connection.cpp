// The one live connection: making it current, listening to it, and dropping it.

#include "base/async.h"
#include "base/log.h"
#include "instrument/live/device_websocket.h"
#include "instrument/live/platform_websocket.h"
#include "instrument/rpc/common/api_exception.h"
#include "state/web_socket_bloc.h"

#include <QPointer>

#include <utility>

namespace client {

QCoro::Task<> WebSocketBloc::_connectDevice(const Device& row)
{
    auto next = std::make_unique<DeviceWebsocket>(row, _links.transport, _links.settings, _links.clock);
    co_await _connectWebsocket(std::move(next));
}

QCoro::Task<> WebSocketBloc::_connectPlatform(const QString& entityUuid)
{
    auto next = std::make_unique<PlatformWebsocket>(entityUuid, _links.telemetry, _links.login);
    co_await _connectWebsocket(std::move(next));
}

// Drops the old connection, makes the new one current, listens, and only then connects, so nothing
// sent during connect() is missed. While connect() waits, this attempt may be dropped or replaced;
// its outcome is then ignored.
QCoro::Task<> WebSocketBloc::_connectWebsocket(std::unique_ptr<BaseWebsocket> next)
{
    _cleanupConnections();
    if (isClosed()) {
        _retire(std::move(next));
        co_return;
    }
    BaseWebsocket* attempt = next.get();
    _connection = std::move(next);
    // Marks this attempt. If it is number 4 and another becomes current as 5 meanwhile, the late
    // failure of 4 must not drop 5.
    const quint64 serial = ++_connectionSerial;
    add(WebSocketPhaseChanged{WebSocketPhase::connecting, std::nullopt});
    WebSocketMessageStream& stream = attempt->messageStream();
    _listening << QObject::connect(&stream, &WebSocketMessageStream::messageAdded, this,
                                   [this](const WebSocketMessage& message) {
                                       if (!isClosed())
                                           add(MessageReceived{message});
                                   });
    _listening << QObject::connect(&stream, &WebSocketMessageStream::errorAdded, this,
                                   [this](const QString& error) { _onStreamError(error); });
    _listening << QObject::connect(&stream, &WebSocketMessageStream::ended, this, [this] { _onStreamEnded(); });

    const QPointer<WebSocketBloc> self(this);
    std::optional<QString> failure;
    try {
        co_await attempt->connect();
    } catch (const std::exception& e) {
        failure = describeError(e);
    }
    // Destroyed meanwhile: the connection went with the holder.
    if (!self)
        throw Cancelled();
    // Both tests are needed: dropping a connection does not raise the serial, so after a drop
    // without a successor the number still matches and only the empty _connection tells.
    const bool stillCurrent = _connection && serial == _connectionSerial;
    if (!failure) {
        if (stillCurrent && !isClosed())
            add(WebSocketPhaseChanged{WebSocketPhase::connected, std::nullopt});
        co_return;
    }
    if (!stillCurrent)
        co_return;
    debugLog(QStringLiteral("WebSocketBloc: connect() 失败: ") + *failure);
    // No disconnected phase is sent here, so listeners go straight to the error phase with its
    // text.
    _cleanupConnections(false);
    if (!isClosed())
        add(WebSocketPhaseChanged{WebSocketPhase::error, *failure});
}

void WebSocketBloc::_onStreamError(const QString& error)
{
    // An error for a connection already dropped changes nothing.
    if (!_connection)
        return;
    _cleanupConnections(false);
    if (!isClosed())
        add(WebSocketPhaseChanged{WebSocketPhase::error, error});
}

void WebSocketBloc::_onStreamEnded()
{
    if (_connection)
        _cleanupConnections();
}

void WebSocketBloc::_cleanupConnections(bool emitState)
{
    // Noted before the move below empties _connection; without it a cleanup with nothing to drop
    // would announce disconnected.
    const bool existed = _connection != nullptr;
    // Listening ends before the connection is disposed of, so what it emits while closing no
    // longer reaches _onStreamError() or _onStreamEnded().
    for (const auto& connection : std::as_const(_listening))
        QObject::disconnect(connection);
    _listening.clear();
    if (_connection)
        _retire(std::move(_connection));
    if (emitState && existed && !isClosed())
        add(WebSocketPhaseChanged{WebSocketPhase::disconnected, std::nullopt});
}

void WebSocketBloc::_retire(std::unique_ptr<BaseWebsocket> connection)
{
    BaseWebsocket* retired = connection.get();
    // The list owns the connection while dispose() runs. Several retired in one turn queue several
    // reaps; the first deletes them all and the rest find the list empty.
    _retired.push_back(std::move(connection));
    // Both sockets dispose of themselves without waiting; what they start is theirs.
    launch(retired->dispose(), QStringLiteral("WebSocketBloc: dispose"));
    QMetaObject::invokeMethod(this, &WebSocketBloc::_reapRetired, Qt::QueuedConnection);
}

void WebSocketBloc::_reapRetired()
{
    // A connect() still waiting on a dying socket resumes during this, and may retire
    // another: that one waits for the next turn.
    auto dying = std::exchange(_retired, {});
    // Emptying the local list keeps a _retire() called meanwhile from adding to the vector being
    // cleared.
    dying.clear();
}

}  // namespace client
