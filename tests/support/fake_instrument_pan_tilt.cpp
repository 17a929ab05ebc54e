// The fake instrument's motor, target-role, cruise-path and 720-view calls.

#include "support/fake_instrument.h"

#include <algorithm>

namespace support {

using client::Json;

namespace {

// The result points into the array itself, so callers can edit the item in place, but a later
// push_back on the same array may leave the pointer dangling. Ids are compared as JSON values: the
// number 1 does not match the string "1".
Json* findById(Json& items, const Json& id)
{
    for (auto& item : items) {
        if (item.value("id", Json()) == id)
            return &item;
    }
    return nullptr;
}

// One above the highest id in use, so gaps are not refilled: ids 1 and 3 give 4. An empty list
// gives 0, and an item without an id counts as 0.
int nextId(const Json& items)
{
    int next = 0;
    for (const auto& item : items)
        next = std::max(next, item.value("id", 0) + 1);
    return next;
}

}  // namespace

// The handlers share motorAngles and cruisePaths through this, so what one call stores the next
// one reports: an angle set by wyMoveMotor shows up in getMotorAngle and in the cruise points
// created afterwards.
void FakeInstrument::_installCannedPanTilt()
{
    auto& h = _cannedHandlers;
    auto done = [this](const RpcCall&) { return ok(); };
    h.insert(QStringLiteral("getMotorAngle"), [this](const RpcCall&) { return ok(motorAngles); });
    h.insert(QStringLiteral("wyMoveMotor"), [this](const RpcCall& c) {
        // The id must be the JSON number 1 or 2; a missing id becomes null and is refused along
        // with the rest.
        const Json motor = c.params.value("motorId", Json());
        if (motor != Json(1) && motor != Json(2))
            return refusal("400", QStringLiteral("no such motor"));
        // dump() turns the id into key text, so motor 1 writes "motorId1Angle". The angle is
        // stored as given, not added to the old one, and a missing angle means 0.
        motorAngles["motorId" + motor.dump() + "Angle"] = c.params.value("angle", 0.0);
        return ok();
    });
    h.insert(QStringLiteral("wySetZeroPointMotor"), [this](const RpcCall& c) {
        // Here motorId is a list, unlike the single number wyMoveMotor takes; without it no angle
        // changes.
        for (const auto& motor : c.params.value("motorId", Json::array()))
            motorAngles["motorId" + motor.dump() + "Angle"] = 0.0;
        return ok();
    });
    for (const char* method : {"rebootMotor", "setTargetRole"})
        h.insert(QLatin1String(method), done);
    h.insert(QStringLiteral("getCruisePaths"), [this](const RpcCall&) { return ok(cruisePaths); });
    h.insert(QStringLiteral("getAvailableCruisePathOptions"), [this](const RpcCall&) {
        Json paths = Json::array();
        for (const auto& path : cruisePaths) {
            const Json pathPoints = path.value("cruisePoints", Json::array());
            Json points = Json::array();
            for (const auto& point : pathPoints) {
                // The count serves twice: a point that holds no targets is reported as a
                // placeholder with targetCount 0.
                const auto count = point.value("targets", Json::array()).size();
                points.push_back({{"id", point.value("id", Json())}, {"isPlaceholder", count == 0}, {"targetCount", count}});
            }
            // nextPointId is worked out per path, as point ids are unique only within their path:
            // points 1 and 2 give 3, and a path without points gives 0.
            paths.push_back({{"enabled", path.value("enabled", true)},
                             {"id", path.value("id", Json())},
                             {"fallbackFor", path.value("fallbackFor", Json())},
                             {"nextPointId", nextId(pathPoints)},
                             {"points", points}});
        }
        return ok({{"nextPathId", nextId(cruisePaths)}, {"paths", paths}});
    });
    // Paths and points come into being when something is placed on them.
    h.insert(QStringLiteral("setTargetCruisePath"), [this](const RpcCall& c) {
        const Json pathId = c.params.value("cruisingPath", Json());
        const Json pointId = c.params.value("cruisingPoint", Json());
        Json* path = findById(cruisePaths, pathId);
        if (!path) {
            // The order is the number of paths before the insertion, so the first path gets 0 and
            // a new one sorts after the others when those are numbered without gaps.
            cruisePaths.push_back({{"id", pathId},
                                   {"enabled", true},
                                   {"order", cruisePaths.size()},
                                   {"fallbackFor", c.params.value("fallbackFor", Json())},
                                   {"cruisePoints", Json::array()}});
            // The pointer is taken again after push_back, because growing the array may move its
            // elements. The same holds for the point below.
            path = &cruisePaths.back();
        }
        Json* point = findById((*path)["cruisePoints"], pointId);
        // A new point records where the motors stand now, x from motor 2 and y from motor 1: after
        // motor 2 was moved to 30, its xAngle is 30. A point that already exists keeps its angles.
        if (!point) {
            (*path)["cruisePoints"].push_back({{"id", pointId},
                                               {"targets", Json::array()},
                                               {"transitionTarget", nullptr},
                                               {"xAngle", motorAngles["motorId2Angle"]},
                                               {"yAngle", motorAngles["motorId1Angle"]},
                                               {"basePointTarget", nullptr},
                                               {"setting", nullptr}});
            point = &(*path)["cruisePoints"].back();
        }
        // Targets are added to those already at the point; nothing is replaced or taken off
        // another point.
        for (const auto& target : c.params.value("targets", Json::array()))
            (*point)["targets"].push_back(target);
        // An absent or null base point target leaves the stored one as it was, so this call cannot
        // clear it.
        if (c.params.contains("basePointTarget") && !c.params["basePointTarget"].is_null())
            (*point)["basePointTarget"] = c.params["basePointTarget"];
        return ok();
    });
    // Without a cruisingPoint the whole path goes; with one, just that point goes and the path
    // stays, even when it has no points left. Unknown ids change nothing and still get ok, and the
    // remaining ids are not renumbered.
    h.insert(QStringLiteral("removeTargetCruisePath"), [this](const RpcCall& c) {
        const Json pathId = c.params.value("cruisingPath", Json());
        const Json pointId = c.params.value("cruisingPoint", Json());
        Json kept = Json::array();
        // Each path is a copy that is edited and collected in kept; cruisePaths is replaced after
        // the loop, so it does not change while it is being walked.
        for (auto path : cruisePaths) {
            if (path["id"] == pathId) {
                if (pointId.is_null())
                    continue;
                Json points = Json::array();
                for (const auto& point : path["cruisePoints"]) {
                    if (point["id"] != pointId)
                        points.push_back(point);
                }
                path["cruisePoints"] = points;
            }
            kept.push_back(path);
        }
        cruisePaths = kept;
        return ok();
    });
    h.insert(QStringLiteral("setCruisePathConfig"), [this](const RpcCall& c) {
        if (!c.params.is_array())
            return refusal("400", QStringLiteral("params must be a list"));
        // Entries for unknown paths are skipped, and a null or absent key keeps its old value:
        // {"cruisingPath": 1, "order": null, "enabled": false} disables path 1 and leaves its
        // order.
        for (const auto& item : c.params) {
            if (Json* path = findById(cruisePaths, item.value("cruisingPath", Json()))) {
                for (const char* key : {"order", "enabled"}) {
                    if (item.contains(key) && !item[key].is_null())
                        (*path)[key] = item[key];
                }
            }
        }
        return ok();
    });
    // Nothing is calculated: the reply is an empty object whatever the parameters.
    h.insert(QStringLiteral("wyCalculateRefTargets720View"), [this](const RpcCall&) { return ok(Json::object()); });
}

}  // namespace support
