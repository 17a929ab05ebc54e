#include "cloud/service/device_service.h"

#include "cloud/http_utils.h"
#include "cloud/service/entity_path.h"
#include "cloud/service/reply_body.h"
#include "cloud/thingsboard_client.h"

namespace cloud {

namespace {
// The save names these keys bare, without "=" or a value; query parameters always
// carry a value, so the keys ride in the path.
constexpr char kSaveDevicePath[] = "/api/device?accessToken&entityGroupId&entityGroupIds";
}  // namespace

QCoro::Task<std::optional<PlatformDevice>> DeviceService::getDevice(QString deviceId)
{
    auto request = [this, deviceId](RequestConfig config) { return _getDevice(deviceId, config); };
    co_return co_await nullIfNotFound<PlatformDevice>(std::move(request));
}

QCoro::Task<std::optional<PlatformDevice>> DeviceService::_getDevice(QString deviceId, RequestConfig config)
{
    const QString path = QStringLiteral("/api/device/") + pathSegment(deviceId);
    const HttpReply reply = co_await _client.get(path, defaultHttpOptionsFromConfig(config));
    if (replyJson(reply).is_null())
        co_return std::nullopt;
    co_return readReply(reply, &PlatformDevice::fromJson);
}

QCoro::Task<PlatformDevice> DeviceService::saveDevice(PlatformDevice device)
{
    const HttpReply reply = co_await _client.post(QString::fromLatin1(kSaveDevicePath), device.toJson(), QueryParams(),
                                                  defaultHttpOptionsFromConfig(std::nullopt));
    co_return readReply(reply, &PlatformDevice::fromJson);
}

}  // namespace cloud
