// The pure rules of the point data overview: value parsing, query ranges, series
// keys, metric sets, realtime windows, custom dates and labels. Local time is central
// European (pinned for this program).

#include "view_models/office/point_detail_values.h"


#include <gtest/gtest.h>

#include <cmath>

namespace {

using client::MonitoringPoint;
using client::TelemetryPoint;

// Omitted time parts default to zero, so local(2024, 5, 10) is midnight at the start of 10 May.
// The value is wall-clock time in the process's zone, so a span that crosses a clock change is not
// a whole multiple of 24 hours.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

// Name and label get the same text, so a test built on this helper cannot tell which of the two
// the code under test reads. The id differs from both, which is what the key tests rely on.
MonitoringPoint point(const QString& id, const QString& label, QStringList fields = {})
{
    return MonitoringPoint{.id = cloud::AssetId(id), .name = label, .label = label, .fields = std::move(fields)};
}

// One value and the number it should give. An expected std::nullopt means "not a number", which is
// a different result from 0.0: "false" must give 0.0, while "n/a" must give none.
struct ParseRow {
    const char* name;
    cloud::KvValue value;
    bool isJson;
    std::optional<double> expected;
};

class NumericParse : public testing::TestWithParam<ParseRow> {};

TEST_P(NumericParse, GivesTheNumberOrNone)
{
    const ParseRow& row = GetParam();
    // Both sides are optionals compared exactly, without a tolerance. That works because the
    // expected numbers, such as 2.25, 4.5, -0.25 and 150.0, are exact in binary.
    EXPECT_EQ(client::parseNumericValue(row.value, row.isJson), row.expected);
}

// The rows fix three boundaries. Blanks around a number are ignored, but anything else left over
// rejects the whole text, so "1.5mm" gives none rather than 1.5. The words true and false count
// only in lower case. The JSON flag wins over the content: "5" marked as JSON gives none although
// the same text would parse as a number. The row names become test names, so they must be unique
// and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Values, NumericParse,
    testing::Values(ParseRow{"integer", qint64(3), false, 3.0}, ParseRow{"real", 2.25, false, 2.25},
                    ParseRow{"textWithBlank", QStringLiteral("4.5 "), false, 4.5},
                    ParseRow{"boolTrue", true, false, 1.0}, ParseRow{"boolFalse", false, false, 0.0},
                    ParseRow{"textFalse", QStringLiteral("false"), false, 0.0},
                    ParseRow{"textTrue", QStringLiteral("true"), false, 1.0},
                    ParseRow{"capitalisedTrue", QStringLiteral("True"), false, std::nullopt},
                    ParseRow{"notANumber", QStringLiteral("n/a"), false, std::nullopt},
                    ParseRow{"jsonObject", QStringLiteral(R"({"a":1})"), true, std::nullopt},
                    ParseRow{"jsonNumberText", QStringLiteral("5"), true, std::nullopt},
                    ParseRow{"signedExponent", QStringLiteral(" +1.5e2"), false, 150.0},
                    ParseRow{"negative", QStringLiteral("-0.25"), false, -0.25},
                    ParseRow{"trailingJunk", QStringLiteral("1.5mm"), false, std::nullopt},
                    ParseRow{"empty", QStringLiteral("  "), false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Texts that arrive without a type or JSON flag go through parseNumericText. An absent text gives
// none instead of failing, and "{}" is rejected simply because it is not a number.
TEST(NumericParse, StreamTextsFollowTheSameRules)
{
    EXPECT_EQ(client::parseNumericText(QStringLiteral("3")), 3.0);
    EXPECT_EQ(client::parseNumericText(QStringLiteral("true")), 1.0);
    EXPECT_EQ(client::parseNumericText(std::nullopt), std::nullopt);
    EXPECT_EQ(client::parseNumericText(QStringLiteral("{}")), std::nullopt);
}

// Inputs first, then the expected bounds. Rows for a preset leave both custom bounds as {}, an
// invalid QDateTime, so a preset must not depend on them.
struct RangeRow {
    const char* name;
    const char* preset;
    QDateTime customStart;
    QDateTime customEnd;
    QDateTime now;
    QDateTime start;
    QDateTime end;
};

class HistoryRange : public testing::TestWithParam<RangeRow> {};

TEST_P(HistoryRange, CoversWhatThePresetOrCustomRangeSays)
{
    const RangeRow& row = GetParam();
    const auto [start, end] =
        client::historyTimeRange(QString::fromLatin1(row.preset), row.customStart, row.customEnd, row.now);
    EXPECT_EQ(start, row.start);
    EXPECT_EQ(end, row.end);
}

// Presets start at a midnight and end at now. "3d" at 15:00 on 10 May starts on 8 May 00:00, so
// today counts as one of the days; "7d" goes back 144 hours, six days, from today's midnight to 4
// May 00:00. "90d" subtracts 89 times 24 hours of elapsed time, and because summer time began on
// 31 March 2024 the start falls on 10 February at 23:00, not at midnight. Counting calendar days
// instead would break that row. The LL suffix matters there: 7,689,600,000 ms does not fit in 32
// bits.
INSTANTIATE_TEST_SUITE_P(
    Ranges, HistoryRange,
    testing::Values(
        RangeRow{"threeDaysIsTodayAndTwoBefore", "3d", {}, {}, local(2024, 5, 10, 15), local(2024, 5, 8), local(2024, 5, 10, 15)},
        RangeRow{"sevenDaysAt15", "7d", {}, {}, local(2024, 5, 10, 15), local(2024, 5, 10).addMSecs(-144LL * 3600 * 1000),
                 local(2024, 5, 10, 15)},
        RangeRow{"unknownKeyIsThreeDays", "2w", {}, {}, local(2024, 5, 10, 15), local(2024, 5, 8), local(2024, 5, 10, 15)},
        RangeRow{"ninetyDays", "90d", {}, {}, local(2024, 5, 10, 9), local(2024, 5, 10).addMSecs(-89LL * 24 * 3600 * 1000),
                 local(2024, 5, 10, 9)},
        RangeRow{"customInOrder", "custom", local(2024, 5, 1), local(2024, 5, 2, 23, 59, 59, 999), local(2024, 6, 1),
                 local(2024, 5, 1), local(2024, 5, 2, 23, 59, 59, 999)},
        RangeRow{"customBackwardsIsSwapped", "custom", local(2024, 5, 3), local(2024, 5, 1), local(2024, 6, 1),
                 local(2024, 5, 1), local(2024, 5, 3)},
        RangeRow{"customEqualStaysEqual", "custom", local(2024, 5, 3), local(2024, 5, 3), local(2024, 6, 1),
                 local(2024, 5, 3), local(2024, 5, 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HistoryRange, OneWholeDayIsWithinOneDayAndThreeDaysAreNot)
{
    // The last millisecond of the day is included, so the span is 86,399,999 ms, just under 24
    // hours. The second range runs from 8 May 00:00 to 10 May 15:00, which is 63 hours.
    const client::TelemetryQueryParams day{local(2024, 5, 1).toMSecsSinceEpoch(),
                                           local(2024, 5, 1, 23, 59, 59, 999).toMSecsSinceEpoch()};
    EXPECT_TRUE(day.isWithinOneDay());
    const client::TelemetryQueryParams threeDays{local(2024, 5, 8).toMSecsSinceEpoch(),
                                                 local(2024, 5, 10, 15).toMSecsSinceEpoch()};
    EXPECT_FALSE(threeDays.isWithinOneDay());
}

// A key depends on the whole selection, not on the point alone: the same point can be plain
// "Crest" in one selection and "Crest (abcdef12)" in another that holds a second "Crest". The
// prefix is the first eight characters of the id, so "9876543210" is cut to "98765432".
TEST(SeriesKeys, SharedLabelsGetTheIdPrefixOthersKeepTheirLabel)
{
    const QList<MonitoringPoint> selected{point(QStringLiteral("abcdef1234567"), QStringLiteral("Crest")),
                                          point(QStringLiteral("9876543210"), QStringLiteral("Crest")),
                                          point(QStringLiteral("short"), QStringLiteral("Deck"))};
    EXPECT_EQ(client::uniquePointKey(selected[0], selected), QStringLiteral("Crest (abcdef12)"));
    EXPECT_EQ(client::uniquePointKey(selected[1], selected), QStringLiteral("Crest (98765432)"));
    EXPECT_EQ(client::uniquePointKey(selected[2], selected), QStringLiteral("Deck"));
    const QList<MonitoringPoint> twins{point(QStringLiteral("ab"), QStringLiteral("X")),
                                       point(QStringLiteral("cd"), QStringLiteral("X"))};
    EXPECT_EQ(client::uniquePointKey(twins[0], twins), QStringLiteral("X (ab)")) << "a short id is taken whole";
}

// Trimming comes before both the empty check and the duplicate check. Here " dy " becomes "dy", ""
// and "   " drop out, and the second "dx" is skipped as already seen. The result is dy, dx, Rain:
// neither sorted nor changed in case.
TEST(Metrics, DistinctTrimmedNonEmptyInFirstSeenOrder)
{
    const QList<MonitoringPoint> points{
        point(QStringLiteral("1"), QStringLiteral("A"), {QStringLiteral(" dy "), QStringLiteral(""), QStringLiteral("dx")}),
        point(QStringLiteral("2"), QStringLiteral("B"), {QStringLiteral("dx"), QStringLiteral("   "), QStringLiteral("Rain")})};
    EXPECT_EQ(client::availableMetrics(points),
              (QStringList{QStringLiteral("dy"), QStringLiteral("dx"), QStringLiteral("Rain")}));
    EXPECT_TRUE(client::availableMetrics({point(QStringLiteral("3"), QStringLiteral("C"), {QStringLiteral(" ")})}).isEmpty());
}

TEST(RealtimeWindow, HidesOlderSamplesAndKeepsTheBufferWhole)
{
    // Times are in milliseconds and now is passed in, so the result does not hang on the clock.
    // With one minute the cutoff is 940,000, which keeps the sample lying exactly on it and drops
    // the one at 910,000. With three minutes it is 820,000, so only the sample at 800,000 goes.
    const qint64 now = 1'000'000;
    const client::SeriesData buffers{
        {QStringLiteral("p1"),
         {TelemetryPoint{now - 200'000, 1, QStringLiteral("A")}, TelemetryPoint{now - 90'000, 2, QStringLiteral("A")},
          TelemetryPoint{now - 60'000, 3, QStringLiteral("A")}, TelemetryPoint{now - 1, 4, QStringLiteral("A")}}},
        {QStringLiteral("p2"), {TelemetryPoint{now - 500'000, 5, QStringLiteral("B")}}}};
    // Reduces one series to its values. The samples are numbered 1 to 5, so the list shows
    // directly which of them survived and in what order.
    const auto values = [](const client::SeriesData& data, int i) {
        QList<double> out;
        for (const auto& p : data[i].second)
            out << p.value;
        return out;
    };
    const auto oneMinute = client::filterRealtime(buffers, client::RealtimeMode::last1Min, now);
    EXPECT_EQ(values(oneMinute, 0), (QList<double>{3, 4})) << "60 s before now is still shown";
    // Stops the test here if an emptied series was dropped, since the next line reads the second
    // entry.
    ASSERT_EQ(oneMinute.size(), 2) << "one entry per buffer, even an emptied one";
    EXPECT_TRUE(oneMinute[1].second.isEmpty());
    EXPECT_EQ(values(client::filterRealtime(buffers, client::RealtimeMode::last3Min, now), 0), (QList<double>{2, 3, 4}));
    // The latest mode applies no age limit: even the sample from 500 seconds ago comes back, and
    // the result equals the input.
    EXPECT_EQ(client::filterRealtime(buffers, client::RealtimeMode::latest, now), buffers);
}

// A range, the day picked for one of its bounds, and the range that must result. isStart says
// which bound the day replaces.
struct DateRow {
    const char* name;
    client::CustomRange before;
    QDate day;
    bool isStart;
    client::CustomRange after;
};

class CustomDates : public testing::TestWithParam<DateRow> {};

TEST_P(CustomDates, PickedDayMovesTheOtherBoundWhenTheyCross)
{
    EXPECT_EQ(client::pickCustomDate(GetParam().before, GetParam().day, GetParam().isStart), GetParam().after);
}

// A picked start becomes 00:00 of its day and a picked end 23:59:59.999, while a bound that is not
// touched keeps its own time, here 10:00. When the bounds would cross, the other one follows to
// the picked day: start 12 May against end 9 May gives 12 May 00:00 to 12 May 23:59:59.999. The
// range therefore never ends up backwards in these cases.
INSTANTIATE_TEST_SUITE_P(
    Picks, CustomDates,
    testing::Values(
        DateRow{"startBeforeEnd", {local(2024, 5, 1, 10), local(2024, 5, 9, 10)}, QDate(2024, 5, 3), true,
                {local(2024, 5, 3), local(2024, 5, 9, 10)}},
        DateRow{"startAfterEndMovesEnd", {local(2024, 5, 1, 10), local(2024, 5, 9, 10)}, QDate(2024, 5, 12), true,
                {local(2024, 5, 12), local(2024, 5, 12, 23, 59, 59, 999)}},
        DateRow{"endAfterStart", {local(2024, 5, 1, 10), local(2024, 5, 9, 10)}, QDate(2024, 5, 4), false,
                {local(2024, 5, 1, 10), local(2024, 5, 4, 23, 59, 59, 999)}},
        DateRow{"endBeforeStartMovesStart", {local(2024, 5, 5, 10), local(2024, 5, 9, 10)}, QDate(2024, 5, 2), false,
                {local(2024, 5, 2), local(2024, 5, 2, 23, 59, 59, 999)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Labels, RowsAndOptionsReadAsTheScreenShowsThem)
{
    EXPECT_EQ(client::selectedPointsText({}), QStringLiteral("Not selected"));
    const QList<MonitoringPoint> two{point(QStringLiteral("1"), QStringLiteral("A")),
                                     point(QStringLiteral("2"), QStringLiteral("B"))};
    EXPECT_EQ(client::selectedPointsText(two), QStringLiteral("A、B"));
    // Two points are still listed by label, but five are replaced by a count, so the text does not
    // grow with the selection.
    QList<MonitoringPoint> five;
    for (int i = 0; i < 5; ++i)
        five << point(QString::number(i), QStringLiteral("P%1").arg(i));
    EXPECT_EQ(client::selectedPointsText(five), QStringLiteral("5 monitoring points selected"));
    QStringList intervals;
    for (int h : client::aggregationIntervalHours())
        intervals << client::durationLabel(h);
    // The last interval is 24 hours and is shown in days. The unit is not adapted to the number,
    // hence "1 days".
    EXPECT_EQ(intervals, (QStringList{QStringLiteral("2 hours"), QStringLiteral("5 hours"), QStringLiteral("10 hours"),
                                      QStringLiteral("12 hours"), QStringLiteral("1 days")}));
    EXPECT_EQ(client::presetDaysLabel(QStringLiteral("30d")), QStringLiteral("30 days"));
    // A key that is not a number of days reads as three days, the same fallback historyTimeRange
    // uses for an unknown preset.
    EXPECT_EQ(client::presetDaysLabel(QStringLiteral("custom")), QStringLiteral("3 days"));
    EXPECT_EQ(client::realtimeModeLabel(client::RealtimeMode::last3Min), QStringLiteral("3 minutes"));
    EXPECT_EQ(client::platformAggregation(client::AggregationType::none), cloud::Aggregation::NONE);
    EXPECT_EQ(client::platformAggregation(client::AggregationType::average), cloud::Aggregation::AVG);
}

}  // namespace
