#pragma once

// The platform's device records by id. Holds only the client, which outlives it.

#include "base/json.h"
#include "cloud/model/platform_device.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace cloud {

class ThingsboardClient;
struct RequestConfig;

class DeviceService final {
public:
    explicit DeviceService(ThingsboardClient& client) : _client(client) {}

    // None when the platform does not know the id (404 or error code 32) or answers
    // without a body; every other failure, 403 included, is a ThingsboardError.
    [[nodiscard]] QCoro::Task<std::optional<PlatformDevice>> getDevice(QString deviceId);
    // The device as the platform stored it.
    [[nodiscard]] QCoro::Task<PlatformDevice> saveDevice(PlatformDevice device);

    // The record exactly as the platform sent it, for a change that must keep the
    // fields PlatformDevice does not model (version, owner, …); none as getDevice.
    [[nodiscard]] QCoro::Task<std::optional<client::Json>> getDeviceJson(QString deviceId);
    // Posts `device` as it stands, without query parameters; the reply's record. A
    // refusal (409 for a stale version included) is a ThingsboardError.
    [[nodiscard]] QCoro::Task<client::Json> saveDeviceJson(client::Json device);

private:
    [[nodiscard]] QCoro::Task<std::optional<PlatformDevice>> _getDevice(QString deviceId, RequestConfig config);
    [[nodiscard]] QCoro::Task<std::optional<client::Json>> _getDeviceJson(QString deviceId, RequestConfig config);

    ThingsboardClient& _client;
};

}  // namespace cloud
