// What a save ends in, with the real TargetBloc and the store talking to the fake
// instrument: the editor closes with the target, or stays with a toast.

#include "editor_fixture.h"

namespace {

using client::Target;
using editortest::EditorFixture;
using editortest::target;
using support::FakeInstrument;
using support::FakeResponse;

// Scripts at most one reply of the fake instrument, presses save and follows the call through the
// store and the bloc back to the editor. The table checks whether the editor closes with a result
// or stays open with its input, and which toast is shown. The last test closes the editor while
// the call is still held, then lets the answer come. Replies have to be scripted before the press,
// because the save starts at once.
struct OutcomeRow {
    const char* name;
    bool creating;
    std::optional<qint64> path;  // with point 0
    const char* method;          // the call scripted, "" for none
    std::optional<FakeResponse> reply;
    bool closes;
    const char* toast;
};

// GoogleTest finds this through the row's namespace and prints the name instead of the raw bytes
// of the row.
void PrintTo(const OutcomeRow& row, std::ostream* os)
{
    *os << row.name;
}

class Outcome : public EditorFixture, public testing::WithParamInterface<OutcomeRow> {};

TEST_P(Outcome, ClosesWithTheTargetOrStaysWithAToast)
{
    const OutcomeRow& r = GetParam();
    // Gives the update rows a target to change; its place 1/0 differs from the 2/0 that the
    // placing rows ask for.
    load({target("1", 1, 0)});
    if (r.reply)
        instrument.onRpc(QString::fromLatin1(r.method), *r.reply);
    // Path and point are set or left out together, since one without the other would stop the save
    // with a message.
    Target opened = r.creating ? target(QString(), r.path, r.path ? std::optional<qint64>(0) : std::nullopt)
                               : target("1", r.path, r.path ? std::optional<qint64>(0) : std::nullopt);
    // A row without a path uses a model without motors, where a missing place raises no question
    // that would hold up the save.
    client::TargetEditor* e = open(r.creating, opened, r.path ? QStringLiteral("M7") : QStringLiteral("P4"));
    if (r.creating)
        e->idField()->setText(QStringLiteral("N1"));
    e->distanceField()->setText(QStringLiteral("40"));
    e->saveButton()->click();
    // No wait is needed: the press marks the editor as saving before click() returns.
    ASSERT_TRUE(e->saving());
    // Presses while saving are ignored.
    e->save();

    if (r.closes) {
        ASSERT_TRUE(waitClosed());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->targetId, r.creating ? QStringLiteral("N1") : QStringLiteral("1"));
        EXPECT_EQ(result->actualMeasureDistance, 40.0);
    } else {
        // A failed save has to free the button and keep the typed text, so that the user can try
        // again.
        ASSERT_TRUE(support::waitUntil([&] { return !e->saving(); }));
        EXPECT_TRUE(e->saveButton()->isEnabled());
        EXPECT_FALSE(closed);
        EXPECT_EQ(router->currentPage(), e);
        EXPECT_EQ(e->distanceField()->text(), QStringLiteral("40"));
    }
    EXPECT_EQ(toast(), QString::fromUtf8(r.toast));
    // One call in total shows that the second save() sent nothing and that a failure is not
    // retried.
    EXPECT_EQ(instrument.rpcCalls(QString::fromLatin1(r.creating ? "addTarget" : "setTarget")).size(), 1);
}

// A new target that exists but could not be placed still closes the editor, with a toast; an
// update that could not be placed keeps it open. The instrument's text follows the toast for point
// full, yet a refused placement drops its text full.
INSTANTIATE_TEST_SUITE_P(
    Table, Outcome,
    testing::Values(
        OutcomeRow{"created", true, std::nullopt, "", std::nullopt, true, ""},
        OutcomeRow{"createdAndPlaced", true, 2, "", std::nullopt, true, ""},
        OutcomeRow{"createdPlacementRefused", true, 2, "setTargetCruisePath", FakeInstrument::refusal("500", "full"), true,
                   "Target created, but failed to set cruise path"},
        OutcomeRow{"createdPlacementFailed", true, 2, "setTargetCruisePath",
                   FakeResponse::json({{"code", "500"}, {"msg", "point full"}}, 500), true,
                   "Target created, but failed to set cruise path: point full"},
        OutcomeRow{"updated", false, std::nullopt, "", std::nullopt, true, ""},
        OutcomeRow{"updatedAndPlaced", false, 2, "", std::nullopt, true, ""},
        OutcomeRow{"createRefused", true, std::nullopt, "addTarget", FakeInstrument::refusal("500", "no room"), false,
                   "Failed to save target: no room"},
        OutcomeRow{"createTransportFailure", true, std::nullopt, "addTarget", FakeResponse::json({{"msg", "down"}}, 500),
                   false, "Failed to save target: down"},
        OutcomeRow{"updateRefused", false, std::nullopt, "setTarget", FakeInstrument::refusal("400", "bad roi"), false,
                   "Failed to save target: bad roi"},
        OutcomeRow{"updatePlacementRefusedWithoutMessage", false, 2, "setTargetCruisePath",
                   FakeInstrument::refusal("500", "full"), false, "Failed to save target"}),
    [](const auto& info) { return std::string(info.param.name); });

// The holder's answer after the editor closed: no toast, no result, nothing touched.
TEST_F(EditorFixture, AnswersAfterCloseAreDropped)
{
    // Both a success and a refusal are held back, as either could otherwise reach an editor that
    // is gone.
    for (const auto& reply : {instrument.ok().held(), FakeInstrument::refusal("500", "late").held()}) {
        instrument.onRpc(QStringLiteral("addTarget"), reply);
        closed = false;
        // The counts below are per round, so the calls of the round before must go.
        instrument.clearRecords();
        client::TargetEditor* e = open(true, target(QString()), QStringLiteral("P4"));
        e->saveButton()->click();
        // Cancelling before the call is out would not test a late answer.
        ASSERT_TRUE(support::waitUntil([&] { return instrument.rpcCalls(QStringLiteral("addTarget")).size() == 1; }));
        e->cancelButton()->click();
        ASSERT_TRUE(waitClosed());
        EXPECT_FALSE(result);
        instrument.http().releaseHeld();
        // One read numbers the new target, one reloads the list after the answer.
        ASSERT_TRUE(support::waitUntil([&] { return instrument.rpcCalls(QStringLiteral("getTargets")).size() == 2; }));
        // Lets whatever the reload queued run first, so that a toast or result coming late would
        // be seen.
        support::processEvents();
        EXPECT_EQ(toast(), QString());
        EXPECT_FALSE(result);
    }
}

}  // namespace
