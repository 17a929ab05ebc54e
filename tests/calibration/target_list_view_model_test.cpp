// Batch initialisation judged 15 s after the request by the targets the instrument
// then reports, and the batch test with its pictures 1500 ms later.

#include "base/app_paths.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/app_services.h"
#include "state/target_bloc.h"
#include "state/target_repository.h"
#include "state/wy_device_bloc.h"
#include "store/device_database.h"
#include "store/m7_target_pan_tilt.h"
#include "store/wy_device_repository.h"
#include "support/await.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"
#include "support/test_services.h"
#include "view_models/target_list_view_model.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using client::Json;
using client::TargetListViewModel;
using support::FakeInstrument;

// Checks a view model that starts target initialisations and test runs and follows them up after a
// delay. An initialisation request goes out at once; 15 s later the list is loaded again, and an
// id still initialising succeeds if its initTs is later than the request, or else gets this
// timeout error. The tests change the fake instrument's list between the request and the check,
// move the fake clock, and read the outcome from the bloc's state and the recorded calls. Requests
// travel over a real connection, so the tests wait for them separately from the clock.
const QString kTimeout = QString::fromUtf8(TargetListViewModel::kInitializationTimeout);

// A target as the instrument lists it; initTs 0 leaves the key out.
Json targetJson(const QString& id, qint64 camera = 0, qint64 initTs = 0)
{
    client::Target t = client::Target::create(QStringLiteral("t") + id, client::DisplayRect{100, 100, 200, 200}, id);
    t.cameraId = camera;
    t.actualMeasureDistance = 12.5;
    Json json = t.convertToJson();
    if (initTs)
        json["initTs"] = initTs;
    return json;
}

class TargetListFixture : public testing::Test {
protected:
    TargetListFixture()
    {
        api().rebase(instrument.baseUrl());
        instrument.onRpc(QStringLiteral("initRefTargets"), instrument.ok());
        instrument.onRpc(QStringLiteral("wyTest"), instrument.ok());
        instrument.onRpc(QStringLiteral("wyGetLatestPicture"), instrument.ok());
    }

    // The reloads and writes an update starts end before the files go.
    void TearDown() override
    {
        // Ends when 150 ms pass with no new call, so a reload that triggers a write is waited out
        // as well. The -1 differs from any count, so the first round runs even with no calls.
        qsizetype seen = -1;
        while (seen != instrument.rpcCalls().size()) {
            seen = instrument.rpcCalls().size();
            support::spinFor(150);
        }
        (void)support::await(store.database(QStringLiteral("WY0001")).query(QStringLiteral("SELECT 1")));
        (void)support::await(database.database().query(QStringLiteral("SELECT 1")));
        support::processEvents();
    }

    [[nodiscard]] client::WyApiClient& api() { return services->instrument(); }

    // The instrument's list, shown in the holder.
    void load(const Json& targets)
    {
        // Each load makes one getTargets call, and tests that count those calls start from it.
        instrument.targets = targets;
        bloc->add(client::RequestTargets{});
        ASSERT_TRUE(support::waitUntil([&] { return !bloc->state().isLoading && bloc->state().targets.size() == qsizetype(targets.size()); }));
    }

    // Starts an initialisation and waits for the holder to have the instrument's
    // answer, so a later move of the clock cannot time the request out.
    void initialize(TargetListViewModel& by, const QStringList& ids)
    {
        // Counts the log lines for a batch result and for a failed initialisation, so a refused or
        // dropped request also ends the wait.
        const auto answers = [this] {
            qsizetype n = 0;
            for (const QString& text : logs.texts())
                n += text.startsWith(QStringLiteral("批量初始化结果: ")) || text.startsWith(QStringLiteral("初始化失败: "));
            return n;
        };
        // Taken before the request, since the log keeps the lines of earlier initialisations, and
        // those must not end this wait.
        const qsizetype before = answers();
        by.initializeTargets(ids);
        ASSERT_TRUE(support::waitUntil([&] { return answers() > before; }));
    }

    [[nodiscard]] QList<support::RpcCall> calls(const char* method) const
    {
        return instrument.rpcCalls(QString::fromLatin1(method));
    }
    [[nodiscard]] const client::TargetState& state() const { return bloc->state(); }

    // Runs the 15 s check and lets its reload and events land.
    void runCheck()
    {
        // The check must still be pending: it is the new getTargets call that ends the wait. The
        // state is not ready at that point, because the reply and the events it causes come later,
        // hence the pause.
        const qsizetype before = calls("getTargets").size();
        services.clock.advance(TargetListViewModel::kInitializationCheckMs);
        ASSERT_TRUE(support::waitUntil([&] { return calls("getTargets").size() > before; }));
        support::spinFor(150);
    }

