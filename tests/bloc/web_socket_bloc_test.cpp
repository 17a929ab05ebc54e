// The connection holder's single rules: the first check, the cloud lookup and the
// cloud id, the address reload, the resolution rule, hung peers, the live stream's
// errors and messages, and what a close leaves.

#include "model/scale_converter.h"
#include "web_socket_bloc_fixture.h"

namespace {

using namespace heartbeat_test;
using support::FakeResponse;
using support::waitUntil;

// Builds the holder directly, so a test can act while the first check is still running; open() of
// the base is for tests that need just its outcome.
class HeartbeatRules : public HeartbeatFixture {
protected:
    // The holder without waiting for its first check.
    void start(qint64 port = 0)
    {
        // The device holder comes first because the connection holder is built on it.
        device = std::make_unique<client::WyDeviceBloc>(kDeviceId, QStringLiteral("127.0.0.1"), repository, api());
        // Port 0 stands for the fake instrument's own port; a test passes another one to start
        // from a different address.
        bloc = std::make_unique<client::WebSocketBloc>(*device, QStringLiteral("127.0.0.1"),
                                                       port ? port : instrument.port(), links());
        // Connected after construction, so phases would miss a change signalled inside the
        // constructor.
        QObject::connect(bloc.get(), &client::WebSocketBloc::stateChanged,
                         [this](const client::WebSocketState& s) { phases << s.phase; });
    }

    // Filled by position, so the order must match the members of Links; the same tbClient serves
    // two of them. The monitor and the clock are the ones the tests drive by hand.
    [[nodiscard]] client::WebSocketBloc::Links links()
    {
        return {api(),
                services->tbClient(),
                services->tbClient(),
                services->cloud(),
                telemetry,
                repository,
                &services.monitor,
                services->transport(),
                services->network(),
                services.clock};
    }

    // Counts requests that have arrived, answered or not, so a test can also use it to wait until
    // a held check is under way.
    [[nodiscard]] int localChecks() const
    {
        return static_cast<int>(instrument.rpcCalls(QStringLiteral("getAttribute")).size());
    }

    // Lets the request reach the peer before the clock jumps past its time-out.
    void timeOut(qint64 ms)
    {
        support::spinFor(50);
        services.clock.advance(ms);
    }
};

// The home screen's call waits for the check the holder started, and starts none.
TEST_F(HeartbeatRules, TheFirstCheckStartsAtCreationAndTheHomeScreensCallWaitsForIt)
{
    saveRow(true);
    start();
    // Read with no turn of the event loop in between: the check is already marked as running when
    // the holder has just been made.
    EXPECT_TRUE(bloc->isChecking());
    support::await(bloc->performHeartbeatCheck());
    EXPECT_FALSE(bloc->isChecking());
    EXPECT_TRUE(bloc->hasRoute());
    EXPECT_EQ(localChecks(), 1);
    // A second check started late would show up after this, so the count is read once more.
    settle();
    EXPECT_EQ(localChecks(), 1);
    EXPECT_EQ(status(), WebsocketConnectStatus::device);
    // The exact list also rules out a repeated connect or a detour through another phase.
    EXPECT_EQ(phases, (QList<WebSocketPhase>{WebSocketPhase::connecting, WebSocketPhase::connected}));
}

TEST_F(HeartbeatRules, TheCloudLookupByNameSavesTheEntityIdAndSetsTheCloudId)
{
    saveRow(false);
    logIn();
    // With the instrument down and no id saved, the check has to go through the lookup to find a
    // way at all.
    local = Local::down;
    open();
    const auto queries = cloud.http().requestsTo(QStringLiteral("/api/entitiesQuery/find"));
    // An ASSERT, because the first element is read next.
    ASSERT_EQ(queries.size(), 1);
    const Json query = queries[0].json();
    EXPECT_EQ(query["entityFilter"]["type"], "entityName");
    EXPECT_EQ(query["entityFilter"]["entityType"], "DEVICE");
    // The lookup filters by the device id WY0001, not by the saved name pier.
    EXPECT_EQ(query["entityFilter"]["entityNameFilter"], kDeviceId);
    EXPECT_EQ(query["pageLink"]["pageSize"], 10);
    EXPECT_EQ(query["pageLink"]["page"], 0);
    EXPECT_EQ(query["entityFields"], Json::parse(R"([{"type":"ENTITY_FIELD","key":"name"}])"));

    const auto row = support::await(repository.getSavedDeviceById(kDeviceId));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->entityUuid, cloudId);
    // Saving the entity id must leave the user's name in the row as it was.
    EXPECT_EQ(row->name, QStringLiteral("pier"));
    EXPECT_EQ(api().deviceUuid(), cloudId);
    EXPECT_TRUE(logs.contains(QStringLiteral("成功查询设备 WY0001 的云平台id: ") + cloudId));
    EXPECT_EQ(status(), WebsocketConnectStatus::platform);
    // One entry means that one cloud stream was opened, for the id just found.
    EXPECT_EQ(telemetry.uuids, QStringList{cloudId});

