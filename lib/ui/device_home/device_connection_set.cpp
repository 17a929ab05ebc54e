/*
 * Makes the objects behind one open instrument page and shuts them down again. create() builds
 * later objects from earlier ones, and the two services made last each join a holder to the
 * connection. close() starts with those services, then takes the connection, the holders and the
 * instrument's databases. It leaves the objects allocated, so pointers lent by the accessors last
 * until the set is destroyed.
 */
#include "ui/device_home/device_connection_set.h"

#include "base/app_paths.h"
#include "base/config/connectivity_monitor.h"
#include "base/log.h"
#include "base/user_text.h"
#include "instrument/live/cloud_telemetry_subscriptions.h"
#include "services/app_services.h"
#include "services/native_data.h"
#include "services/tb_client_service.h"
#include "state/target_bloc.h"
#include "state/target_repository.h"
#include "state/web_socket_bloc.h"
#include "state/wy_device_bloc.h"
#include "store/envstatus_repository.h"
#include "store/m7_target_pan_tilt.h"
#include "store/telemetry_repository.h"

namespace client {
DeviceConnectionSet::DeviceConnectionSet(AppServices& services, QString deviceId)
    : _services(services), _deviceId(std::move(deviceId))
{
}

DeviceConnectionSet::~DeviceConnectionSet()
{
    // Has to run while the members still exist. They are then destroyed in reverse declaration
    // order, from _targetService back to _panTilt, so users go before what they refer to.
    close();
}

void DeviceConnectionSet::create(const QString& ipAddress, qint64 port)
{
    WyApiClient& api = _services.instrument();
    _device = std::make_unique<WyDeviceBloc>(_deviceId, ipAddress, _services.deviceRepository(), api);
    _panTilt = std::make_unique<M7TargetPanTilt>(api);
    _targetStore = std::make_unique<TargetRepository>(*_device, api, *_panTilt, AppPaths(_services.roots()),
                                                      _services.clock());
    _targets = std::make_unique<TargetBloc>(*_targetStore, api, _services.clock());
    _telemetry = std::make_unique<CloudTelemetrySubscriptions>(_services.cloud());
    const WebSocketBloc::Links links{api,
                                     _services.tbClient(),
                                     _services.tbClient(),
                                     _services.cloud(),
                                     *_telemetry,
                                     _services.deviceRepository(),
                                     &_services.connectivity(),
                                     _services.transport(),
                                     _services.network(),
                                     _services.clock()};
    _connection = std::make_unique<WebSocketBloc>(*_device, ipAddress, port, links);
    _chart = std::make_unique<MeasurementChartBloc>(AppPaths(_services.roots()), _services.clock());
    _measurementService = std::make_unique<MeasurementWebSocketService>(*_chart, *_connection);
    _targetService = std::make_unique<TargetWebSocketService>(*_targets, *_connection);
}

bool DeviceConnectionSet::isReady() const
{
    // Stays true after close(), which resets no pointer.
    return _device && _targets && _connection && _chart && _measurementService;
}

DeviceScope DeviceConnectionSet::scope()
{
    return DeviceScope{_services, *_device, *_targets, *_connection};
}

void DeviceConnectionSet::close()
{
    if (_closed)
        return;
    // Set before the work, so a call to close() made from within one of these steps returns at
    // once.
    _closed = true;
    // The null tests cover a create() that threw part way or never ran; the sync stop and the
    // database closing below happen even then.
    if (_measurementService)
        _measurementService->dispose();
    if (_targetService)
        _targetService->dispose();
    if (_connection)
        _connection->close();
    if (_chart)
        _chart->close();
    if (_targets)
        _targets->close();
    if (_device)
        _device->close();
    sendSyncStop(_services.nativeData());
    const AppPaths paths(_services.roots());
    EnvstatusRepository(paths).closeDeviceDatabase(_deviceId);
    TelemetryRepository(paths).closeDeviceDatabase(_deviceId);
}

}  // namespace client
