// Deleting points and paths (the cascade through a primary's fallbacks), switching
// a path on or off and reordering siblings: what goes out, what the sheet patches in
// place, and when it reloads instead.

#include "cruise_paths/sheet_fixture.h"

namespace {

using client::Json;
using cruisetest::P;
using cruisetest::path;
using support::FakeResponse;

// Builds the request expected for a removal. A null point means the whole path goes, and targets
// is part of the request even though it is null.
Json removal(int path, Json point = nullptr)
{
    Json j = Json::object();
    j["cruisingPath"] = path;
    j["cruisingPoint"] = point;
    j["targets"] = nullptr;
    return j;
}

// Builds one entry of the expected change request. Null marks the field that is left alone: a
// switch sends a null order and a move sends a null enabled.
Json configItem(int path, Json order, Json enabled)
{
    Json j = Json::object();
    j["cruisingPath"] = path;
    j["order"] = order;
    j["enabled"] = enabled;
    return j;
}

using SheetChange = cruisetest::SheetFixture;

TEST_F(SheetChange, DeletePointAsksThenRemovesItAndReloads)
{
    open(Json::array({path(1, 0, {{0}, {1}})}));
    // The path has points 0 and 1; the last row is point 1, which is the number expected in the
    // dialog and in the request.
    card(1)->pointRows().last()->deleteButton()->click();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->titleLabel()->text(), "Delete");
    EXPECT_EQ(dialogText(dialog()), "Path 1 - Point 1");
    EXPECT_EQ(dialog()->confirmButton()->text(), "Delete");
    confirm();
    ASSERT_TRUE(waitToast("Successful"));
    EXPECT_EQ(sent("removeTargetCruisePath"), QList<Json>{removal(1, 1)});
    // The first call was made when the sheet opened, so the second one is the reload after the
    // removal.
    ASSERT_TRUE(waitCalls("getCruisePaths", 2));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(card(1)->pointRows().size(), 1);
}

TEST_F(SheetChange, DeletePointRefusedSaysFailed)
{
    open(Json::array({path(1, 0, {{0}, {1}})}));
    instrument.onRpc("removeTargetCruisePath", support::FakeInstrument::refusal("500", "busy"));
    card(1)->pointRows().last()->deleteButton()->click();
    confirm();
    ASSERT_TRUE(waitToast("Failed"));
    // A refusal is followed by a reload too, so the sheet shows what the instrument really holds.
    ASSERT_TRUE(waitCalls("getCruisePaths", 2));
}

// removals lists the requests in the order they are sent, with a refused one included, since it
// was sent as well.
struct CascadeCase {
    const char* name;
    int deleted;
    int refused;  // the path whose removal is refused, 0 for none
    QList<int> removals;
    const char* toast;
};

// The fixture is a test class already, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second test base.
class Cascade : public cruisetest::SheetFixture, public testing::WithParamInterface<CascadeCase> {};

// Path 1 with fallbacks 3 (before 2 in the list) and 2, path 4 with fallback 5.
TEST_P(Cascade, RemovesFallbacksFirstAndStopsAtTheFirstRefusal)
{
    const CascadeCase& c = GetParam();
    open(Json::array({path(1, 0, {{0}}), path(2, 2, {}, 1), path(3, 1, {}, 1), path(4, 1), path(5, 0, {}, 4)}));
    // Copied so that the handler holds its own number. With 0 no path matches, as the ids here run
    // from 1 to 5, and each removal is accepted.
    const int refused = c.refused;
    instrument.onRpc("removeTargetCruisePath", [this, refused](const support::RpcCall& call) {
        if (call.params.value("cruisingPath", 0) == refused)
            return support::FakeInstrument::refusal("500", "busy");
        return instrument.ok();
    });
    card(c.deleted)->deleteButton()->click();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialogText(dialog()), QStringLiteral("Path %1").arg(c.deleted));
    confirm();
    ASSERT_TRUE(waitToast(c.toast));
    // For example, deleting path 1 with path 2 refused sends 3 and then 2. The request for path 1
    // must not follow, because its fallback 2 still exists.
    QList<Json> expected;
    for (int id : c.removals)
        expected << removal(id);
    EXPECT_EQ(sent("removeTargetCruisePath"), expected);
    ASSERT_TRUE(waitCalls("getCruisePaths", 2));
}

