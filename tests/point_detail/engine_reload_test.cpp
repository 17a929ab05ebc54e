// What each query control reloads: a new history query, a new set of subscriptions,
// or nothing, from history and from realtime mode.

#include "point_detail/engine_fixture.h"

#include <functional>

namespace {

using client::Json;
using client::PointDetailEngine;
using point_detail_test::EngineFixture;

// One control action and the reloads it must cause. The test opens a point live, moves to history
// if the row asks for it, notes how many requests and commands the fake has seen, runs the action
// and compares the growth with the row. Counting growth keeps the traffic of the setup out of the
// result.
struct ReloadRow {
    const char* name;
    bool startInHistory;
    std::function<QCoro::Task<>(PointDetailEngine&)> action;
    int queries;     // history requests the action makes
    int subscribes;  // subscription commands it sends
};

class EngineReload : public EngineFixture, public testing::WithParamInterface<ReloadRow> {};

TEST_P(EngineReload, TheActionReloadsWhatItShould)
{
    const ReloadRow& row = GetParam();
    // Two metrics, so that a row can switch from dx to dy.
    const QString a = addPoint(1, QStringLiteral("Crest"), Json::array({"dx", "dy"}));
    loadPoints(QStringList{a});
    // The opening subscription must have reached the fake before the counts are taken, or it would
    // be counted as the action's own.
    ASSERT_TRUE(support::waitUntil([&] { return cloud.ws().subscriptions().size() == 1; }));
    // This makes a history query itself, so it also has to come before the counts.
    if (row.startInHistory)
        support::await(engine->chooseHistoryPreset(QStringLiteral("3d")));
    support::processEvents();
    const auto queries = cloud.http().requestsTo(timeseriesPath(a)).size();
    const int subscribes = commands(false);
    support::await(row.action(*engine));
    // Commands reach the fake some time after the action ends, so an expected one is waited for.
    // When none is expected there is nothing to wait for, and the events processed below give a
    // stray one the chance to show.
    if (row.subscribes > 0)
        ASSERT_TRUE(support::waitUntil([&] { return commands(false) == subscribes + row.subscribes; }));
    support::processEvents();
    EXPECT_EQ(cloud.http().requestsTo(timeseriesPath(a)).size() - queries, row.queries);
    EXPECT_EQ(commands(false) - subscribes, row.subscribes);
}

using Engine = PointDetailEngine;
using client::AggregationType;
using client::RealtimeMode;

// Confirming a choice that has not changed still reloads: the same preset, metric or aggregation
// makes one query, and the same points subscribe once more. Only a new window while already live
// costs nothing, whereas the same control used from history has to subscribe. The names become
// part of the test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Actions, EngineReload,
    testing::Values(
        ReloadRow{"sameHistoryPresetAgain", true, [](Engine& e) { return e.chooseHistoryPreset(QStringLiteral("3d")); }, 1, 0},
        ReloadRow{"historyPresetFromRealtime", false, [](Engine& e) { return e.chooseHistoryPreset(QStringLiteral("7d")); }, 1, 0},
        ReloadRow{"customMark", true, [](Engine& e) { return e.chooseCustomRange(); }, 1, 0},
        ReloadRow{"customDate", true, [](Engine& e) { return e.pickCustomDay(QDate(2024, 5, 9), true); }, 1, 0},
        ReloadRow{"aggregationUnchanged", true,
                  [](Engine& e) { return e.confirmAggregation(AggregationType::average, 2); }, 1, 0},
        ReloadRow{"sameMetricInHistory", true, [](Engine& e) { return e.confirmMetric(QStringLiteral("dx")); }, 1, 0},
        ReloadRow{"noMetricPickedInHistory", true, [](Engine& e) { return e.confirmMetric(std::nullopt); }, 1, 0},
        ReloadRow{"otherMetricLive", false, [](Engine& e) { return e.confirmMetric(QStringLiteral("dy")); }, 0, 1},
        ReloadRow{"pointsConfirmedLive", false,
                  [](Engine& e) { return e.confirmPoints(QSet<QString>{e.points().front().id.id()}); }, 0, 1},
        ReloadRow{"windowWhileLive", false, [](Engine& e) { return e.chooseRealtimeMode(RealtimeMode::last3Min); }, 0, 0},
        ReloadRow{"windowFromHistory", true, [](Engine& e) { return e.chooseRealtimeMode(RealtimeMode::last1Min); }, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
