// The chart's time labels read "HH:mm": over any span shown they stand on whole minutes,
// in time order, and no two read the same.

#include "measure_fixture.h"
#include "ui/device_home/measurement_tab/time_ticks.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;
constexpr int kMaxTicks = 6;

struct Case {
    const char* name;
    const char* from;  // ISO 8601 with its offset: unambiguous where the clocks go back
    qint64 spanMs;
    QStringList labels;
};

class TimeTicks : public testing::TestWithParam<Case> {
protected:
    measuretest::PinnedZone zone;
};

TEST_P(TimeTicks, LabelsAreDistinctWholeMinutesInOrder)
{
    const Case& c = GetParam();
    const QDateTime start = QDateTime::fromString(QString::fromLatin1(c.from), Qt::ISODate);
    ASSERT_TRUE(start.isValid());
    const qint64 from = start.toMSecsSinceEpoch();
    const qint64 to = from + c.spanMs;

    const QList<client::TimeTick> ticks = client::timeTicks(from, to, kMaxTicks);
    QStringList labels;
    for (const client::TimeTick& tick : ticks)
        labels << tick.label;
    EXPECT_EQ(labels, c.labels);
    EXPECT_LE(ticks.size(), kMaxTicks);
    const bool loneStart = ticks.size() == 1 && ticks.first().ms == from;
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE(i);
        const qint64 ms = ticks[i].ms;
        EXPECT_EQ(ticks[i].label, QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm")));
        EXPECT_GE(ms, from);
        EXPECT_LE(ms, to);
        if (i > 0) {
            EXPECT_GT(ms, ticks[i - 1].ms);
        }
        if (!loneStart) {
            EXPECT_EQ(ms % kMinute, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spans, TimeTicks,
    testing::Values(
        Case{"tenSecondsWithinAMinute", "2026-03-10T10:41:20+01:00", 10 * kSecond, {"10:41"}},
        Case{"tenSecondsOverAMinute", "2026-03-10T10:41:55+01:00", 10 * kSecond, {"10:42"}},
        Case{"ninetySeconds", "2026-03-10T10:40:45+01:00", 90 * kSecond, {"10:41", "10:42"}},
        Case{"fiveMinutes", "2026-03-10T10:41:20+01:00", 5 * kMinute, {"10:42", "10:43", "10:44", "10:45", "10:46"}},
        Case{"anHour", "2026-03-10T10:41:20+01:00", kHour, {"10:50", "11:00", "11:10", "11:20", "11:30", "11:40"}},
        Case{"aDay", "2026-03-10T10:41:20+01:00", kDay, {"12:00", "16:00", "20:00", "00:00", "04:00", "08:00"}},
        // The last tick would read "00:00" again.
        Case{"aDayFromMidnight", "2026-03-10T00:00:00+01:00", kDay, {"00:00", "06:00", "12:00", "18:00"}},
        // Whole hours past a day apart: a day's multiple would read the same each time.
        Case{"aWeek", "2026-03-10T10:41:20+01:00", 7 * kDay, {"09:00", "12:00", "15:00", "18:00", "21:00", "00:00"}},
        // 02:00 to 03:00 comes twice.
        Case{"theHourTheClocksGoBack", "2026-10-25T02:30:00+02:00", kHour, {"02:30", "02:45", "02:00", "02:15"}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
