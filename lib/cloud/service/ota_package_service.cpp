/*
 * Fetches one page of a device profile's firmware packages. The profile id and the package type go
 * into the path, and the page link supplies the query parameters.
 */
#include "cloud/service/ota_package_service.h"

#include "cloud/http_utils.h"
#include "cloud/service/entity_path.h"
#include "cloud/service/page_readers.h"
#include "cloud/service/reply_body.h"
#include "cloud/thingsboard_client.h"

namespace cloud {

QCoro::Task<PageData<OtaPackageInfo>> OtaPackageService::getOtaPackagesByDeviceProfileId(QString deviceProfileId,
                                                                                         PageLink pageLink)
{
    // The id is checked before the request, so an unusable one throws here. The type is a fixed
    // enum value and needs no encoding.
    const QString path = QStringLiteral("/api/otaPackages/") + pathSegment(deviceProfileId) + QLatin1Char('/')
        + toShortString(OtaPackageType::FIRMWARE);
    const HttpReply reply = co_await _client.get(path, defaultHttpOptionsFromConfig(std::nullopt),
                                                 pageLink.toQueryParameters());
    co_return readReply(reply, &parseOtaPackageInfoPageData);
}

}  // namespace cloud