    // Known now: the next check asks nobody.
    beat();
    EXPECT_EQ(cloud.http().requestsTo(QStringLiteral("/api/entitiesQuery/find")).size(), 1);
}

TEST_F(HeartbeatRules, EveryCloudCheckSetsTheCloudIdSoNothingIsRelayedToTheInstrumentOpenedBefore)
{
    logIn();
    local = Local::down;

    // A saved id replaces the one held.
    saveRow(true);
    // A foreign id is planted so that the check has to replace it; an unset one would not show
    // whether an old value survives.
    api().setDeviceUuid(QStringLiteral("instrument-opened-before"));
    open();
    EXPECT_EQ(api().deviceUuid(), cloudId);
    // The first holder goes before the row is rewritten, so no check of its own can mix into the
    // second half.
    bloc.reset();

    // No saved id and none found on the cloud: none held.
    support::await(repository.saveDevice(kDeviceId, QString(), QStringLiteral("pier"), false, false));
    api().setDeviceUuid(QStringLiteral("instrument-opened-before"));
    const Json emptyPage = Json::parse(R"({"data":[],"totalPages":0,"totalElements":0,"hasNext":false})");
    // Here failNext just swaps in the next reply: the lookup gets an answer, but its page has no
    // hit.
    cloud.failNext("POST", QStringLiteral("/api/entitiesQuery/find"), FakeResponse::json(emptyPage));
    open();
    // Keeping the old id would look harmless in the status, which is disconnected either way, so
    // the id is checked by itself.
    EXPECT_FALSE(api().deviceUuid());
    EXPECT_TRUE(logs.contains(QStringLiteral("WebSocketBloc: 未找到平台设备(deviceName=WY0001)")));
    EXPECT_TRUE(logs.contains(QStringLiteral("无可用连接方式")));
    EXPECT_EQ(status(), WebsocketConnectStatus::disconnected);
}

TEST_F(HeartbeatRules, AFailedLocalCheckReloadsAChangedAddressAndTriesItOnce)
{
    // Answers like an instrument but reports another id, so the check at its port fails on
    // identity, not on the network.
    support::FakeInstrument stale(QStringLiteral("WY0999"));
    saveRow(true);
    // The holder starts at the stale port. The id there does not match, the address is reloaded,
    // and the check is repeated at the instrument's port, which gives one call on each side in the
    // counts below.
    open(stale.port());
    EXPECT_EQ(bloc->port(), instrument.port());
    EXPECT_EQ(status(), WebsocketConnectStatus::device);
    EXPECT_EQ(stale.rpcCalls(QStringLiteral("getAttribute")).size(), 1);
    EXPECT_EQ(localChecks(), 1);
    EXPECT_TRUE(logs.contains(QStringLiteral("期望的设备id: WY0001 ， 实际连接的设备id: WY0999")));
}

// In a case with two checks, firstModel decides what is cached and laterModel what the check under
// test is told.
struct ResolutionCase {
    const char* name;
    std::optional<std::string> firstModel;  // the client model of the first check; none: absent
    std::optional<std::string> laterModel;  // of the second check
    QSizeF expected;
    bool secondCheck = true;  // false: look after the first, with nothing cached yet
};

class Resolution : public HeartbeatRules, public testing::WithParamInterface<ResolutionCase> {};

TEST_P(Resolution, FollowsTheReportedModelOrTheCachedOne)
{
    const ResolutionCase& c = GetParam();
    saveRow(true);
    // A missing model removes the key, so the instrument reports none instead of an empty one.
    const auto setModel = [this](const std::optional<std::string>& model) {
        if (model)
            instrument.clientAttributes["model"] = *model;
        else
            instrument.clientAttributes.erase("model");
    };
    setModel(c.firstModel);
    // The shared attributes carry a model of their own, which has to go as well for the client
    // model to be the one that counts.
    instrument.sharedAttributes.erase("model");
    // No rule in the table yields 1000 by 1000, so finding it afterwards means that the check left
    // the resolution alone.
    client::ScaleConverter::setDeviceResolution({1000, 1000});
    open();
    if (c.secondCheck) {
        // Wipes the result of the first check. With P4 and then no model, 3840 by 2160 can come
        // back just from the cached P4.
        client::ScaleConverter::setDeviceResolution({1000, 1000});
        setModel(c.laterModel);
        beat();
    }
    EXPECT_EQ(client::ScaleConverter::deviceResolution(), c.expected);
    // The resolution is static and outlives the test, so it is put back for the tests that follow;
    // a failed EXPECT above still lets this run.
    client::ScaleConverter::setDeviceResolution({3840, 2160});
}

