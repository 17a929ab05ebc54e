/*
 * Forwards a found list to listeners unless dispose() has closed the stream.
 */
#include "services/device_discovery/discovery_service.h"

namespace client {

bool DiscoveryService::_emitDevices(const QList<DiscoveredDevice>& devices)
{
    if (_closed)
        return false;
    Q_EMIT deviceLists(devices);
    return true;
}

}  // namespace client
