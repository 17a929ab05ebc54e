/*
 * Merges cruise paths and points from two sources into one ordered map and answers the selector's
 * questions from it. Both add methods go through _pathEntry and _pointEntry, which find an entry
 * or append it, so an id appears once whichever source names it first. The free functions at the
 * end only read the map, and the nearest-point search relies on its insertion order.
 */
#include "model/cruise_point_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace client {

void CruisePointMap::addTarget(const Target& target)
{
    if (!target.cruisingPath)
        return;
    // The reference stays good for the rest of the method because only this path's points grow
    // from here on, not the list of paths.
    Path& path = _pathEntry(*target.cruisingPath);
    if (target.cruisingPoint)
        _pointEntry(path, *target.cruisingPoint);
    if (target.transitionRelation) {
        // Ids already present are not added again: point 1 with transitions 1 and 2 leaves the
        // points 1 and 2.
        for (qint64 pointId : *target.transitionRelation)
            _pointEntry(path, pointId);
    }
}

void CruisePointMap::addInstrumentPath(qint64 pathId, const QList<CruiseAnglePoint>& points)
{
    Path& path = _pathEntry(pathId);
    // The angle is overwritten, so a point known from a target gains one, and if an id occurs
    // twice in the list the later angle wins.
    for (const auto& point : points)
        _pointEntry(path, point.id).angle = point.angle;
}

// The pointer leads into the map's own list. Adding a path can move the entries, so it must not be
// kept across a later add.
const CruisePointMap::Path* CruisePointMap::path(qint64 pathId) const
{
    for (const auto& p : _paths) {
        if (p.id == pathId)
            return &p;
    }
    return nullptr;
}

std::optional<CruiseAngle> CruisePointMap::angle(qint64 pathId, qint64 pointId) const
{
    if (const Path* p = path(pathId)) {
        for (const auto& point : p->points) {
            if (point.id == pointId)
                return point.angle;
        }
    }
    return std::nullopt;
}

QList<qint64> CruisePointMap::sortedPathIds() const
{
    QList<qint64> ids;
    for (const auto& p : _paths)
        ids.append(p.id);
    // Only the copied ids are sorted. The stored order must stay as it is, since
    // nearestCruisePoint settles ties by it.
    std::sort(ids.begin(), ids.end());
    return ids;
}

QList<qint64> CruisePointMap::sortedPointIds(qint64 pathId) const
{
    QList<qint64> ids;
    if (const Path* p = path(pathId)) {
        for (const auto& point : p->points)
            ids.append(point.id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

CruisePointMap::Path& CruisePointMap::_pathEntry(qint64 pathId)
{
    for (auto& p : _paths) {
        if (p.id == pathId)
            return p;
    }
    // Appending may move the existing entries, which ends the life of references returned by
    // earlier calls.
    _paths.append(Path{pathId, {}});
    return _paths.last();
}

CruisePointMap::Point& CruisePointMap::_pointEntry(Path& path, qint64 pointId)
{
    for (auto& point : path.points) {
        if (point.id == pointId)
            return point;
    }
    path.points.append(Point{pointId, std::nullopt});
    return path.points.last();
}

CruiseSelectionValue shownCruiseSelection(const CruisePointMap& map, const CruiseSelectionValue& value)
{
    CruiseSelectionValue shown;
    const CruisePointMap::Path* path = value.pathId ? map.path(*value.pathId) : nullptr;
    if (!path)
        return shown;
    shown.pathId = path->id;
    if (value.pointId) {
        // An unknown point does not discard the path: with points 1 and 2 on path 3, the choice of
        // path 3 and point 9 is shown as path 3 without a point.
        const bool known = std::any_of(path->points.begin(), path->points.end(),
                                       [&](const CruisePointMap::Point& p) { return p.id == *value.pointId; });
        if (known)
            shown.pointId = value.pointId;
    }
    return shown;
}

bool hasUsableMotorAngle(const MotorAngles& angles, const QList<int>& availableMotors)
{
    return (availableMotors.contains(1) && angles.motor1) || (availableMotors.contains(2) && angles.motor2);
}

std::optional<CruiseSelectionValue> nearestCruisePoint(const CruisePointMap& map, const MotorAngles& angles,
                                                       const QList<int>& availableMotors)
{
    const bool use1 = availableMotors.contains(1) && angles.motor1;
    const bool use2 = availableMotors.contains(2) && angles.motor2;
    // With no motor to compare, each distance would stay 0 and the first point with an angle would
    // be picked for no reason.
    if (!use1 && !use2)
        return std::nullopt;
    double best = std::numeric_limits<double>::infinity();
    std::optional<CruiseSelectionValue> chosen;
    for (const auto& path : map.paths()) {
        for (const auto& point : path.points) {
            if (!point.angle)
                continue;
            double d = 0;
            if (use1)
                d += std::pow(point.angle->yAngle - *angles.motor1, 2);
            // Angles are compared as plain numbers. With motor 1 at 10 and motor 2 at 350, a point
            // at y 12 and x 5 scores 4 + 119025 = 119029, although 350 and 5 are only 15 degrees
            // apart on a circle.
            if (use2)
                d += std::pow(point.angle->xAngle - *angles.motor2, 2);
            // Strictly less: the first of equals stays, and NaN compares false.
            if (d < best) {
                best = d;
                chosen = CruiseSelectionValue{path.id, point.id};
            }
        }
    }
    return chosen;
}

double motorSpeedFromText(const QString& text)
{
    bool ok = false;
    const double speed = text.toDouble(&ok);
    return ok && std::isfinite(speed) ? speed : kDefaultMotorSpeed;
}

}  // namespace client
