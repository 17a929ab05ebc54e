#pragma once

// The per-instrument connection set of an open home screen: the instrument holder,
// the target store with its holder, the connection holder, the chart holder and the
// two live-data services, made in that order and closed in the order of close().
// The home screen owns it; everything inside its page reaches the holders through
// it (sub-pages through scope()), and nothing but the home screen closes them.
// UI thread only.

#include "services/measurement_websocket_service.h"
#include "services/target_websocket_service.h"
#include "state/measurement_chart_bloc.h"
#include "ui/device_home/device_scope.h"

#include <QString>

#include <functional>
#include <memory>

namespace client {

class CloudTelemetrySubscriptions;
class M7TargetPanTilt;
class TargetRepository;

class DeviceConnectionSet final {
public:
    DeviceConnectionSet(AppServices& services, QString deviceId);
    // close() when not done yet.
    ~DeviceConnectionSet();
    DeviceConnectionSet(const DeviceConnectionSet&) = delete;
    DeviceConnectionSet& operator=(const DeviceConnectionSet&) = delete;

    // Makes the six in order; what a step throws leaves the ones before it made.
    void create(const QString& ipAddress, qint64 port);
    // Whether the five the page lends all exist.
    [[nodiscard]] bool isReady() const;

    // Disposes of the services, closes the holders, then stops a native sync and
    // closes the instrument's telemetry and environment databases. Idempotent.
    void close();

    [[nodiscard]] const QString& deviceId() const { return _deviceId; }
    [[nodiscard]] AppServices& services() { return _services; }
    // Null until made.
    [[nodiscard]] WyDeviceBloc* device() const { return _device.get(); }
    [[nodiscard]] TargetBloc* targets() const { return _targets.get(); }
    [[nodiscard]] WebSocketBloc* connection() const { return _connection.get(); }
    [[nodiscard]] MeasurementChartBloc* chart() const { return _chart.get(); }
    [[nodiscard]] MeasurementWebSocketService* measurementService() const { return _measurementService.get(); }

    // What sub-pages see; only once isReady().
    [[nodiscard]] DeviceScope scope();

private:
    AppServices& _services;
    QString _deviceId;
    bool _closed = false;
    std::unique_ptr<M7TargetPanTilt> _panTilt;
    std::unique_ptr<CloudTelemetrySubscriptions> _telemetry;
    std::unique_ptr<WyDeviceBloc> _device;
    std::unique_ptr<TargetRepository> _targetStore;
    std::unique_ptr<TargetBloc> _targets;
    std::unique_ptr<WebSocketBloc> _connection;
    std::unique_ptr<MeasurementChartBloc> _chart;
    std::unique_ptr<MeasurementWebSocketService> _measurementService;
    std::unique_ptr<TargetWebSocketService> _targetService;
};

}  // namespace client
