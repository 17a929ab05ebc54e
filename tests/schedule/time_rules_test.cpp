// Times of day, weekdays and the custom window value, as tables of their edge cases.

#include "model/schedule_time_rules.h"

#include <gtest/gtest.h>

namespace {

using client::Json;

// One text and what it must read as; nullopt in minutes stands for a text that must be refused.
struct MinutesRow {
    const char* name;
    QString text;
    std::optional<int> minutes;
};

class TimeToMinutes : public testing::TestWithParam<MinutesRow> {};

TEST_P(TimeToMinutes, ReadsOnlyWholeValidTimes)
{
    const MinutesRow& r = GetParam();
    EXPECT_EQ(client::timeToMinutes(r.text), r.minutes);
    // The expected validity comes from the same row, so isValidTime() has to agree with
    // timeToMinutes() on each text.
    EXPECT_EQ(client::isValidTime(r.text), r.minutes.has_value());
}

// 7:05 gives 7 x 60 + 5 = 425. Seconds are checked but not counted: 07:05:59 is still 425, while
// 07:05:60 is refused. The hour may have one digit, the minute may not, and 23:59:59 gives the
// largest result, 1439.
INSTANTIATE_TEST_SUITE_P(
    Rules, TimeToMinutes,
    testing::Values(MinutesRow{"oneHourDigit", "7:05", 425}, MinutesRow{"secondsIgnored", "07:05:59", 425},
                    MinutesRow{"blanksTrimmed", "  07:05 ", 425}, MinutesRow{"midnight", "00:00", 0},
                    MinutesRow{"lastMinute", "23:59:59", 1439}, MinutesRow{"hour24", "24:00", std::nullopt},
                    MinutesRow{"minute60", "07:60", std::nullopt}, MinutesRow{"oneMinuteDigit", "07:5", std::nullopt},
                    MinutesRow{"second60", "07:05:60", std::nullopt}, MinutesRow{"empty", "", std::nullopt},
                    MinutesRow{"threeHourDigits", "007:05", std::nullopt},
                    MinutesRow{"trailingText", "07:05x", std::nullopt},
                    // Digits of other scripts are no time.
                    MinutesRow{"arabicIndicDigits", QString::fromUtf8("\u0660\u0667:\u0660\u0665"), std::nullopt},
                    MinutesRow{"fullWidthDigits", QString::fromUtf8("\uFF10\uFF17:05"), std::nullopt}),
    [](const testing::TestParamInfo<MinutesRow>& info) { return std::string(info.param.name); });

TEST(ScheduleTimes, NormaliseSortAndDropRepeatsAndInvalid)
{
    EXPECT_EQ(client::normalizeScheduleTime(QStringLiteral("7:05:30")), QStringLiteral("07:05"));
    EXPECT_EQ(client::normalizeScheduleTime(QStringLiteral("25:00")), std::nullopt);
    // 8:00 and 08:00:30 both normalise to 08:00, so repeats can only be found after that step.
    // Sorting also needs the padded form, since as text 13:00 comes before 8:00. 25:00 is dropped
    // without failing the others.
    const QList<QString> in{QStringLiteral("13:00"), QStringLiteral("8:00"), QStringLiteral("08:00:30"),
                            QStringLiteral("25:00")};
    EXPECT_EQ(client::normalizeScheduleTimes(in), (QList<QString>{QStringLiteral("08:00"), QStringLiteral("13:00")}));
    EXPECT_TRUE(client::normalizeScheduleTimes({}).isEmpty());
}

TEST(ScheduleTimes, SameTimeTakesTheReferenceWithOrWithoutZeroSeconds)
{
    const QString ref = QStringLiteral("08:00");
    EXPECT_TRUE(client::sameScheduleTime(QStringLiteral("08:00"), ref));
    EXPECT_TRUE(client::sameScheduleTime(QStringLiteral(" 08:00:00 "), ref));
    // 8:00 is the same minute but another spelling, and counts as different. Apart from outer
    // blanks and a closing :00, the text has to equal the reference.
    EXPECT_FALSE(client::sameScheduleTime(QStringLiteral("8:00"), ref));
    EXPECT_FALSE(client::sameScheduleTime(QStringLiteral("08:00:01"), ref));
}

struct DaysRow {
    const char* name;
    std::optional<Json> days;
    std::optional<QList<QString>> expected;
};

class NormalizeDays : public testing::TestWithParam<DaysRow> {};

TEST_P(NormalizeDays, GivesWeekOrderWithoutRepeats)
{
    EXPECT_EQ(client::normalizeDays(GetParam().days), GetParam().expected);
}

// Numbers run from 1 for Monday to 7 for Sunday and are cut to whole ones: 7.9 gives sun. A number
// in text must be whole already, so " 2 " gives tue but "1.0" nothing. Unknown entries such as 9
// are skipped, and when none is left the result is nullopt, not an empty list.
INSTANTIATE_TEST_SUITE_P(
    Rules, NormalizeDays,
    testing::Values(
        DaysRow{"mixedForms", Json::parse(R"(["Monday", 3, "THURS", 9, "mon"])"),
                QList<QString>{"mon", "wed", "thu"}},
        DaysRow{"numbersTruncated", Json::parse(R"([7.9, 1.2, " 2 "])"), QList<QString>{"mon", "tue", "sun"}},
        DaysRow{"textTable", Json::parse(R"(["tues", "thur", "wednesday", "sat", "friday", "sunday"])"),
                QList<QString>{"tue", "wed", "thu", "fri", "sat", "sun"}},
        DaysRow{"none", std::nullopt, std::nullopt}, DaysRow{"empty", Json::array(), std::nullopt},
        DaysRow{"zeroAlone", Json::parse(R"([0])"), std::nullopt},
        DaysRow{"zeroText", Json::parse(R"(["0", "1.0", true, null])"), std::nullopt}),
    [](const testing::TestParamInfo<DaysRow>& info) { return std::string(info.param.name); });

struct DraftRow {
    const char* name;
    client::WindowDraft window;
    bool crossesMidnight;
    QList<QString> normalizedDays;
    // nullopt when every day is selected: the JSON then lists no days.
    std::optional<QList<QString>> daysForJson;
};

class WindowDraftRules : public testing::TestWithParam<DraftRow> {};

TEST_P(WindowDraftRules, DaysAndNextDay)
{
    const DraftRow& r = GetParam();
    EXPECT_EQ(client::isCrossMidnight(r.window), r.crossesMidnight);
    EXPECT_EQ(r.window.normalizedDays(), r.normalizedDays);
    EXPECT_EQ(r.window.daysForJson(), r.daysForJson);
}

const QList<QString> kAll{"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

// A stop equal to the start counts as the next day. Seconds do not matter: 08:00:59 to 08:01
// compares 480 with 481 and stays on one day. With an unreadable stop such as 6:0 nothing crosses
// midnight. Missing or empty days mean the whole week.
INSTANTIATE_TEST_SUITE_P(
    Rules, WindowDraftRules,
    testing::Values(DraftRow{"overnight", {"22:00", "06:00", std::nullopt}, true, kAll, std::nullopt},
                    DraftRow{"equalTimes", {"08:00", "08:00", QList<QString>{}}, true, kAll, std::nullopt},
                    DraftRow{"invalidEnd", {"22:00", "6:0", QList<QString>{"mon"}}, false, {"mon"},
                             QList<QString>{"mon"}},
                    DraftRow{"sameDay", {"08:00", "18:00", kAll}, false, kAll, std::nullopt},
                    DraftRow{"someDays", {"08:00:59", "08:01", QList<QString>{"tue", "sat"}}, false, {"tue", "sat"},
                             QList<QString>{"tue", "sat"}}),
    [](const testing::TestParamInfo<DraftRow>& info) { return std::string(info.param.name); });

}  // namespace
