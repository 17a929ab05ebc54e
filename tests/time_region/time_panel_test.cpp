// The time and region panel against a fake instrument: what it shows after the load,
// the time-zone choice, the NTP save and the clock sync, one action at a time.

#include "time_fixture.h"

namespace timetest {
namespace {

// The formatting of the instrument's time. Local time is pinned to central European
// rules, so a daylight-saving gap of this computer is a row.
struct FormatCase {
    const char* name;
    const char* given;
    // None means the formatter must return no value at all, which differs from returning an empty
    // string.
    std::optional<const char*> shown;
};

// Needs neither window nor instrument, since the formatter is a free function from text to text.
class Format : public testing::TestWithParam<FormatCase> {};

TEST_P(Format, ShowsTheInstrumentsWallClock)
{
    const FormatCase& c = GetParam();
    const std::optional<QString> shown = client::formatDateTimeWithoutTimezone(QString::fromUtf8(c.given));
    if (c.shown) {
        EXPECT_EQ(shown, QString::fromUtf8(*c.shown));
    } else {
        EXPECT_EQ(shown, std::nullopt);
    }
}

// The offset is dropped, never applied: 08:30:00+08:00 stays 08:30:00 and is not turned into
// 00:30:00 UTC. Blanks around the text, the fraction and the "T" go as well. Text that is no date
// comes back without its offset, so "yesterday +0800" gives "yesterday", and blanks alone give no
// value. In central Europe 02:30 on 2024-03-31 does not exist, because clocks jump from 02:00 to
// 03:00; a detour through local time could shift it, so the row demands 02:30:00 unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, Format,
    testing::Values(FormatCase{"offset", "2024-05-01T08:30:00+08:00", "2024-05-01 08:30:00"},
                    FormatCase{"blankFractionZulu", "2024-05-01 08:30:00.123Z", "2024-05-01 08:30:00"},
                    FormatCase{"offsetWithoutColon", " 2024-05-01T08:30:00 -0530 ", "2024-05-01 08:30:00"},
                    FormatCase{"noDateLessItsDesignator", "yesterday +0800", "yesterday"},
                    FormatCase{"plainWord", "soon", "soon"},
                    FormatCase{"empty", "   ", std::nullopt},
                    FormatCase{"inThisComputersSpringGap", "2024-03-31T02:30:00", "2024-03-31 02:30:00"}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

class TimePanel : public TimeFixture {};

TEST_F(TimePanel, LoadsBothReadsTogetherAndShowsTheInstrumentsValues)
{
    instrument.deviceTime["dateTime"] = "2024-05-01T08:30:00+08:00";
    // Only the time reply is held back. The zone list can answer at once, which lets the test look
    // at the panel with one read done and the other open.
    instrument.onRpc(QStringLiteral("getSysTime"), instrument.ok(instrument.deviceTime).held());
    // Must not wait for the load here, because the held reply keeps it from ending until
    // releaseHeld().
    ASSERT_NE(open(QStringLiteral("ntp.example.org"), false), nullptr);
    EXPECT_EQ(popup->titleLabel()->text(), QStringLiteral("Time & Region"));
    EXPECT_EQ(popup->confirmButton(), nullptr) << "every action has its own control";
    EXPECT_EQ(panel->ntpInput()->text(), QStringLiteral("ntp.example.org"));
    ASSERT_TRUE(support::waitUntil([&] { return instrument.http().heldCount() == 1; }));
    EXPECT_TRUE(support::waitUntil([&] { return calls("getAvailableTimezones") == 1; }))
        << "the zone list is asked before the time answers";
    // The zone list alone changes nothing on screen: the time stays a placeholder and sync stays
    // off until both reads are in.
    EXPECT_EQ(panel->deviceTime()->text(), QStringLiteral("--"));
    EXPECT_FALSE(panel->syncButton()->isEnabled());
    instrument.http().releaseHeld();
    ASSERT_TRUE(support::waitUntil([&] { return !panel->form().values().loading; }));

    EXPECT_EQ(panel->deviceTime()->text(), QStringLiteral("2024-05-01 08:30:00"));
    EXPECT_EQ(panel->timezoneOffset()->text(), QStringLiteral("+08:00"));
    // The fake lists four zones, and the menu keeps them in the order given, with Europe/Moscow at
    // index 2.
    EXPECT_EQ(panel->timezoneMenu()->count(), 4);
    EXPECT_EQ(panel->timezoneMenu()->itemText(2), QStringLiteral("Europe/Moscow"));
    EXPECT_EQ(field(), QStringLiteral("Asia/Shanghai"));
    EXPECT_TRUE(panel->timezoneMenu()->isEnabled());
    EXPECT_EQ(panel->timezoneMenu()->width(), client::SettingTime::kZoneMenuWidth);
    EXPECT_EQ(toast(), QString()) << "a load that works says nothing";
}

struct LoadFailureCase {
    const char* name;
    const char* failing;  // the method that fails
    bool refused;         // a refusal, else an error status
};

// Either read can fail, by status or by refusal, and each row expects the same panel afterwards.
// The two reads are applied together or not at all.
class LoadFailure : public TimeFixture, public testing::WithParamInterface<LoadFailureCase> {};

TEST_P(LoadFailure, AppliesNeitherReadAndLeavesTheOtherControlsUsable)
{
    const LoadFailureCase& c = GetParam();
    instrument.onRpc(QLatin1String(c.failing), c.refused ? support::FakeInstrument::refusal("500", QStringLiteral("busy"))
                                                         : support::FakeResponse::text("oops", 500));
    // open() also returns after a failed load, because `loading` falls back to false in both
    // outcomes.
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("failed"); }));
    EXPECT_EQ(panel->deviceTime()->text(), QStringLiteral("--"));
    EXPECT_EQ(panel->timezoneOffset()->text(), QStringLiteral("--"));
    // Holds for the "timeStatus" row too: there the zone list did arrive, yet it is not used,
    // because the time read beside it failed.
    EXPECT_EQ(panel->timezoneMenu()->count(), 0);
    EXPECT_FALSE(panel->timezoneMenu()->isEnabled());
    EXPECT_EQ(panel->timezoneMenu()->lineEdit()->placeholderText(), QStringLiteral("No timezone available"));
    EXPECT_EQ(field(), QString());
    // A failed load must not lock the panel. Refresh gives a way to try again, and neither the NTP
    // save nor the clock sync needs the values that are missing.
    EXPECT_TRUE(panel->refreshButton()->isEnabled());
    EXPECT_TRUE(panel->saveButton()->isEnabled());
    EXPECT_TRUE(panel->syncButton()->isEnabled());
    EXPECT_FALSE(panel->ntpInput()->isReadOnly());
}

