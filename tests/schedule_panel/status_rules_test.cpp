// The status strip's rules and the panel's tolerant readers, as tables.

#include "ui/device_home/schedule/schedule_rows.h"
#include "ui/device_home/schedule/schedule_status_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using client::MeasureScheduleStatus;
using client::MeasureSleepTelemetry;
using client::SchedulePhase;
using l10n::Language;

// Feeds tables of values through the functions that read telemetry, choose the status strip's
// phase and write its texts. The readers turn loosely typed entries into an optional sleep record.
// That record, the instrument's status and the enable switch decide the phase, which in turn
// selects the text, the colour and the next start. The current time is passed in as a number, so
// no clock or panel is needed. Epoch texts use the local zone, and the expected ones need UTC+1 in
// winter and UTC+2 in summer.
std::shared_ptr<const cloud::TsKvEntry> text(const char* key, const char* value, qint64 ts = 1)
{
    return std::make_shared<cloud::BasicTsKvEntry>(
        ts, std::make_shared<cloud::StringDataEntry>(QString::fromLatin1(key), QString::fromUtf8(value)));
}

// Builds a double entry even for whole numbers such as 120, so the numeric path is tested apart
// from the text path. The timestamp is fixed at 1.
std::shared_ptr<const cloud::TsKvEntry> number(const char* key, double value)
{
    return std::make_shared<cloud::BasicTsKvEntry>(
        1, std::make_shared<cloud::DoubleDataEntry>(QString::fromLatin1(key), value));
}

TEST(ScheduleTelemetryReaders, ConvertEveryValueKindTolerantly)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        cloud::KvValue value;
        std::optional<bool> asBool;
        // Empty means unreadable, which is distinct from a value that reads as 0.
        std::optional<qint64> asInt;
    };
    // As a bool, a number is true unless it is zero, so even NaN is true; a text must be 1, 0,
    // true or false, with case and outer spaces ignored, so "-7" gives none. As an integer,
    // fractions are cut towards zero (-12.9 gives -12, not -13), and NaN, infinity or anything
    // beyond 64 bits, such as 1e30, gives none. The text 9223372036854775807 must survive exactly;
    // going through a double would round it up to 2^63, which is out of range.
    const Row rows[] = {
        {true, true, std::nullopt},
        {false, false, std::nullopt},
        {qint64{0}, false, 0},
        {qint64{-4}, true, -4},
        {0.0, false, 0},
        {12.9, true, 12},
        {-12.9, true, -12},
        {nan, true, std::nullopt},
        {inf, true, std::nullopt},
        {1e30, true, std::nullopt},
        {QStringLiteral("1"), true, 1},
        {QStringLiteral("0"), false, 0},
        {QStringLiteral(" TRUE "), true, std::nullopt},
        {QStringLiteral("False"), false, std::nullopt},
        {QStringLiteral("yes"), std::nullopt, std::nullopt},
        {QStringLiteral(" 12.9 "), std::nullopt, 12},
        {QStringLiteral("-7"), std::nullopt, -7},
        {QStringLiteral("1e3"), std::nullopt, 1000},
        {QStringLiteral("9223372036854775807"), std::nullopt, std::numeric_limits<qint64>::max()},
        {QStringLiteral("1e300"), std::nullopt, std::nullopt},
        {QStringLiteral("nan"), std::nullopt, std::nullopt},
        {QStringLiteral("12 s"), std::nullopt, std::nullopt},
        {QString(), std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        // The trace prints the index of the variant's alternative, so it tells the kind of value,
        // not the row.
        SCOPED_TRACE(testing::Message() << row.value.index());
        EXPECT_EQ(client::readTelemetryBool(row.value), row.asBool);
        EXPECT_EQ(client::readTelemetryInt(row.value), row.asInt);
    }
}

