/*
 * Reads and saves device records in two forms: as a PlatformDevice, and as raw JSON that skips the
 * model in both directions. Both reads share devicePath and the same two layers, where the outer
 * method lets nullIfNotFound handle an unknown id and the inner one sends the request. A change
 * that must keep unmodelled fields has to use the JSON pair for the read and the save alike.
 */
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

// Throws for an unusable id; the callers run it inside the request, before anything is sent.
QString devicePath(const QString& deviceId)
{
    return QStringLiteral("/api/device/") + pathSegment(deviceId);
}
}  // namespace

QCoro::Task<std::optional<PlatformDevice>> DeviceService::getDevice(QString deviceId)
{
    auto request = [this, deviceId](RequestConfig config) { return _getDevice(deviceId, config); };
    co_return co_await nullIfNotFound<PlatformDevice>(std::move(request));
}

QCoro::Task<std::optional<PlatformDevice>> DeviceService::_getDevice(QString deviceId, RequestConfig config)
{
    const HttpReply reply = co_await _client.get(devicePath(deviceId), defaultHttpOptionsFromConfig(config));
    // An empty body ends here, so the model's reader is not asked to read a null.
    if (replyJson(reply).is_null())
        co_return std::nullopt;
    co_return readReply(reply, &PlatformDevice::fromJson);
}

QCoro::Task<std::optional<client::Json>> DeviceService::getDeviceJson(QString deviceId)
{
    auto request = [this, deviceId](RequestConfig config) { return _getDeviceJson(deviceId, config); };
    co_return co_await nullIfNotFound<client::Json>(std::move(request));
}

QCoro::Task<std::optional<client::Json>> DeviceService::_getDeviceJson(QString deviceId, RequestConfig config)
{
    const HttpReply reply = co_await _client.get(devicePath(deviceId), defaultHttpOptionsFromConfig(config));
    // Without this check the caller would get an optional that holds a JSON null, which tests as
    // present.
    if (replyJson(reply).is_null())
        co_return std::nullopt;
    // Returns a copy, as replyJson only refers into the reply, which ends with this coroutine.
    co_return replyJson(reply);
}

QCoro::Task<PlatformDevice> DeviceService::saveDevice(PlatformDevice device)
{
    // The parameter list stays empty because the path constant already carries the query.
    const HttpReply reply = co_await _client.post(QString::fromLatin1(kSaveDevicePath), device.toJson(), QueryParams(),
                                                  defaultHttpOptionsFromConfig(std::nullopt));
    co_return readReply(reply, &PlatformDevice::fromJson);
}

QCoro::Task<client::Json> DeviceService::saveDeviceJson(client::Json device)
{
    const HttpReply reply = co_await _client.post(QStringLiteral("/api/device"), std::move(device), QueryParams(),
                                                  defaultHttpOptionsFromConfig(std::nullopt));
    // Handed back without a model reader, so the record keeps whatever fields the reply had.
    co_return replyJson(reply);
}

}  // namespace cloud
