// The M7 manager's rules apart from its widgets: the second button, the tab shown,
// the listed targets.

#include "ui/target_manager/m7/m7_target_rules.h"
#include "ui/target_manager/ptz/ptz_rules.h"
#include "view_models/target_operate_rules.h"

#include <gtest/gtest.h>

namespace {

using client::SameObject;
using client::Target;
using client::WyDeviceStatus;
using client::SecondAction;

// One row: the device status, whether calibration mode is on, and the action the second button
// must then have.
struct ActionCase {
    WyDeviceStatus::Value status;
    bool calibrationMode;
    SecondAction expected;
};

TEST(M7Rules, SecondButtonByStatusThenCalibrationMode)
{
    // Measuring and testing decide alone: their rows give the same stop action with calibration
    // mode off and on. In the other statuses listed the mode chooses between the batch test and
    // the calibration test.
    const ActionCase cases[] = {
        {WyDeviceStatus::idle, false, SecondAction::batchTest},
        {WyDeviceStatus::idle, true, SecondAction::calibrationTest},
        {WyDeviceStatus::initializing, false, SecondAction::batchTest},
        {WyDeviceStatus::accuracyCalibration, true, SecondAction::calibrationTest},
        {WyDeviceStatus::measuring, false, SecondAction::stopMeasuring},
        {WyDeviceStatus::measuring, true, SecondAction::stopMeasuring},
        {WyDeviceStatus::testing, false, SecondAction::stopTesting},
        {WyDeviceStatus::testing, true, SecondAction::stopTesting},
    };
    for (const auto& c : cases)
        EXPECT_EQ(client::secondActionFor(c.status, c.calibrationMode), c.expected)
            << WyDeviceStatus(c.status).toString().toStdString() << " calibration " << c.calibrationMode;
}

TEST(M7Rules, ShownTabKeepsTheStoredOne)
{
    struct Case {
        bool advanced;
        int stored;
        int shown;
    };
    // Only one combination differs from what is stored: tab 2 without advanced mode shows tab 1.
    // The stored number is an input and is not changed, so with advanced mode on the same 2 is
    // shown again.
    const Case cases[] = {{false, 0, 0}, {false, 1, 1}, {false, 2, 1}, {true, 0, 0}, {true, 1, 1}, {true, 2, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(client::ptz::shownTab(c.stored, c.advanced), c.shown) << c.advanced << " " << c.stored;
}

// Path and point stay unset unless given, which is how a target without a place on a cruise is
// made.
Target target(const QString& id, qint64 camera, const QString& model, std::optional<qint64> path = std::nullopt,
              std::optional<qint64> point = std::nullopt, std::vector<qint64> transition = {})
{
    Target t = Target::create(QString(), client::DisplayRect{10, 10, 50, 50}, id);
    t.cameraId = camera;
    t.targetModel = model;
    t.cruisingPath = path;
    t.cruisingPoint = point;
    // An empty list leaves the relation unset, so a target without a transition differs from one
    // that has an empty transition.
    if (!transition.empty())
        t.transitionRelation = transition;
    return t;
}

QStringList ids(const QList<SameObject<Target>>& targets)
{
    QStringList out;
    for (const auto& t : targets)
        out << t->targetId;
    return out;
}

TEST(M7Rules, ListedTargetsFilterAndOrder)
{
    // The ids are texts whose text order differs from their number order, and the input is
    // unsorted: as text "10" comes before "2". Target 10 sits on point 2 with a transition over 3
    // and 1, target 30 is on the other camera, and target 4 has no path at all.
    const QList<SameObject<Target>> all{
        SameObject<Target>(target(QStringLiteral("2"), 0, QStringLiteral("J240"), 1, 1)),
        SameObject<Target>(target(QStringLiteral("10"), 0, QStringLiteral("J120"), 1, 2, {3, 1})),
        SameObject<Target>(target(QStringLiteral("1"), 0, QStringLiteral("J240"), 2, 1)),
        SameObject<Target>(target(QStringLiteral("30"), 1, QStringLiteral("J240"), 1, 1)),
        SameObject<Target>(target(QStringLiteral("4"), 0, QStringLiteral("x10"))),
    };
    struct Case {
        const char* name;
        qint64 camera;
        QString search;
        std::optional<qint64> path;
        std::optional<qint64> point;
        QStringList expected;
    };
    // A point matches a target's own point or one in its transition, so point 1 of path 1 finds 2
    // by the first way and 10 by the second; target 1 also has point 1 but lies on path 2. The
    // search looks in id and model: "10" finds the id 10 and the model x10. Camera, search and
    // cruise choice must hold together, and with no path set the cruise does not filter.
    const Case cases[] = {
        {"camera 0, code-unit order", 0, {}, std::nullopt, std::nullopt, {"1", "10", "2", "4"}},
        {"camera 1", 1, {}, std::nullopt, std::nullopt, {"30"}},
        {"path without point", 0, {}, 1, std::nullopt, {"10", "2"}},
        {"own point", 0, {}, 1, 2, {"10"}},
        {"point through the transition", 0, {}, 1, 1, {"10", "2"}},
        {"transition only", 0, {}, 1, 3, {"10"}},
        {"unknown point", 0, {}, 1, 9, {}},
        {"model text", 0, QStringLiteral("J24"), std::nullopt, std::nullopt, {"1", "2"}},
        {"id or model", 0, QStringLiteral("10"), std::nullopt, std::nullopt, {"10", "4"}},
        {"case-sensitive", 0, QStringLiteral("j240"), std::nullopt, std::nullopt, {}},
        {"search and path", 0, QStringLiteral("J120"), 1, std::nullopt, {"10"}},
    };
    // Compares the lists as a whole, so a wrong order fails just like a wrong selection.
    for (const auto& c : cases)
        EXPECT_EQ(ids(client::m7::listedTargets(all, c.camera, c.search, c.path, c.point)), c.expected) << c.name;
}

}  // namespace