// The first three cases start without a model, so their result comes from the second check alone.
// The lower-case t8q6k shows that the case of the letters does not matter.
INSTANTIATE_TEST_SUITE_P(
    Table, Resolution,
    testing::Values(ResolutionCase{"lowerCaseT8Q6K", std::nullopt, "t8q6k", {2560, 1440}},
                    ResolutionCase{"M9L6K", std::nullopt, "M9L6K", {2560, 1440}},
                    ResolutionCase{"anyOtherModel", std::nullopt, "M7", {3840, 2160}},
                    ResolutionCase{"noModelUsesTheCachedOne", "P4", std::nullopt, {3840, 2160}},
                    ResolutionCase{"noModelAndNothingCachedLeavesIt", std::nullopt, std::nullopt, {1000, 1000}, false}),
    [](const testing::TestParamInfo<ResolutionCase>& info) { return std::string(info.param.name); });

TEST_F(HeartbeatRules, HungPeersEndAtTheirTimeOutsAndTheHeartbeatGoesOn)
{
    saveRow(true);
    logIn();
    local = Local::hung;
    // The check cannot end until the clock moves, so the test starts the holder without waiting
    // for it.
    start();
    // The local probe runs out, and being logged in, the same check goes on to the cloud.
    timeOut(client::WebSocketBloc::kProbeReplyTimeoutMs);
    settle();
    EXPECT_TRUE(logs.contains(QStringLiteral("WebSocketBloc: 心跳检查错误 : ") + instrument.baseUrl()));
    EXPECT_EQ(status(), WebsocketConnectStatus::platform);

    // The relay hangs twice: each check ends at the cloud client's time-out, the second
    // one returns to the instrument, which answers again.
    cloud.relayTo(cloudId, [](const Json&) { return FakeResponse::hang(); });
    // The instrument is back, yet the holder stays with the cloud until two checks in a row have
    // failed: pass 0 is tolerated, pass 1 returns to the device.
    local = Local::up;
    for (int check = 0; check < 2; ++check) {
        // Moving the clock by one interval starts the check within this call, which the next line
        // relies on.
        services.clock.advance(client::WebSocketBloc::kHeartbeatIntervalMs);
        EXPECT_TRUE(bloc->isChecking());
        timeOut(services->network().get().cloudRequestTimeoutMs);
        settle();
    }
    EXPECT_EQ(status(), WebsocketConnectStatus::device);
    EXPECT_EQ(phase(), WebSocketPhase::connected);
}

TEST_F(HeartbeatRules, AConnectThatFailsShowsTheErrorPhaseWithItsText)
{
    saveRow(true);
    // The instrument still answers calls, so the check itself succeeds and it is the stream's
    // handshake that never ends.
    instrument.ws().hangHandshakes();
    start();
    // The clock may jump only once the connect is under way; otherwise it would be the check that
    // runs out.
    ASSERT_TRUE(waitUntil([&] { return phase() == WebSocketPhase::connecting; }));
    timeOut(4800);
    settle();
    EXPECT_EQ(phase(), WebSocketPhase::error);
    EXPECT_EQ(bloc->state().error, QStringLiteral("WebSocket连接超时: ws://127.0.0.1:%1/ws").arg(instrument.port()));
    // Nobody is logged in here, so the cloud cannot step in and the failure stays visible.
    EXPECT_EQ(status(), WebsocketConnectStatus::disconnected);
    EXPECT_TRUE(logs.contains(QStringLiteral("WebSocketBloc: connect() 失败: WebSocket连接超时")));

    // Nothing left: the next check starts over and connects.
    instrument.ws().hangHandshakes(false);
    beat();
    EXPECT_EQ(status(), WebsocketConnectStatus::device);
}

TEST_F(HeartbeatRules, AStreamErrorShowsTheErrorPhaseAndDropsTheConnection)
{
    saveRow(true);
    logIn();
    local = Local::down;
    open();
    ASSERT_EQ(status(), WebsocketConnectStatus::platform);
    // Raises the stream's own error signal. The phase, text and status are read with no event loop
    // turn in between, so the holder must react within the emit.
    Q_EMIT telemetry.last()->failed(QStringLiteral("WebSocket connection closed"));
    EXPECT_EQ(phase(), WebSocketPhase::error);
    EXPECT_EQ(bloc->state().error, QStringLiteral("WebSocket connection closed"));
    EXPECT_EQ(status(), WebsocketConnectStatus::disconnected);
    // The stream object may need a turn of the event loop to go, so the live count is read after
    // it.
    support::processEvents();
    EXPECT_EQ(telemetry.live(), 0);
}