INSTANTIATE_TEST_SUITE_P(Table, LoadFailure,
                         testing::Values(LoadFailureCase{"timeStatus", "getSysTime", false},
                                         LoadFailureCase{"zonesStatus", "getAvailableTimezones", false},
                                         LoadFailureCase{"zonesRefused", "getAvailableTimezones", true}),
                         [](const testing::TestParamInfo<LoadFailureCase>& info) { return std::string(info.param.name); });

TEST_F(TimePanel, AZoneMissingFromTheListLeavesAnEmptyFieldWithTheHint)
{
    // The instrument reports a zone that its own list lacks. The field stays empty instead of
    // showing a name that cannot be picked, while the menu stays enabled so that a listed one can
    // be chosen.
    instrument.deviceTime["timezone"] = "Mars/Olympus";
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(field(), QString());
    EXPECT_EQ(panel->timezoneMenu()->lineEdit()->placeholderText(), QStringLiteral("Select timezone"));
    EXPECT_TRUE(panel->timezoneMenu()->isEnabled());
}

TEST_F(TimePanel, RefreshRereadsTheClockAndAFailureKeepsWhatWasShown)
{
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(panel->deviceTime()->text(), QStringLiteral("2023-11-14 22:13:20"));
    instrument.deviceTime["dateTime"] = "2023-11-14T23:00:05Z";
    instrument.deviceTime["timezoneOffset"] = "+00:00";
    // Removes the key itself, so the reply has no zone at all, as opposed to an empty one.
    instrument.deviceTime.erase("timezone");
    tap(panel->refreshButton());
    EXPECT_TRUE(support::waitUntil([&] { return panel->deviceTime()->text() == QStringLiteral("2023-11-14 23:00:05"); }));
    EXPECT_EQ(panel->timezoneOffset()->text(), QStringLiteral("+00:00"));
    EXPECT_EQ(field(), QStringLiteral("Asia/Shanghai")) << "a reply without a zone keeps the current one";
    // A refresh that works is as silent as a first load that works.
    EXPECT_EQ(toast(), QString());

    // The connection breaks without any reply, a third kind of failure beside the error status and
    // the refusal. The time of 23:00:05 from the refresh before must survive it.
    instrument.onRpc(QStringLiteral("getSysTime"), support::FakeResponse::drop());
    tap(panel->refreshButton());
    EXPECT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("failed"); }));
    EXPECT_EQ(panel->deviceTime()->text(), QStringLiteral("2023-11-14 23:00:05"));
    EXPECT_TRUE(panel->refreshButton()->isEnabled());
}

