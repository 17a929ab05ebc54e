#pragma once

// Cruise paths of a rotatable instrument: ordered runs of points, each a pair of
// motor angles at which the instrument stops and measures its targets. The
// instrument owns the paths and their ids.
//
// Reading: required members absent, null or of another kind fail the whole read;
// whole numbers take any JSON number and keep the integer part.

#include "base/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace client {

// The path, or the one point of it, that a fallback path stands in for.
struct FallbackForRef {
    int pathId = 0;
    std::optional<int> pointId;  // none: the whole path

    bool operator==(const FallbackForRef&) const = default;

    [[nodiscard]] QString toString() const;
};

// "fallbackFor" has two forms: a bare path number, or {"pathId", "pointId"}.
// Reading the member: absent or null gives none; a text, list or truth value fails
// with "Unsupported fallbackFor: <value>".
[[nodiscard]] std::optional<FallbackForRef> readFallbackFor(const Json& object);
// None as null, a whole path as its number, a point as the object.
[[nodiscard]] Json fallbackForJson(const std::optional<FallbackForRef>& ref);

struct CruisePointSetting {
    int pwm = 0;  // fill-light PWM
    int brightnessThreshold = 0;
    std::optional<int> measurementTimeout;
    std::optional<int> gainX;
    std::optional<int> gainY;

    bool operator==(const CruisePointSetting&) const = default;

    [[nodiscard]] static CruisePointSetting fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;  // all five keys, unset as null
    [[nodiscard]] QString toString() const;
};

struct CruisePoint {
    int id = 0;  // within its path
    QList<QString> targets;
    std::optional<QString> transitionTarget;
    double xAngle = 0;  // pan, motor 2
    double yAngle = 0;  // tilt, motor 1
    std::optional<QString> basePointTarget;
    std::optional<CruisePointSetting> setting;

    bool operator==(const CruisePoint&) const = default;

    [[nodiscard]] static CruisePoint fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;  // all seven keys, unset as null
    [[nodiscard]] QString toString() const;
};

struct CruisePath {
    int id = 0;
    bool enabled = false;
    int order = 0;  // absent or null reads as 0
    std::optional<FallbackForRef> fallbackFor;
    QList<CruisePoint> cruisePoints;

    bool operator==(const CruisePath&) const = default;

    [[nodiscard]] static CruisePath fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

// The params of "getCruisePaths": the targets are never asked for.
struct GetCruisePaths {
    bool includeTargets = false;

    bool operator==(const GetCruisePaths&) const = default;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct GetCruisePathsResponse {
    QString code;
    QString msg;
    QList<CruisePath> data;

    bool operator==(const GetCruisePathsResponse&) const = default;

    [[nodiscard]] static GetCruisePathsResponse fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

}  // namespace client
