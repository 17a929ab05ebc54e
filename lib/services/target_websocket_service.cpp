/*
 * Turns the instrument's live messages into events for the target holder. The constructor
 * subscribes, _onMessage picks a branch by the message's variant alternative, and dispose cuts the
 * subscription. The service keeps no message data of its own.
 */
#include "services/target_websocket_service.h"

#include "base/log.h"
#include "services/live_message_listener.h"
#include "state/target_bloc.h"

namespace client {
namespace {

// An absent text is logged as the word null, which keeps it apart from an empty one.
QString orNull(const std::optional<QString>& text)
{
    return text.value_or(QStringLiteral("null"));
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

TargetWebSocketService::TargetWebSocketService(TargetBloc& targets, WebSocketBloc& connection)
    : _connection(connection), _targets(targets)
{
    // The handler captures this, so the connection has to be cut before the object goes; the
    // destructor does so through dispose.
    _subscription = listenToLiveMessages(_connection, [this](const WebSocketMessage& message) { _onMessage(message); });
}

TargetWebSocketService::~TargetWebSocketService()
{
    dispose();
}

void TargetWebSocketService::dispose()
{
    // Disconnecting a default-constructed handle has no effect, so the destructor may follow an
    // explicit dispose.
    QObject::disconnect(_subscription);
    _subscription = {};
}

void TargetWebSocketService::_onMessage(const WebSocketMessage& message)
{
    // get_if gives null for any other alternative, so a message takes at most one branch and
    // unlisted kinds fall through without effect.
    if (const auto* result = std::get_if<TargetCalcRefPointResultMessage>(&message)) {
        debugLog(QStringLiteral("TargetEventWebSocketService: _handleTargetCalcRefPointResult: [")
                 + result->successfulTargetIds.join(QStringLiteral(", ")) + QLatin1Char(']'));
        // The ids are passed on as received, and an empty list still raises the event.
        _targets.add(TargetInitializeSucceededEvent{result->successfulTargetIds});
    } else if (std::holds_alternative<TargetsUpdateMessage>(message)) {
        // The push names no list worth keeping: the instrument is asked for its own.
        _targets.add(RequestTargets{});
    } else if (const auto* error = std::get_if<RefPointCalcErrorMessage>(&message)) {
        // Joined, not arg()-filled: the instrument's text may hold "%1".
        const QString tail = QStringLiteral("msg=") + orNull(error->msg) + QStringLiteral(", ts=")
            + QString::number(error->ts);
        debugLog(QStringLiteral("TargetEventWebSocketService: _handleRefPointCalcErrorMessage: ") + tail);
        debugLog(QStringLiteral("RefPointCalcError: ") + tail);
    } else if (const auto* required = std::get_if<CalibrationRequiredMessage>(&message)) {
        const QString cameras = QStringLiteral("camera0=") + flag(required->camera0) + QStringLiteral(", camera1=")
            + flag(required->camera1);
        debugLog(QStringLiteral("TargetEventWebSocketService: _handleCalibrationRequiredMessage: ") + cameras);
        debugLog(QStringLiteral("CalibrationRequired: msg=") + orNull(required->msg) + QStringLiteral(", ") + cameras
                 + QStringLiteral(", ts=") + QString::number(required->ts));
    }
}

}  // namespace client
