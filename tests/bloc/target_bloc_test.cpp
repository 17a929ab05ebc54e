/*
 * Drives a TargetBloc with events and checks two sides of it: the states it shows and the RPCs a
 * fake instrument receives. Most tests fill the holder through load(), replace the answer of one
 * RPC, add an event, and then wait for a callback, a log line or a state. An answer has to be set
 * before the event that triggers the call. Expectations placed right after add() check what is
 * shown before any answer arrives, while those after waitUntil() check the outcome. The fixture
 * also records announced states, so a test can look for one that was soon replaced.
 */
#include "repository/target_store_fixture.h"
#include "state/target_bloc.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using client::Json;
using client::Target;
using client::TargetState;
using support::FakeInstrument;
using support::FakeResponse;
using support::waitUntil;

// Flattens a state to "id:name" strings in list order, so one comparison covers membership, order
// and names: target 1 named "old" gives "1:old".
QStringList shown(const TargetState& state)
{
    QStringList out;
    for (const auto& t : state.targets)
        out << t->targetId + QLatin1Char(':') + t->name;
    return out;
}

// What a callback was given, and whether it was called.
struct Reported {
    bool called = false;
    std::optional<QString> message;
    // The returned function writes through `this`, so the Reported must stay in place until the
    // event is finished. `called` is kept apart from `message` because a callback may be given no
    // message, as the unknownId move shows.
    client::TargetMessageCallback callback()
    {
        return [this](const std::optional<QString>& m) {
            called = true;
            message = m;
        };
    }
};

class TargetBlocTest : public TargetStoreTest {
protected:
    TargetBlocTest()
    {
        // Member initialisers run before the constructor body, so both the holder and the list
        // exist by the time they are connected.
        QObject::connect(bloc.get(), &client::TargetBloc::stateChanged, [this](const TargetState& s) { states.append(s); });
    }

    // The instrument's list, shown in the holder.
    void load(const Json& targets)
    {
        instrument.targets = targets;
        bloc->add(client::RequestTargets{});
        // The wait needs a non-empty list, so callers pass at least one target. A failed ASSERT
        // here leaves load() but not the test that called it.
        ASSERT_TRUE(waitUntil([&] { return !bloc->state().isLoading && !bloc->state().targets.isEmpty(); }));
    }
    // Later reloads never answer, so what a handler shows last stays.
    void holdReloads()
    {
        // Call this after load(), which itself waits for a getTargets answer. The calls are still
        // recorded, so tests can count them.
        instrument.onRpc("getTargets", [this](const support::RpcCall&) { return instrument.ok().held(); });
    }
    [[nodiscard]] const TargetState& state() const { return bloc->state(); }

    std::unique_ptr<client::TargetBloc> bloc = std::make_unique<client::TargetBloc>(store, api, clock);
    QList<TargetState> states;
};

TEST_F(TargetBlocTest, CacheThenInstrumentAndEqualStatesAreNotAnnounced)
{
    // The cached and live lists differ in name and length, so the shown list tells which source it
    // came from.
    seedCache(Json::array({targetJson("1", "cached")}));
    instrument.targets = Json::array({targetJson("1", "live"), targetJson("2", "live")});
    bloc->add(client::LoadTargetsFromCache{});
    ASSERT_TRUE(waitUntil([&] { return !state().targets.isEmpty(); }));
    EXPECT_EQ(shown(state()), QStringList{"1:cached"});

    bloc->add(client::RequestTargets{});
    // Checked without running the event loop: the loading flag is set within add() itself.
    EXPECT_TRUE(state().isLoading);
    ASSERT_TRUE(waitUntil([&] { return !state().isLoading; }));
    EXPECT_EQ(shown(state()), (QStringList{"1:live", "2:live"}));
    EXPECT_TRUE(logs.contains("加载标靶成功: 2个标靶"));

    // The second selection of "2" leads to a state equal to the first, so the count grows by one
    // and not by two.
    const auto before = states.size();
    bloc->add(client::TargetSelected{QStringLiteral("2")});
    bloc->add(client::TargetSelected{QStringLiteral("2")});
    EXPECT_EQ(states.size(), before + 1);
    EXPECT_EQ(state().selectedTargetId, QStringLiteral("2"));
}

