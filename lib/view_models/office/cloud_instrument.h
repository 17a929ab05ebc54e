#pragma once

// A platform device opened as an instrument: its saved-instrument row, under the
// serial (the device's `deviceId` attribute) with the platform's id as the cloud id
// the RPC relay uses. Each screen that opens one names how an existing row is treated.
// The relay target and the home screen push are ui/device_home/open_cloud_instrument.h's.

#include "base/app_paths.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace client {

class WyDeviceRepository;

enum class SavedRowMode {
    keepName,         // a new row, or an existing one's cloud id and last sighting; its name stays
    onlyWhenMissing,  // a new row only; an existing row is left as it is
    storeOrRefresh,   // a new row, or an existing one's cloud id, last sighting and name
};

struct CloudInstrument {
    QString cloudId;  // the platform device's id
    QString serial;   // its `deviceId` attribute
    QString name;     // what a new row is called (the serial when blank)

    bool operator==(const CloudInstrument&) const = default;
};

// The instrument with both ids trimmed, or none when the cloud id is empty or the
// serial may not become a saved row: empty, failing the discovery id check, or
// naming a database folder outside the databases root ("", ".", "..").
[[nodiscard]] std::optional<CloudInstrument> acceptedCloudInstrument(CloudInstrument device, const AppPaths& paths);

// Stores the accepted instrument as `mode` says; false, storing nothing, for one that
// is not accepted. A new row gets the store's default address and port. The store's
// failures raise.
[[nodiscard]] QCoro::Task<bool> storeCloudInstrument(WyDeviceRepository& repository, AppPaths paths,
                                                     CloudInstrument device, SavedRowMode mode);

}  // namespace client
