#pragma once

// The one writer of a "Measures" relation's additional information, which tells the
// platform which of a device's values become a point's readings. What it writes
// reads back unchanged through MonitoringPoint::loadDevicesFormMonitoringPoint.

#include "base/json.h"

#include <QString>
#include <QStringList>

namespace client {

enum class CoordinateSystem { local, global };

// "Local" / "Global", as the point's `coordinateSystem` attribute stores it.
[[nodiscard]] QString coordinateSystemName(CoordinateSystem system);

// True for the maker's camera instruments (the device type trimmed is a known model).
[[nodiscard]] bool isCameraInstrumentType(const QString& deviceType);

// A camera instrument: {"channel": {"key": targetId, "fields": codes, "prefix": "",
// "separator": "."}}, its "fields" an object {code + "3d": code, …} in the global
// system. Any other device: {"device": {"fields": codes}}.
[[nodiscard]] Json measuresAdditionalInfo(const QString& deviceType, CoordinateSystem system,
                                          const QString& targetId, const QStringList& fields);

}  // namespace client
