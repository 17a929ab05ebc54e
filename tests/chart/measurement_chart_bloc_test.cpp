// The chart holder: live buffers capped per target with bad items skipped, environment
// readings, clears, and history loads from the store of the query's type, where only
// the newest query's load may land and nothing lands after close.

#include "chart_fixture.h"

#include <algorithm>

namespace {

using namespace chart_test;
using client::ChartQueryData1;
using client::ClearChartData;
using client::ClearEnvChartData;
using client::DisplacementUpdateData;
using client::EnvironmentalUpdateData;
using client::FilterMethod;
using client::MeasurementType;

// The cap comes from the holder itself, so the tests follow it when it changes. The later stamps
// used below, 5000, 6000 and 9000, stay distinct from the filled ones only while kCap is below
// 5000.
constexpr qsizetype kCap = client::MeasurementChartBloc::kMaxLivePoints;

// Adds a full T1 buffer to the fixture, so that one more point is enough to make the holder drop
// its oldest.
class LiveChart : public ChartFixture {
protected:
    // T1 full: readings at 1 … kCap ms.
    void fillT1()
    {
        // The readings go in as one list in one update, and each sigma equals its timestamp, so a
        // point can be told by its value.
        Json items = Json::array();
        for (qint64 ts = 1; ts <= kCap; ++ts)
            items.push_back(reading("T1", ts, static_cast<double>(ts)));
        bloc->add(DisplacementUpdateData{displacements(std::move(items))});
        // A failed assertion returns from this helper only. The failure is recorded, but the
        // calling test runs on.
        ASSERT_EQ(t1().size(), kCap);
        // Forgets the state announced by the fill, so that the tests count only what their own
        // events announce.
        states.clear();
    }