// Choosing a zone: what is asked, what is sent, what the field shows after.
struct ZoneCase {
    const char* name;
    const char* picked;
    // true presses the confirm button and false the cancel button.
    std::optional<bool> answer;  // none: no question may open
    bool refused;
    // The number of setTimeZone calls expected, 0 or 1. A refused change still counts as sent.
    qsizetype sent;
    const char* field;
    const char* toast;
};

// Each row opens the panel on Asia/Shanghai, picks one entry and follows it to the end.
class ZoneChoice : public TimeFixture, public testing::WithParamInterface<ZoneCase> {};

TEST_P(ZoneChoice, AsksBeforeSendingAndShowsTheOutcome)
{
    const ZoneCase& c = GetParam();
    if (c.refused)
        instrument.onRpc(QStringLiteral("setTimeZone"), support::FakeInstrument::refusal("500", QStringLiteral("no")));
    ASSERT_NE(open(), nullptr);
    pickZone(QLatin1String(c.picked));
    if (c.answer) {
        ASSERT_TRUE(answer(*c.answer));
        EXPECT_EQ(lastQuestion, QStringLiteral("Confirm Timezone Change?"));
        EXPECT_EQ(lastMessage, QStringLiteral("Change device timezone to \"%1\"? A restart is required for the change "
                                              "to take effect.")
                                   .arg(QLatin1String(c.picked)));
    } else {
        // There is no event to wait for when nothing should happen, so pending events are run once
        // to give a wrongly opened question its chance to appear.
        support::processEvents();
        EXPECT_EQ(client::ConfirmDialog::shown(&window), nullptr);
    }
    // Tests the first character: an empty expected toast has nothing to wait for, and the check at
    // the end then makes sure that none came.
    if (*c.toast) {
        EXPECT_TRUE(support::waitUntil([&] { return toast() == QLatin1String(c.toast); }));
    }
    // The toast alone does not prove that the action is over, so the field is read only after the
    // form is idle again.
    ASSERT_TRUE(support::waitUntil([&] { return !panel->form().values().busy(); }));
    support::processEvents();
    EXPECT_EQ(calls("setTimeZone"), c.sent);
    if (c.sent) {
        EXPECT_EQ(instrument.rpcCalls(QStringLiteral("setTimeZone")).first().params, Json({{"timezone", c.picked}}));
    }
    EXPECT_EQ(field(), QLatin1String(c.field));
    EXPECT_EQ(toast(), QLatin1String(c.toast));
}

// Only "accepted" moves the field for good. "refused" picks UTC, confirms, sends one call and gets
// an error, so the field returns to Asia/Shanghai. "cancelled" ends on the same zone without a
// call, and "sameZone" does not even ask, because the picked zone is already the current one.
INSTANTIATE_TEST_SUITE_P(
    Table, ZoneChoice,
    testing::Values(ZoneCase{"sameZone", "Asia/Shanghai", std::nullopt, false, 0, "Asia/Shanghai", ""},
                    ZoneCase{"cancelled", "UTC", false, false, 0, "Asia/Shanghai", ""},
                    ZoneCase{"accepted", "Europe/Moscow", true, false, 1, "Europe/Moscow", "successful"},
                    ZoneCase{"refused", "UTC", true, true, 1, "Asia/Shanghai", "failed"}),
    [](const testing::TestParamInfo<ZoneCase>& info) { return std::string(info.param.name); });

