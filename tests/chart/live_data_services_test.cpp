// The two live data services between the connection holder's message stream and the
// holders: what each kind of message reaches, the environment write that the chart
// does not wait for, the notices that only go to the log, and nothing after dispose.
// The connection holder has no way to the instrument here; the test puts messages
// on its stream itself.

#include "chart_fixture.h"

#include "instrument/live/telemetry_subscription.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/measurement_websocket_service.h"
#include "services/target_websocket_service.h"
#include "services/tb_client_service.h"
#include "state/target_bloc.h"
#include "state/target_repository.h"
#include "state/web_socket_bloc.h"
#include "state/wy_device_bloc.h"
#include "store/device_database.h"
#include "store/target_pan_tilt_calls.h"
#include "store/wy_device_repository.h"

#include <QTcpServer>

namespace {

using namespace chart_test;
using client::TargetState;
using client::WebSocketMessage;

// Satisfies the connection holder's dependency and turns any use of it into a test failure.
// ADD_FAILURE records the failure and carries on, which a function with a return value needs; FAIL
// would return without one.
class NoTelemetry final : public client::TelemetrySubscriptions {
public:
    std::unique_ptr<client::TelemetrySubscription> latestTelemetry(const QString&, const QStringList&) override
    {
        ADD_FAILURE() << "no cloud connection is made here";
        return nullptr;
    }
};

// Accepts both calls and does nothing. The empty optional means no error, so the target store sees
// success.
class NoPanTilt final : public client::TargetPanTiltCalls {
public:
    QCoro::Task<std::optional<client::ApiError>> setTargetCruisePath(client::TargetCruisePlacement) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<> setTargetRole(QList<client::TargetRoleEntry>) override { co_return; }
};

// A loopback port with nothing behind it: every local check is refused at once.
qint64 closedPort()
{
    // Port 0 lets the system choose a free port. The server is destroyed on return, which closes
    // the port again and leaves only its number.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// The members form a chain of references: the repository needs the database, the device holder the
// repository, the connection the device, and the services the connection and the holders. Members
// are built in the order they are declared and destroyed in reverse, so moving a declaration can
// hand out a reference to something not built yet.
class LiveServices : public ChartFixture {
protected:
    LiveServices()
    {
        // Connected before the wait below, so a state announced while the first check runs is
        // recorded too and would upset the tests that expect none.
        QObject::connect(&targets, &client::TargetBloc::stateChanged,
                         [this](const TargetState& s) { targetStates.append(s); });
        // Lets the connection's first check finish, so that its outcome does not arrive in the
        // middle of a test. EXPECT is used because ASSERT contains a return that a constructor
        // does not allow.
        EXPECT_TRUE(support::waitUntil([&] { return !connection.isChecking(); }));
    }

    ~LiveServices() override
    {
        // The services hold references to the connection and the holders, so they go first. Only
        // then are the connection and the target holder closed, and a check still running is
        // waited for before the members it uses are destroyed.
        measurement.reset();
        targetService.reset();
        connection.close();
        targets.close();
        support::waitUntil([&] { return !connection.isChecking(); });
        // Writes started without waiting end before the files go.
        (void)support::await(envstatus.database(kId).query(QStringLiteral("SELECT 1")));
        (void)support::await(database.database().query(QStringLiteral("SELECT 1")));
        // Runs what the finished jobs have queued for this thread while the members are still
        // alive. The base destructor then drops the chart holder and closes the device's stores.
        support::processEvents();
    }

    // Delivery happens inside add(): the tests read the holders right after this call, without
    // running the event loop.
    void send(const WebSocketMessage& message) { connection.messageStream().add(message); }

    // Counts rows whatever their time. The query goes to the same worker as the writes, behind the
    // jobs already given to it.
    [[nodiscard]] int storedReadings()
    {
        const auto rows = support::await(envstatus.database(kId).query(QStringLiteral("SELECT ts FROM envstatus")));
        return static_cast<int>(rows.size());
    }

    // Ends the services' work but keeps the objects, so a test can send messages to disposed
    // services and dispose them a second time.
    void disposeBoth()
    {
        measurement->dispose();
        targetService->dispose();
    }

    // Used by the member initializers below, which is possible because `services` belongs to the
    // base class and is complete by then.
    client::WyApiClient& api() { return services->instrument(); }

    client::DeviceDatabase database{paths};
    client::WyDeviceRepository repository{database, api(), paths, services->network().get(), services.clock};
    client::WyDeviceBloc device{kId, QStringLiteral("127.0.0.1"), repository, api()};
    NoTelemetry telemetryFeeds;
    client::WebSocketBloc connection{device,
                                     QStringLiteral("127.0.0.1"),
                                     closedPort(),
                                     {api(), services->tbClient(), services->tbClient(), services->cloud(),
                                      telemetryFeeds, repository, &services.monitor, services->transport(),
                                      services->network(), services.clock}};
    NoPanTilt panTilt;
    client::TargetRepository targetStore{device, api(), panTilt, paths, services.clock};
    client::TargetBloc targets{targetStore, api(), services.clock};
    // Held by pointer so that the destructor can drop both services before it closes the
    // connection and the holders.
    std::unique_ptr<client::MeasurementWebSocketService> measurement =
        std::make_unique<client::MeasurementWebSocketService>(*bloc, connection);
    std::unique_ptr<client::TargetWebSocketService> targetService =
        std::make_unique<client::TargetWebSocketService>(targets, connection);
    // Declared last and so destroyed first, while `targets` still exists. The target holder
    // therefore has to be closed in the destructor's body, before a late state could be appended
    // to a dead list.
    QList<TargetState> targetStates;
};

TEST_F(LiveServices, AnEnvironmentReadingReachesTheChartAtOnceAndIsStored)
{
    // 19.5 is not the helper's default of 21.5, so finding it in the chart and in the store shows
    // that the sent value made the whole way.
    const Json telemetry = environment(kBase, 19.5);
    send(client::EnvironmentalMessage{telemetry});

    ASSERT_EQ(states.size(), 1) << "the chart has it before the store answers";
    ASSERT_EQ(bloc->state().envChartData.size(), 1);
    EXPECT_EQ(bloc->state().envChartData.first().value(QStringLiteral("outSideTemp")), 19.5);

    // The service does not wait for its write, so the row may appear only after send() has
    // returned.
    ASSERT_TRUE(support::waitUntil([&] { return storedReadings() == 1; }));
    const auto stored = support::await(envstatus.query(kId, kBase, client::FilterMethod::none, kMinute, 10, kBase));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().value(QStringLiteral("outSideTemp")), 19.5);
    EXPECT_TRUE(targetStates.isEmpty());
}

// Without its table the insert fails, but the chart has its point as soon as send() returns. The
// failure shows up only in the log and later, hence the wait.
TEST_F(LiveServices, AFailedEnvironmentWriteStillReachesTheChart)
{
    (void)support::await(envstatus.database(kId).execute(QStringLiteral("DROP TABLE envstatus")));
    send(client::EnvironmentalMessage{environment(kBase)});
    EXPECT_EQ(bloc->state().envChartData.size(), 1);
    EXPECT_TRUE(support::waitUntil([&] { return logs.contains(QStringLiteral("EnvstatusRepository.insertRecord 插入失败: ")); }));
}

TEST_F(LiveServices, ADisplacementReachesOnlyTheChart)
{
    // The two sigma values differ, so swapping the axes on the way to the chart point would be
    // noticed.
    send(client::DisplacementMessage{displacements(Json::array({reading("T1", kBase, 0.5, 0.25)}))});

    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(bloc->state().chartData.value(QStringLiteral("T1")),
              (QList<client::DisplacementPoint>{{kBase, 0.5, 0.25}}));
    EXPECT_EQ(storedReadings(), 0);
    const auto kept = support::await(telemetry.database(kId).query(QStringLiteral("SELECT ts FROM displacement")));
    EXPECT_TRUE(kept.isEmpty()) << "the live path stores no displacement";
    EXPECT_TRUE(targetStates.isEmpty());
}

TEST_F(LiveServices, AReferencePointResultReachesTheTargetHolder)
{
    // The identifiers end up in a set, so their order is lost in the state; the log line keeps it
    // as [3, 4].
    send(client::TargetCalcRefPointResultMessage{{QStringLiteral("3"), QStringLiteral("4")}});

    ASSERT_FALSE(targetStates.isEmpty());
    EXPECT_EQ(targets.state().initializedTargets, (QSet<QString>{QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_TRUE(logs.contains(QStringLiteral("TargetEventWebSocketService: _handleTargetCalcRefPointResult: [3, 4]")));
    EXPECT_TRUE(states.isEmpty());
}

// The push says the list changed, not how: the holder asks the instrument.
TEST_F(LiveServices, ATargetsUpdateAsksTheInstrumentForItsTargets)
{
    send(client::TargetsUpdateMessage{});
    ASSERT_FALSE(targetStates.isEmpty());
    // Looks at the first state, not the current one: the load starts at once, and its failure
    // later announces further states.
    EXPECT_TRUE(targetStates.first().isLoading);
    EXPECT_TRUE(support::waitUntil([&] { return logs.contains(QStringLiteral("加载标靶失败: ")); }))
        << "no way to the instrument here";
    // A failed load must also end the loading state, otherwise the holder would look busy forever.
    EXPECT_TRUE(support::waitUntil([&] { return !targets.state().isLoading; }));
    EXPECT_TRUE(states.isEmpty());
}

struct IgnoredCase {
    const char* name;
    WebSocketMessage message;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one LiveServices already has.
class IgnoredKind : public LiveServices, public testing::WithParamInterface<IgnoredCase> {};

TEST_P(IgnoredKind, ReachesNeitherHolder)
{
    send(GetParam().message);
    // Gives anything queued the chance to run, so that the empty lists mean nothing was sent and
    // not merely that nothing has arrived yet.
    support::processEvents();
    EXPECT_TRUE(states.isEmpty());
    EXPECT_TRUE(targetStates.isEmpty());
    EXPECT_EQ(storedReadings(), 0);
}

// refPointError and calibrationRequired are not dropped without a trace: the Notice tests below
// check the log lines they leave. Here they only have to leave both holders and the store alone.
INSTANTIATE_TEST_SUITE_P(
    Kinds, IgnoredKind,
    testing::Values(IgnoredCase{"status", client::DeviceStatusMessage{QStringLiteral("1")}},
                    IgnoredCase{"picture", client::ImageDataMessage{QStringLiteral("AAAA"), 1}},
                    IgnoredCase{"motorAngle", client::MotorAngleMessage{Json{{"motor1Angle", 12.5}}}},
                    IgnoredCase{"resourceStatus", client::ResourceStatusMessage{}},
                    IgnoredCase{"unknown", client::UnknownMessage{}},
                    IgnoredCase{"factoryCalibration", client::FactoryCalibrationMessage{0, true, kBase}},
                    IgnoredCase{"qualityDetection", client::QualityDetectionStatusMessage{}},
                    IgnoredCase{"refPointError", client::RefPointCalcErrorMessage{QStringLiteral("no light"), kBase}},
                    IgnoredCase{"calibrationRequired", client::CalibrationRequiredMessage{true, false, {}, kBase}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each entry of `lines` must equal a complete log text, not just a part of one. Further log texts
// are allowed, so a row need not list all that its message produces.
struct NoticeCase {
    const char* name;
    WebSocketMessage message;
    QStringList lines;
};

class Notice : public LiveServices, public testing::WithParamInterface<NoticeCase> {};

TEST_P(Notice, GoesToTheDebugLogOnly)
{
    send(GetParam().message);
    // Read straight after send() without waiting, so the notices have to be logged during
    // delivery.
    const QStringList texts = logs.texts();
    for (const QString& line : GetParam().lines)
        EXPECT_TRUE(texts.contains(line)) << line.toStdString() << "\nin:\n" << logs.joined().toStdString();
    EXPECT_TRUE(targetStates.isEmpty());
}

// The "%1" inside the message text guards the formatting. With chained arg() calls the message
// would be inserted first and its own "%1" then taken for the next placeholder, giving "no light
// 1700" in place of "no light %1". An absent message is written as null.
INSTANTIATE_TEST_SUITE_P(
    Notices, Notice,
    testing::Values(
        NoticeCase{"refPointError",
                   client::RefPointCalcErrorMessage{QStringLiteral("no light %1"), 1700},
                   {QStringLiteral("TargetEventWebSocketService: _handleRefPointCalcErrorMessage: msg=no light %1, ts=1700"),
                    QStringLiteral("RefPointCalcError: msg=no light %1, ts=1700")}},
        NoticeCase{"refPointErrorWithoutMessage",
                   client::RefPointCalcErrorMessage{std::nullopt, 5},
                   {QStringLiteral("TargetEventWebSocketService: _handleRefPointCalcErrorMessage: msg=null, ts=5"),
                    QStringLiteral("RefPointCalcError: msg=null, ts=5")}},
        NoticeCase{"calibrationRequired",
                   client::CalibrationRequiredMessage{true, false, QStringLiteral("recalibrate"), 42},
                   {QStringLiteral("TargetEventWebSocketService: _handleCalibrationRequiredMessage: camera0=true, "
                                   "camera1=false"),
                    QStringLiteral("CalibrationRequired: msg=recalibrate, camera0=true, camera1=false, ts=42")}},
        NoticeCase{"calibrationRequiredWithoutMessage",
                   client::CalibrationRequiredMessage{false, true, std::nullopt, 7},
                   {QStringLiteral("CalibrationRequired: msg=null, camera0=false, camera1=true, ts=7")}}),
    [](const auto& info) { return std::string(info.param.name); });

// Disposing twice must be harmless. The log check at the end goes further than the empty lists:
// the reference point handler logs when it runs, so the missing line shows it was not even called.
TEST_F(LiveServices, AfterDisposeNothingReachesTheHoldersOrTheStore)
{
    disposeBoth();
    disposeBoth();
    send(client::TargetCalcRefPointResultMessage{{QStringLiteral("3")}});
    send(client::EnvironmentalMessage{environment(kBase)});
    send(client::DisplacementMessage{displacements(Json::array({reading("T1", kBase)}))});
    support::processEvents();

    EXPECT_TRUE(states.isEmpty());
    EXPECT_TRUE(targetStates.isEmpty());
    EXPECT_EQ(storedReadings(), 0);
    EXPECT_FALSE(logs.contains(QStringLiteral("_handleTargetCalcRefPointResult")));
}

// Here the stream ends while both services are still subscribed. Adding to the closed stream and
// disposing the services afterwards must both be harmless, and so must the second close() in the
// fixture's destructor.
TEST_F(LiveServices, AClosedConnectionHolderEndsTheStreamAndTheServicesStayQuiet)
{
    connection.close();
    send(client::EnvironmentalMessage{environment(kBase)});
    send(client::TargetCalcRefPointResultMessage{{QStringLiteral("3")}});
    EXPECT_TRUE(states.isEmpty());
    EXPECT_TRUE(targetStates.isEmpty());
    disposeBoth();
}

}  // namespace
