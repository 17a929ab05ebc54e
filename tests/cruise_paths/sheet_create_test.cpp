// Creating paths, adding points and adding fallback paths: what the sheet sends
// (all seven keys, the fallback in its two wire forms), its toasts, its log lines
// on failures and the reload after each.

#include "cruise_paths/sheet_fixture.h"

#include <functional>

namespace {

using client::Json;
using cruisetest::P;
using cruisetest::path;
using support::FakeResponse;

// Path 1 (points 0 to 3) and path 4; the next path is 5 and path 1's next point 4.
Json stored()
{
    // Ids 2 and 3 are left free on purpose of the expectations: a new path is expected as 5, one
    // above the highest stored id, so filling the gap would fail the cases below.
    return Json::array({path(1, 0, {{0}, {1}, {2}, {3}}), path(4, 1)});
}

// Builds the body expected from setTargetCruisePath. Path, point and `fallbackFor` vary; the other
// four keys stay empty. The default nullptr becomes JSON null, which stands for a path that is no
// fallback, while a fallback passes a bare id or an object with pathId and pointId.
Json placement(int path, int point, Json fallbackFor = nullptr)
{
    // The keys are inserted in the order expected on the wire, because the bodies are compared as
    // dumped text. Moving a line here changes what the test demands.
    Json j = Json::object();
    j["cruisingPath"] = path;
    j["cruisingPoint"] = point;
    j["targets"] = Json::array();
    j["basePointTarget"] = nullptr;
    j["fallbackFor"] = fallbackFor;
    j["order"] = nullptr;
    j["setting"] = nullptr;
    return j;
}

// Adds one driver, run(), so the success and failure tables share the same button presses and
// dialog checks and differ only in their data.
class SheetCreate : public cruisetest::SheetFixture {
protected:
    // Presses what the action's button is; a fallback is then answered in its dialog
    // with the radio of `choice` (none: untouched).
    void run(const QString& action, std::optional<QString> choice = std::nullopt)
    {
        // Anything other than "create" or "point" takes the fallback branch, so a mistyped action
        // in a table shows up as a fallback dialog and not as an unknown action.
        if (action == "create") {
            sheet->createButton()->click();
        } else if (action == "point") {
            // Needs a path 1 among the opened paths, as card() returns null for an id that is not
            // shown. stored() provides it.
            card(1)->addPointButton()->click();
        } else {
            card(1)->addFallbackButton()->click();
            client::PopupWrap* popup = dialog();
            // A failed ASSERT leaves run() only. The calling test goes on and then fails at its
            // own wait for the toast.
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(popup->titleLabel()->text(), "Add Fallback Path");
            QStringList radios;
            // Texts are collected and the wanted radio is clicked in the same pass, so the list
            // compared below also pins the order of the choices.
            for (auto* radio : popup->findChildren<QRadioButton*>()) {
                radios << radio->text();
                if (choice && radio->text() == *choice)
                    radio->click();
            }
            // One radio for the whole path and one for each of path 1's stored points 0 to 3. A
            // change to stored() has to be matched here.
            EXPECT_EQ(radios, (QStringList{"Whole Path", "Cruise Point 0", "Cruise Point 1", "Cruise Point 2",
                                           "Cruise Point 3"}));
            EXPECT_EQ(dialogText(popup), "Path 1");
            confirm();
        }
    }
};

// One action that succeeds: how to trigger it, the exact body it must send and the toast that
// confirms it.
struct PlaceCase {
    const char* name;
    const char* action;  // "create", "point" or "fallback"
    std::optional<QString> choice;
    Json body;
    const char* toast;
};

// Joins the driver of SheetCreate with the table, so that each row runs on a newly built window,
// fake instrument and sheet.
class Placing : public SheetCreate, public testing::WithParamInterface<PlaceCase> {};

TEST_P(Placing, SendsAllSevenKeysToastsAndReloads)
{
    // Waiting for the toast comes first: it shows that the whole exchange has ended, so the
    // recorded calls can then be read without racing the requests.
    const PlaceCase& c = GetParam();
    open(stored());
    run(c.action, c.choice);
    ASSERT_TRUE(waitToast(c.toast));
    // The list must hold exactly one call with empty params, so asking for the options twice fails
    // as well.
    EXPECT_EQ(sent("getAvailableCruisePathOptions"), QList<Json>{Json::object()});
    const QList<Json> bodies = sent("setTargetCruisePath");
    // Has to stop the test on a mismatch, since first() below must not be called on an empty list.
    ASSERT_EQ(bodies.size(), 1);
    // Compared as text: the keys go out in this order.
    EXPECT_EQ(bodies.first().dump(), c.body.dump());
    // The first call came from open(), so a count of 2 means one reload after the change.
    ASSERT_TRUE(waitCalls("getCruisePaths", 2));
    // Seeing the call only proves that the reload was sent. The sheet's paths may be compared once
    // loading has ended.
    ASSERT_TRUE(waitIdle());
    // Compared with the fake's current list and not with a fixed number, so one check serves both
    // the rows that add a path and the one that adds a point.
    EXPECT_EQ(sheet->paths().size(), static_cast<qsizetype>(instrument.cruisePaths.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Actions, Placing,
    testing::Values(PlaceCase{"createPath", "create", std::nullopt, placement(5, 0), "Cruise path created successfully"},
                    PlaceCase{"addPoint", "point", std::nullopt, placement(1, 4), "Point added successfully"},
                    // Confirmed untouched: the whole path, as its bare id.
                    PlaceCase{"fallbackWholePath", "fallback", std::nullopt, placement(5, 0, 1),
                              "Fallback path added successfully"},
                    PlaceCase{"fallbackWholePathChosen", "fallback", QStringLiteral("Whole Path"), placement(5, 0, 1),
                              "Fallback path added successfully"},
                    PlaceCase{"fallbackPoint", "fallback", QStringLiteral("Cruise Point 3"),
                              placement(5, 0, cruisetest::pointRef(1, 3)), "Fallback path added successfully"}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// One action with one faulty answer. `method` selects which of the two requests, options or
// placement, goes wrong.
struct FailCase {
    const char* name;
    const char* action;
    const char* method;  // the one answered with `fault`
    FakeResponse fault;
    const char* toast;
    const char* log;      // empty: no exception line
    // True where the placement was refused, false where the options could not be used and no
    // placement could follow.
    bool reload;
};

class PlacingFails : public SheetCreate, public testing::WithParamInterface<FailCase> {};

TEST_P(PlacingFails, ToastsAndLogs)
{
    const FailCase& c = GetParam();
    open(stored());
    // Replaces the answer of this one method; the other calls of the action keep the fake's usual
    // answers.
    instrument.onRpc(c.method, c.fault);
    run(c.action);
    ASSERT_TRUE(waitToast(c.toast));
    // Looks at the first character, so an empty string skips the check. Such a row does not assert
    // that nothing was logged.
    if (*c.log) {
        EXPECT_TRUE(logs.contains(c.log)) << logs.joined().toStdString();
    }
    if (c.reload) {
        EXPECT_TRUE(waitCalls("getCruisePaths", 2));
    } else {
        // An absent call cannot be waited for. The event loop runs for a while instead, and the
        // count must still be the 1 from open().
        support::spinFor(100);
        EXPECT_EQ(instrument.rpcCalls("getCruisePaths").size(), 1);
    }
}

// Two patterns run through the rows: a refused setTargetCruisePath gives a toast and a reload
// without a log text to look for, while a bad options answer gives a toast and a logged line
// without a reload.
INSTANTIATE_TEST_SUITE_P(
    Faults, PlacingFails,
    testing::Values(
        // A refused placement is a failure value: toast, no exception line, reload.
        FailCase{"createRefused", "create", "setTargetCruisePath", support::FakeInstrument::refusal("500", "full"),
                 "Failed to create cruise path", "", true},
        FailCase{"createOptionsUnreadable", "create", "getAvailableCruisePathOptions", FakeResponse::text("not json"),
                 "Failed to create cruise path", "创建巡航路径失败: ", false},
        FailCase{"pointRefused", "point", "setTargetCruisePath", support::FakeInstrument::refusal("500", "full"),
                 "Failed to add point", "", true},
        // The options know no path 1.
        FailCase{"pointMissingFromOptions", "point", "getAvailableCruisePathOptions",
                 FakeResponse::json({{"code", "200"}, {"msg", "success"}, {"data", {{"nextPathId", 5}, {"paths", Json::array()}}}}),
                 "Failed to add point", "添加点位失败: ", false},
        FailCase{"fallbackOptionsDropped", "fallback", "getAvailableCruisePathOptions", FakeResponse::drop(),
                 "Failed to add fallback path", "新增备用路径失败: ", false},
        FailCase{"fallbackRefused", "fallback", "setTargetCruisePath", support::FakeInstrument::refusal("500", "full"),
                 "Failed to add fallback path", "", true}),
    [](const testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

TEST_F(SheetCreate, FallbackDialogCancelledSendsNothing)
{
    open(stored());
    card(1)->addFallbackButton()->click();
    ASSERT_NE(dialog(), nullptr);
    dialog()->cancelButton()->click();
    support::spinFor(100);
    // Even the options must not have been asked for, which pins that the request starts after the
    // confirmation and not when the dialog opens.
    EXPECT_TRUE(instrument.rpcCalls("getAvailableCruisePathOptions").isEmpty());
    EXPECT_TRUE(instrument.rpcCalls("setTargetCruisePath").isEmpty());
}

TEST_F(SheetCreate, EmptyInstrumentCreatesItsFirstPath)
{
    open(Json::array());
    ASSERT_NE(sheet->stateText(), nullptr);
    EXPECT_EQ(sheet->stateText()->text(), "Not Cruise");
    run("create");
    ASSERT_TRUE(waitToast("Cruise path created successfully"));
    // With no paths stored, numbering starts at path 0, point 0. value(0) yields a default Json
    // when nothing was sent, so a missing call fails the comparison instead of reading past the
    // list.
    EXPECT_EQ(sent("setTargetCruisePath").value(0).dump(), placement(0, 0).dump());
    ASSERT_TRUE(waitCalls("getCruisePaths", 2));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(cardIds(), QList<int>{0});
}

TEST_F(SheetCreate, ResultAfterTheSheetClosedIsDropped)
{
    open(stored());
    // The answer is held back until releaseHeld(), which leaves time to close the sheet while the
    // request is still under way.
    instrument.onRpc("setTargetCruisePath", [this](const support::RpcCall&) { return instrument.ok().held(); });
    run("create");
    ASSERT_TRUE(waitCalls("setTargetCruisePath", 1));
    client::closePopup(sheet);
    // `sheet` is a QPointer and turns null once the popup is destroyed. Releasing the answer
    // before that would test an open sheet.
    ASSERT_TRUE(support::waitUntil([&] { return sheet.isNull(); }));
    instrument.http().releaseHeld();
    support::spinFor(150);
    EXPECT_EQ(toast(), QString());
    // The single call is the load made by open(): a late success must trigger neither a toast nor
    // a reload.
    EXPECT_EQ(instrument.rpcCalls("getCruisePaths").size(), 1);
}

}  // namespace
