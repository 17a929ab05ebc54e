#pragma once

// One floor-plan image of a monitoring project, as it is stored inside the project's
// `floorPlans` attribute (a JSON array of these objects). Only a project's first plan
// is ever shown or used.

#include "base/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace client {

struct FloorPlan {
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> floorLevel;
    std::optional<QString> imageResourceId;
    // The path of the image's public link on the platform, put behind the platform's
    // base address (floorPlanImageUrl checks it first: it is outside data).
    std::optional<QString> publicLink;
    std::optional<int> imageWidth;  // pixels
    std::optional<int> imageHeight;
    std::optional<int> scale;
    std::optional<QString> unit;
    std::optional<int> displayOrder;

    bool operator==(const FloorPlan&) const = default;

    // Each key when present; absent or null leaves the field empty. A value of another
    // JSON kind (1.5 for `imageWidth`, a number for `name`) fails with JsonError.
    [[nodiscard]] static FloorPlan fromJson(const Json& map);
    // The ten keys in field order, empty ones as null.
    [[nodiscard]] Json toJson() const;

    // The size views fit the image to: both sides when both are at least 1, else none.
    [[nodiscard]] std::optional<std::pair<int, int>> imageSize() const;
};

// The plans as the `floorPlans` attribute stores them.
[[nodiscard]] Json floorPlansToJson(const QList<FloorPlan>& plans);

}  // namespace client
