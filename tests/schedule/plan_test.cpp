// A loaded plan through the form values and back into the plan Save sends, as one
// table: loaded JSON, what the form shows, the JSON built from it.

#include "view_models/schedule_form_values.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using client::Json;
using client::ScheduleFormValues;
using client::WindowPreset;
using Trigger = client::MeasureScheduleTriggerType;
using Mode = client::MeasureScheduleMode;

// What the form shows of a loaded plan.
struct Shown {
    // With no windows the preset is allDay; windows that fit no preset show as custom.
    WindowPreset preset;
    Trigger trigger;
    Mode mode;
    // Whole minutes as text, whatever the trigger: the row with an unknown trigger type and 600
    // seconds still shows "10".
    const char* intervalMinutes;
    // Shown as on whenever sleep is enabled, even if the plan was loaded with it off.
    bool catchUp;
};

// One round trip: `loaded` is turned into form values, these are compared with `shown`, `edit` may
// then change them, and the plan built from the result has to equal `built`.
struct PlanRow {
    const char* name;
    // Passed to both loading and building, since it decides which modes are possible. On a
    // rotatable model "RoundRobin" loads as cruise and is sent as "Cruise"; on a fixed model
    // "Cruise" becomes sync, while "RoundRobin" stays as it is.
    bool rotatable;
    std::string loaded;  // the plan as loaded
    Shown shown;
    // Parsed and dumped again before the comparison, so spacing in the literal does not count.
    const char* built;   // compact JSON of the plan built back
    // Runs after the shown values are checked, so it cannot affect them. An empty function means
    // the plan is built back untouched.
    std::function<void(ScheduleFormValues&)> edit = {};
};

// The parts every row shares, so each row only writes what it is about.
Json plan(const char* windows, const char* trigger, const char* mode = R"("Sync")", const char* sleep = "false")
{
    // The arguments are pasted in as raw JSON, so a string has to bring its own quotes, as the
    // default "Sync" does. The fixed numbers 7, 120, 600 and 0 differ from the fallbacks 5, 180,
    // 300 and 3, so a loaded value that got lost on the way would show in the built plan.
    return Json::parse(std::string(R"({"enabled":true,"windows":)") + windows + R"(,"trigger":)" + trigger +
                       R"(,"measureMode":)" + mode + R"(,"roundRobinInterval":7,"sleep":{"enabled":)" + sleep +
                       R"(,"wakeEarlySeconds":120,"minSeconds":600,"delaySeconds":0}})");
}

// Holds the same values a plan without any trigger ends up with, as the first row shows.
constexpr const char* kContinuous = R"({"type":"continuous","times":[],"catchUp":true,"minRunSeconds":60})";

// Days are normalised on the way through: "Monday" is sent as "mon" and 7 as "sun". An empty list
// or all seven days mean every day, and the window is then sent without a days key.
class PlanRoundTrip : public testing::TestWithParam<PlanRow> {};

// Loading and building run in one test, so a row shows whether a value was already changed on the
// form or only when the plan was built.
TEST_P(PlanRoundTrip, LoadedShownAndBuilt)
{
    const PlanRow& r = GetParam();
    const client::MeasureSchedule loaded = client::MeasureSchedule::fromJson(Json::parse(r.loaded));
    ScheduleFormValues values = client::formValuesFromSchedule(loaded, r.rotatable);
    EXPECT_EQ(values.windowPreset, r.shown.preset);
    EXPECT_EQ(values.triggerType, r.shown.trigger);
    EXPECT_EQ(values.measureMode, r.shown.mode);
    EXPECT_EQ(values.intervalMinutes, QString::fromLatin1(r.shown.intervalMinutes));
    EXPECT_EQ(values.catchUp, r.shown.catchUp);
    // Holds for the presets too: the custom list has at least one window even when the plan loaded
    // none.
    EXPECT_FALSE(values.customWindows.isEmpty());
    if (r.edit)
        r.edit(values);
    // Building can refuse and return nothing, so the result is asserted before it is dereferenced.
    const std::optional<client::MeasureSchedule> built = client::buildSchedule(values, r.rotatable);
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(built->toJson().dump(), Json::parse(r.built).dump());
}

