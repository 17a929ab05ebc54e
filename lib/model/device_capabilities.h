#pragma once

// What each instrument model can do: cameras, infrared fill lights, pan/tilt motors.
// A fixed table built into the program; lookups never fail (unknown models get the
// fallback values).

#include <QString>

#include <optional>
#include <vector>

namespace client {

struct DeviceSpec final {
    QString model;  // the key, upper case
    QString label;  // the display text, with dashes
    int cameraCount = 1;
    int lightCount = 4;
    bool rotatable = false;
    std::vector<int> availableMotors;  // 1 the vertical (tilt) motor, 2 the horizontal (pan) motor

    bool operator==(const DeviceSpec&) const = default;

    // The lookups upper-case the given text and compare it exactly with the keys:
    // no trimming, and labels ("T8-L") are not keys.
    [[nodiscard]] static std::optional<DeviceSpec> fromModel(const QString& model);
    [[nodiscard]] static bool isKnownModel(const QString& model);
    [[nodiscard]] static bool checkRotatable(const QString& model);         // false when unknown
    [[nodiscard]] static int getCameraCount(const QString& model);          // 1 when unknown
    [[nodiscard]] static int getLightCount(const QString& model);           // 4 when unknown
    [[nodiscard]] static std::vector<int> getAvailableMotors(const QString& model);  // none when unknown

    // Every row, in table order.
    [[nodiscard]] static const std::vector<DeviceSpec>& all();
};

}  // namespace client