TEST_F(TimePanel, AnAppliedZoneTakesZoneTimeAndOffsetFromTheReply)
{
    // The zone stands beside "deviceTime" and not inside it, so the panel has to take the zone
    // from the outer object and the time and offset from the inner one.
    Json reply = {{"timezone", "UTC"},
                  {"deviceTime",
                   {{"dateTime", "2024-05-01T00:30:00Z"}, {"timestamp", 1714523400}, {"timestampMillis", 1714523400000},
                    {"timezoneOffsetSeconds", 0}, {"timezoneOffset", "+00:00"}}}};
    instrument.onRpc(QStringLiteral("setTimeZone"), instrument.ok(reply));
    ASSERT_NE(open(), nullptr);
    pickZone(QStringLiteral("UTC"));
    ASSERT_TRUE(answer(true));
    EXPECT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("successful"); }));
    EXPECT_EQ(field(), QStringLiteral("UTC")) << "\"data\"'s zone when \"deviceTime\" has none";
    // The time and offset come from the setTimeZone reply; the fake's own deviceTime is left as it
    // was and carries other values.
    EXPECT_EQ(panel->deviceTime()->text(), QStringLiteral("2024-05-01 00:30:00"));
    EXPECT_EQ(panel->timezoneOffset()->text(), QStringLiteral("+00:00"));
}

// The NTP save: what is sent, what the holder keeps, what the panel says.
struct NtpCase {
    const char* name;
    const char* typed;
    bool refused;
    // Json and not text, so that a row can expect null, which is not the same as an empty string.
    Json sent;
    std::optional<const char*> kept;  // the holder's ntpServer after
    const char* field;
    const char* toast;
};

// Starts with old.example.org in the holder, so a row can tell a replaced server from one that was
// kept.
class NtpSave : public TimeFixture, public testing::WithParamInterface<NtpCase> {};

TEST_P(NtpSave, SendsTheTrimmedServerAndOnlyAnAcceptedOneReachesTheHolder)
{
    const NtpCase& c = GetParam();
    if (c.refused)
        instrument.onRpc(QStringLiteral("ntpTimeSync"), support::FakeInstrument::refusal("500", QStringLiteral("no")));
    ASSERT_NE(open(QStringLiteral("old.example.org")), nullptr);
    type(panel->ntpInput(), QLatin1String(c.typed));
    tap(panel->saveButton());
    EXPECT_TRUE(support::waitUntil([&] { return toast() == QLatin1String(c.toast); }));
    ASSERT_EQ(calls("ntpTimeSync"), 1);
    EXPECT_EQ(instrument.rpcCalls(QStringLiteral("ntpTimeSync")).first().params, Json({{"ntpServer", c.sent}}));
    // The holder takes its update through events, so these are run before its state is read.
    support::processEvents();
    const std::optional<QString> kept = holders.device.state().deviceAttribute->ntpServer;
    if (c.kept) {
        EXPECT_EQ(kept, QString::fromUtf8(*c.kept));
    } else {
        EXPECT_EQ(kept, std::nullopt);
    }
    // The field shows the trimmed text after the save. For a refusal this is still what was typed,
    // so the user can try again without typing it anew.
    EXPECT_EQ(panel->ntpInput()->text(), QLatin1String(c.field));
    EXPECT_TRUE(panel->saveButton()->isEnabled());
}

// "  pool.ntp.org " is sent, kept and shown as "pool.ntp.org". Three blanks trim to nothing, go
// out as null and clear the holder's server. A refusal leaves old.example.org in the holder while
// the field shows pool.ntp.org, so the two differ on purpose.
INSTANTIATE_TEST_SUITE_P(
    Table, NtpSave,
    testing::Values(NtpCase{"set", "  pool.ntp.org ", false, "pool.ntp.org", "pool.ntp.org", "pool.ntp.org", "successful"},
                    NtpCase{"emptyIsNull", "   ", false, nullptr, std::nullopt, "", "successful"},
                    NtpCase{"refused", "pool.ntp.org", true, "pool.ntp.org", "old.example.org", "pool.ntp.org",
                            "failed"}),
    [](const testing::TestParamInfo<NtpCase>& info) { return std::string(info.param.name); });

