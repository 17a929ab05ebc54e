// The rules of the cruise point selector without widgets: how the path map is
// merged and ordered, what the card shows for a host value, which point is nearest
// and the speed a move goes at.

#include "model/cruise_point_map.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using client::CruiseAngle;
using client::CruiseAnglePoint;
using client::CruisePointMap;
using client::CruiseSelectionValue;
using client::MotorAngles;
using client::Target;

// Stands in for an angle that cannot be compared. Every ordering comparison with NaN is false.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The parts of a Target that these tests set. The optionals keep "not given" apart from id 0.
struct TargetPlace {
    std::optional<qint64> path;
    std::optional<qint64> point;
    std::optional<std::vector<qint64>> transitions;
};

// One path of the instrument's reply: its id and its points with their angles, in reply order.
struct InstrumentPath {
    qint64 id;
    QList<CruiseAnglePoint> points;
};

// Adds all targets before the reply. The order is part of what is tested: the map keeps first
// appearances, so swapping the loops would change the expected results.
CruisePointMap build(const QList<TargetPlace>& targets, const QList<InstrumentPath>& reply)
{
    CruisePointMap map;
    for (const auto& place : targets) {
        Target t;
        t.cruisingPath = place.path;
        t.cruisingPoint = place.point;
        t.transitionRelation = place.transitions;
        map.addTarget(t);
    }
    for (const auto& path : reply)
        map.addInstrumentPath(path.id, path.points);
    return map;
}

// "path:point point* ..." with a star on the points that have an angle.
QString orderOf(const CruisePointMap& map)
{
    // Puts the whole map into one string, so a single comparison covers path order, point order
    // and which points got an angle. A path without points ends in its colon, as in "5:".
    QStringList paths;
    for (const auto& path : map.paths()) {
        QStringList points;
        for (const auto& point : path.points)
            points << QString::number(point.id) + (point.angle ? QStringLiteral("*") : QString());
        paths << QString::number(path.id) + QLatin1Char(':') + points.join(QLatin1Char(' '));
    }
    return paths.join(QStringLiteral(" | "));
}

// Targets and reply as input, and the map they give in the notation of orderOf().
struct OrderRow {
    const char* name;
    QList<TargetPlace> targets;
    QList<InstrumentPath> reply;
    QString expected;
};

class PathMapOrder : public testing::TestWithParam<OrderRow> {};

TEST_P(PathMapOrder, TargetsFirstThenTheReplyInFirstAppearance)
{
    const OrderRow& r = GetParam();
    EXPECT_EQ(orderOf(build(r.targets, r.reply)), r.expected);
}

// In "replacedValueKeepsItsPlace" the target gives "4:7 2". The reply then appends path 1, fills
// in the angles of 2 and 7 where they stand and appends 5, which makes "4:7* 2* 5* | 1:1*". In
// "pointThenTransitionsNoRepeats" path 9 takes point 3, then 1; the repeated 3 and the second
// target's 1 add nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, PathMapOrder,
    testing::Values(
        OrderRow{"empty", {}, {}, ""},
        OrderRow{"targetWithoutPathAddsNothing", {{std::nullopt, 3, std::vector<qint64>{4}}}, {}, ""},
        OrderRow{"pathWithoutPoint", {{5, std::nullopt, std::nullopt}}, {}, "5:"},
        // Without a point the transitions still count.
        OrderRow{"transitionsWithoutPoint", {{5, std::nullopt, std::vector<qint64>{2, 1}}}, {}, "5:2 1"},
        OrderRow{"pointThenTransitionsNoRepeats",
                 {{9, 3, std::vector<qint64>{1, 3}}, {9, 1, std::nullopt}, {2, 8, std::nullopt}},
                 {},
                 "9:3 1 | 2:8"},
        // An instrument point the targets named takes its angle where it stands.
        OrderRow{"replacedValueKeepsItsPlace",
                 {{4, 7, std::vector<qint64>{2}}},
                 {{1, {{1, {10, 20}}}}, {4, {{2, {0, 0}}, {5, {1, 1}}, {7, {3, 3}}}}},
                 "4:7* 2* 5* | 1:1*"},
        OrderRow{"replyOrderNotSorted",
                 {},
                 {{3, {{2, {0, 0}}, {1, {0, 0}}}}, {1, {}}, {2, {{9, {0, 0}}}}},
                 "3:2* 1* | 1: | 2:9*"},
        OrderRow{"unknownToTheInstrumentKeepsNoAngle", {{1, 9, std::nullopt}}, {{1, {{1, {0, 0}}}}}, "1:9 1*"}),
    [](const testing::TestParamInfo<OrderRow>& info) { return std::string(info.param.name); });

