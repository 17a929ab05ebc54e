// The chart query record: the constructor's group rule, copyWith's group rule for
// the resulting type, a copy that cannot clear the target, and a duration that only
// withDuration changes.

#include "model/chart_query_data1.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using client::ChartQueryData1;
using client::FilterMethod;
using client::MeasurementMetricGroup;
using client::MeasurementType;
using Group = std::optional<MeasurementMetricGroup>;
using namespace std::chrono_literals;

// The same instant as the chart fixture's kBase, 2024-01-01 10:00 UTC. A fixed time keeps the
// expected values independent of when and where the tests run.
const QDateTime kEnd = QDateTime::fromMSecsSinceEpoch(1'704'103'200'000);
// Must stay below kEnd: non-constant globals of one file are initialized in the order they are
// defined.
const QDateTime kStart = kEnd.addSecs(-3600);

// Varies only the type and the group. The times and the one-hour duration are fixed and the other
// options stay at their defaults, so a failing group check can only come from these two arguments.
ChartQueryData1 query(MeasurementType type, Group group = std::nullopt)
{
    ChartQueryData1::Options options;
    options.chartMetricGroup = group;
    return ChartQueryData1(type, kEnd, false, 1h, kStart, options);
}

// An empty `given` means the constructor was handed no group. An empty `expected` means the type
// ends up with no group at all, as displacement does.
struct GroupCase {
    const char* name;
    MeasurementType type;
    Group given;
    Group expected;
};

class ConstructorGroup : public testing::TestWithParam<GroupCase> {};

TEST_P(ConstructorGroup, NoneBecomesTheTypesDefault)
{
    const GroupCase& c = GetParam();
    // Both sides are optionals, so two empty values compare equal. That is how the displacement
    // row passes without a special case.
    EXPECT_EQ(query(c.type, c.given).chartMetricGroup(), c.expected);
}

// Four rows give no group and look for the type's own default. The last gives environmentPressure,
// which is not the environment default, so a constructor that always wrote the default would turn
// it into environmentTemperature and fail. The names must be unique and hold only letters, digits
// or underscores, because GoogleTest builds the test names from them.
INSTANTIATE_TEST_SUITE_P(
    Types, ConstructorGroup,
    testing::Values(
        GroupCase{"displacement", MeasurementType::displacement, std::nullopt, std::nullopt},
        GroupCase{"environment", MeasurementType::environment, std::nullopt,
                  MeasurementMetricGroup::environmentTemperature},
        GroupCase{"deviceStatus", MeasurementType::deviceStatus, std::nullopt, MeasurementMetricGroup::deviceTemperature},
        GroupCase{"ambientLight", MeasurementType::ambientLight, std::nullopt,
                  MeasurementMetricGroup::ambientIlluminance},
        GroupCase{"givenKept", MeasurementType::environment, MeasurementMetricGroup::environmentPressure,
                  MeasurementMetricGroup::environmentPressure}),
    [](const auto& info) { return std::string(info.param.name); });

// `changes` is applied to a query built from `fromType` and `fromGroup`. Fields left out of it are
// empty and keep the value of the source query.
struct CopyCase {
    const char* name;
    MeasurementType fromType;
    Group fromGroup;
    ChartQueryData1::Changes changes;
    MeasurementType expectedType;
    Group expectedGroup;
};

class CopyGroup : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyGroup, KeepsAGroupOnlyWhereItFits)
{
    const CopyCase& c = GetParam();
    // The source goes through the constructor's group rule first, so a row that leaves `fromGroup`
    // empty would start from the type's default. Only the displacement row does so, and there the
    // group stays empty.
    const ChartQueryData1 copy = query(c.fromType, c.fromGroup).copyWith(c.changes);
    EXPECT_EQ(copy.chartType(), c.expectedType);
    EXPECT_EQ(copy.chartMetricGroup(), c.expectedGroup);
}