TEST_F(TimePanel, AnNtpReplyAfterThePanelClosedStillReachesTheHolder)
{
    // Holding the reply gives the test time to close the panel while the save is still under way.
    instrument.onRpc(QStringLiteral("ntpTimeSync"), instrument.ok().held());
    ASSERT_NE(open(), nullptr);
    type(panel->ntpInput(), QStringLiteral("time.example.org"));
    tap(panel->saveButton());
    ASSERT_TRUE(support::waitUntil([&] { return instrument.http().heldCount() == 1; }));
    tap(popup->closeButton());
    // Waits until the popup is destroyed, so the reply released next cannot be handled by the
    // panel itself.
    ASSERT_TRUE(support::waitUntil([&] { return popup.isNull(); }));
    instrument.http().releaseHeld();
    EXPECT_TRUE(support::waitUntil(
        [&] { return holders.device.state().deviceAttribute->ntpServer == QStringLiteral("time.example.org"); }));
    // The holder is updated, but with the panel gone no success message is shown.
    EXPECT_EQ(toast(), QString());
}

TEST_F(TimePanel, SyncSendsThisComputersMillisecondsThenRereadsWithEveryControlInactive)
{
    // The test clock stands at 2024-05-01 08:30:00.123 UTC. The milliseconds must arrive
    // unrounded, and as a string, not a number.
    services.clock.setNow(1714552200123);
    instrument.onRpc(QStringLiteral("setSysTime"), instrument.ok().held());
    ASSERT_NE(open(), nullptr);
    // The load has already read the time, so later checks compare with this count and not with
    // zero.
    const qsizetype readsBefore = calls("getSysTime");
    tap(panel->syncButton());
    ASSERT_TRUE(answer(true));
    EXPECT_EQ(lastQuestion, QStringLiteral("Confirm Time Sync?"));
    EXPECT_EQ(lastMessage, QStringLiteral("Sync device time with local client time? Please ensure the client device "
                                          "time is calibrated."));
    ASSERT_TRUE(support::waitUntil([&] { return instrument.http().heldCount() == 1; }));
    EXPECT_EQ(instrument.rpcCalls(QStringLiteral("setSysTime")).first().params, Json({{"dateTime", "1714552200123"}}));

    // The held setSysTime reply keeps the sync running through this block. The NTP field becomes
    // read-only, and its clear button goes too, so its text cannot change midway.
    EXPECT_FALSE(panel->refreshButton()->isEnabled());
    EXPECT_FALSE(panel->timezoneMenu()->isEnabled());
    EXPECT_TRUE(panel->ntpInput()->isReadOnly());
    EXPECT_FALSE(panel->ntpInput()->isClearButtonEnabled());
    EXPECT_FALSE(panel->saveButton()->isEnabled());
    EXPECT_FALSE(panel->syncButton()->isEnabled());
    // Clicks on inactive buttons must neither open a second question nor send a save.
    tap(panel->saveButton());
    tap(panel->syncButton());
    support::processEvents();
    EXPECT_EQ(client::ConfirmDialog::shown(&window), nullptr);
    EXPECT_EQ(calls("ntpTimeSync"), 0);

    // Set before the release, because the re-read follows the setSysTime reply at once and must
    // find the new time.
    instrument.deviceTime["dateTime"] = "2024-05-01 16:30:00";
    instrument.http().releaseHeld();
    EXPECT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("successful"); }));
    // Nothing waits again after the toast, so success may be announced only once the re-read has
    // reached the panel.
    EXPECT_EQ(calls("getSysTime"), readsBefore + 1);
    EXPECT_EQ(calls("setSysTime"), 1);
    EXPECT_EQ(panel->deviceTime()->text(), QStringLiteral("2024-05-01 16:30:00"));
    EXPECT_TRUE(panel->syncButton()->isEnabled());
    EXPECT_FALSE(panel->ntpInput()->isReadOnly());
}

TEST_F(TimePanel, ACancelledOrRefusedSyncChangesNothing)
{
    ASSERT_NE(open(), nullptr);
    tap(panel->syncButton());
    ASSERT_TRUE(answer(false));
    support::processEvents();
    EXPECT_EQ(calls("setSysTime"), 0);

    // The refusal is set only for the second half; the cancelled sync before it never gets as far
    // as a call.
    instrument.onRpc(QStringLiteral("setSysTime"), support::FakeInstrument::refusal("500", QStringLiteral("no")));
    const qsizetype readsBefore = calls("getSysTime");
    tap(panel->syncButton());
    ASSERT_TRUE(answer(true));
    EXPECT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("failed"); }));
    EXPECT_EQ(calls("getSysTime"), readsBefore) << "no re-read after a refused sync";
    EXPECT_TRUE(panel->syncButton()->isEnabled());
}

}  // namespace
}  // namespace timetest