    // A target without an entry reads as an empty list, so a size of 0 here does not prove that
    // the key exists.
    [[nodiscard]] QList<client::DisplacementPoint> t1() const
    {
        return bloc->state().chartData.value(QStringLiteral("T1"));
    }
};

TEST_F(LiveChart, TheNewestPointOfAFullTargetDropsItsOldestOnly)
{
    fillT1();
    // T2 grows while T1 is full: a cap counted over all targets together would drop points here.
    bloc->add(DisplacementUpdateData{displacements(Json::array({reading("T2", 7), reading("T2", 8)}))});
    bloc->add(DisplacementUpdateData{displacements(Json::array({reading("T1", 5000, 9.5, -1.25)}))});

    const auto points = t1();
    ASSERT_EQ(points.size(), kCap);
    // T1 has now been given 1 … kCap and then 5000, one more than fits. Only 1 goes, so the first
    // point left is 2.
    EXPECT_EQ(points.first().timestampMs, 2) << "the oldest went";
    EXPECT_EQ(points.last(), (client::DisplacementPoint{5000, 9.5, -1.25}));
    EXPECT_EQ(points.last().timestamp(), QDateTime::fromMSecsSinceEpoch(5000));
    EXPECT_EQ(bloc->state().chartData.value(QStringLiteral("T2")).size(), 2) << "other targets keep theirs";
    // T2's two readings came in one update and count as one state, T1's single reading as the
    // other.
    EXPECT_EQ(states.size(), 2) << "one state per update";
}

TEST_F(LiveChart, AStateKeptByAListenerDoesNotChangeWithLaterUpdates)
{
    fillT1();
    // A copy, as a listener would keep it. Qt lists share their data between copies, so the holder
    // must change a list of its own and never one that a handed-out state still refers to.
    const MeasurementChartState kept = bloc->state();
    bloc->add(DisplacementUpdateData{displacements(Json::array({reading("T1", 9000)}))});
    // Adding to a full buffer changes both ends, so both are checked: the kept copy still starts
    // at 1 and ends at kCap.
    EXPECT_EQ(kept.chartData.value(QStringLiteral("T1")).first().timestampMs, 1);
    EXPECT_EQ(kept.chartData.value(QStringLiteral("T1")).last().timestampMs, kCap);
    EXPECT_EQ(t1().last().timestampMs, 9000);
}

// One bad list item and what becomes of it: skipped with a log line, or kept without its sigmas
// and without one.
struct BadItemCase {
    const char* name;
    Json item;
    bool kept;             // kept with its sigmas as none
    const char* logPart;   // nullptr: nothing logged
};

class BadItem : public LiveChart, public testing::WithParamInterface<BadItemCase> {};

// The bad item comes first, a good one after it, into a full buffer: the bad one
// drops no point and stops nothing.
TEST_P(BadItem, IsSkippedWithTheDebugLineAndTheRestIsAdded)
{
    const BadItemCase& c = GetParam();
    fillT1();
    bloc->add(DisplacementUpdateData{displacements(Json::array({c.item, reading("T1", 6000)}))});

    const auto points = t1();
    ASSERT_EQ(points.size(), kCap);
    EXPECT_EQ(points.last().timestampMs, 6000);
    // A skipped item leaves only 6000 to add, so 1 is dropped and 2 comes first. A kept one adds
    // 5000 and 6000, so 1 and 2 are dropped and 3 comes first.
    EXPECT_EQ(points.first().timestampMs, c.kept ? 3 : 2);
    // The kept item stands just before 6000, the last point, and so at index kCap - 2.
    if (c.kept)
        EXPECT_EQ(points.at(kCap - 2), (client::DisplacementPoint{5000, std::nullopt, std::nullopt}));
    // An id that is missing or a number must not open a buffer under an empty or converted key.
    EXPECT_EQ(bloc->state().chartData.size(), 1) << "no entry for a bad target id";
    // The reason is looked for directly after this prefix, as one text, so the same words in some
    // other log line do not count.
    const QString line = QStringLiteral("接收到的实时位移测量数据格式错误 : ");
    if (c.logPart)
        EXPECT_TRUE(logs.contains(line + QString::fromUtf8(c.logPart))) << logs.joined().toStdString();
    else
        EXPECT_FALSE(logs.contains(line)) << logs.joined().toStdString();
    // The good item still makes the update announce one state, and the bad one adds none of its
    // own.
    EXPECT_EQ(states.size(), 1);
}

// Text is not converted to numbers: "5000" as ts costs the whole item, while "1.5" as sigmaX costs
// only the sigma. The last case also lacks sigmaY, which reads as none in the same way. The names
// become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Items, BadItem,
    testing::Values(
        BadItemCase{"noTs", Json{{"targetId", "T1"}, {"sigmaX", 1}, {"sigmaY", 2}}, false, "missing key \"ts\""},
        BadItemCase{"nullTs", Json{{"targetId", "T1"}, {"ts", nullptr}, {"sigmaX", 1}, {"sigmaY", 2}}, false,
                    "key \"ts\" is null"},
        BadItemCase{"textTs", Json{{"targetId", "T1"}, {"ts", "5000"}, {"sigmaX", 1}, {"sigmaY", 2}}, false,
                    "key \"ts\""},
        BadItemCase{"numericTargetId", Json{{"targetId", 1}, {"ts", 5000}, {"sigmaX", 1}, {"sigmaY", 2}}, false,
                    "key \"targetId\": expected string"},
        BadItemCase{"noTargetId", Json{{"ts", 5000}, {"sigmaX", 1}, {"sigmaY", 2}}, false,
                    "missing key \"targetId\""},
        BadItemCase{"notAnObject", Json("T1"), false, "item"},
        BadItemCase{"sigmasNotNumbers", Json{{"targetId", "T1"}, {"ts", 5000}, {"sigmaX", "1.5"}}, true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Telemetry that holds nothing usable for either kind of live update.
struct IgnoredCase {
    const char* name;
    Json telemetry;
};

class IgnoredUpdate : public LiveChart, public testing::WithParamInterface<IgnoredCase> {};

TEST_P(IgnoredUpdate, AnnouncesNothing)
{
    fillT1();
    // The same map is sent as both events, so a map that is wrong for one kind also serves as a
    // map without the other kind's key.
    bloc->add(DisplacementUpdateData{GetParam().telemetry});
    bloc->add(EnvironmentalUpdateData{GetParam().telemetry});
    // Ignored means no state at all, not an equal one. That differs from a clear of an empty
    // buffer, which is announced.
    EXPECT_TRUE(states.isEmpty());
    EXPECT_EQ(t1().size(), kCap);
    EXPECT_TRUE(bloc->state().envChartData.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Maps, IgnoredUpdate,
    testing::Values(IgnoredCase{"empty", Json::object()},
                    IgnoredCase{"displacementsNotAList", Json{{"Displacements", Json{{"targetId", "T1"}}}}},
                    IgnoredCase{"displacementsANumber", Json{{"Displacements", 5}}},
                    IgnoredCase{"envStatusWithoutTs", Json{{"DeviceEnvStatus", Json{{"outSideTemp", 1}}}}},
                    IgnoredCase{"envStatusNotAnObject", Json{{"DeviceEnvStatus", "21"}}},
                    IgnoredCase{"notAnObject", Json::array()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiveChart, EnvironmentReadingsAreAppendedAndEachClearEmptiesOnlyItsOwn)
{
    bloc->add(EnvironmentalUpdateData{environment(kBase, 21.5)});
    bloc->add(EnvironmentalUpdateData{environment(kBase + kMinute, -3)});
    bloc->add(DisplacementUpdateData{displacements(Json::array({reading("T1", kBase)}))});

    const auto& readings = bloc->state().envChartData;
    ASSERT_EQ(readings.size(), 2);
    EXPECT_EQ(readings.at(0).ts, kBase) << "oldest first";
    EXPECT_EQ(readings.at(0).value(QStringLiteral("outSideTemp")), 21.5);
    EXPECT_EQ(readings.at(1).value(QStringLiteral("outSideTemp")), -3.0);
    EXPECT_EQ(readings.at(1).value(QStringLiteral("wyBat")), 12.1);
    // A key the reading does not have comes back as none and not as 0, which a chart would draw as
    // a real value.
    EXPECT_EQ(readings.at(1).value(QStringLiteral("cpuTemp")), std::nullopt);

    bloc->add(ClearEnvChartData{});
    EXPECT_TRUE(bloc->state().envChartData.isEmpty());
    // The displacement buffer has a clear event of its own, so T1's point survives the
    // environment's clear.
    EXPECT_EQ(t1().size(), 1);
    bloc->add(ClearChartData{});
    EXPECT_TRUE(bloc->state().chartData.isEmpty());
    bloc->add(ClearChartData{});
    // Two environment updates, one displacement update and three clears make six. The last clear
    // finds the buffer already empty and is announced all the same.
    EXPECT_EQ(states.size(), 6) << "every state is announced, an equal one too";
}

TEST_F(LiveChart, TheEnvironmentBufferKeepsTheNewestReadingsOnly)
{
    // An environment update carries a single reading, so it takes kCap updates to fill the buffer,
    // with stamps from kBase to kBase + kCap - 1.
    for (qsizetype i = 0; i < kCap; ++i)
        bloc->add(EnvironmentalUpdateData{environment(kBase + i, 20)});
    const MeasurementChartState kept = bloc->state();
    bloc->add(EnvironmentalUpdateData{environment(kBase + kCap, 25)});
    const auto& readings = bloc->state().envChartData;
    ASSERT_EQ(readings.size(), kCap);
    // The reading at kBase + kCap is one too many, so kBase goes and kBase + 1 is first.
    EXPECT_EQ(readings.first().ts, kBase + 1) << "the oldest went";
    EXPECT_EQ(readings.last().value(QStringLiteral("outSideTemp")), 25.0);
    EXPECT_EQ(kept.envChartData.last().ts, kBase + kCap - 1) << "a state a listener kept stays as it was";
}

TEST_F(ChartFixture, StartsWithTheLiveTenMinutesBeforeItsCreation)
{
    // The expected query is worked out from the clock now, which matches only because the clock
    // has not moved since the holder was made.
    EXPECT_EQ(bloc->state().chartQuery, ChartQueryData1::initial(services.clock.now()));
    EXPECT_TRUE(bloc->state().chartData.isEmpty());
    EXPECT_TRUE(bloc->state().historyData.isEmpty());
}

// One query and the rows it must bring. displacementMinutes and targets run in parallel, entry by
// entry, and environmentMinutes is newest first too.
struct HistoryCase {
    const char* name;
    MeasurementType type;
    std::optional<QString> target;
    FilterMethod method;
    QList<qint64> displacementMinutes;  // expected rows' minutes from kBase, newest first
    QStringList targets;                // of those rows
    QList<qint64> environmentMinutes;
};

class HistoryLoad : public ChartFixture, public testing::WithParamInterface<HistoryCase> {
protected:
    // Both stores are filled for each case, so a query that read the wrong one would bring rows
    // where none are expected. The rows outside the hour must not appear in a result.
    HistoryLoad()
    {
        seedDisplacement("T1", 0, 3);    // 10:00 … 10:02
        seedDisplacement("T2", 30, 1);   // 10:30
        seedDisplacement("T1", 61, 1);   // 11:01, outside the hour
        seedEnvironment(10, 2);          // 10:10, 10:11
        seedEnvironment(-5, 1);          // 09:55, outside
    }
};

TEST_P(HistoryLoad, ReadsTheStoreOfTheQuerysType)
{
    const HistoryCase& c = GetParam();
    const ChartQueryData1 query = history(c.type, c.target, c.method);
    ask(query);
    ASSERT_FALSE(states.isEmpty()) << "the query shows at once";
    // The first recorded state is read, not the current one: it must show the query with an empty
    // history before any rows arrive.
    EXPECT_EQ(states.at(0).chartQuery, query);
    EXPECT_TRUE(states.at(0).historyData.isEmpty());
    waitForHistory(0);

    const client::ChartHistory& rows = bloc->state().historyData;
    QList<qint64> displacementMinutes;
    QStringList targets;
    for (const auto& row : rows.displacement.rows) {
        // Whole-number division turns a timestamp into minutes from kBase: a row at 10:30 gives
        // 30.
        displacementMinutes << (row.ts - kBase) / kMinute;
        targets << rows.displacement.targetId(row);
    }
    QList<qint64> environmentMinutes;
    for (const auto& row : rows.environment)
        environmentMinutes << (row.ts - kBase) / kMinute;
    EXPECT_EQ(displacementMinutes, c.displacementMinutes);
    EXPECT_EQ(targets, c.targets);
    EXPECT_EQ(environmentMinutes, c.environmentMinutes);
    EXPECT_EQ(bloc->state().chartQuery, query);
    // The logged count must be the size of the history that was shown.
    EXPECT_TRUE(logs.contains(QStringLiteral("加载历史数据完成，数据量: %1").arg(rows.size())));
}

const QString kT1 = QStringLiteral("T1");
const QString kT2 = QStringLiteral("T2");

// Without a target the rows of T1 and T2 come merged by time: 30, 2, 1, 0. In the bucket cases the
// rows share a bucket and leave one: 0, 1 and 2 become 2 with last, and 10 and 11 become a single
// row at 10 with max. The environment cases give T2 as target once and still get both rows.
INSTANTIATE_TEST_SUITE_P(
    Queries, HistoryLoad,
    testing::Values(
        HistoryCase{"displacementOfATarget", MeasurementType::displacement, kT1, FilterMethod::none, {2, 1, 0},
                    {kT1, kT1, kT1}, {}},
        HistoryCase{"displacementWithoutTarget", MeasurementType::displacement, std::nullopt, FilterMethod::none,
                    {30, 2, 1, 0}, {kT2, kT1, kT1, kT1}, {}},
        HistoryCase{"displacementBuckets", MeasurementType::displacement, kT1, FilterMethod::last, {2}, {kT1}, {}},
        HistoryCase{"environmentIgnoresTheTarget", MeasurementType::environment, kT2, FilterMethod::none, {}, {},
                    {11, 10}},
        HistoryCase{"deviceStatus", MeasurementType::deviceStatus, std::nullopt, FilterMethod::none, {}, {}, {11, 10}},
        HistoryCase{"ambientLightBuckets", MeasurementType::ambientLight, std::nullopt, FilterMethod::max, {}, {},
                    {10}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChartFixture, ALiveQueryEmptiesTheHistoryAndLoadsNothing)
{
    seedDisplacement("T1", 0, 3);
    ask(history(MeasurementType::displacement, kT1));
    waitForHistory(0);
    ASSERT_EQ(bloc->state().historyData.size(), 3);
    // A fresh capture drops the first load's log lines, which would otherwise fail the last check.
    logs = support::LogCapture();

    // Only the live flag differs from the query just loaded, so the emptied history can come from
    // nothing else.
    const ChartQueryData1 live = bloc->state().chartQuery.copyWith({.isRealtime = true});
    ask(live);
    // There is no event to wait for when nothing should happen, so a fixed time is given in which
    // a wrong load would show.
    support::spinFor(50);
    // The history query, its three loaded rows and the live query announce one state each.
    ASSERT_EQ(states.size(), 3);
    EXPECT_EQ(states.last().chartQuery, live);
    EXPECT_TRUE(states.last().historyData.isEmpty());
    EXPECT_FALSE(logs.contains(QStringLiteral("加载历史数据")));
}

TEST_F(ChartFixture, AFailedLoadLeavesTheHistoryEmptyAndTheQueryShown)
{
    (void)support::await(telemetry.database(kId).execute(QStringLiteral("DROP TABLE displacement")));
    const ChartQueryData1 query = history(MeasurementType::displacement);
    ask(query);
    // The log line is the only sign that the load has ended, as a failed load announces no state.
    ASSERT_TRUE(support::waitUntil([&] { return logs.contains(QStringLiteral("加载历史数据错误: ")); }));
    // Lets queued events run first, so that a state sent just after the log line would still be
    // counted.
    support::processEvents();
    EXPECT_EQ(states.size(), 1);
    EXPECT_EQ(bloc->state().chartQuery, query);
    EXPECT_TRUE(bloc->state().historyData.isEmpty());
}

// A load overtaken by a newer query ends after it; only the newer one's rows stay.
struct OvertakenCase {
    const char* name;
    // A live query loads nothing, so here the older load is the only one that could land.
    bool newerIsLive;
};

class OvertakenLoad : public ChartFixture, public testing::WithParamInterface<OvertakenCase> {};

TEST_P(OvertakenLoad, IsDropped)
{
    seedDisplacement("T1", 0, 3);
    seedEnvironment(10, 2);
    // Holds back the displacement load until release. The environment load must still be able to
    // end meanwhile, as the history case asserts.
    WorkerGate gate(telemetry.database(kId));
    ask(history(MeasurementType::displacement, kT1));
    if (GetParam().newerIsLive) {
        ask(history(MeasurementType::environment).copyWith({.isRealtime = true}));
    } else {
        ask(history(MeasurementType::environment));
        waitForHistory(1);
        ASSERT_EQ(bloc->state().historyData.environment.size(), 2) << "the newer load ended first";
    }
    // Counted once the newer query has settled, so one more state could come only from the older
    // load.
    const qsizetype before = states.size();
    gate.release();
    // The 3 is the number of seeded T1 rows: the older load did read them and was then dropped,
    // rather than failing or never running.
    ASSERT_TRUE(support::waitUntil([&] { return logs.contains(QStringLiteral("history dropped: 3")); }))
        << logs.joined().toStdString();
    support::processEvents();

    EXPECT_EQ(states.size(), before) << "nothing announced for the older query";
    EXPECT_TRUE(bloc->state().historyData.displacement.rows.isEmpty());
    // The newer history query keeps its two rows, and the live one has none to keep.
    EXPECT_EQ(bloc->state().historyData.environment.size(), GetParam().newerIsLive ? 0 : 2);
    EXPECT_EQ(bloc->state().chartQuery.chartType(), MeasurementType::environment);
}

INSTANTIATE_TEST_SUITE_P(Newer, OvertakenLoad,
                         testing::Values(OvertakenCase{"history", false}, OvertakenCase{"live", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChartFixture, NothingIsAnnouncedAfterClose)
{
    seedDisplacement("T1", 0, 3);
    WorkerGate gate(telemetry.database(kId));
    ask(history(MeasurementType::displacement, kT1));
    ASSERT_EQ(states.size(), 1);

    // Closed while the load is still held, so the load ends on a holder that is already closed.
    bloc->close();
    // Adding after close is allowed: the event is dropped with a log line that names its type, and
    // the state stays as it was.
    bloc->add(DisplacementUpdateData{displacements(Json::array({reading("T1", kBase)}))});
    bloc->add(ClearChartData{});
    gate.release();
    support::spinFor(50);

    EXPECT_EQ(states.size(), 1);
    EXPECT_TRUE(bloc->state().historyData.isEmpty());
    EXPECT_TRUE(bloc->state().chartData.isEmpty());
    EXPECT_TRUE(logs.contains(QStringLiteral("added after close, dropped: DisplacementUpdateData")));
    // The released load must not report itself as done either.
    EXPECT_FALSE(logs.contains(QStringLiteral("加载历史数据完成")));
}

TEST_F(ChartFixture, AHolderDestroyedDuringALoadIsLeftAlone)
{
    seedDisplacement("T1", 0, 3);
    WorkerGate gate(telemetry.database(kId));
    ask(history(MeasurementType::displacement, kT1));
    // Destroys the holder without a close by the test, while its load is still held. The load's
    // end must then not reach back into it.
    bloc.reset();
    gate.release();
    support::spinFor(50);
    // The list of states belongs to the fixture and outlives the holder. It still has only the
    // state that showed the query.
    EXPECT_EQ(states.size(), 1);
}

}  // namespace
