// Following an update: the device's "fw_state" and "fwDownloadProgress" as the
// subscription brings them, its failures, and the restart offered for each new
// "UPDATED".

#include "ota_fixture.h"

#include "cloud/service/telemetry_websocket_service.h"
#include "ui/components/toast.h"
#include "view_models/ota/ota_status.h"

namespace otatest {
namespace {

using client::Json;

// Base of the fixtures here that follow a live update. Set-up ends only once the page is loaded
// and its subscription stands, so the tests push device values straight away and wait for the
// model to take them over. The waits are needed because a push is applied later, from the event
// loop. Results are then read from the model, from the page's labels and bar, and from the
// recorded notices and confirmations.
class Following : public OtaFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on
        // with a page that never loaded.
        ASSERT_TRUE(openLoaded());
        ASSERT_TRUE(subscribed());
    }

    // A state report, then until the page holds it.
    void report(const QString& state)
    {
        // The model keeps the state trimmed, so "  DOWNLOADING " is awaited as "DOWNLOADING". The
        // wait proves arrival only if the model held another state before. A blank state cannot go
        // through here once a state is held, since the old text stays.
        pushState(state);
        ASSERT_TRUE(until([&] { return model().updateState() == state.trimmed(); })) << state.toStdString();
    }
    // The expected number is given apart from the value because the model may hold something else
    // than what was sent. If it already holds that number the wait ends at once, so callers pass
    // one that differs from the current progress.
    void reportProgress(const Json& value, int expected)
    {
        pushProgress(value);
        ASSERT_TRUE(until([&] { return model().downloadProgress() == expected; })) << value.dump();
    }
    // Counts by title, so that other confirmations recorded by the same dialogs do not add to the
    // number of restart offers.
    [[nodiscard]] int prompts() const
    {
        int count = 0;
        for (const auto& asked : dialogs.confirms)
            count += asked.title == QStringLiteral("Prompt") ? 1 : 0;
        return count;
    }
    [[nodiscard]] QString bar() const { return find<QProgressBar>("updateProgress")->text(); }
};

struct ProgressRow {
    const char* name;
    // An empty optional sends no frame at all, which is not the same as sending a JSON null.
    std::optional<Json> value;  // none: the update carries no progress
    int progress;
};

class ProgressReports : public Following, public testing::WithParamInterface<ProgressRow> {};

TEST_P(ProgressReports, AreReadAsAClampedWholeNumber)
{
    // Starts from 37 rather than the initial value, so that "absent" can show the old number being
    // kept and the rows ending in 0 show a real change.
    reportProgress(37, 37);
    // Not awaited here: the result is what the test is about, and a wait for the expected number
    // would pass at once for "absent".
    if (GetParam().value)
        pushProgress(*GetParam().value);
    // A later frame: once it is applied, so is the one before.
    report(QStringLiteral("DOWNLOADING"));
    // Numbers are clamped to 0..100, so 150 gives 100 and -5 gives 0. Text counts only as a whole
    // number: "62" gives 62, while "45.5" becomes 0 and not 45.
    EXPECT_EQ(model().downloadProgress(), GetParam().progress);
    EXPECT_EQ(text("updateStatus"),
              QStringLiteral("Update status: Device downloading firmware (%1%)").arg(GetParam().progress));
    // Two percentages are in play: the status line shows the download's own, the bar a fixed step
    // for the state. With "62" the line says 62% and the bar still 30%.
    EXPECT_EQ(bar(), QStringLiteral("30%")) << "the bar is the state's";
}

