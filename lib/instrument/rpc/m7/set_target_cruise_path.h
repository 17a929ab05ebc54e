#pragma once

// The requests that change cruise paths. The instrument makes paths and points on
// demand, so placing nothing on a new path or point id creates it.

#include "base/json.h"
#include "instrument/rpc/m7/cruise_path.h"

#include <QList>
#include <QString>

#include <optional>

namespace client {

// Places targets on a path and point. "order" and "setting" are never filled and
// always go out as null; every key is written.
struct SetTargetCruisePath {
    int cruisingPath = 0;
    int cruisingPoint = 0;
    QList<QString> targets;
    std::optional<QString> basePointTarget;
    std::optional<FallbackForRef> fallbackFor;  // makes the path a fallback

    bool operator==(const SetTargetCruisePath&) const = default;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

// A point, or with no point the whole path. "targets" is never filled.
struct RemoveTargetCruisePath {
    int cruisingPath = 0;
    std::optional<int> cruisingPoint;

    bool operator==(const RemoveTargetCruisePath&) const = default;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

// One path's new order or on/off switch; the unset one goes out as null.
struct SetCruisePathConfigItem {
    int cruisingPath = 0;
    std::optional<int> order;
    std::optional<bool> enabled;

    bool operator==(const SetCruisePathConfigItem&) const = default;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

}  // namespace client