// The screen starts both at once; a cache read that ends after the instrument's
// answer (its file was slow to open, say) must not put the older list back.
TEST_F(TargetBlocTest, ACacheReadEndingAfterTheInstrumentsListIsLeftOut)
{
    seedCache(Json::array({targetJson("1", "cached")}));
    instrument.targets = Json::array({targetJson("1", "live"), targetJson("2", "live")});
    auto gate = std::make_shared<std::atomic<bool>>(false);
    // This job occupies the database until the gate opens, so the cache read added below cannot
    // finish before the instrument's list is shown. The flag is atomic because the job spins on it
    // while the test thread goes on.
    auto blocking = store.database(QString::fromLatin1(kDevice)).run([gate](client::SqliteConnection&) {
        while (!gate->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    });
    bloc->add(client::LoadTargetsFromCache{});
    bloc->add(client::RequestTargets{});
    ASSERT_TRUE(waitUntil([&] { return shown(state()) == QStringList{"1:live", "2:live"}; }));
    // With the gate open, the blocking job ends and the cache read behind it can run. The trailing
    // SELECT 1 is queued after that read, so awaiting it means the read is over; processEvents()
    // then delivers its result to the holder.
    gate->store(true);
    (void)support::await(std::move(blocking));
    (void)support::await(store.database(QString::fromLatin1(kDevice)).query(QStringLiteral("SELECT 1")));
    support::processEvents();
    EXPECT_EQ(shown(state()), (QStringList{"1:live", "2:live"}));
    // The unchanged list alone could also mean that the read had not ended yet. The log line shows
    // that it ended and was left out.
    EXPECT_TRUE(logs.contains("LoadTargetsFromCache: the instrument's list came first"));
}

TEST_F(TargetBlocTest, CreateShowsAtOnceThenTheInstrumentsList)
{
    load(Json::array({targetJson("1")}));
    Reported done;
    bloc->add(client::TargetCreated{target("2", "new"), done.callback(), nullptr});
    // The new target is appended and selected before the instrument has answered.
    EXPECT_EQ(shown(state()), (QStringList{"1:t", "2:new"}));
    EXPECT_EQ(state().selectedTargetId, QStringLiteral("2"));

    // Two getTargets calls are expected: the one from load() and the reload that follows the
    // create.
    ASSERT_TRUE(waitUntil([&] { return done.called && instrument.rpcCalls("getTargets").size() == 2; }));
    EXPECT_FALSE(done.message);
    ASSERT_TRUE(waitUntil([&] { return shown(state()) == QStringList({"1:t", "2:new"}) && states.last() == state(); }));
}

// The rollback removes every target of the new id, the old one too, until the
// reload brings the instrument's list back.
TEST_F(TargetBlocTest, RefusedCreateRemovesEveryTargetOfItsId)
{
    load(Json::array({targetJson("1", "old"), targetJson("2")}));
    bloc->add(client::TargetSelected{QStringLiteral("1")});
    instrument.onRpc("addTarget", FakeInstrument::refusal("500", "no room"));
    Reported failed;
    // The new target shares its id with "1:old", so the rollback by id takes both away and leaves
    // "2:t". The reload then gives "1:old" and "2:t" again.
    bloc->add(client::TargetCreated{target("1", "dup"), nullptr, failed.callback()});

    ASSERT_TRUE(waitUntil([&] { return failed.called && shown(state()) == QStringList({"1:old", "2:t"}); }));
    EXPECT_EQ(failed.message, QStringLiteral("no room"));
    // The rolled-back state is soon replaced by the reload, so it is searched for among the
    // recorded states instead of read from the current one. It must have lost its selection too,
    // since the selected id 1 is gone.
    const bool rolledBack = std::any_of(states.begin(), states.end(), [](const TargetState& s) {
        return shown(s) == QStringList{"2:t"} && !s.selectedTargetId;
    });
    EXPECT_TRUE(rolledBack);
    EXPECT_TRUE(logs.contains("创建标靶失败: no room"));
}

struct UpdateCase {
    const char* name;
    std::optional<FakeResponse> setTargetReply;  // none: accepted
    std::optional<client::ApiError> placement;   // on a pan/tilt instrument
    bool succeeds;
    // What the failure callback is given; empty in the accepted case, where that callback is not
    // called.
    std::optional<QString> message;
};

class TargetUpdate : public TargetBlocTest, public testing::WithParamInterface<UpdateCase> {};

TEST_P(TargetUpdate, ShowsAtOnceAndIsUndoneWhenRefused)
{
    const UpdateCase& c = GetParam();
    client::WyDeviceAttribute attribute;
    attribute.model = "M7";
    device.add(client::UpdateDeviceAttributes{attribute});
    load(Json::array({targetJson("1", "old"), targetJson("2")}));
    // Without an answered reload, "1:old" after a refusal can come from the holder's own rollback
    // but not from a fresh list.
    holdReloads();
    if (c.setTargetReply)
        instrument.onRpc("setTarget", *c.setTargetReply);
    // In the placementRefused case setTarget is accepted, so this answer is the sole source of the
    // failure.
    panTilt.placementAnswer = c.placement;

    bool succeeded = false;
    Reported failed;
    Target changed = target("1", "new");
    changed.cruisingPath = 1;
    changed.cruisingPoint = 1;
    bloc->add(client::TargetUpdated{changed, [&] { succeeded = true; }, failed.callback()});
    // The new name is visible before either callback has run, whatever the outcome will be.
    EXPECT_EQ(shown(state()), (QStringList{"1:new", "2:t"}));

    ASSERT_TRUE(waitUntil([&] { return succeeded || failed.called; }));
    EXPECT_EQ(succeeded, c.succeeds);
    EXPECT_EQ(failed.message, c.message);
    EXPECT_EQ(shown(state()), (QStringList{c.succeeds ? "1:new" : "1:old", "2:t"}));
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// made of characters valid in a test name. The httpFailure case expects its message from the "msg"
// field of a 500 response's body.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, TargetUpdate,
    testing::Values(UpdateCase{"accepted", std::nullopt, std::nullopt, true, std::nullopt},
                    UpdateCase{"refused", FakeInstrument::refusal("400", "bad roi"), std::nullopt, false, "bad roi"},
                    UpdateCase{"httpFailure", FakeResponse::json({{"msg", "down"}}, 500), std::nullopt, false, "down"},
                    UpdateCase{"placementRefused", std::nullopt, client::ApiError{"point full"}, false, "point full"}),
    [](const auto& info) { return std::string(info.param.name); });

// A rollback restores its own target only: a change of another target made while
// the refused one was waiting stays.
TEST_F(TargetBlocTest, RollbackKeepsChangesMadeMeanwhile)
{
    load(Json::array({targetJson("1", "a"), targetJson("2", "b"), targetJson("3", "c")}));
    holdReloads();
    instrument.onRpc("setTarget", [this](const support::RpcCall& call) {
        // The update of target 1 is refused after 150 ms while others are accepted at once, which
        // leaves time for the second update and the deletion to take effect first.
        const bool first = call.params["targets"][0]["targetId"] == "1";
        return first ? FakeInstrument::refusal("500", "busy").delayed(150) : instrument.ok();
    });
    Reported failed;
    bool secondDone = false;
    bloc->add(client::TargetUpdated{target("1", "a2"), nullptr, failed.callback()});
    bloc->add(client::TargetUpdated{target("2", "b2"), [&] { secondDone = true; }, nullptr});
    instrument.onRpc("deleteTarget", instrument.ok());
    bloc->add(client::TargetDeleted{QStringLiteral("3")});

    ASSERT_TRUE(waitUntil([&] { return failed.called && secondDone && state().targets.size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return shown(state()).first() == "1:a"; }));
    // Putting back a whole list saved before the first update would give "1:a", "2:b", "3:c".
    // Restoring target 1 alone keeps the new name of 2 and the removal of 3.
    EXPECT_EQ(shown(state()), (QStringList{"1:a", "2:b2"}));
}

struct MoveCase {
    const char* name;
    const char* targetId;
    std::optional<FakeResponse> reply;
    // Kept apart from `message`, because an unknown id reports a failure that has no message.
    bool failureReported;
    std::optional<QString> message;
    const char* shownName;  // of target 1 afterwards, "" when not shown
    bool moved;
};

class TargetMove : public TargetBlocTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(TargetMove, MovesAtOnceAndIsUndoneWhenRefused)
{
    const MoveCase& c = GetParam();
    load(Json::array({targetJson("1", "one")}));
    // The new name marks a reload: "one" afterwards means the list was not fetched again,
    // "reloaded" means it was.
    instrument.targets = Json::array({targetJson("1", "reloaded")});
    if (c.reply)
        instrument.onRpc("setTarget", *c.reply);
    const client::DisplayRect rect{320, 240, 400, 300};
    Reported failed;
    bloc->add(client::TargetROIMoved{QString::fromLatin1(c.targetId), rect, failed.callback()});

    // An accepted move calls nothing back, so that case waits for the RPC to reach the instrument
    // instead.
    if (c.failureReported)
        ASSERT_TRUE(waitUntil([&] { return failed.called; }));
    else
        ASSERT_TRUE(waitUntil([&] { return instrument.rpcCalls("setTarget").size() == 1; }));
    // Gives an unexpected callback or reload time to show up before the checks.
    support::processEvents(10);
    EXPECT_EQ(failed.called, c.failureReported);
    EXPECT_EQ(failed.message, c.message);
    ASSERT_EQ(state().targets.size(), 1);
    EXPECT_EQ(state().targets[0]->name, QString::fromLatin1(c.shownName));
    // The expected rectangle goes through the region and back because that conversion can
    // truncate; the raw rectangle might differ even after a correct move.
    EXPECT_EQ(state().targets[0]->rect() == client::roi2rect(client::roiFromRect(rect)), c.moved);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, TargetMove,
    testing::Values(MoveCase{"accepted", "1", std::nullopt, false, std::nullopt, "one", true},
                    MoveCase{"refused", "1", FakeInstrument::refusal("500", "out of frame"), true, "out of frame",
                             "one", false},
                    MoveCase{"unknownId", "9", std::nullopt, true, std::nullopt, "reloaded", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A frame sent back where it was must not rewrite the region: rebuilt from the
// rectangle, this one would lose a pixel of width and its factors.
TEST_F(TargetBlocTest, MoveToTheSameRectangleKeepsTheRegionAsRead)
{
    const Json roi = {{"x", 7}, {"y", 9}, {"width", 49}, {"height", 40}, {"factorX", 2}, {"factorY", 3}};
    Json one = targetJson("1", "one");
    one["roi"] = roi;
    load(Json::array({one}));
    holdReloads();
    const auto before = state().targets[0];
    // Guards the test's premise: if the conversion kept the width of 49, a region rebuilt from the
    // rectangle could pass unnoticed.
    ASSERT_NE(client::roiFromRect(before->rect()).width, 49) << "the fixture no longer shows the truncation";

    bloc->add(client::TargetROIMoved{QStringLiteral("1"), before->rect(), {}});
    ASSERT_TRUE(waitUntil([&] { return instrument.rpcCalls("setTarget").size() == 1; }));
    EXPECT_EQ(instrument.rpcCalls("setTarget")[0].params["targets"][0]["roi"], roi);
    EXPECT_TRUE(state().targets[0] == before);

    client::DisplayRect moved = before->rect();
    // Both edges shift by ten, so the width stays and the position changes. This is a real move,
    // and the region is rebuilt with factorX 1 in place of 2.
    moved.left += 10;
    moved.right += 10;
    bloc->add(client::TargetROIMoved{QStringLiteral("1"), moved, {}});
    ASSERT_TRUE(waitUntil([&] { return instrument.rpcCalls("setTarget").size() == 2; }));
    EXPECT_EQ(instrument.rpcCalls("setTarget")[1].params["targets"][0]["roi"]["factorX"], 1);
}

TEST_F(TargetBlocTest, DeleteTakesLinkedTargetsAlongOnceTheInstrumentAgrees)
{
    // Targets 2 and 4 are linked to 1 and target 3 is not, so deleting 1 should leave 3 alone.
    // Target 4 is selected to show that removing a linked target clears the selection as well.
    Json linked2 = targetJson("2");
    linked2["linkId"] = "1";
    Json linked4 = targetJson("4");
    linked4["linkId"] = "1";
    load(Json::array({targetJson("1"), linked2, targetJson("3"), linked4}));
    bloc->add(client::TargetSelected{QStringLiteral("4")});

    instrument.onRpc("deleteTarget", FakeInstrument::refusal("500", "measuring"));
    bloc->add(client::TargetDeleted{QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return logs.contains("删除Target失败: "); }));
    // Unlike create and update, a delete is not shown ahead of the answer, so a refusal has
    // nothing to undo and all four targets remain.
    EXPECT_EQ(state().targets.size(), 4);

    instrument.onRpc("deleteTarget", instrument.ok());
    bloc->add(client::TargetDeleted{QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return state().targets.size() == 1; }));
    EXPECT_EQ(shown(state()), QStringList{"3:t"});
    EXPECT_FALSE(state().selectedTargetId);
    // The refused attempt was recorded too, so the last call is the one examined. It carries the
    // requested id and the linked ones in a single request.
    EXPECT_EQ(instrument.rpcCalls("deleteTarget").last().params["targetIds"], Json::array({"1", "2", "4"}));
}

TEST_F(TargetBlocTest, BatchInitialisationSendsBlankTargetsAndRecordsFailures)
{
    Json camera1 = targetJson("1", "pier");
    camera1["cameraId"] = 1;
    load(Json::array({camera1}));
    // An empty id list must not lead to a request.
    bloc->add(client::TargetsBatchInitializeRequest{{}});
    EXPECT_TRUE(instrument.rpcCalls("initRefTargets").isEmpty());

    instrument.onRpc("initRefTargets", FakeResponse::json({{"msg", "camera busy"}}, 500));
    bloc->add(client::TargetsBatchInitializeRequest{{"1", "9"}});
    // Both ids are marked at once with the clock's current time, including 9, which is not in the
    // loaded list.
    EXPECT_EQ(state().initializingTargets.keys(), (QStringList{"1", "9"}));
    EXPECT_EQ(state().initializingTargets.value("9"), clock.now());

    ASSERT_TRUE(waitUntil([&] { return state().initializingTargets.isEmpty(); }));
    // One failed request covers the whole batch, so its message is recorded under each id sent and
    // the marks are cleared.
    EXPECT_EQ(state().initializationErrors.value("1"), "camera busy");
    EXPECT_EQ(state().initializationErrors.value("9"), "camera busy");
    const Json sent = instrument.rpcCalls("initRefTargets").first().params["targets"];
    EXPECT_EQ(sent[0]["name"], "pier");
    EXPECT_EQ(sent[0]["cameraId"], 1);
    const Json blank = Json::parse(R"({"targetId": "9", "cameraId": 0, "name": "", "actualMeasureDistance": null})");
    Json second = sent[1];
    EXPECT_TRUE(second.contains("roi"));
    // For the unknown id the region's presence matters but not its content, so it is taken out
    // before the exact comparison.
    second.erase("roi");
    EXPECT_EQ(second, blank);
}

TEST_F(TargetBlocTest, InitialisationSuccessMovesTargetsAndReloads)
{
    load(Json::array({targetJson("1"), targetJson("2")}));
    holdReloads();
    instrument.onRpc("initRefTargets", instrument.ok());
    // Plants an old error for target 1, so that the success below has something to clear.
    bloc->add(client::TargetInitializeFailedEvent{"1", "old error"});
    bloc->add(client::TargetsBatchInitializeRequest{{"1", "2"}});
    // Taken just before the success event, so the reload shows as exactly one more call. That
    // reload is held, but the request still counts.
    const auto loadsBefore = instrument.rpcCalls("getTargets").size();

    bloc->add(client::TargetInitializeSucceededEvent{{"1"}});

    // Success for 1 alone moves that id to the initialised set; 2 is still waiting.
    EXPECT_EQ(state().initializingTargets.keys(), QStringList{"2"});
    EXPECT_EQ(state().initializedTargets, QSet<QString>{"1"});
    EXPECT_TRUE(state().initializationErrors.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return instrument.rpcCalls("getTargets").size() == loadsBefore + 1; }));
}

