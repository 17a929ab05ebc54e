#pragma once

// One instrument's state holders as a screen gets them, over the run's services and
// on their own store files, without a live connection: the test points the RPC client
// at its fake first. Members are open so tests reach the stores behind the holders.

#include "base/app_paths.h"
#include "base/network_settings.h"
#include "state/target_bloc.h"
#include "state/target_repository.h"
#include "state/wy_device_bloc.h"
#include "store/device_database.h"
#include "store/m7_target_pan_tilt.h"
#include "store/wy_device_repository.h"
#include "support/test_services.h"

namespace support {

struct DeviceHolders {
    DeviceHolders(TestServices& services, const QString& deviceId)
        : paths(services.roots()),
          database(paths),
          network(services->network().get()),
          repository(database, services->instrument(), paths, network, services.clock),
          device(deviceId, QStringLiteral("127.0.0.1"), repository, services->instrument()),
          panTilt(services->instrument()),
          store(device, services->instrument(), panTilt, paths, services.clock),
          bloc(store, services->instrument(), services.clock)
    {
    }

    client::AppPaths paths;
    client::DeviceDatabase database;
    client::NetworkSettings network;
    client::WyDeviceRepository repository;
    client::WyDeviceBloc device;
    client::M7TargetPanTilt panTilt;
    client::TargetRepository store;
    client::TargetBloc bloc;
};

}  // namespace support