TEST(PathMap, ListsIdsAscendingAndAnglesOnlyFromTheInstrument)
{
    // Path 9 is met before path 2, and its point 3 before 1, so the ascending lists below can only
    // come from sorting.
    const CruisePointMap map = build({{9, 3, std::vector<qint64>{1}}}, {{2, {{5, {11, 12}}}}, {9, {{1, {7, 8}}}}});
    EXPECT_EQ(map.sortedPathIds(), (QList<qint64>{2, 9}));
    EXPECT_EQ(map.sortedPointIds(9), (QList<qint64>{1, 3}));
    // A path the map does not know yields an empty list.
    EXPECT_TRUE(map.sortedPointIds(4).isEmpty());
    EXPECT_EQ(map.angle(9, 1), (CruiseAngle{7, 8}));
    // Point 3 is known from the target alone and has no angle. An unknown path, as in the next
    // check, gives the same empty result, so callers cannot tell the two apart by angle().
    EXPECT_EQ(map.angle(9, 3), std::nullopt);
    EXPECT_EQ(map.angle(4, 1), std::nullopt);
}

// A selection as the host gives it, and what may be shown of it.
struct ShownRow {
    const char* name;
    CruiseSelectionValue value;
    CruiseSelectionValue expected;
};

class ShownSelection : public testing::TestWithParam<ShownRow> {};

TEST_P(ShownSelection, ClearsWhatTheKnownPathsLack)
{
    // Path 1 with point 2 comes from a target, path 3 with point 4 from the instrument. Both
    // sources count as known.
    const CruisePointMap map = build({{1, 2, std::nullopt}}, {{3, {{4, {0, 0}}}}});
    EXPECT_EQ(client::shownCruiseSelection(map, GetParam().value), GetParam().expected);
}

// The path is judged first: with an unknown or absent path the point goes too, as {7, 2} becomes
// empty. With a known path only the point is cleared, so {1, 9} and {1, 4} both become path 1
// without a point.
INSTANTIATE_TEST_SUITE_P(
    Rows, ShownSelection,
    testing::Values(ShownRow{"known", {1, 2}, {1, 2}}, ShownRow{"unknownPath7", {7, 2}, {}},
                    ShownRow{"unknownPoint9", {1, 9}, {1, std::nullopt}},
                    // A point of another path is not this path's.
                    ShownRow{"pointOfAnotherPath", {1, 4}, {1, std::nullopt}},
                    ShownRow{"pointWithoutPath", {std::nullopt, 2}, {}}, ShownRow{"none", {}, {}}),
    [](const testing::TestParamInfo<ShownRow>& info) { return std::string(info.param.name); });

// `angles` lists motor 1 and then motor 2, that is tilt before pan, whereas the points in `reply`
// give x, the pan, first. Mixing up the two orders gives wrong distances.
struct NearestRow {
    const char* name;
    QList<TargetPlace> targets;
    QList<InstrumentPath> reply;
    MotorAngles angles;
    QList<int> motors;
    // Empty when no point can be chosen: no usable motor, no point with an angle, or no distance
    // that is a number.
    std::optional<CruiseSelectionValue> expected;
};

class NearestPoint : public testing::TestWithParam<NearestRow> {};

TEST_P(NearestPoint, LeastSquaredDifferenceFirstInMapOrder)
{
    const NearestRow& r = GetParam();
    // For "bothMotors" the head is at tilt 31, pan 39. Point 1 at (10, 10) is 29² + 21² = 1282
    // away and point 2 at (40, 30) is 1 + 1 = 2, so point 2 wins. In "tieFirstInReplyOrder" pan 10
    // lies 2 from both 12 and 8, and the earlier point 5 is kept.
    EXPECT_EQ(client::nearestCruisePoint(build(r.targets, r.reply), r.angles, r.motors), r.expected);
}

