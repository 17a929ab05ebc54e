#pragma once

// The instrument's working state and its one-character wire codes.

#include <QString>

namespace client {

class WyDeviceStatus final {
public:
    enum Value { idle, initializing, measuring, testing, accuracyCalibration };

    constexpr WyDeviceStatus() = default;
    constexpr WyDeviceStatus(Value value) : _value(value) {}  // NOLINT: implicit, like the enum it wraps

    constexpr operator Value() const { return _value; }  // NOLINT: switch and compare as the enum
    [[nodiscard]] constexpr Value value() const { return _value; }

    // "0" initializing, "1" measuring, "2" idle, "3" testing, "4" accuracyCalibration;
    // every other text gives idle. Exact: no trimming, no number parsing.
    [[nodiscard]] static WyDeviceStatus fromJson(const QString& code);
    [[nodiscard]] QString toJson() const;
    [[nodiscard]] QString toString() const;  // "WyDeviceStatus.idle"

private:
    Value _value = idle;
};

}  // namespace client
