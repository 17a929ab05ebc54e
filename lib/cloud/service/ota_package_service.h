#pragma once

// Firmware packages of a device profile. Holds only the client, which outlives it.

#include "cloud/model/ota_package_info.h"
#include "cloud/model/page_data.h"
#include "cloud/model/page_link.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace cloud {

class ThingsboardClient;

class OtaPackageService final {
public:
    explicit OtaPackageService(ThingsboardClient& client) : _client(client) {}

    // Always firmware packages: the path ends in "/FIRMWARE".
    [[nodiscard]] QCoro::Task<PageData<OtaPackageInfo>> getOtaPackagesByDeviceProfileId(QString deviceProfileId,
                                                                                        PageLink pageLink);

private:
    ThingsboardClient& _client;
};

}  // namespace cloud