// x pans (motor 2), y tilts (motor 1).
INSTANTIATE_TEST_SUITE_P(
    Rows, NearestPoint,
    testing::Values(
        NearestRow{"bothMotors", {}, {{1, {{1, {10, 10}}, {2, {40, 30}}}}}, {31, 39}, {1, 2}, CruiseSelectionValue{1, 2}},
        // Equal distances: the point met first wins, whatever its id; a point a target
        // names comes before one only the instrument knows.
        NearestRow{"tieFirstInReplyOrder", {}, {{1, {{5, {12, 0}}, {2, {8, 0}}}}}, {0, 10}, {1, 2},
                   CruiseSelectionValue{1, 5}},
        NearestRow{"tieTargetPointFirst", {{1, 6, std::nullopt}}, {{1, {{2, {8, 0}}, {6, {12, 0}}}}}, {0, 10}, {1, 2},
                   CruiseSelectionValue{1, 6}},
        NearestRow{"tieTargetPathFirst", {{9, std::nullopt, std::nullopt}}, {{1, {{1, {5, 5}}}}, {9, {{1, {5, 5}}}}},
                   {5, 5}, {1, 2}, CruiseSelectionValue{9, 1}},
        // A distance that is not a number never wins, wherever it stands.
        NearestRow{"nanNeverWins", {}, {{1, {{1, {kNaN, 0}}, {2, {100, 100}}}}}, {0, 0}, {1, 2},
                   CruiseSelectionValue{1, 2}},
        NearestRow{"onlyNaN", {}, {{1, {{1, {kNaN, kNaN}}}}}, {0, 0}, {1, 2}, std::nullopt},
        // Motor 2 alone decides by the horizontal angle.
        NearestRow{"motorTwoOnly", {}, {{1, {{1, {50, 0}}, {2, {10, 90}}}}}, {0, 12}, {2}, CruiseSelectionValue{1, 2}},
        // The instrument reports motor 1 only: the vertical angle alone.
        NearestRow{"readingOfMotorOneOnly", {}, {{1, {{1, {0, 50}}, {2, {90, 10}}}}}, {12, std::nullopt}, {1, 2},
                   CruiseSelectionValue{1, 2}},
        // No wrap-around: 359 is 358 away from 1, farther than 200.
        NearestRow{"noWrapAt360", {}, {{1, {{1, {359, 0}}, {2, {200, 0}}}}}, {0, 1}, {2}, CruiseSelectionValue{1, 2}},
        NearestRow{"noUsableMotor", {}, {{1, {{1, {0, 0}}}}}, {std::nullopt, 5}, {1}, std::nullopt},
        NearestRow{"targetPointsNeverChosen", {{1, 1, std::nullopt}}, {}, {0, 0}, {1, 2}, std::nullopt}),
    [](const testing::TestParamInfo<NearestRow>& info) { return std::string(info.param.name); });

// A motor counts when it has a reading and is also in the model's list; one such motor is enough.
TEST(NearestPointReading, UsableOnlyForAMotorTheModelHas)
{
    EXPECT_TRUE(client::hasUsableMotorAngle({1, std::nullopt}, {1, 2}));
    EXPECT_TRUE(client::hasUsableMotorAngle({std::nullopt, 2}, {2}));
    // Motor 1 has the reading but the model has only motor 2, so nothing can be compared.
    EXPECT_FALSE(client::hasUsableMotorAngle({1, std::nullopt}, {2}));
    EXPECT_FALSE(client::hasUsableMotorAngle({std::nullopt, std::nullopt}, {1, 2}));
    // Readings alone do not help when the model has no motors.
    EXPECT_FALSE(client::hasUsableMotorAngle({1, 2}, {}));
}

// The text of the speed field and the speed a move has to use for it.
struct SpeedRow {
    const char* name;
    QString text;
    double expected;
};

class MotorSpeed : public testing::TestWithParam<SpeedRow> {};

TEST_P(MotorSpeed, AFiniteNumberOrTwenty)
{
    // Exact comparison of doubles works here because 20, 35.5 and 12 are represented without
    // rounding.
    EXPECT_EQ(client::motorSpeedFromText(GetParam().text), GetParam().expected);
}

// Text such as "NaN" or "-inf" can be read as a double, so successful parsing is not enough and
// the result must be finite too. Surrounding spaces are accepted, while "1,5" gives 20 and neither
// 1.5 nor 1.
INSTANTIATE_TEST_SUITE_P(Rows, MotorSpeed,
                         testing::Values(SpeedRow{"empty", "", 20}, SpeedRow{"letters", "abc", 20},
                                         SpeedRow{"real", "35.5", 35.5}, SpeedRow{"nan", "NaN", 20},
                                         SpeedRow{"infinity", "Infinity", 20}, SpeedRow{"negInf", "-inf", 20},
                                         SpeedRow{"padded", " 12 ", 12}, SpeedRow{"comma", "1,5", 20}),
                         [](const testing::TestParamInfo<SpeedRow>& info) { return std::string(info.param.name); });

}  // namespace
