#include "services/measurement_websocket_service.h"

#include "base/async.h"
#include "services/live_message_listener.h"
#include "state/measurement_chart_bloc.h"
#include "state/web_socket_bloc.h"
#include "state/wy_device_bloc.h"
#include "store/envstatus_repository.h"

namespace client {
namespace {

// The repository travels in the task, so the write may outlive the service.
QCoro::Task<> storeReading(EnvstatusRepository repository, QString deviceId, Json telemetry)
{
    auto inserting = repository.insertRecord(std::move(deviceId), std::move(telemetry));
    (void)co_await std::move(inserting);
}

}  // namespace

MeasurementWebSocketService::MeasurementWebSocketService(MeasurementChartBloc& chart, WebSocketBloc& connection)
    : _connection(connection), _chart(chart)
{
    _subscription = listenToLiveMessages(_connection, [this](const WebSocketMessage& message) { _onMessage(message); });
}

MeasurementWebSocketService::~MeasurementWebSocketService()
{
    dispose();
}

void MeasurementWebSocketService::dispose()
{
    QObject::disconnect(_subscription);
    _subscription = {};
}

void MeasurementWebSocketService::_onMessage(const WebSocketMessage& message)
{
    if (const auto* displacement = std::get_if<DisplacementMessage>(&message)) {
        _chart.add(DisplacementUpdateData{displacement->telemetry});
    } else if (const auto* environment = std::get_if<EnvironmentalMessage>(&message)) {
        // Started, not awaited: the chart never waits for the store, whose failures
        // are its own (logged, reported false).
        launch(storeReading(EnvstatusRepository(_chart.storePaths()), _connection.device().state().deviceId,
                            environment->telemetry),
               QStringLiteral("EnvstatusRepository.insertRecord"));
        _chart.add(EnvironmentalUpdateData{environment->telemetry});
    }
}

}  // namespace client