TEST_F(HeartbeatRules, TheInstrumentClosingItsStreamLeavesNoConnectionUntilTheNextCheck)
{
    saveRow(true);
    open();
    ASSERT_EQ(status(), WebsocketConnectStatus::device);
    // An orderly close by the peer: it must end in disconnected without an error text, unlike the
    // failed stream above.
    instrument.ws().close();
    ASSERT_TRUE(waitUntil([&] { return status() == WebsocketConnectStatus::disconnected; }));
    EXPECT_EQ(phase(), WebSocketPhase::disconnected);
    EXPECT_FALSE(bloc->state().error);
    beat();
    EXPECT_EQ(status(), WebsocketConnectStatus::device);
    EXPECT_EQ(phases, (QList<WebSocketPhase>{WebSocketPhase::connecting, WebSocketPhase::connected,
                                             WebSocketPhase::disconnected, WebSocketPhase::connecting,
                                             WebSocketPhase::connected}));
}

TEST_F(HeartbeatRules, LiveMessagesArePassedOnAndStatusPushesReachAnOpenInstrumentHolder)
{
    saveRow(true);
    open();
    ASSERT_EQ(status(), WebsocketConnectStatus::device);
    QStringList kinds;
    QObject::connect(&bloc->messageStream(), &client::WebSocketMessageStream::messageAdded,
                     [&](const client::WebSocketMessage& m) { kinds << client::messageKindName(m); });

    instrument.ws().pushStatus(QStringLiteral("1"));
    instrument.ws().pushMotorAngles(10.5, -3);
    // Both pushes travel over the socket, so the status is read once both have been passed on.
    ASSERT_TRUE(waitUntil([&] { return kinds.size() == 2; }));
    EXPECT_EQ(device->state().deviceAttribute->wyDeviceStatus, client::WyDeviceStatus::measuring);
    EXPECT_TRUE(logs.contains(QStringLiteral("接收到motorAngle更新: ")));

    // The connection holder goes on without the device holder: the third message must still reach
    // the message stream. The missing log line shows that the status was not even offered to the
    // closed device holder.
    device->close();
    instrument.ws().pushStatus(QStringLiteral("3"));
    ASSERT_TRUE(waitUntil([&] { return kinds.size() == 3; }));
    EXPECT_FALSE(logs.contains(QStringLiteral("dropped: ReceivedWyDeviceStatusUpdate")));
}

TEST_F(HeartbeatRules, ACloseDuringACheckLeavesNothingOpenAndPointsTheClientNowhere)
{
    saveRow(true);
    // The reply is held back, so the close below falls in the middle of the check.
    instrument.onRpc(QStringLiteral("getAttribute"), [this](const support::RpcCall&) { return localAnswer().held(); });
    start();
    // The request must have arrived first, or there would be no reply to release.
    ASSERT_TRUE(waitUntil([&] { return localChecks() == 1; }));
    bloc->close();
    // The check now gets a good answer after the close, which must not lead to a connect.
    instrument.http().releaseHeld();
    settle();
    EXPECT_TRUE(api().baseUrl().isEmpty());
    EXPECT_EQ(status(), WebsocketConnectStatus::disconnected);
    // Not even connecting may be announced once the holder is closed.
    EXPECT_TRUE(phases.isEmpty());
    // Gives a late connection time to reach the instrument before the count is trusted.
    support::spinFor(50);
    EXPECT_EQ(instrument.ws().clientCount(), 0);
    EXPECT_TRUE(instrument.ws().openedUrls().isEmpty());

    // No new check after close.
    services.clock.advance(3 * client::WebSocketBloc::kHeartbeatIntervalMs);
    support::processEvents();
    EXPECT_EQ(localChecks(), 1);
}

TEST_F(HeartbeatRules, DestroyedDuringACheckTheCheckEndsWithoutTouchingIt)
{
    saveRow(true);
    instrument.onRpc(QStringLiteral("getAttribute"), [this](const support::RpcCall&) { return localAnswer().held(); });
    start();
    ASSERT_TRUE(waitUntil([&] { return localChecks() == 1; }));
    // Unlike close(), this leaves the running check without a holder to come back to. From here on
    // bloc is null, so the test watches the client and the instrument instead.
    bloc.reset();
    instrument.http().releaseHeld();
    support::spinFor(50);
    EXPECT_TRUE(api().baseUrl().isEmpty());
    EXPECT_EQ(instrument.ws().clientCount(), 0);
}

}  // namespace
