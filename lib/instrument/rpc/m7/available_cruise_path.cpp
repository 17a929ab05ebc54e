/*
 * Converts a nested reply: the response holds the path data, that holds paths, and each path holds
 * points. Reading goes down through value_json::readList, which calls the fromJson of each
 * element, and writing comes back up through value_json::list and toJson. The form of fallbackFor
 * is left to readFallbackFor and fallbackForJson.
 */
#include "instrument/rpc/m7/available_cruise_path.h"

#include "base/text_form.h"
#include "instrument/rpc/common/value_json.h"

namespace client {

AvailableCruisePoint AvailableCruisePoint::fromJson(const Json& json)
{
    json::expectObject(json, "available cruise point");
    // Filled by position. id and targetCount are both ints, so swapping them would compile and
    // exchange their values.
    return {json::readWholeInt(json, "id"), json::read<bool>(json, "isPlaceholder"),
            json::readWholeInt(json, "targetCount")};
}

Json AvailableCruisePoint::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["isPlaceholder"] = isPlaceholder;
    j["targetCount"] = targetCount;
    return j;
}

QString AvailableCruisePoint::toString() const
{
    return TextForm(QStringLiteral("AvailableCruisePoint"))
        .add("id", id)
        .add("isPlaceholder", isPlaceholder)
        .add("targetCount", targetCount)
        .text();
}

AvailableCruisePath AvailableCruisePath::fromJson(const Json& json)
{
    json::expectObject(json, "available cruise path");
    AvailableCruisePath p;
    p.enabled = json::read<bool>(json, "enabled");
    p.id = json::readWholeInt(json, "id");
    p.fallbackFor = readFallbackFor(json);
    p.nextPointId = json::readWholeInt(json, "nextPointId");
    // A point that is not a map is reported by its place, "points[0]" for the first. An empty list
    // is accepted.
    p.points = value_json::readList<AvailableCruisePoint>(json, "points");
    return p;
}

Json AvailableCruisePath::toJson() const
{
    Json j = Json::object();
    j["enabled"] = enabled;
    j["id"] = id;
    // The key is set even without a fallback; fallbackForJson decides what stands for none.
    j["fallbackFor"] = fallbackForJson(fallbackFor);
    j["nextPointId"] = nextPointId;
    j["points"] = value_json::list(points);
    return j;
}

QString AvailableCruisePath::toString() const
{
    // fallbackFor is tested before use, because calling toString through an empty optional is
    // undefined behaviour.
    return TextForm(QStringLiteral("AvailableCruisePath"))
        .add("enabled", enabled)
        .add("id", id)
        .add("fallbackFor", fallbackFor ? fallbackFor->toString() : QStringLiteral("null"))
        .add("nextPointId", nextPointId)
        .add("points", listText(points))
        .text();
}

AvailableCruisePathData AvailableCruisePathData::fromJson(const Json& json)
{
    json::expectObject(json, "available cruise paths");
    // Each path reads its own points in turn, so a single bad point makes the whole conversion
    // fail.
    return {json::readWholeInt(json, "nextPathId"), value_json::readList<AvailableCruisePath>(json, "paths")};
}

Json AvailableCruisePathData::toJson() const
{
    Json j = Json::object();
    j["nextPathId"] = nextPathId;
    j["paths"] = value_json::list(paths);
    return j;
}

QString AvailableCruisePathData::toString() const
{
    return TextForm(QStringLiteral("AvailableCruisePathData"))
        .add("nextPathId", nextPathId)
        .add("paths", listText(paths))
        .text();
}

GetAvailableCruisePathOptionsResponse GetAvailableCruisePathOptionsResponse::fromJson(const Json& json)
{
    json::expectObject(json, "reply");
    // code is read but not judged. Since data must be a map, a reply without one throws here, and
    // its code and msg do not reach the caller through this type.
    return {json::read<QString>(json, "code"), json::read<QString>(json, "msg"),
            AvailableCruisePathData::fromJson(json::readObject(json, "data"))};
}

Json GetAvailableCruisePathOptionsResponse::toJson() const
{
    Json j = Json::object();
    j["code"] = str(code);
    j["msg"] = str(msg);
    j["data"] = data.toJson();
    return j;
}

QString GetAvailableCruisePathOptionsResponse::toString() const
{
    return TextForm(QStringLiteral("GetAvailableCruisePathOptionsResponse"))
        .add("code", code)
        .add("msg", msg)
        .add("data", data.toString())
        .text();
}

}  // namespace client