// The tail every built plan of a fixed model shares.
#define TAIL_SYNC R"(,"measureMode":"Sync","roundRobinInterval":7,"sleep":{"enabled":false,"wakeEarlySeconds":120,"minSeconds":600,"delaySeconds":0}})"
// Has no comma at either end, while TAIL_SYNC begins with one and closes the plan's object. A row
// therefore ends its windows with a comma and writes CONT and TAIL_SYNC side by side, which the
// compiler joins into one string.
#define CONT R"("trigger":{"type":"continuous","times":[],"catchUp":true,"minRunSeconds":60})"

// For rows whose windows miss a preset by a detail: "8:00" is not the daytime preset's "08:00",
// and 08:00 to 18:00 on Mondays only is not every day.
const Shown kDefaultShown{WindowPreset::custom, Trigger::continuous, Mode::sync, "60", true};

// An interval of 90 seconds shows as "2" and is sent as 120, so loading and saving can change a
// plan. Absent values are filled in: an interval plan without its numbers is sent with 3600 and
// 300 seconds. Fixed times are padded, checked, sorted and made unique: "13:00", "8:00", "08:00",
// "99:00" become "08:00", "13:00". In that same row the edit adds a window ending at "25:00",
// which is skipped without stopping the build.
INSTANTIATE_TEST_SUITE_P(
    Plans, PlanRoundTrip,
    testing::Values(
        PlanRow{"daytimeWithSecondsAndNumberedDays", false,
                R"({"windows":[{"start":"08:00:00","stop":"18:00:00","days":[1,2,3,4,5,6,7]}]})",
                {WindowPreset::daytime, Trigger::continuous, Mode::sync, "60", true},
                R"({"enabled":true,"windows":[{"start":"08:00","stop":"18:00"}],)" CONT
                R"(,"measureMode":"Sync","roundRobinInterval":5,"sleep":{"enabled":false,"wakeEarlySeconds":180,"minSeconds":300,"delaySeconds":3}})"},
        PlanRow{"oneHourDigitIsCustom", false, plan(R"([{"start":"8:00","stop":"18:00"}])", kContinuous).dump(),
                kDefaultShown, R"({"enabled":true,"windows":[{"start":"8:00","stop":"18:00"}],)" CONT TAIL_SYNC},
        PlanRow{"mondayOnlyIsCustom", false,
                plan(R"([{"start":"08:00","stop":"18:00","days":["Monday"]}])", kContinuous).dump(),
                kDefaultShown,
                R"({"enabled":true,"windows":[{"start":"08:00","stop":"18:00","days":["mon"]}],)" CONT TAIL_SYNC},
        PlanRow{"nightEveryDay", false, plan(R"([{"start":"20:00","stop":"06:00:00","days":[]}])", kContinuous).dump(),
                {WindowPreset::night, Trigger::continuous, Mode::sync, "60", true},
                R"({"enabled":true,"windows":[{"start":"20:00","stop":"06:00"}],)" CONT TAIL_SYNC},
        PlanRow{"unknownTriggerIsContinuous", false,
                plan("[]", R"({"type":"burst","everySeconds":600,"durationSeconds":9,"times":["01:00"],"catchUp":true,"minRunSeconds":60})")
                    .dump(),
                {WindowPreset::allDay, Trigger::continuous, Mode::sync, "10", true},
                R"({"enabled":true,"windows":[],)" CONT TAIL_SYNC},
        PlanRow{"interval90SecondsShowsTwoMinutes", false,
                plan("[]", R"({"type":"interval","everySeconds":90,"durationSeconds":30,"times":[],"catchUp":false,"minRunSeconds":5})")
                    .dump(),
                {WindowPreset::allDay, Trigger::interval, Mode::sync, "2", false},
                R"({"enabled":true,"windows":[],"trigger":{"type":"interval","everySeconds":120,"times":[],"durationSeconds":30,"catchUp":false,"minRunSeconds":5})" TAIL_SYNC},
        PlanRow{"intervalAbsentShowsAnHour", false,
                plan("[]", R"({"type":"interval","times":[],"catchUp":true,"minRunSeconds":60})").dump(),
                {WindowPreset::allDay, Trigger::interval, Mode::sync, "60", true},
                R"({"enabled":true,"windows":[],"trigger":{"type":"interval","everySeconds":3600,"times":[],"durationSeconds":300,"catchUp":true,"minRunSeconds":60})" TAIL_SYNC},
        PlanRow{"lowPowerKeepsCatchUpOn", false,
                plan("[]", R"({"type":"continuous","times":[],"catchUp":false,"minRunSeconds":60})", R"("Sync")", "true")
                    .dump(),
                {WindowPreset::allDay, Trigger::continuous, Mode::sync, "60", true},
                R"({"enabled":true,"windows":[],)" CONT
                R"(,"measureMode":"Sync","roundRobinInterval":7,"sleep":{"enabled":true,"wakeEarlySeconds":120,"minSeconds":600,"delaySeconds":0}})",
                [](ScheduleFormValues& v) { v.catchUp = false; }},
        PlanRow{"cruiseOnRotatable", true, plan("[]", kContinuous, R"("RoundRobin")").dump(),
                {WindowPreset::allDay, Trigger::continuous, Mode::cruise, "60", true},
                R"({"enabled":true,"windows":[],)" CONT
                R"(,"measureMode":"Cruise","roundRobinInterval":7,"sleep":{"enabled":false,"wakeEarlySeconds":120,"minSeconds":600,"delaySeconds":0}})"},
        PlanRow{"cruiseOnFixedModelIsSync", false, plan("[]", kContinuous, R"("Cruise")").dump(),
                {WindowPreset::allDay, Trigger::continuous, Mode::sync, "60", true},
                R"({"enabled":true,"windows":[],)" CONT TAIL_SYNC},
        PlanRow{"roundRobinKept", false, plan("[]", kContinuous, R"("RoundRobin")").dump(),
                {WindowPreset::allDay, Trigger::continuous, Mode::roundRobin, "60", true},
                R"({"enabled":true,"windows":[],)" CONT
                R"(,"measureMode":"RoundRobin","roundRobinInterval":7,"sleep":{"enabled":false,"wakeEarlySeconds":120,"minSeconds":600,"delaySeconds":0}})"},
        PlanRow{"customWithSevenDaysSentWithoutDays", false,
                plan(R"([{"start":"09:00","stop":"17:00","days":["sun","sat","fri","thu","wed","tue","mon"]},{"start":"22:00","stop":"06:00","days":[7]}])",
                     kContinuous)
                    .dump(),
                kDefaultShown,
                R"({"enabled":true,"windows":[{"start":"09:00","stop":"17:00"},{"start":"22:00","stop":"06:00","days":["sun"]}],)" CONT TAIL_SYNC},
        PlanRow{"fixedTimesSortedUniqueAndInvalidCustomWindowSkipped", false,
                plan(R"([{"start":"09:00","stop":"17:00"}])",
                     R"({"type":"times","everySeconds":60,"durationSeconds":45,"times":["13:00","8:00","08:00","99:00"],"catchUp":true,"minRunSeconds":60})")
                    .dump(),
                {WindowPreset::custom, Trigger::times, Mode::sync, "1", true},
                R"({"enabled":true,"windows":[{"start":"09:00","stop":"17:00"}],"trigger":{"type":"times","times":["08:00","13:00"],"durationSeconds":45,"catchUp":true,"minRunSeconds":60})" TAIL_SYNC,
                [](ScheduleFormValues& v) { v.customWindows.append({"10:00", "25:00", std::nullopt}); }},
        // Hidden inputs are read with their fallbacks, whatever they hold.
        PlanRow{"hiddenInputsFallBack", false, plan("[]", kContinuous).dump(),
                {WindowPreset::allDay, Trigger::continuous, Mode::sync, "60", true},
                R"({"enabled":true,"windows":[],)" CONT
                R"(,"measureMode":"Sync","roundRobinInterval":5,"sleep":{"enabled":false,"wakeEarlySeconds":180,"minSeconds":300,"delaySeconds":3}})",
                [](ScheduleFormValues& v) {
                    // The trigger is continuous, the mode is sync and sleep is off, so none of
                    // these six inputs is on screen. Emptied, they give the fallbacks 5, 180, 300
                    // and 3 in place of the loaded 7, 120, 600 and 0; interval and duration do not
                    // appear in a continuous trigger at all.
                    v.intervalMinutes = v.durationSeconds = v.roundRobinInterval = v.wakeEarlySeconds =
                        v.minSleepSeconds = v.sleepDelaySeconds = QString();
                }}),
    [](const testing::TestParamInfo<PlanRow>& info) { return std::string(info.param.name); });