    // Members are destroyed in reverse order, so the view model goes first, then the bloc, then
    // the store and the services they were given.
    support::LogCapture logs;
    support::TestServices services;
    FakeInstrument instrument{QStringLiteral("WY0001"), QStringLiteral("T8L")};
    client::AppPaths paths{services.roots()};
    client::DeviceDatabase database{paths};
    client::NetworkSettings network = services->network().get();
    client::WyDeviceRepository repository{database, api(), paths, network, services.clock};
    client::WyDeviceBloc device{QStringLiteral("WY0001"), QStringLiteral("127.0.0.1"), repository, api()};
    client::M7TargetPanTilt panTilt{api()};
    client::TargetRepository store{device, api(), panTilt, paths, services.clock};
    // Held by pointer so that a test can destroy it while the view model still has its timers
    // running.
    std::unique_ptr<client::TargetBloc> bloc = std::make_unique<client::TargetBloc>(store, api(), services.clock);
    TargetListViewModel model{*bloc, store, api(), services.clock};
};

// One target per row: what the instrument reports 15 s after the request.
struct JudgeCase {
    const char* name;
    std::optional<qint64> initTsOffset;  // from the request time; none: not listed
    bool initialised;
};

class Judgement : public TargetListFixture, public testing::WithParamInterface<JudgeCase> {};

TEST_P(Judgement, NeedsAnInitTsLaterThanTheRequest)
{
    const JudgeCase& c = GetParam();
    load(Json::array({targetJson("1")}));
    // The fake clock stands still until it is advanced, so this is exactly the time of the
    // request, and an offset of 0 means equal.
    const qint64 requestedAt = services.clock.nowMs();
    initialize(model, {QStringLiteral("1")});
    EXPECT_TRUE(state().initializingTargets.contains(QStringLiteral("1")));
    instrument.targets = c.initTsOffset ? Json::array({targetJson("1", 0, requestedAt + *c.initTsOffset)}) : Json::array();

    services.clock.advance(TargetListViewModel::kInitializationCheckMs - 1);
    support::spinFor(100);
    EXPECT_EQ(calls("getTargets").size(), 1) << "judged early";
    EXPECT_TRUE(state().initializingTargets.contains(QStringLiteral("1")));

    runCheck();
    EXPECT_FALSE(state().initializingTargets.contains(QStringLiteral("1")));
    EXPECT_EQ(state().initializedTargets.contains(QStringLiteral("1")), c.initialised);
    if (c.initialised) {
        EXPECT_FALSE(state().initializationErrors.contains(QStringLiteral("1")));
        // Updated with the reloaded values, so the instrument's target is written back.
        ASSERT_TRUE(support::waitUntil([&] { return calls("setTarget").size() == 1; }));
        EXPECT_EQ(calls("setTarget").first().params["targets"][0]["targetId"], "1");
    } else {
        EXPECT_EQ(state().initializationErrors.value(QStringLiteral("1")), kTimeout);
        EXPECT_TRUE(calls("setTarget").isEmpty());
    }
}