// Each row's name becomes part of the test's name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, ProgressReports,
                         testing::Values(ProgressRow{"over", Json(150), 100}, ProgressRow{"negative", Json(-5), 0},
                                         ProgressRow{"fraction", Json("45.5"), 0}, ProgressRow{"text", Json("62"), 62},
                                         ProgressRow{"word", Json("most"), 0}, ProgressRow{"absent", std::nullopt, 37}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StateRow {
    const char* name;
    const char* state;
    const char* status;
    const char* bar;
};

class StateReports : public Following, public testing::WithParamInterface<StateRow> {};

TEST_P(StateReports, SetTheStatusLineAndTheBar)
{
    // The download percent is set first, so that a state which wrongly showed it would be seen in
    // the status line.
    reportProgress(40, 40);
    // "  DOWNLOADING " must end like the unpadded state, while "downloading" matches no known
    // state: case counts, blanks around the word do not. An unknown word gives "None" with a full
    // bar.
    report(QString::fromUtf8(GetParam().state));
    EXPECT_EQ(text("updateStatus"), QString::fromUtf8(GetParam().status));
    EXPECT_EQ(bar(), QString::fromUtf8(GetParam().bar));
}

// The percent follows the status only while exactly "DOWNLOADING".
INSTANTIATE_TEST_SUITE_P(
    Rows, StateReports,
    testing::Values(StateRow{"queued", "QUEUED", "Update status: Queued", "10%"},
                    StateRow{"initiated", "INITIATED", "Update status: Initiated", "20%"},
                    StateRow{"downloading", "DOWNLOADING", "Update status: Device downloading firmware (40%)", "30%"},
                    StateRow{"padded", "  DOWNLOADING ", "Update status: Device downloading firmware (40%)", "30%"},
                    StateRow{"verified", "VERIFIED", "Update status: Download complete", "40%"},
                    StateRow{"downloaded", "DOWNLOADED", "Update status: Device verification complete", "50%"},
                    StateRow{"updating", "UPDATING", "Update status: Updating", "60%"},
                    StateRow{"updated", "UPDATED", "Update status: Update complete", "100%"},
                    StateRow{"failed", "FAILED", "Update status: Update failed", "100%"},
                    StateRow{"lowerCase", "downloading", "Update status: None", "100%"},
                    StateRow{"unknown", "REBOOTING", "Update status: None", "100%"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Following, ABlankStateKeepsTheTextAndEmptiesTheBar)
{
    reportProgress(40, 40);
    report(QStringLiteral("DOWNLOADING"));
    // Pushed without report(), which would wait for an empty state text that never comes.
    pushState(QStringLiteral("   "));
    // The state's step falling from 30 to 0 is the sign that the blank report was applied, because
    // the text and the download percent stay as they were.
    ASSERT_TRUE(until([&] { return model().stateProgress() == 0; }));
    EXPECT_EQ(model().updateState(), QStringLiteral("DOWNLOADING"));
    EXPECT_EQ(text("updateStatus"), QStringLiteral("Update status: Device downloading firmware (40%)"));
    EXPECT_EQ(bar(), QStringLiteral("0%"));
}

struct ErrorRow {
    const char* name;
    int code;
    // A null message stands for an update that brings only a code; the notice then shows the
    // number, as in "Subscription failed: 7".
    Json message;
    const char* shown;
};

class ErrorUpdates : public Following, public testing::WithParamInterface<ErrorRow> {};

TEST_P(ErrorUpdates, AreToldAndChangeNothing)
{
    reportProgress(40, 40);
    report(QStringLiteral("DOWNLOADING"));
    // Stamped 5 ms ahead of the clock, so that the values are newer than those already held. If
    // they are ignored, it is for the error code and not for their age.
    const qint64 later = services.clock.nowMs() + 5;
    // Each key holds a list of [time, value] pairs. The number in first place keeps the inner
    // braces an array; a string there would let the JSON library read the pair as an object
    // member.
    const client::Json data{{client::str(client::kFwStateKey), {{later, client::str(client::kFwUpdated)}}},
                            {client::str(client::kFwProgressKey), {{later, "90"}}}};
    pushUpdate(data, GetParam().code, GetParam().message);
    // The notice is the only visible effect of the frame, so it is what shows that the frame was
    // handled before the unchanged values are checked.
    ASSERT_TRUE(until([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices.last(),
              (client::OtaNotice{client::OtaNoticeKind::failure, QString::fromUtf8(GetParam().shown)}));
    EXPECT_EQ(model().updateState(), QStringLiteral("DOWNLOADING"));
    EXPECT_EQ(model().downloadProgress(), 40);
    // An applied "UPDATED" of this later time would have offered a restart.
    EXPECT_EQ(prompts(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, ErrorUpdates,
                         testing::Values(ErrorRow{"withMessage", 3, Json("Bad key"), "Subscription failed: Bad key"},
                                         ErrorRow{"codeOnly", 7, Json(), "Subscription failed: 7"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Following, ALostConnectionIsToldAndTheReconnectionToo)
{
    // The server ends the connection, so the page learns of it as a loss and not as its own
    // closing.
    cloud.ws().server().closeAll(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("going"));
    ASSERT_TRUE(until([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices.last().kind, client::OtaNoticeKind::failure);
    // Only the start is compared, because the rest is the error's own text.
    EXPECT_TRUE(notices.last().text.startsWith(QStringLiteral("Failed to subscribe to OTA status: ")))
        << notices.last().text.toStdString();
    // The reconnection waits on the test clock, so it has to be moved past the delay; waiting in
    // real time would not bring it.
    services.clock.advance(cloud::TelemetryWebsocketService::kReconnectDelayMs + 1);
    ASSERT_TRUE(until([&] { return notices.last().text == QStringLiteral("OTA status connection reconnected"); }));
    EXPECT_EQ(notices.last().kind, client::OtaNoticeKind::text);
    ASSERT_TRUE(subscribed());
    // "QUEUED" was not held before, so its arrival shows that the new connection really carries
    // reports.
    report(QStringLiteral("QUEUED"));
}

struct PromptRow {
    const char* name;
    // Offsets are in order of delivery, not of time: {90, 50} delivers the later report first.
    std::vector<qint64> offsets;  // "UPDATED" reports, ms after the opening time
    int prompts;
};

class RestartPrompts : public Following, public testing::WithParamInterface<PromptRow> {};

TEST_P(RestartPrompts, OpenOncePerLaterUpdated)
{
    // Times are built from the model's own opening time, since that is the limit a report must
    // pass to be offered a restart.
    const qint64 opened = model().openingTime();
    int marker = 0;
    for (const qint64 offset : GetParam().offsets) {
        pushState(client::kFwUpdated, opened + offset);
        ++marker;
        // A progress report follows each state report as a marker. Once the model holds it, the
        // state before it has been applied too, which matters for rows where no prompt appears and
        // nothing else could be awaited. The number grows each round, so the wait never ends on an
        // old value.
        reportProgress(marker, marker);
    }
    // For {90, 50} the report at 90 prompts and the one at 50 is not later than it, so the count
    // is 1. For {50, 90} both are later than what came before, so it is 2.
    EXPECT_EQ(prompts(), GetParam().prompts);
    if (GetParam().prompts > 0) {
        EXPECT_EQ(dialogs.confirms.last().message, QStringLiteral("Restart now?"));
        EXPECT_FALSE(dialogs.confirms.last().closeOnBackdrop);
    }
    EXPECT_TRUE(instrument.rpcCalls(QStringLiteral("wyReboot")).isEmpty()) << "cancelled";
}

// Both comparisons are strict.
INSTANTIATE_TEST_SUITE_P(Rows, RestartPrompts,
                         testing::Values(PromptRow{"beforeOpening", {-1000}, 0}, PromptRow{"atOpening", {0}, 0},
                                         PromptRow{"afterOpening", {1}, 1}, PromptRow{"sameTwice", {50, 50}, 1},
                                         PromptRow{"laterAgain", {50, 90}, 2}, PromptRow{"earlierAfter", {90, 50}, 1},
                                         PromptRow{"threeLater", {10, 20, 30}, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Built on the plain fixture, because the stored state has to be in the cloud before the page
// opens and subscribes.
TEST_F(OtaFixture, AnOldUpdatedDeliveredFirstDoesNotPrompt)
{
    // One minute before the clock's time, so the report is older than the opening of the page.
    cloud.addPoint(QStringLiteral("DEVICE"), kCloudId, QStringLiteral("fw_state"), services.clock.nowMs() - 60000,
                   "UPDATED");
    ASSERT_TRUE(openLoaded());
    ASSERT_TRUE(until([&] { return model().updateState() == client::kFwUpdated; }));
    // Gives a dialog that might still be queued the chance to open; without this the check for
    // none could pass too early.
    support::processEvents();
    EXPECT_TRUE(dialogs.confirms.isEmpty());
    EXPECT_EQ(text("updateStatus"), QStringLiteral("Update status: Update complete"));
}

struct RestartRow {
    const char* name;
    Json reply;
    client::OtaNoticeKind kind;
    const char* shown;
};

class RestartReplies : public Following, public testing::WithParamInterface<RestartRow> {};

TEST_P(RestartReplies, AreToldAsTheInstrumentAnswered)
{
    // The reply must be in place before the push, since the confirmed prompt sends the restart
    // without further action by the test.
    instrument.onRpc(QStringLiteral("wyReboot"), support::FakeResponse::json(GetParam().reply));
    dialogs.confirmAnswer = true;
    pushState(client::kFwUpdated);
    ASSERT_TRUE(until([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices.last(), (client::OtaNotice{GetParam().kind, QString::fromUtf8(GetParam().shown)}));
    const auto calls = instrument.rpcCalls(QStringLiteral("wyReboot"));
    // One confirmation must send one command; first() below also relies on the list not being
    // empty.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().request, client::restartRequest());
}

// The code alone decides: 0 and 200 succeed, as numbers or as text. On success "msg" replaces the
// default text when present. Code 1 with the message "success" is still a failure, and shows the
// default failure text.
INSTANTIATE_TEST_SUITE_P(
    Rows, RestartReplies,
    testing::Values(
        RestartRow{"zero", Json::parse(R"({"code": 0})"), client::OtaNoticeKind::success, "Restart command sent"},
        RestartRow{"zeroText", Json::parse(R"({"code": "0"})"), client::OtaNoticeKind::success, "Restart command sent"},
        RestartRow{"twoHundred", Json::parse(R"({"code": 200, "msg": "bye"})"), client::OtaNoticeKind::success, "bye"},
        RestartRow{"twoHundredText", Json::parse(R"({"code": "200", "msg": "ok"})"), client::OtaNoticeKind::success,
                   "ok"},
        RestartRow{"serverError", Json::parse(R"({"code": 500})"), client::OtaNoticeKind::failure,
                   "Failed to send command"},
        RestartRow{"successWord", Json::parse(R"({"code": 1, "msg": "success"})"), client::OtaNoticeKind::failure,
                   "Failed to send command"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Following, ARestartThatFailsIsToldWithItsError)
{
    dialogs.confirmAnswer = true;
    // An array is valid JSON but not the object with a code that an answer should be, so it takes
    // the error path and the notice carries a detail after the colon.
    instrument.onRpc(QStringLiteral("wyReboot"), support::FakeResponse::json(Json::array({1, 2})));
    // The three reports of this test are stamped 10, 20 and 30 ms after the opening, because only
    // a later "UPDATED" offers the restart again.
    pushState(client::kFwUpdated, model().openingTime() + 10);
    ASSERT_TRUE(until([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices.last().kind, client::OtaNoticeKind::failure);
    EXPECT_TRUE(notices.last().text.startsWith(QStringLiteral("Failed to send command: "))) << notices.last().text.toStdString();

    // A hang ends in the instrument request time-out. The toast goes first: the clock
    // stopping at its end would let the network thread's late sign that the request
    // went out count as activity at that later time, and the idle time-out would move
    // past the jump.
    services.clock.advance(client::kToastMs + 1);
    instrument.onRpc(QStringLiteral("wyReboot"), support::FakeResponse::hang());
    pushState(client::kFwUpdated, model().openingTime() + 20);
    // The clock may jump only once the request has reached the instrument, or the time-out would
    // be measured without a call under way.
    ASSERT_TRUE(until([&] { return instrument.rpcCalls(QStringLiteral("wyReboot")).size() == 2; }));
    // Earlier notices are still in the list, so from here on a new one is recognised by the
    // growing count.
    const int before = static_cast<int>(notices.size());
    services.clock.advance(services->network().get().instrumentRequestTimeoutMs + 1);
    ASSERT_TRUE(until([&] { return notices.size() > before; }));
    EXPECT_EQ(notices.last().kind, client::OtaNoticeKind::failure);
    EXPECT_TRUE(notices.last().text.startsWith(QStringLiteral("Failed to send command: "))) << notices.last().text.toStdString();

    // No way to the instrument at all.
    services->instrument().rebase(QString());
    pushState(client::kFwUpdated, model().openingTime() + 30);
    // One notice came from the time-out and a second is due now, hence more than before + 1.
    ASSERT_TRUE(until([&] { return notices.size() > before + 1; }));
    EXPECT_TRUE(notices.last().text.startsWith(QStringLiteral("Failed to send command: "))) << notices.last().text.toStdString();
    // Still the two calls from before: this restart failed without reaching the instrument.
    EXPECT_EQ(instrument.rpcCalls(QStringLiteral("wyReboot")).size(), 2);
}

TEST_F(Following, ClosedWhileTheRestartRunsItTellsNothing)
{
    dialogs.confirmAnswer = true;
    // The 200 ms delay leaves room to close the page between the request and its answer.
    instrument.onRpc(QStringLiteral("wyReboot"), support::FakeResponse::json(Json::parse(R"({"code": 0})")).delayed(200));
    pushState(client::kFwUpdated);
    ASSERT_TRUE(until([&] { return instrument.rpcCalls(QStringLiteral("wyReboot")).size() == 1; }));
    closePage();
    // Twice the reply's delay, so the answer has had time to come back before the window is
    // checked for a toast.
    support::spinFor(400);
    EXPECT_EQ(support::toastText(stage.window), QString());
}

}  // namespace
}  // namespace otatest
