/*
 * Maps each scan answer to a fixed text for the log.
 */
#include "services/device_discovery/wifi_scanner.h"

namespace client {

QString canStartScanName(CanStartScan answer)
{
    switch (answer) {
    case CanStartScan::yes: return QStringLiteral("CanStartScan.yes");
    case CanStartScan::notSupported: return QStringLiteral("CanStartScan.notSupported");
    case CanStartScan::noLocationPermissionRequired: return QStringLiteral("CanStartScan.noLocationPermissionRequired");
    case CanStartScan::noLocationPermissionDenied: return QStringLiteral("CanStartScan.noLocationPermissionDenied");
    case CanStartScan::noLocationServiceDisabled: return QStringLiteral("CanStartScan.noLocationServiceDisabled");
    case CanStartScan::failed: return QStringLiteral("CanStartScan.failed");
    }
    // Reached only by a value outside the enumeration, such as one made by a cast. Leaving out a
    // default case lets the compiler warn when a new enumerator has no name here.
    return QStringLiteral("CanStartScan.failed");
}

}  // namespace client