// The limit lies between 0 and 1 ms after the request: an equal or older initTs does not count as
// the result of this request, and 1 ms later passes. A target missing from the list fails too.
INSTANTIATE_TEST_SUITE_P(Table, Judgement,
                         testing::Values(JudgeCase{"later", 1, true}, JudgeCase{"equal", 0, false},
                                         JudgeCase{"older", -1, false}, JudgeCase{"missing", std::nullopt, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TargetListFixture, AnIdAlreadyReportedIsNotJudgedAgain)
{
    load(Json::array({targetJson("1"), targetJson("2")}));
    // The request itself fails: the holder reports the ids at once.
    instrument.onRpc(QStringLiteral("initRefTargets"), support::FakeResponse::drop());
    initialize(model, {QStringLiteral("1"), QStringLiteral("2")});
    ASSERT_TRUE(state().initializingTargets.isEmpty());
    const QString refused = state().initializationErrors.value(QStringLiteral("1"));
    ASSERT_FALSE(refused.isEmpty());

    // Even a later initTs does not turn an id reported failed into a success.
    instrument.targets = Json::array({targetJson("1", 0, services.clock.nowMs() + 1), targetJson("2")});
    // The reload happens even with no id left to judge, as runCheck() waits for its call.
    runCheck();
    EXPECT_EQ(state().initializationErrors.value(QStringLiteral("1")), refused);
    EXPECT_EQ(state().initializationErrors.value(QStringLiteral("2")), refused);
    EXPECT_TRUE(state().initializedTargets.isEmpty());
    EXPECT_TRUE(calls("setTarget").isEmpty());
}

TEST_F(TargetListFixture, AFailedReloadReportsEveryIdStillInitialising)
{
    load(Json::array({targetJson("1"), targetJson("2")}));
    initialize(model, {QStringLiteral("1"), QStringLiteral("2")});
    // Set only now, because load() needs a working list. The refused reload still counts as a
    // call, which is what runCheck() waits for.
    instrument.onRpc(QStringLiteral("getTargets"), FakeInstrument::refusal("500", "offline"));
    runCheck();
    // The ids get the timeout text and not the reload's own message; that failure goes to the log.
    EXPECT_EQ(state().initializationErrors.value(QStringLiteral("1")), kTimeout);
    EXPECT_EQ(state().initializationErrors.value(QStringLiteral("2")), kTimeout);
    EXPECT_TRUE(state().initializingTargets.isEmpty());
    EXPECT_TRUE(logs.contains(QStringLiteral("查询标靶数据失败：")));
}

TEST_F(TargetListFixture, OverlappingCallsJudgeTheirOwnIdsAgainstTheirOwnTime)
{
    load(Json::array({targetJson("1"), targetJson("2")}));
    // Taking the first request as time 0, the second is at 5000 and both targets report 1. That is
    // later than 0, so target 1 succeeds at 15000; it is not later than 5000, so target 2 times
    // out at 20000.
    const qint64 firstAt = services.clock.nowMs();
    initialize(model, {QStringLiteral("1")});
    services.clock.advance(5000);
    initialize(model, {QStringLiteral("2")});
    // Both report a time between the two requests.
    instrument.targets = Json::array({targetJson("1", 0, firstAt + 1), targetJson("2", 0, firstAt + 1)});
    services.clock.advance(TargetListViewModel::kInitializationCheckMs - 5000);
    ASSERT_TRUE(support::waitUntil([&] { return state().initializedTargets.contains(QStringLiteral("1")); }));
    EXPECT_TRUE(state().initializingTargets.contains(QStringLiteral("2")));
    services.clock.advance(5000);
    ASSERT_TRUE(support::waitUntil([&] { return state().initializationErrors.contains(QStringLiteral("2")); }));
    EXPECT_EQ(state().initializationErrors.value(QStringLiteral("2")), kTimeout);
}

// Left open by the requirements: a holder closed or destroyed before the timers
// gets no event, and no reload or picture is asked for it.
class GoneHolder : public TargetListFixture, public testing::WithParamInterface<bool> {};

TEST_P(GoneHolder, GetsNothingFromAPendingCheckOrPicture)
{
    load(Json::array({targetJson("1", 0), targetJson("2", 1)}));
    initialize(model, {QStringLiteral("1")});
    model.debugTargets({QStringLiteral("1")});
    ASSERT_TRUE(support::waitUntil([&] { return calls("wyTest").size() == 1; }));
    support::spinFor(100);
    const qsizetype reloads = calls("getTargets").size();
    // Both a check and a picture request are pending here. After reset() the view model's bloc no
    // longer exists, so a timer that used it would reach a dead object.
    if (GetParam())
        bloc.reset();
    else
        bloc->close();
    // 15 s also covers the 1500 ms of the picture, so both timers are past due.
    services.clock.advance(TargetListViewModel::kInitializationCheckMs);
    support::spinFor(150);
    EXPECT_EQ(calls("getTargets").size(), reloads);
    EXPECT_TRUE(calls("wyGetLatestPicture").isEmpty());
    // A closed bloc still has its last state: the id stays initialising, because no result was
    // delivered.
    if (bloc)
        EXPECT_TRUE(bloc->state().initializingTargets.contains(QStringLiteral("1")));
}

INSTANTIATE_TEST_SUITE_P(Table, GoneHolder, testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("destroyed") : std::string("closed"); });

TEST_F(TargetListFixture, APendingCheckOutlivesTheViewModel)
{
    load(Json::array({targetJson("1")}));
    {
        // Destroyed at the end of the block with its check pending, so that check cannot rely on
        // the view model. The target has no initTs and must still end in the timeout error.
        TargetListViewModel shortLived{*bloc, store, api(), services.clock};
        initialize(shortLived, {QStringLiteral("1")});
    }
    runCheck();
    EXPECT_EQ(state().initializationErrors.value(QStringLiteral("1")), kTimeout);
}

struct DebugCase {
    const char* name;
    Json targets;  // in the holder
    QStringList tested;
    QList<int> pictures;  // cameras asked, in order
};

class DebugRun : public TargetListFixture, public testing::WithParamInterface<DebugCase> {};

TEST_P(DebugRun, AsksForThePicturesOfEveryCameraWithTargets)
{
    const DebugCase& c = GetParam();
    if (!c.targets.empty())
        load(c.targets);
    model.debugTargets(c.tested);
    if (!c.tested.isEmpty())
        ASSERT_TRUE(support::waitUntil([&] { return calls("wyTest").size() == 1; }));
    services.clock.advance(TargetListViewModel::kPictureDelayMs - 1);
    support::spinFor(100);
    EXPECT_TRUE(calls("wyGetLatestPicture").isEmpty());
    services.clock.advance(1);
    support::spinFor(150);
    QList<int> asked;
    for (const auto& call : calls("wyGetLatestPicture"))
        asked << call.params["cameraId"].get<int>();
    EXPECT_EQ(asked, c.pictures);
}

// The order follows the first target of each camera in the list: cameras 1, 0, 1 give pictures for
// 1 and then 0. The tested target is on camera 0, but that neither limits nor reorders them. With
// no targets no picture is asked, though the test itself is sent.
INSTANTIATE_TEST_SUITE_P(
    Table, DebugRun,
    testing::Values(
        DebugCase{"noTargets", Json::array(), {QStringLiteral("9")}, {}},
        DebugCase{"bothCamerasForACameraZeroTest",
                  Json::array({targetJson("1", 1), targetJson("2", 0),
                               targetJson("3", 1)}),
                  {QStringLiteral("2")},
                  {1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
