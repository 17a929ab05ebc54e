#pragma once

// The discovery page's search: a device stays when the lower-cased run of its display
// name, address, id and model, joined without separators, contains the lower-cased
// query (untrimmed, so a query may span two fields). An empty query keeps everything.

#include "services/device_discovery/discovered_device.h"

#include <QList>
#include <QString>

namespace client {

[[nodiscard]] QList<DiscoveredDevice> filterDevices(const QList<DiscoveredDevice>& devices, const QString& query);

}  // namespace client
