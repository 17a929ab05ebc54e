/*
 * Decides whether a platform device may become a saved instrument and stores its row.
 * storeCloudInstrument passes each device through acceptedCloudInstrument first, so the repository
 * receives only trimmed, accepted ids and a non-blank name.
 */
#include "view_models/office/cloud_instrument.h"

#include "services/device_discovery/discovered_device.h"
#include "store/wy_device_repository.h"

namespace client {

std::optional<CloudInstrument> acceptedCloudInstrument(CloudInstrument device, const AppPaths& paths)
{
    device.cloudId = device.cloudId.trimmed();
    device.serial = device.serial.trimmed();
    if (device.cloudId.isEmpty() || device.serial.isEmpty() || !isAcceptableDeviceId(device.serial))
        return std::nullopt;
    // The path itself is not needed; the call is made for the PathError it raises on a serial that
    // cannot name a database folder.
    try {
        (void)paths.getDatabasePath(device.serial);
    } catch (const PathError&) {
        return std::nullopt;
    }
    if (device.name.trimmed().isEmpty())
        device.name = device.serial;
    return device;
}

QCoro::Task<bool> storeCloudInstrument(WyDeviceRepository& repository, AppPaths paths, CloudInstrument device,
                                       SavedRowMode mode)
{
    const auto accepted = acceptedCloudInstrument(std::move(device), paths);
    if (!accepted)
        co_return false;
    if (mode == SavedRowMode::onlyWhenMissing) {
        const auto saved = co_await repository.getSavedDeviceById(accepted->serial);
        // An existing row counts as success although nothing is written.
        if (saved)
            co_return true;
    }
    // Only storeOrRefresh overwrites the name of an existing row.
    const bool rename = mode == SavedRowMode::storeOrRefresh;
    co_await repository.saveDevice(accepted->serial, accepted->cloudId, accepted->name, true, rename);
    co_return true;
}

}  // namespace client
