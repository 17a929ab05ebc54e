/*
 * Maps a stored floor plan to and from JSON, field by field, and derives the image size that views
 * can use. Every field is optional: reading leaves missing ones empty, and writing goes through
 * two small helpers that turn empty ones back into null. A list of plans is written by calling the
 * same toJson for each plan.
 */
#include "model/floor_plan.h"

namespace client {

namespace {

void putText(Json& out, const char* key, const std::optional<QString>& value)
{
    // Assigning null creates the key as well, so the output has the same keys whichever fields are
    // set. Reading it back gives empty fields again.
    out[key] = value ? Json(str(*value)) : Json(nullptr);
}

void putInt(Json& out, const char* key, const std::optional<int>& value)
{
    out[key] = value ? Json(*value) : Json(nullptr);
}

}  // namespace

FloorPlan FloorPlan::fromJson(const Json& map)
{
    json::expectObject(map, "floor plan");
    FloorPlan plan;
    plan.id = json::readOpt<QString>(map, "id");
    plan.name = json::readOpt<QString>(map, "name");
    plan.floorLevel = json::readOpt<QString>(map, "floorLevel");
    plan.imageResourceId = json::readOpt<QString>(map, "imageResourceId");
    plan.publicLink = json::readOpt<QString>(map, "publicLink");
    plan.imageWidth = json::readOpt<int>(map, "imageWidth");
    plan.imageHeight = json::readOpt<int>(map, "imageHeight");
    plan.scale = json::readOpt<int>(map, "scale");
    plan.unit = json::readOpt<QString>(map, "unit");
    plan.displayOrder = json::readOpt<int>(map, "displayOrder");
    return plan;
}

Json FloorPlan::toJson() const
{
    Json out = Json::object();
    putText(out, "id", id);
    putText(out, "name", name);
    putText(out, "floorLevel", floorLevel);
    putText(out, "imageResourceId", imageResourceId);
    putText(out, "publicLink", publicLink);
    putInt(out, "imageWidth", imageWidth);
    putInt(out, "imageHeight", imageHeight);
    putInt(out, "scale", scale);
    putText(out, "unit", unit);
    putInt(out, "displayOrder", displayOrder);
    return out;
}

std::optional<std::pair<int, int>> FloorPlan::imageSize() const
{
    // One usable side is not enough: 800 by 0, or 800 with no height, gives no size. This keeps
    // zero and negative sides, which fromJson lets through, out of ratio calculations.
    if (imageWidth && imageHeight && *imageWidth >= 1 && *imageHeight >= 1)
        return std::pair{*imageWidth, *imageHeight};
    return std::nullopt;
}

Json floorPlansToJson(const QList<FloorPlan>& plans)
{
    Json out = Json::array();
    // Keeps the order of the plans, which decides which one is first; an empty list gives [] and
    // not null.
    for (const auto& plan : plans)
        out.push_back(plan.toJson());
    return out;
}

}  // namespace client
