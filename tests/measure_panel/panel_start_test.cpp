// Starting a run: what the panel sends for each model, mode and input, what it shows
// for each reply, and the busy flag around the request.

#include "panel_fixture.h"

namespace {

using client::WyDeviceStatus;
using paneltest::Json;
using paneltest::PanelFixture;
using support::FakeResponse;

// Replaces the text of `field` as the user would.
void retype(QLineEdit* field, const char* text)
{
    // Deleting comes first so that an empty `text` really leaves the field empty, because typing
    // no keys would change nothing.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QString::fromLatin1(text));
}

// A null `params` sends the test down its blocked branch, and only there is `message` compared.
struct StartCase {
    const char* name;
    const char* model;
    const char* mode;       // the radio chosen; nullptr: none chosen
    const char* duration;   // typed into the duration input first; nullptr: left alone
    const char* interval;   // typed into the interval input; nullptr: left alone
    Json params;            // what goes out; null: nothing
    const char* message;    // the message of the shown input afterwards
};

class StartParams : public PanelFixture, public testing::WithParamInterface<StartCase> {};

TEST_P(StartParams, AreSentAsTheFormSays)
{
    const StartCase& c = GetParam();
    know(QString::fromLatin1(c.model), WyDeviceStatus::idle);
    open();
    // The duration is typed while its input is the visible one, before any mode is clicked.
    if (c.duration)
        retype(panel->durationInput()->field(), c.duration);
    // The interval input takes keys only in round robin mode. Going back to Sync afterwards leaves
    // the final mode to `mode` alone.
    if (c.interval) {
        click(panel->roundRobinOption());
        retype(panel->intervalInput()->field(), c.interval);
        click(panel->syncOption());
    }
    if (c.mode)
        click(QString::fromLatin1(c.mode) == "Sync" ? panel->syncOption() : panel->roundRobinOption());
    click(panel->actionButton());

    if (c.params.is_null()) {
        // Proving that nothing was sent takes some time on the event loop, in which a wrong
        // request would reach the instrument and be recorded.
        settle();
        support::spinFor(50);
        EXPECT_TRUE(instrument.rpcCalls("startMeasurement").isEmpty());
        // Only one of the two inputs is visible in a mode, and the message belongs to that one.
        client::MeasureNumberInput* shown =
            panel->durationInput()->isVisible() ? panel->durationInput() : panel->intervalInput();
        EXPECT_EQ(shown->message(), QString::fromLatin1(c.message));
        EXPECT_FALSE(panel->busy());
        return;
    }
    // The toast comes after the reply, so once it shows the call has been recorded and the list
    // below is complete.
    ASSERT_TRUE(waitToast("Send"));
    // Comparing the whole list also proves that one click sent exactly one request.
    EXPECT_EQ(sent("startMeasurement"), std::vector<Json>{c.params});
    // Key order is part of the wire form.
    EXPECT_EQ(instrument.rpcCalls("startMeasurement").first().params.dump(), c.params.dump());
    EXPECT_FALSE(panel->busy());
    // A successful start leaves the panel open.
    EXPECT_NE(popup(), nullptr);
}

// Builds the expected request. Its dump is compared with the sent one, so the types count too: a
// number sent as text would be quoted and differ.
Json params(const char* mode, int sync, int roundRobin)
{
    Json p = Json::object();
    p["measureMode"] = mode;
    p["syncMeasureDuration"] = sync;
    p["roundRobinInterval"] = roundRobin;
    return p;
}

// "99999" is already cut to 3600 by the input, so it is sent and not blocked. With M7 the mode
// goes out as "Cruise" although no radio is clicked. An empty or zero value blocks the start only
// when its input is the one shown.
INSTANTIATE_TEST_SUITE_P(
    Table, StartParams,
    testing::Values(StartCase{"syncDefaults", "P4", nullptr, nullptr, nullptr, params("Sync", 10, 10), ""},
                    StartCase{"syncDuration", "P4", "Sync", "120", nullptr, params("Sync", 120, 10), ""},
                    StartCase{"pollingKeepsTheUntouchedDuration", "T8L", "RoundRobin", nullptr, "30",
                              params("RoundRobin", 10, 30), ""},
                    // The hidden duration is not checked; its empty text goes out as 10.
                    StartCase{"pollingWithEmptyDuration", "P4", "RoundRobin", "", "30", params("RoundRobin", 10, 30), ""},
                    StartCase{"syncWithTheMaximum", "P4", "Sync", "99999", nullptr, params("Sync", 3600, 10), ""},
                    StartCase{"rotatableSendsCruise", "M7", nullptr, nullptr, nullptr, params("Cruise", 10, 10), ""},
                    StartCase{"emptyBlocks", "P4", "Sync", "", nullptr, Json(), "Enter a valid value"},
                    StartCase{"zeroBlocks", "P4", "Sync", "0", nullptr, Json(), "The value should be between 1 and 3600"},
                    StartCase{"emptyPollingBlocks", "P4", "RoundRobin", nullptr, "", Json(), "Enter a valid value"}),
    [](const auto& info) { return std::string(info.param.name); });

// The reply is a function because the table is built before any fixture exists, while some replies
// need the running test's own instrument.
struct ReplyCase {
    const char* name;
    std::function<FakeResponse(support::FakeInstrument&)> reply;
    const char* toast;  // nullptr: any text but "Send"
};

class StartReplies : public PanelFixture, public testing::WithParamInterface<ReplyCase> {};

TEST_P(StartReplies, ShowTheOutcome)
{
    const ReplyCase& c = GetParam();
    // The answer must be in place before the click, since the request goes out from there.
    instrument.onRpc("startMeasurement", c.reply(instrument));
    know("P4", WyDeviceStatus::idle);
    open();
    click(panel->actionButton());
    if (c.toast) {
        ASSERT_TRUE(waitToast(QString::fromUtf8(c.toast))) << toast().toStdString();
    } else {
        // The text for a dropped connection comes from the transport, so the test asks only that
        // some text appears and that it is not the one for success.
        ASSERT_TRUE(support::waitUntil([&] { return !toast().isEmpty(); }));
        EXPECT_NE(toast(), "Send");
    }
    // Each outcome, failures included, has to end the busy state and enable the button again, or
    // the user could not retry.
    EXPECT_FALSE(panel->busy());
    EXPECT_TRUE(panel->actionButton()->isEnabled());
    EXPECT_NE(popup(), nullptr);
}

// Code "0" without further fields counts as accepted. A refusal shows its own message, but a
// missing one or one made of blanks, like "  ", falls back to "failed".
INSTANTIATE_TEST_SUITE_P(
    Table, StartReplies,
    testing::Values(ReplyCase{"accepted", [](support::FakeInstrument& i) { return i.ok(); }, "Send"},
                    ReplyCase{"acceptedWithCodeZero",
                              [](support::FakeInstrument&) { return FakeResponse::json({{"code", "0"}}); }, "Send"},
                    ReplyCase{"refusedWithItsMessage",
                              [](support::FakeInstrument&) { return support::FakeInstrument::refusal("500", "no targets"); },
                              "no targets"},
                    ReplyCase{"refusedWithoutMessage",
                              [](support::FakeInstrument&) { return FakeResponse::json({{"code", "500"}}); }, "failed"},
                    ReplyCase{"refusedWithBlankMessage",
                              [](support::FakeInstrument&) { return support::FakeInstrument::refusal("500", "  "); },
                              "failed"},
                    ReplyCase{"connectionDropped", [](support::FakeInstrument&) { return FakeResponse::drop(); }, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

class StartBusy : public PanelFixture {};

TEST_F(StartBusy, OneRequestWhileOneIsOut)
{
    // A held reply stays back until releaseHeld(), which keeps the request out long enough to look
    // at the busy state.
    instrument.onRpc("startMeasurement", instrument.ok().held());
    know("P4", WyDeviceStatus::idle);
    open();
    click(panel->actionButton());
    // The request travels through the event loop, so the test waits until the instrument has
    // recorded it before checking the flag.
    ASSERT_TRUE(support::waitUntil([&] { return instrument.rpcCalls("startMeasurement").size() == 1; }));
    EXPECT_TRUE(panel->busy());
    EXPECT_FALSE(panel->actionButton()->isEnabled());
    // A second click while the first request is out must add no call; the short spin gives a wrong
    // one time to arrive.
    click(panel->actionButton());
    support::spinFor(50);
    EXPECT_EQ(instrument.rpcCalls("startMeasurement").size(), 1);

    instrument.http().releaseHeld();
    ASSERT_TRUE(waitToast("Send"));
    EXPECT_FALSE(panel->busy());
    EXPECT_TRUE(panel->actionButton()->isEnabled());
}

TEST_F(StartBusy, ClosedWhileOutShowsNothing)
{
    instrument.onRpc("startMeasurement", instrument.ok().held());
    know("P4", WyDeviceStatus::idle);
    open();
    click(panel->actionButton());
    ASSERT_TRUE(support::waitUntil([&] { return instrument.rpcCalls("startMeasurement").size() == 1; }));
    // Closing comes before the release, so the reply arrives when the panel that asked for it is
    // gone.
    client::closePopup(panel);
    settle();
    EXPECT_TRUE(panel.isNull());
    instrument.http().releaseHeld();
    // Gives the late reply time to be handled; it must neither touch the deleted panel nor raise a
    // toast.
    support::spinFor(100);
    EXPECT_EQ(toast(), "");
}

}  // namespace