TEST_F(TargetBlocTest, DebugRequestGroupsByCameraInFirstSeenOrder)
{
    Json a = targetJson("a");
    a["cameraId"] = 1;
    Json b = targetJson("b");
    Json c = targetJson("c");
    c["cameraId"] = 1;
    load(Json::array({a, b, c}));
    instrument.onRpc("wyTest", instrument.ok());

    // Targets a and c are on camera 1, b has no camera set and z is unknown, so both of those
    // count as camera 0. In first-seen order this gives camera 1 with a and c, then camera 0 with
    // b and z.
    bloc->add(client::TargetsBatchDebugRequest{{"a", "b", "c", "z"}});

    ASSERT_TRUE(waitUntil([&] { return !instrument.rpcCalls("wyTest").isEmpty(); }));
    const Json groups = instrument.rpcCalls("wyTest").first().params["cameraTargets"];
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]["cameraId"], 1);
    EXPECT_EQ(groups[0]["targets"].size(), 2u);
    EXPECT_EQ(groups[0]["targets"][1]["targetId"], "c");
    EXPECT_EQ(groups[1]["cameraId"], 0);
    EXPECT_EQ(groups[1]["targets"][1]["targetId"], "z");  // unknown: a blank target of camera 0
    EXPECT_EQ(groups[1]["targets"][1]["targetModel"], "");
}