TEST(ScheduleTelemetryReaders, CollectTheFourKeysWithTheLaterEntryWinning)
{
    struct Row {
        const char* name;
        cloud::TsKvEntries entries;
        std::optional<MeasureSleepTelemetry> expected;
    };
    // The record's fields are in the order measureSleep, sleepTs, wakeTs, nextMeasureTs. A single
    // readable key is enough for a record, with the other fields left empty; if none can be read
    // the result is no record at all, the same as for an empty list. In the "later wins" row the
    // winning entry is later both in the list and by timestamp.
    const Row rows[] = {
        {"texts", {text("measureSleep", "1"), text("sleepTs", "12.9")}, MeasureSleepTelemetry{true, 12, {}, {}}},
        {"unreadable only", {text("measureSleep", "yes"), text("wakeTs", "soon")}, std::nullopt},
        {"nothing", {}, std::nullopt},
        {"other keys", {text("battery", "80")}, std::nullopt},
        {"later wins", {text("sleepTs", "5", 1), text("sleepTs", "7", 2)}, MeasureSleepTelemetry{{}, 7, {}, {}}},
        {"numbers",
         {number("measureSleep", 0), number("wakeTs", 99.5), number("nextMeasureTs", 120)},
         MeasureSleepTelemetry{false, {}, 99, 120}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(client::sleepTelemetryFrom(row.entries), row.expected);
    }
}

TEST(ScheduleStatusStrip, PhaseTextColourAndNextStartFollowStatusTelemetryAndSwitch)
{
    const qint64 now = 1714552200;  // 2024-05-01 08:30:00 UTC
    // Applies one change to a default status and wraps it, so each case below spells out only the
    // fields it depends on.
    auto status = [](auto change) {
        MeasureScheduleStatus s;
        change(s);
        return std::optional<MeasureScheduleStatus>(s);
    };
    const auto none = std::optional<MeasureScheduleStatus>();
    const auto planned = status([](MeasureScheduleStatus& s) {
        s.configured = true;
        s.enabled = true;
        s.nextStartAt = QStringLiteral("2024-05-02 06:00:00");
    });
    // manualPaused is set as well, so the row using this proves that measuring is tested before
    // paused.
    const auto measuringAuto = status([](MeasureScheduleStatus& s) {
        s.measuring = true;
        s.runningBySchedule = true;
        s.manualPaused = true;
    });
    const auto measuringByHand = status([](MeasureScheduleStatus& s) { s.measuring = true; });
    // configured and enabled would give the planned phase on their own; the pause has to override
    // them.
    const auto paused = status([](MeasureScheduleStatus& s) {
        s.manualPaused = true;
        s.configured = true;
        s.enabled = true;
    });
    const auto configuredOff = status([](MeasureScheduleStatus& s) { s.configured = true; });
    const MeasureSleepTelemetry asleep{true, now - 10, now + 10, now + 3600};
    // A next time of 0 counts as unknown, which sends the label back to the status's nextStartAt.
    const MeasureSleepTelemetry asleepNoNext{true, now - 10, now + 10, 0};
    // The wake time equals now: the sleep interval excludes its end, so the device counts as
    // awake.
    const MeasureSleepTelemetry woken{true, now - 20, now, now + 3600};
    const MeasureSleepTelemetry notSleeping{false, now - 10, now + 10, now + 3600};

    struct Row {
        const char* name;
        std::optional<MeasureScheduleStatus> status;
        std::optional<MeasureSleepTelemetry> telemetry;
        // Lets a switch that is on give the planned phase without a status, as in the "unsaved
        // switch" row.
        bool enableSwitch;
        SchedulePhase phase;
        QString text;
        QColor color;
        // Empty means that no label is shown. Of these rows only planned and sleeping ones have a
        // label, and planned has none when there is no status to take it from.
        std::optional<QString> next;
    };
    const QColor green{0x4C, 0xAF, 0x50};
    const QColor lightGrey{0xBD, 0xBD, 0xBD};
    // The rows fix the precedence measuring, paused, sleeping, planned, idle. In "sleeping" the
    // telemetry's next start wins over the status's: now + 3600 is 09:30 UTC, shown as 11:30:00 in
    // local summer time. With next 0 the status text is used instead, without seconds and without
    // a zone shift.
    const Row rows[] = {
        {"nothing known", none, {}, false, SchedulePhase::idle, "Timed measurement is not enabled", lightGrey, {}},
        {"unsaved switch", none, {}, true, SchedulePhase::planned, "Timed measurement plan is running",
         client::schedule_look::brand(), {}},
        {"configured", planned, {}, false, SchedulePhase::planned, "Timed measurement plan is running",
         client::schedule_look::brand(), QStringLiteral("5/2/2024 06:00")},
        {"configured, off", configuredOff, {}, false, SchedulePhase::idle, "Timed measurement is not enabled",
         lightGrey, {}},
        {"measuring beats paused", measuringAuto, asleep, true, SchedulePhase::measuring,
         "Measurement status: automatic measurement", green, {}},
        {"measuring by hand", measuringByHand, {}, false, SchedulePhase::measuring,
         "Measurement status: manual measurement", green, {}},
        {"paused beats sleeping", paused, asleep, false, SchedulePhase::paused, "Timed measurement is paused",
         client::schedule_look::kWarning, {}},
        {"sleeping", planned, asleep, false, SchedulePhase::sleeping, "Device is sleeping",
         client::schedule_look::kSecondaryText, QStringLiteral("5/1/2024 11:30:00")},
        {"sleeping, next 0", planned, asleepNoNext, false, SchedulePhase::sleeping, "Device is sleeping",
         client::schedule_look::kSecondaryText, QStringLiteral("5/2/2024 06:00")},
        {"sleeping without status", none, asleep, false, SchedulePhase::sleeping, "Device is sleeping",
         client::schedule_look::kSecondaryText, QStringLiteral("5/1/2024 11:30:00")},
        {"wake time reached", none, woken, false, SchedulePhase::idle, "Timed measurement is not enabled", lightGrey,
         {}},
        {"sleep flag off", none, notSleeping, false, SchedulePhase::idle, "Timed measurement is not enabled",
         lightGrey, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The phase is computed once from status, sleep state and switch, and the text, colour and
        // label checks all build on it.
        const SchedulePhase phase =
            client::schedulePhase(row.status, client::isSleepingNow(row.telemetry, now), row.enableSwitch);
        EXPECT_EQ(phase, row.phase);
        EXPECT_EQ(client::scheduleStatusText(phase, row.status), row.text);
        EXPECT_EQ(client::schedulePhaseColor(phase), row.color);
        EXPECT_EQ(client::nextStartLabel(phase, row.status, row.telemetry, Language::en_US), row.next);
    }
}

TEST(ScheduleStatusStrip, NextStartTextsInEveryForm)
{
    struct Row {
        std::optional<QString> text;
        Language language;
        QString shown;
    };
    // A text without an offset is shown as written, and one with an offset is converted to UTC,
    // not to local time: 08:30+08:00 becomes 00:30, and 23:30-02:00 becomes 01:30 on the next day.
    // Seconds are dropped. A text that is no valid date, including one with month 13, is returned
    // unchanged, while a missing or empty one gives a dash.
    const Row rows[] = {
        {std::nullopt, Language::en_US, "-"},
        {QString(), Language::en_US, "-"},
        {QStringLiteral("2024-05-01 08:30:00"), Language::en_US, "5/1/2024 08:30"},
        {QStringLiteral("  2024-05-01 08:30  "), Language::zh_CN, "2024/5/1 08:30"},
        {QStringLiteral("2024-05-01T08:30:00"), Language::ru_RU, "01.05.2024 08:30"},
        {QStringLiteral("2024-05-01T08:30:00Z"), Language::en_US, "5/1/2024 08:30"},
        {QStringLiteral("2024-05-01T08:30:00.250Z"), Language::zh_HK, "1/5/2024 08:30"},
        {QStringLiteral("2024-05-01 08:30:00+08:00"), Language::en_US, "5/1/2024 00:30"},
        {QStringLiteral("2024-05-01T23:30:00-02:00"), Language::en_US, "5/2/2024 01:30"},
        {QStringLiteral("next tuesday"), Language::en_US, "next tuesday"},
        {QStringLiteral("2024-13-01 08:30"), Language::en_US, "2024-13-01 08:30"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(client::formatNextStartAt(row.text, row.language), row.shown);
    }
}

TEST(ScheduleStatusStrip, EpochSecondsShowLocalDateAndTimeWithSeconds)
{
    struct Row {
        qint64 seconds;
        Language language;
        QString shown;
    };
    // Zero and negative seconds mean no time and give a dash, so 1 is the smallest value shown as
    // a date. 1714552205 is 08:30:05 UTC and reads 10:30:05 in summer time, whereas 1704067200,
    // midnight UTC on 1 January, moves by one hour only.
    const Row rows[] = {
        {0, Language::en_US, "-"},
        {-5, Language::en_US, "-"},
        {1, Language::en_US, "1/1/1970 01:00:01"},
        {1714552205, Language::en_US, "5/1/2024 10:30:05"},
        {1714552205, Language::ru_RU, "01.05.2024 10:30:05"},
        {1704067200, Language::zh_CN, "2024/1/1 01:00:00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(client::formatEpochSeconds(row.seconds, row.language), row.shown);
    }
}

TEST(ScheduleReplies, SuccessTestReadsCodeOrMessage)
{
    struct Row {
        const char* code;
        const char* msg;
        bool success;
    };
    // Either field is enough: a code of 0 or 200, or the message "success" in any case, both with
    // outer spaces ignored. The match covers the whole text, so "200x" and "successful" fail, and
    // 201 is no success either.
    const Row rows[] = {
        {"0", "anything", true},       {" 200 ", "", true},       {"500", " SuCCess ", true},
        {"500", "failed", false},      {"201", "ok", false},      {"", "", false},
        {"200x", "successful", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        client::MeasureScheduleResponse reply;
        reply.code = QString::fromLatin1(row.code);
        reply.msg = QString::fromLatin1(row.msg);
        EXPECT_EQ(client::isMeasureScheduleResponseSuccess(reply), row.success);
    }
}

}  // namespace