// The group is judged against the type the copy ends up with. deviceVoltage given to an
// environment query does not fit, and the result is the default environmentTemperature, not the
// humidity held before. The same deviceVoltage given together with a change to deviceStatus fits
// and is kept. Designated initializers must follow the declaration order of the fields, so
// chartMetricGroup comes before chartType.
INSTANTIATE_TEST_SUITE_P(
    Changes, CopyGroup,
    testing::Values(
        CopyCase{"typeChangeTakesTheNewDefault", MeasurementType::environment,
                 MeasurementMetricGroup::environmentHumidity, {.chartType = MeasurementType::deviceStatus},
                 MeasurementType::deviceStatus, MeasurementMetricGroup::deviceTemperature},
        CopyCase{"backToEnvironmentIsTemperatureNotHumidity", MeasurementType::deviceStatus,
                 MeasurementMetricGroup::deviceTemperature, {.chartType = MeasurementType::environment},
                 MeasurementType::environment, MeasurementMetricGroup::environmentTemperature},
        CopyCase{"toDisplacementClearsTheGroup", MeasurementType::ambientLight,
                 MeasurementMetricGroup::ambientRawChannel, {.chartType = MeasurementType::displacement},
                 MeasurementType::displacement, std::nullopt},
        CopyCase{"fromDisplacementTakesTheDefault", MeasurementType::displacement, std::nullopt,
                 {.chartType = MeasurementType::ambientLight}, MeasurementType::ambientLight,
                 MeasurementMetricGroup::ambientIlluminance},
        CopyCase{"otherChangesKeepTheGroup", MeasurementType::environment, MeasurementMetricGroup::environmentHumidity,
                 {.filterMethod = FilterMethod::max}, MeasurementType::environment,
                 MeasurementMetricGroup::environmentHumidity},
        CopyCase{"aFittingGivenGroup", MeasurementType::environment, MeasurementMetricGroup::environmentHumidity,
                 {.chartMetricGroup = MeasurementMetricGroup::environmentPressure}, MeasurementType::environment,
                 MeasurementMetricGroup::environmentPressure},
        CopyCase{"aGivenGroupOfAnotherType", MeasurementType::environment, MeasurementMetricGroup::environmentHumidity,
                 {.chartMetricGroup = MeasurementMetricGroup::deviceVoltage}, MeasurementType::environment,
                 MeasurementMetricGroup::environmentTemperature},
        CopyCase{"groupAndTypeTogether", MeasurementType::environment, MeasurementMetricGroup::environmentHumidity,
                 {.chartMetricGroup = MeasurementMetricGroup::deviceVoltage, .chartType = MeasurementType::deviceStatus},
                 MeasurementType::deviceStatus, MeasurementMetricGroup::deviceVoltage}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChartQueryData1, ACopyKeepsTheTargetAndTheDurationWhateverElseChanges)
{
    ChartQueryData1::Options options;
    options.targetId = QStringLiteral("T1");
    // The ten-minute duration deliberately differs from the hour between kStart and kEnd. A record
    // that worked the duration out from its times would give 1h here and fail below.
    const ChartQueryData1 original(MeasurementType::displacement, kEnd, true, 10min, kStart, options);

    // The new times lie 49 hours apart, yet the duration must stay at 10 minutes. An explicit
    // empty targetId counts the same as leaving the field out, so T1 survives even the change from
    // displacement to environment.
    const ChartQueryData1 copy = original.copyWith({.chartType = MeasurementType::environment,
                                                    .endTime = kEnd.addDays(1),
                                                    .filterMethod = FilterMethod::last,
                                                    .groupTime = 5000,
                                                    .isRealtime = false,
                                                    .maxDataCount = 10,
                                                    .startTime = kStart.addDays(-1),
                                                    .targetId = std::nullopt});
    EXPECT_EQ(copy.targetId(), QStringLiteral("T1")) << "none keeps the current target";
    EXPECT_EQ(copy.duration(), std::optional<ChartQueryData1::Duration>(10min));
    EXPECT_EQ(copy.endTime(), kEnd.addDays(1));
    EXPECT_EQ(copy.startTime(), kStart.addDays(-1));
    EXPECT_EQ(copy.filterMethod(), FilterMethod::last);
    EXPECT_EQ(copy.groupTime(), 5000);
    EXPECT_FALSE(copy.isRealtime());
    EXPECT_EQ(copy.maxDataCount(), 10);

    // A target can be replaced but not removed through copyWith: a value overrides T1, an empty
    // one does not.
    EXPECT_EQ(original.copyWith({.targetId = QStringLiteral("T2")}).targetId(), QStringLiteral("T2"));
    // Compares whole records, so a field that copyWith forgets to carry over shows up here,
    // provided the record's equality looks at it.
    EXPECT_EQ(original.copyWith({}), original);

    // Returns a new record and leaves `copy` alone. An empty duration is how a query without a
    // preset span is expressed, and this is the way to reach that state from an existing query.
    const ChartQueryData1 custom = copy.withDuration(std::nullopt);
    EXPECT_EQ(custom.duration(), std::nullopt);
    EXPECT_EQ(custom.copyWith({.isRealtime = true}).duration(), std::nullopt) << "a copy never brings one back";
    EXPECT_EQ(copy.duration(), std::optional<ChartQueryData1::Duration>(10min)) << "the sent query is untouched";
}

// Pins the starting values, so changing a default of the first query has to be a deliberate change
// here too.
TEST(ChartQueryData1, TheFirstQueryIsTheLiveTenMinutesOfDisplacement)
{
    const ChartQueryData1 first = ChartQueryData1::initial(kEnd);
    EXPECT_EQ(first.chartType(), MeasurementType::displacement);
    EXPECT_EQ(first.chartMetricGroup(), std::nullopt);
    EXPECT_TRUE(first.isRealtime());
    EXPECT_EQ(first.duration(), std::optional<ChartQueryData1::Duration>(600s));
    EXPECT_EQ(first.endTime(), kEnd);
    // Start and duration must agree: 600 seconds before kEnd is the same ten minutes that
    // duration() reports.
    EXPECT_EQ(first.startTime(), kEnd.addSecs(-600));
    EXPECT_EQ(first.targetId(), std::nullopt);
    EXPECT_EQ(first.filterMethod(), FilterMethod::none);
    // In milliseconds, so one minute.
    EXPECT_EQ(first.groupTime(), 60000);
    EXPECT_EQ(first.maxDataCount(), 3000);
}

}  // namespace
