#pragma once

// The instrument's home screen ("device_overview", open_cloud_instrument.h) and its
// sub-pages as pushable screens, "device_home/<key>" for every row of its table, each
// made over the DeviceScope handed as the inputs' context.

#include "ui/shell/screen_factory.h"

namespace client {

class AppServices;

inline const QString kDeviceHomeScreenPrefix = QStringLiteral("device_home/");

[[nodiscard]] shell::AreaRoutes deviceHomeRoutes(AppServices& services);

}  // namespace client
