/*
 * Picks the devices that match a search text, keeping their order.
 */
#include "ui/discovery/device_search.h"

namespace client {

QList<DiscoveredDevice> filterDevices(const QList<DiscoveredDevice>& devices, const QString& query)
{
    if (query.isEmpty())
        return devices;
    const QString needle = query.toLower();
    QList<DiscoveredDevice> kept;
    for (const DiscoveredDevice& device : devices) {
        const QString haystack = device.name.value_or(device.id) + device.ipAddress.value_or(QString()) + device.id
                               + device.model.value_or(QString());
        if (haystack.toLower().contains(needle))
            kept.append(device);
    }
    return kept;
}

}  // namespace client