// The counterpart of the hidden inputs in the table: an empty interval is ignored under a
// continuous trigger, but under an interval trigger it stops the build.
TEST(PlanBuild, AnInputOnScreenWithoutAnIntegerBuildsNothing)
{
    ScheduleFormValues values = ScheduleFormValues::initial(false);
    values.triggerType = Trigger::interval;
    values.intervalMinutes = QString();
    EXPECT_EQ(client::buildSchedule(values, false), std::nullopt);
    // The interval is made valid first, so the second refusal can only come from `minRunSeconds`.
    values.intervalMinutes = QStringLiteral("5");
    values.minRunSeconds = QStringLiteral("x");
    EXPECT_EQ(client::buildSchedule(values, false), std::nullopt);
}

// The default draft is there although the preset is allDay, so switching to custom starts with a
// window to edit.
TEST(PlanBuild, AnEmptyPlanShowsOneDefaultCustomWindow)
{
    const ScheduleFormValues values = client::formValuesFromSchedule(client::MeasureSchedule{}, false);
    EXPECT_EQ(values.windowPreset, WindowPreset::allDay);
    EXPECT_EQ(values.customWindows, QList<client::WindowDraft>{client::defaultWindowDraft()});
}

TEST(PlanBuild, SecondsToMinutesRoundsHalvesAwayAndClamps)
{
    // 90 seconds are 1.5 minutes and give 2; 150 are 2.5 and give 3, where rounding halves to even
    // would give 2. 89 rounds down to 1, and 20 would round to 0 but is raised to 1, as are 0 and
    // negative values. 86400 is exactly 1440 minutes, and 100000 is cut to that.
    const std::pair<qint64, const char*> rows[] = {{90, "2"}, {89, "1"}, {20, "1"}, {0, "1"}, {-100, "1"},
                                                   {150, "3"}, {100000, "1440"}, {86400, "1440"}, {3600, "60"}};
    for (const auto& [seconds, text] : rows)
        EXPECT_EQ(client::secondsToMinutesText(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(PlanBuild, AddingAFixedTimeKeepsTheListSortedUniqueAndCapped)
{
    // Out of order on purpose, so the list has to be normalised before the new time can land
    // between its neighbours.
    const QList<QString> start{QStringLiteral("13:00"), QStringLiteral("08:00")};
    const QList<QString> added = client::addFixedTime(client::normalizeScheduleTimes(start), QStringLiteral("12:00"));
    EXPECT_EQ(added, (QList<QString>{"08:00", "12:00", "13:00"}));
    EXPECT_EQ(client::addFixedTime(added, QStringLiteral("08:00")), added);
    // Minute 61 does not exist, so the list comes back unchanged, just as it does for the
    // duplicate above.
    EXPECT_EQ(client::addFixedTime(added, QStringLiteral("8:61")), added);

    QList<QString> full;
    // Fills the list with the 300 minutes from 00:00 to 04:59, already sorted and without
    // duplicates, so only the cap can change it.
    for (int i = 0; i < 300; ++i)
        full.append(QStringLiteral("%1:%2").arg(i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')));
    // A loaded list is not capped; an addition caps it.
    client::MeasureSchedule loaded;
    // The trigger type is left at its default; the times reach the form whatever it is.
    loaded.trigger.times = full;
    EXPECT_EQ(client::formValuesFromSchedule(loaded, false).fixedTimes.size(), 300);
    // 23:59 sorts behind every time in the list, so it falls to the cap itself and the last entry
    // kept is one of the old ones. The index in the check below needs kMaxFixedTimes to be no more
    // than 300; raising it further means a longer list here.
    const QList<QString> capped = client::addFixedTime(full, QStringLiteral("23:59"));
    EXPECT_EQ(capped.size(), client::kMaxFixedTimes);
    EXPECT_EQ(capped.last(), full.at(client::kMaxFixedTimes - 1));
}

}  // namespace
