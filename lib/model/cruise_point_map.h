#pragma once

// The cruise paths and points a motorised instrument offers for choosing, merged
// from its targets' places and from the instrument's own paths, and the rules the
// cruise point selector decides by: which choice is shown, which point the head is
// nearest to, and the speed a move goes at. Pure values, no I/O.
//
// Order matters: paths keep the order in which they were first met, and so do the
// points of a path. Setting a known point again replaces its angle in place.

#include "model/target.h"

#include <QList>
#include <QString>

#include <optional>

namespace client {

// A choice of path and point, as the selector's host keeps it.
struct CruiseSelectionValue final {
    std::optional<qint64> pathId;
    std::optional<qint64> pointId;

    bool operator==(const CruiseSelectionValue&) const = default;
};

// The head's angles at a cruise point, in degrees as the instrument gives them.
struct CruiseAngle final {
    double xAngle = 0;  // pan, motor 2
    double yAngle = 0;  // tilt, motor 1

    bool operator==(const CruiseAngle&) const = default;
};

// One point of an instrument path, in reply order.
struct CruiseAnglePoint final {
    qint64 id = 0;
    CruiseAngle angle;
};

class CruisePointMap final {
public:
    struct Point {
        qint64 id = 0;
        std::optional<CruiseAngle> angle;  // none: known only from a target
        bool operator==(const Point&) const = default;
    };
    struct Path {
        qint64 id = 0;
        QList<Point> points;  // in order of first appearance
        bool operator==(const Path&) const = default;
    };

    bool operator==(const CruisePointMap&) const = default;

    // A target's path, its point and then its transition points, none of them with
    // an angle; a known key keeps what it has. A target without a path adds nothing.
    void addTarget(const Target& target);
    // An instrument path: added when new, then each point set with its angle.
    void addInstrumentPath(qint64 pathId, const QList<CruiseAnglePoint>& points);

    [[nodiscard]] const QList<Path>& paths() const { return _paths; }
    [[nodiscard]] const Path* path(qint64 pathId) const;
    // None for an unknown point and for a point without angle.
    [[nodiscard]] std::optional<CruiseAngle> angle(qint64 pathId, qint64 pointId) const;

    // Ascending, as the dropdowns list them.
    [[nodiscard]] QList<qint64> sortedPathIds() const;
    [[nodiscard]] QList<qint64> sortedPointIds(qint64 pathId) const;

private:
    Path& _pathEntry(qint64 pathId);
    static Point& _pointEntry(Path& path, qint64 pointId);

    QList<Path> _paths;
};

// What the card shows for the host's value: the path when it is known, the point
// when its path is shown and knows it; none otherwise.
[[nodiscard]] CruiseSelectionValue shownCruiseSelection(const CruisePointMap& map, const CruiseSelectionValue& value);

// The head's reading: motor 1 tilts, motor 2 pans; none for a motor not reported.
struct MotorAngles final {
    std::optional<double> motor1;
    std::optional<double> motor2;
};

// True when one of the instrument's motors has a reading to match points by.
[[nodiscard]] bool hasUsableMotorAngle(const MotorAngles& angles, const QList<int>& availableMotors);

// The point with the least squared angle difference over the usable motors: the
// first met in the map's order on a tie, never a point without angle, never a
// distance that is not a number. No wrap-around at 360. None when nothing qualifies.
[[nodiscard]] std::optional<CruiseSelectionValue> nearestCruisePoint(const CruisePointMap& map,
                                                                     const MotorAngles& angles,
                                                                     const QList<int>& availableMotors);

inline constexpr double kDefaultMotorSpeed = 20;

// The speed field's text as a finite real; kDefaultMotorSpeed for anything else
// ("", letters, "NaN", "Infinity"), which could not go out as JSON.
[[nodiscard]] double motorSpeedFromText(const QString& text);

}  // namespace client
