#pragma once

// The pan/tilt motor requests and the motor-angle reply. Motor 1 tilts (vertical
// angle), motor 2 pans (horizontal angle); angles in degrees.

#include "base/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace client {

struct WyMoveMotor {
    int motorId = 0;
    double angle = 0;  // degrees
    double vel = 0;    // the instrument's own speed unit, sent as given

    bool operator==(const WyMoveMotor&) const = default;

    [[nodiscard]] WyMoveMotor copyWithAngle(double newAngle) const;
    [[nodiscard]] Json toJson() const;  // angle and vel as reals
    [[nodiscard]] QString toString() const;
};

struct GetMotorAngleData {
    std::optional<double> motorId1Angle;  // tilt
    std::optional<double> motorId2Angle;  // pan

    bool operator==(const GetMotorAngleData&) const = default;

    [[nodiscard]] static GetMotorAngleData fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct GetMotorAngleResponse {
    QString code;
    QString msg;
    GetMotorAngleData data;

    bool operator==(const GetMotorAngleResponse&) const = default;

    [[nodiscard]] static GetMotorAngleResponse fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

// Never given a motor: {"motorId": null} restarts the controller as a whole.
struct RebootMotor {
    std::optional<int> motorId;

    bool operator==(const RebootMotor&) const = default;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct SetTargetRoleTarget {
    QString targetId;
    QString role;  // "MP", "RP" or "CP", as stored on the target
    std::optional<QString> linkId;

    bool operator==(const SetTargetRoleTarget&) const = default;

    [[nodiscard]] Json toJson() const;  // linkId null when unset
    [[nodiscard]] QString toString() const;
};

// The angle the instrument is sent: taken into [0, 360), -0 as 0. None for an angle
// that is not a finite number.
[[nodiscard]] std::optional<double> normalizeMotorAngle(double angle);

}  // namespace client
