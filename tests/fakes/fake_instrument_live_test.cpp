// When the fake instrument measures by its stored schedule: windows by time of day,
// windows that run into the next day, their days, and a schedule that is off.

#include "support/fake_instrument_live.h"

#include <gtest/gtest.h>

namespace {

using client::Json;

// One moment judged against one stored schedule. Weekdays matter for windows that name days, so
// the dates are chosen around a known Monday.
struct ScheduleCase {
    const char* name;
    const char* schedule;  // JSON
    const char* at;        // local "yyyy-MM-dd HH:mm"; 2024-01-01 is a Monday
    bool measures;
};

class ScheduleWindows : public testing::TestWithParam<ScheduleCase> {};

// The decision depends only on the schedule and the time passed in, so no clock or running
// instrument is needed.
TEST_P(ScheduleWindows, DecideWhetherTheInstrumentMeasures)
{
    const ScheduleCase& c = GetParam();
    const QDateTime at = QDateTime::fromString(QString::fromLatin1(c.at), QStringLiteral("yyyy-MM-dd HH:mm"));
    ASSERT_TRUE(at.isValid());
    EXPECT_EQ(support::FakeLiveReadings::scheduleMeasures(Json::parse(c.schedule), at), c.measures);
}

// Names no days, so it holds on every day, and has no "enabled", which counts as switched on.
constexpr const char* kDay = R"({"windows": [{"start": "08:00", "stop": "17:00"}]})";
// Stops earlier than it starts, so it runs past midnight; its day is the one on which it starts.
constexpr const char* kNight = R"({"windows": [{"start": "22:00", "stop": "06:00", "days": ["mon"]}]})";

// The start belongs to a window and the stop does not: 08:00 measures, 17:00 does not. Tuesday
// 05:59 still belongs to Monday's night, but Tuesday 23:30 would need a window of its own. Days
// can also be numbers, where 2 is Tuesday. An empty schedule never measures, while one that is
// enabled without windows measures all day.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleWindows,
    testing::Values(ScheduleCase{"none_stored", "{}", "2024-01-01 12:00", false},
                    ScheduleCase{"all_day_without_windows", R"({"enabled": true})", "2024-01-01 03:00", true},
                    ScheduleCase{"switched_off", R"({"enabled": false, "windows": []})", "2024-01-01 12:00", false},
                    ScheduleCase{"inside", kDay, "2024-01-01 08:00", true},
                    ScheduleCase{"at_the_stop", kDay, "2024-01-01 17:00", false},
                    ScheduleCase{"night_on_its_day", kNight, "2024-01-01 23:30", true},
                    ScheduleCase{"night_into_the_next_day", kNight, "2024-01-02 05:59", true},
                    ScheduleCase{"night_over", kNight, "2024-01-02 06:00", false},
                    ScheduleCase{"night_on_another_day", kNight, "2024-01-02 23:30", false},
                    ScheduleCase{"day_numbers", R"({"windows": [{"start": "00:00", "stop": "23:59", "days": [2]}]})",
                                 "2024-01-02 10:00", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Readings are worked out from target and time, not drawn at random, so a repeated call gives an
// equal result.
TEST(FakeLiveReadings, AReadingIsTheSameForTheSameTargetAndTimeAndDriftsSlowly)
{
    const Json a = support::FakeLiveReadings::displacement(QStringLiteral("A"), 0, 1'700'000'000'000);
    EXPECT_EQ(a, support::FakeLiveReadings::displacement(QStringLiteral("A"), 0, 1'700'000'000'000));
    // Times are in milliseconds, so this is one second later: the value must change, but by less
    // than 0.2.
    const Json b = support::FakeLiveReadings::displacement(QStringLiteral("A"), 0, 1'700'000'001'000);
    EXPECT_NE(a["sigmaX"], b["sigmaX"]);
    EXPECT_LT(std::abs(a["sigmaX"].get<double>() - b["sigmaX"].get<double>()), 0.2) << "a second apart";
    for (const char* key : {"targetId", "cameraId", "ts", "sigmaX", "sigmaY"})
        EXPECT_TRUE(a.contains(key)) << key;
    EXPECT_EQ(support::FakeLiveReadings::environment(5).size(), 13u) << "ts and the twelve readings";
}

}  // namespace
