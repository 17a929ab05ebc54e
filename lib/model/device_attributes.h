#pragma once

// An attribute reply or push, {"client": …, "shared": …}: the half the instrument
// reports about itself and the writable attribute set, merged into the one set the
// rest of the client works with.

#include "base/json.h"
#include "model/factory_calibration.h"
#include "model/wy_device_attribute.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace client {

// One camera's image settings.
struct DeviceClientIsp final {
    qint64 cameraId = 0;
    qint64 expTime = 20000;
    qint64 gain = 1024;

    bool operator==(const DeviceClientIsp&) const = default;

    [[nodiscard]] static DeviceClientIsp fromJson(const Json& object);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct DeviceClientAttributes final {
    QString deviceId;
    QString deviceName;
    QString model;
    QString wyDeviceStatus = QStringLiteral("2");  // kept only; the merge ignores it
    QString deviceStatus = QStringLiteral("2");    // kept only
    std::optional<CalibrationList> cameraFactoryCalibrations;
    QString currentFwTitle;
    QString currentFwVersion;
    std::optional<QString> rssi;
    std::optional<QString> signalQuality;
    std::optional<QString> sim;
    std::optional<std::vector<DeviceClientIsp>> isp;

    bool operator==(const DeviceClientAttributes&) const = default;

    // "deviceId" required; fails naming "DeviceClientAttributes".
    [[nodiscard]] static DeviceClientAttributes fromJson(const Json& object);
    [[nodiscard]] Json toJson() const;  // all twelve keys, absent ones null
    [[nodiscard]] QString toString() const;
};

struct DeviceAttributes final {
    DeviceClientAttributes client;
    WyDeviceAttribute shared;  // already merged

    bool operator==(const DeviceAttributes&) const = default;

    // Both halves must be objects. The merged set is the shared half with the
    // client's id, name, firmware and (when given) model, calibrations, signal
    // quality and SIM laid over it; the client's status texts do not enter it.
    [[nodiscard]] static DeviceAttributes fromJson(const Json& object);
    [[nodiscard]] QString toString() const;

    // The merge on its own, for callers holding both halves.
    [[nodiscard]] static WyDeviceAttribute merge(const DeviceClientAttributes& client, WyDeviceAttribute shared);
};

// Agree with operator== (calibration lists by identity).
[[nodiscard]] std::size_t qHash(const DeviceClientIsp& isp, std::size_t seed = 0);
[[nodiscard]] std::size_t qHash(const DeviceClientAttributes& attributes, std::size_t seed = 0);
[[nodiscard]] std::size_t qHash(const DeviceAttributes& attributes, std::size_t seed = 0);

}  // namespace client