// Closed or destroyed while a load waits: the load's end changes nothing.
TEST_F(TargetBlocTest, NothingHappensAfterClose)
{
    instrument.targets = Json::array({targetJson("1")});
    // The 100 ms delay makes sure that close() comes while the answer is still pending.
    instrument.onRpc("getTargets", [this](const support::RpcCall&) { return instrument.ok({{"targets", instrument.targets}}).delayed(100); });
    bloc->add(client::RequestTargets{});
    ASSERT_TRUE(state().isLoading);
    bloc->close();
    bloc->add(client::TargetSelected{QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return logs.contains("当前加载的标靶集所属设备Id"); }));
    support::processEvents();
    // Waits longer than the answer's delay, so a late answer would have had time to change the
    // state.
    QTest::qWait(200);
    // The state stays as it was at close(), loading flag included, and the selection added
    // afterwards is ignored.
    EXPECT_TRUE(state().isLoading);
    EXPECT_TRUE(state().targets.isEmpty());
    EXPECT_FALSE(state().selectedTargetId);

    auto other = std::make_unique<client::TargetBloc>(store, api, clock);
    other->add(client::RequestTargets{});
    // Destroys a second holder in the middle of its load. No expectation follows: the test passes
    // if the late answer is handled during the wait without disturbing the run.
    other.reset();
    QTest::qWait(200);
}

}  // namespace
