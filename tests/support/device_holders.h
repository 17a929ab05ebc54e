#pragma once

// One instrument's state holders as a screen gets them, over the run's services and
// on their own store files, without a live connection: the test points the RPC client
// at its fake first. Members are open so tests reach the stores behind the holders.

#include "client/common/app_paths.h"
#include "client/common/network_settings.h"
#include "client/bloc/target_bloc.h"
#include "client/bloc/wy_device_bloc.h"
#include "client/repository/device_database.h"
#include "client/repository/m7_target_pan_tilt.h"
#include "client/repository/target_repository.h"
#include "client/repository/wy_device_repository.h"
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