// primaryRefused sends the same three requests as allRemoved and differs only in the toast.
// fallbackAlone shows that deleting a fallback touches neither its primary nor its sibling, and
// paths 4 and 5 are never named in any row.
INSTANTIATE_TEST_SUITE_P(
    Paths, Cascade,
    testing::Values(CascadeCase{"allRemoved", 1, 0, {3, 2, 1}, "Successful"},
                    CascadeCase{"firstRefused", 1, 3, {3}, "Failed"},
                    CascadeCase{"secondRefused", 1, 2, {3, 2}, "Failed"},
                    CascadeCase{"primaryRefused", 1, 1, {3, 2, 1}, "Failed"},
                    CascadeCase{"fallbackAlone", 2, 0, {2}, "Successful"}),
    [](const testing::TestParamInfo<CascadeCase>& info) { return std::string(info.param.name); });

struct SwitchCase {
    const char* name;
    FakeResponse reply;  // to setCruisePathConfig
    bool patched;
    const char* log;  // empty: none
};

// The path starts switched on, so one click asks for off, and each row gives another answer to
// that request.
class Switching : public cruisetest::SheetFixture, public testing::WithParamInterface<SwitchCase> {};

TEST_P(Switching, PatchesOnTrueElseReloadsAndSaysSo)
{
    const SwitchCase& c = GetParam();
    open(Json::array({path(1, 0, {{0}}, nullptr, true)}));
    instrument.onRpc("setCruisePathConfig", c.reply);
    QCheckBox* box = card(1)->enabledSwitch();
    ASSERT_TRUE(box->isChecked());
    box->click();
    // Until the instrument answers, the switch shows what it stores.
    EXPECT_TRUE(card(1)->enabledSwitch()->isChecked());
    ASSERT_TRUE(waitCalls("setCruisePathConfig", 1));
    // Even a single change is sent as a list with one entry.
    EXPECT_EQ(sent("setCruisePathConfig"), QList<Json>{Json::array({configItem(1, nullptr, false)})});
    if (c.patched) {
        ASSERT_TRUE(support::waitUntil([&] { return !sheet->paths().first().enabled; }));
        EXPECT_FALSE(card(1)->enabledSwitch()->isChecked());
        // A reload that should not happen would come late, so the test waits a little before it
        // counts; the one call is that of the opening.
        support::spinFor(100);
        EXPECT_EQ(instrument.rpcCalls("getCruisePaths").size(), 1);
        EXPECT_EQ(toast(), QString());
    } else {
        ASSERT_TRUE(waitToast("Request failed"));
        ASSERT_TRUE(waitCalls("getCruisePaths", 2));
        ASSERT_TRUE(waitIdle());
        // The reload brings back true, because the replies set here do not change the paths the
        // fake holds.
        EXPECT_TRUE(sheet->paths().first().enabled);
    }
    // The rows without a log line hold an empty string, whose first character is the terminating
    // zero, so the check is skipped for them.
    if (*c.log) {
        EXPECT_TRUE(logs.contains(c.log)) << logs.joined().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, Switching,
    testing::Values(SwitchCase{"accepted", FakeResponse::json({{"code", "200"}, {"msg", "success"}, {"data", nullptr}}),
                               true, ""},
                    SwitchCase{"refused", support::FakeInstrument::refusal("500", "no"), false, ""},
                    // An exchange that fails counts as a refusal.
                    SwitchCase{"dropped", FakeResponse::drop(), false, "修改巡航路径运行次序失败: "}),
    [](const testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// cards is the order of the primaries once everything has settled. toast and log may be empty, and
// then they are not checked.
struct ReorderCase {
    const char* name;
    FakeResponse reply;
    QList<int> cards;  // after the answer
    bool reload;
    const char* toast;
    const char* log;
};

class Reorder : public cruisetest::SheetFixture, public testing::WithParamInterface<ReorderCase> {};

// Orders 5, 5, 9: moving path 1 down swaps it with path 2, and the whole group is
// renumbered.
TEST_P(Reorder, SendsTheRenumberedGroup)
{
    const ReorderCase& c = GetParam();
    // Path 7 is a fallback of path 1: it has no card among the primaries and takes no part in
    // their renumbering.
    open(Json::array({path(1, 5), path(2, 5), path(3, 9), path(7, 0, {}, 1)}));
    ASSERT_EQ(cardIds(), (QList<int>{1, 2, 3}));
    instrument.onRpc("setCruisePathConfig", c.reply);
    card(1)->downButton()->click();
    ASSERT_TRUE(waitCalls("setCruisePathConfig", 1));
    // The cards 1, 2, 3 become 2, 1, 3 and are numbered 1, 2, 3 in that order. Exchanging the two
    // orders would do nothing here, since both are 5, so the whole group gets new numbers, path 3
    // included.
    EXPECT_EQ(sent("setCruisePathConfig"),
              QList<Json>{Json::array({configItem(2, 1, nullptr), configItem(1, 2, nullptr), configItem(3, 3, nullptr)})});
    if (*c.toast) {
        ASSERT_TRUE(waitToast(c.toast));
    }
    if (c.reload) {
        ASSERT_TRUE(waitCalls("getCruisePaths", 2));
        ASSERT_TRUE(waitIdle());
    } else {
        ASSERT_TRUE(support::waitUntil([&] { return cardIds() == c.cards; }));
        support::spinFor(100);
        EXPECT_EQ(instrument.rpcCalls("getCruisePaths").size(), 1);
        // The fallback is still among the paths after the list was patched in place.
        EXPECT_EQ(sheet->paths().size(), 4);
    }
    EXPECT_EQ(cardIds(), c.cards);
    if (*c.log) {
        EXPECT_TRUE(logs.contains(c.log)) << logs.joined().toStdString();
    }
}

// Both failures end with the old order and a reload, but they are reported differently: a refusal
// gives a toast, a dropped exchange only a log line.
INSTANTIATE_TEST_SUITE_P(
    Replies, Reorder,
    testing::Values(ReorderCase{"accepted", FakeResponse::json({{"code", "200"}, {"msg", "success"}, {"data", nullptr}}),
                                {2, 1, 3}, false, "", ""},
                    // The instrument kept its orders; the reload shows them.
                    ReorderCase{"refused", support::FakeInstrument::refusal("500", "no"), {1, 2, 3}, true,
                                "Request failed", ""},
                    ReorderCase{"dropped", FakeResponse::drop(), {1, 2, 3}, true, "",
                                "_ViewPathPopupState._swapPathOrder-err:"}),
    [](const testing::TestParamInfo<ReorderCase>& info) { return std::string(info.param.name); });

TEST_F(SheetChange, FallbacksReorderAmongThemselves)
{
    // Paths 2 and 3 are fallbacks of path 1 with orders 0 and 4. Moving 3 up sends 3 as 1 and 2 as
    // 2; the primaries 1 and 4 are not in the request.
    open(Json::array({path(1, 0), path(2, 0, {}, 1), path(3, 4, {}, 1), path(4, 1)}));
    ASSERT_EQ(card(1)->fallbackCards().size(), 2);
    card(3)->upButton()->click();
    ASSERT_TRUE(waitCalls("setCruisePathConfig", 1));
    EXPECT_EQ(sent("setCruisePathConfig"),
              QList<Json>{Json::array({configItem(3, 1, nullptr), configItem(2, 2, nullptr)})});
    // The order changes only after the answer has arrived, so the test waits for it and does not
    // look right after the click.
    ASSERT_TRUE(support::waitUntil([&] { return card(1)->fallbackCards().first()->pathId() == 3; }));
    EXPECT_EQ(cardIds(), (QList<int>{1, 4}));
}

TEST_F(SheetChange, LoadFailureKeepsTheListAndLogs)
{
    open(Json::array({path(1, 0, {{0}, {1}})}));
    // Set after the sheet has opened, so the first load succeeded and there is a list to keep.
    instrument.onRpc("getCruisePaths", FakeResponse::text("not json"));
    card(1)->pointRows().last()->deleteButton()->click();
    confirm();
    ASSERT_TRUE(waitCalls("getCruisePaths", 2));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(logs.contains("_ViewPathPopupState._loadData-err:"));
    EXPECT_EQ(cardIds(), QList<int>{1});
    // Both points are still shown although one removal was confirmed: the rows follow the last
    // list that loaded, not the request.
    EXPECT_EQ(card(1)->pointRows().size(), 2);
}

// A reload asked for while one runs is dropped: the list is the earlier load's.
TEST_F(SheetChange, ChangeDuringARunningLoadKeepsThatLoadsList)
{
    instrument.cruisePaths = Json::array({path(1, 0)});
    // The body is made when the request arrives, so it holds path 1 alone, and the answer is then
    // kept back until releaseHeld. That keeps the first load running while a path is created.
    instrument.onRpc("getCruisePaths",
                     [this](const support::RpcCall&) { return instrument.ok(instrument.cruisePaths).held(); });
    sheet = client::ViewPathPopup::open(&window, *services, &speed, {1, 2});
    ASSERT_TRUE(waitCalls("getCruisePaths", 1));
    sheet->createButton()->click();
    ASSERT_TRUE(waitToast("Cruise path created successfully"));
    // The instrument now has two paths, but the held answer was made before the second existed.
    EXPECT_EQ(instrument.cruisePaths.size(), 2u);
    instrument.http().releaseHeld();
    ASSERT_TRUE(waitIdle());
    support::spinFor(100);
    // The wait above gives a postponed reload time to appear. Still one call means the request was
    // dropped and not queued, so the sheet shows path 1 only.
    EXPECT_EQ(instrument.rpcCalls("getCruisePaths").size(), 1);
    EXPECT_EQ(cardIds(), QList<int>{1});
}

}  // namespace
