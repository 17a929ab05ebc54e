// Transport choice, the debug log of failures, time-outs and redirects.

#include "api_fixture.h"

#include "instrument/rpc/common/api_exception.h"
#include "support/english_texts.h"

namespace {

using apitest::ApiTest;
using apitest::failureText;
using client::Json;
using client::TransportError;
using support::failureOf;

// Params is an explicit empty object, so it is written as {} in the body and in the log lines
// checked below.
const Json kGetSysTime{{"method", "getSysTime"}, {"params", Json::object()}};

// The state before a request and the leg it must take. The segment is compared only for relay
// rows; the others leave it empty.
struct TransportRow {
    const char* name;
    bool local;
    bool loggedIn;
    // Unset and empty are separate cases, and both must rule out the relay.
    std::optional<QString> deviceUuid;
    const char* expectedLeg;  // "local", "relay" or "none"
    const char* expectedSegment;
};

class TransportChoice : public ApiTest, public testing::WithParamInterface<TransportRow> {};

// The rows together fix the order of the choice: a local address wins whatever the login state,
// the relay comes next and needs both a login and a usable cloud id, and without either the
// request fails.
TEST_P(TransportChoice, PicksTheLegFromTheStateAtTheRequest)
{
    const TransportRow& row = GetParam();
    // An empty address means that there is no local link. The fixture starts with the instrument's
    // address, as other tests reach it without a rebase, so rows without a local link must clear
    // it.
    api.rebase(row.local ? instrument.baseUrl() : QString());
    relay.loggedIn = row.loggedIn;
    api.setDeviceUuid(row.deviceUuid);

    const std::string failure = failureText(api.postRpc(kGetSysTime));
    const std::string leg = row.expectedLeg;
    // Both legs are counted in each row, so a request that goes out twice or over both legs at
    // once fails the test.
    EXPECT_EQ(instrument.rpcCalls().size(), leg == "local" ? 1 : 0);
    ASSERT_EQ(relay.posts.size(), leg == "relay" ? 1 : 0);
    if (leg == "relay") {
        EXPECT_EQ(relay.posts[0].cloudSegment.toStdString(), row.expectedSegment);
        // The relay gets the same bytes that would go to the instrument, with no wrapping of its
        // own.
        EXPECT_EQ(relay.posts[0].body, client::json::dump(kGetSysTime));
        EXPECT_TRUE(logs.contains(QStringLiteral("尝试通过云端发送rpc")));
    }
    if (leg == "local") {
        EXPECT_TRUE(logs.contains(QStringLiteral("尝试通过本地网络连接发送rpc")));
    }
    if (leg == "none") {
        // The message alone is compared here, while the log line below carries it with the
        // "Exception: " prefix.
        EXPECT_EQ(failure, "没有可用的连接方式");
        EXPECT_TRUE(logs.texts().contains(
            QStringLiteral("rpc-error-request: {method: getSysTime, params: {}}")));
        EXPECT_TRUE(logs.texts().contains(QStringLiteral("rpc-error: Exception: 没有可用的连接方式")));
    } else {
        EXPECT_EQ(failure, "");
    }
}

// An id is encoded so that it stays one path segment: "a/../b" becomes "a%2F..%2Fb". The id ".."
// has to be refused instead, because percent-encoding leaves dots as they are and the segment
// would still mean the parent directory.
INSTANTIATE_TEST_SUITE_P(
    Legs, TransportChoice,
    testing::Values(TransportRow{"localWhileLoggedOut", true, false, std::nullopt, "local", ""},
                    TransportRow{"localWinsOverRelay", true, true, QStringLiteral("cloud-1"), "local", ""},
                    TransportRow{"relayWhenLoggedIn", false, true, QStringLiteral("cloud-1"), "relay", "cloud-1"},
                    TransportRow{"relayEncodesTheId", false, true, QStringLiteral("a/../b"), "relay", "a%2F..%2Fb"},
                    TransportRow{"noneWhenLoggedOut", false, false, QStringLiteral("cloud-1"), "none", ""},
                    TransportRow{"noneWithoutCloudId", false, true, std::nullopt, "none", ""},
                    TransportRow{"noneWithEmptyCloudId", false, true, QString(), "none", ""},
                    TransportRow{"noneWithUnsafeCloudId", false, true, QStringLiteral(".."), "none", ""}),
    [](const testing::TestParamInfo<TransportRow>& info) { return std::string(info.param.name); });

TEST_F(ApiTest, NoTransportFailsWithoutWaiting)
{
    api.rebase(QString());
    // A QCoro task runs at once up to its first suspension, so by the next line a wait for an
    // address would already have set its timer. Plain requests do wait like that; RPC calls must
    // not.
    auto task = api.postRpc(kGetSysTime);
    // Nothing is pending on the clock: the failure is already there.
    EXPECT_EQ(clock.pendingTimers(), 0u);
    const auto failure = failureOf<client::NoTransportError>(std::move(task), 100);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->textForm(), QStringLiteral("Exception: 没有可用的连接方式"));
}

TEST_F(ApiTest, ALocalFailureIsNotRetriedOverTheRelay)
{
    // The relay is made fully usable, so that its staying unused below follows from the rule and
    // not from a missing login or id.
    relay.loggedIn = true;
    api.setDeviceUuid(QStringLiteral("cloud-1"));
    instrument.onRpc(QStringLiteral("getSysTime"), support::FakeResponse::json({{"msg", "busy"}}, 503));
    const auto failure = failureOf<TransportError>(api.postRpc(kGetSysTime));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), TransportError::Kind::status);
    ASSERT_TRUE(failure->reply().has_value());
    // An answer with an error status keeps its status and parsed body in the failure, so callers
    // can still read what the instrument said.
    EXPECT_EQ(failure->reply()->status, 503);
    EXPECT_EQ(failure->reply()->body, (Json{{"msg", "busy"}}));
    EXPECT_TRUE(relay.posts.isEmpty());
    EXPECT_TRUE(logs.texts().contains(QStringLiteral(R"(rpc-error-response: {"msg":"busy"})")));
}

TEST_F(ApiTest, ARelayFailurePassesUnchangedAndIsLogged)
{
    api.rebase(QString());
    relay.loggedIn = true;
    api.setDeviceUuid(QStringLiteral("cloud-1"));
    relay.failText = QStringLiteral("Device is offline");
    EXPECT_EQ(failureText(api.postRpc(kGetSysTime)), "Device is offline");
    // The relay's text is logged as it is, without the "Exception: " prefix that the missing
    // transport gets.
    EXPECT_TRUE(logs.texts().contains(QStringLiteral("rpc-error: Device is offline")));
}

// The platform's error may echo the request, secrets and all; the log must not.
TEST_F(ApiTest, ARelayErrorEchoingTheRequestIsLoggedRedacted)
{
    api.rebase(QString());
    relay.loggedIn = true;
    api.setDeviceUuid(QStringLiteral("cloud-1"));
    // The password holds escaped quotes. A redaction that stops at the first quote character would
    // hide "horse " and leave the rest in the log, which is why the three words are looked for one
    // by one.
    relay.failText = QStringLiteral(R"(Bad RPC: {"method": "setWifi", "params": {"ssid": "Site", "password": "horse \"battery\" staple"}})");
    EXPECT_NE(failureText(api.postRpc(kGetSysTime)), "");
    const QString all = logs.joined();
    for (const char* part : {"horse", "battery", "staple"})
        EXPECT_FALSE(all.contains(QLatin1String(part))) << all.toStdString();
    // Only the secret value may go: its neighbour must still be readable, so blanking the entire
    // line would fail as well.
    EXPECT_TRUE(all.contains(QStringLiteral(R"("ssid": "Site")"))) << all.toStdString();
}

TEST_F(ApiTest, RelayedRepliesReadLikeLocalOnes)
{
    api.rebase(QString());
    relay.loggedIn = true;
    api.setDeviceUuid(QStringLiteral("cloud-1"));
    // The relay hands back the same envelope the instrument would send, and the typed call has to
    // unpack it without knowing which leg it came from.
    relay.replyBody = instrument.envelope(instrument.deviceTime);
    const auto time = support::await(api.getSysTime());
    EXPECT_EQ(time.data.timestampMillis, 1'700'000'000'000);
}

TEST_F(ApiTest, RebootIsRelayedWhileCloudStatusNeedsTheLocalLink)
{
    api.rebase(QString());
    relay.loggedIn = true;
    api.setDeviceUuid(QStringLiteral("cloud-1"));
    EXPECT_EQ(failureText(api.reboot()), "");
    ASSERT_EQ(relay.posts.size(), 1);
    EXPECT_EQ(relay.posts[0].body, R"({"method":"reboot","params":{}})");

    // The cloud status is a plain HTTP request and has no relay leg, so without an address it can
    // only wait.
    auto status = api.getCloudStatus();
    // The clock is driven by the test, so the wait ends only when it is advanced by the full
    // limit.
    clock.advance(client::WyApiClient::kBaseUrlWaitMs);
    const auto failure = failureOf<TransportError>(std::move(status));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), TransportError::Kind::badAddress);
    // Still the one post from the reboot: the status request went neither to the relay nor to the
    // instrument.
    EXPECT_EQ(relay.posts.size(), 1);
    EXPECT_TRUE(instrument.http().requests().isEmpty());
}

// The URL is made after the wait, from the address the wait brought.
TEST_F(ApiTest, PlainRequestsWaitForABaseAddressAndGoWhereItPoints)
{
    api.rebase(QString());
    const QString path = QStringLiteral("/api/cloud/status");
    // Starts without an address and suspends; the single pending timer is the limit of its wait.
    auto woken = api.get(path);
    EXPECT_EQ(clock.pendingTimers(), 1u);
    api.rebase(instrument.baseUrl());
    support::await(std::move(woken));
    ASSERT_EQ(instrument.http().requests().size(), 1);
    EXPECT_EQ(instrument.http().requests()[0].path, path);
    // The wait that was woken early must also take its timer with it.
    EXPECT_EQ(clock.pendingTimers(), 0u);

    // Any change ends the wait, also one to no address: the request then has nowhere
    // to go.
    api.rebase(QString());
    auto ended = api.get(path);
    api.rebase(QString());
    const auto failure = failureOf<TransportError>(std::move(ended));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), TransportError::Kind::badAddress);

    auto timedOut = api.get(path);
    // One millisecond short of the limit. Events are processed next, so that a task ended too
    // early would have had the chance to show it.
    clock.advance(client::WyApiClient::kBaseUrlWaitMs - 1);
    support::processEvents();
    EXPECT_FALSE(timedOut.isReady());
    clock.advance(1);
    EXPECT_TRUE(failureOf<TransportError>(std::move(timedOut)));
    // The only request is the one that was woken with an address; the ended and the timed-out one
    // sent nothing.
    EXPECT_EQ(instrument.http().requests().size(), 1);
}

TEST_F(ApiTest, ADestroyedClientsBaseAddressWaitEndsWithoutTouchingIt)
{
    // This client never gets a base address, so its request is sure to be waiting when the client
    // goes.
    auto owned = std::make_unique<client::WyApiClient>(transport, sharedSettings, clock, &relay);
    auto waiting = owned->get(QStringLiteral("/api/cloud/status"));
    EXPECT_EQ(clock.pendingTimers(), 1u);
    owned.reset();
    // The task outlives its client and must end with Cancelled, and the wait's timer must be gone
    // too, or it would fire for an object that no longer exists.
    EXPECT_TRUE(failureOf<client::Cancelled>(std::move(waiting)));
    EXPECT_EQ(clock.pendingTimers(), 0u);
    EXPECT_TRUE(instrument.http().requests().isEmpty());
}

TEST_F(ApiTest, ADestroyedClientsRequestEndsWithoutTouchingIt)
{
    instrument.onRpc(QStringLiteral("setSysTime"), support::FakeResponse::hang());
    auto owned = std::make_unique<client::WyApiClient>(transport, sharedSettings, clock, &relay);
    owned->rebase(instrument.baseUrl());
    auto task = owned->syncSysTimeWithLocalNow();
    // Waits until the call has reached the instrument. Without this the client might be destroyed
    // before sending, and the test would cover another moment than a request in flight.
    ASSERT_TRUE(support::waitUntil([&] { return !instrument.rpcCalls().isEmpty(); }));
    owned.reset();
    EXPECT_TRUE(failureOf<client::Cancelled>(std::move(task)));
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(ApiTest, AHungInstrumentTimesOut)
{
    instrument.onRpc(QStringLiteral("getSysTime"), support::FakeResponse::hang());
    auto task = api.getSysTime();
    // The request must be under way before the clock moves, or the time-out might be set only
    // after the jump and never run out.
    ASSERT_TRUE(support::waitUntil([&] { return !instrument.rpcCalls().isEmpty(); }));
    clock.advance(settings.instrumentRequestTimeoutMs);
    const auto failure = failureOf<TransportError>(std::move(task));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), TransportError::Kind::timeout);
    EXPECT_EQ(failure->message(), QStringLiteral("The instrument did not answer within 15000 ms"));
    // No reply came, so the response line is logged with null instead of being left out.
    EXPECT_TRUE(logs.texts().contains(QStringLiteral("rpc-error-response: null")));
}

TEST_F(ApiTest, TheTimeOutTextFollowsTheActiveLanguage)
{
    // Needs a name: a temporary would end on this line, before the time-out text is made.
    const support::ScopedLanguage russian(l10n::Language::ru_RU);
    instrument.onRpc(QStringLiteral("getSysTime"), support::FakeResponse::hang());
    auto task = api.getSysTime();
    ASSERT_TRUE(support::waitUntil([&] { return !instrument.rpcCalls().isEmpty(); }));
    clock.advance(settings.instrumentRequestTimeoutMs);
    const auto failure = failureOf<TransportError>(std::move(task));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), QStringLiteral("Устройство не ответило за 15000 мс"));
}

TEST_F(ApiTest, TheTimeOutIsReadFromTheSettingsAtEachRequest)
{
    instrument.onRpc(QStringLiteral("getSysTime"), support::FakeResponse::hang());
    client::NetworkSettings shorter = settings;
    shorter.instrumentRequestTimeoutMs = 2000;
    // Set after the client was built, so 2000 takes effect only if the value is read for each
    // request. Had it been kept from construction, advancing by 2000 would not reach the 15000 of
    // the fixture.
    sharedSettings.set(shorter);
    auto task = api.getSysTime();
    ASSERT_TRUE(support::waitUntil([&] { return !instrument.rpcCalls().isEmpty(); }));
    clock.advance(2000);
    const auto failure = failureOf<TransportError>(std::move(task));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), QStringLiteral("The instrument did not answer within 2000 ms"));
}

TEST_F(ApiTest, ADroppedConnectionFails)
{
    instrument.onRpc(QStringLiteral("reboot"), support::FakeResponse::drop());
    const auto failure = failureOf<TransportError>(api.reboot());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), TransportError::Kind::connectionLost);
    // Nothing was answered, so there is no reply to offer, unlike the failure by status.
    EXPECT_FALSE(failure->reply().has_value());
}

// A reply far past the cap fails at once, long before the instrument has sent it.
TEST_F(ApiTest, AnOversizedReplyFailsWithoutBeingRead)
{
    constexpr qint64 offered = 512LL * 1024 * 1024;
    // With a declared length the size is known from the header; without one the client has to
    // notice the cap while the data comes in. Both ways must end in the same failure.
    for (const bool withLength : {true, false}) {
        instrument.onRpc(QStringLiteral("reboot"), support::FakeResponse::huge(offered, withLength));
        const qint64 before = instrument.http().streamedBytesWritten();
        const auto failure = failureOf<TransportError>(api.reboot());
        ASSERT_TRUE(failure) << withLength;
        EXPECT_EQ(failure->kind(), TransportError::Kind::tooLarge);
        EXPECT_EQ(failure->message(), QStringLiteral("The reply is larger than the limit of 4 MiB"));
        // The server may have written more than the client read, since buffers in between fill up
        // ahead. The bound of 64 MiB leaves room for that over the 4 MiB cap and is still far
        // below the 512 MiB offered. The counter runs on across both passes, so only the
        // difference counts.
        EXPECT_LT(instrument.http().streamedBytesWritten() - before, 64LL * 1024 * 1024) << withLength;
    }
}

TEST_F(ApiTest, NoPasswordOrSecretReachesTheLog)
{
    // The refusal repeats the password in its own body, so the log is tested on both sides: the
    // request line and the response line.
    instrument.onRpc(QStringLiteral("setWifi"), support::FakeResponse::json(
                                                    {{"msg", "rejected"}, {"config", {{"password", "hunter2"}}}}, 400));
    const Json request{{"method", "setWifi"},
                       {"params", {{"wifi", true}, {"config", {{"wlan0", {{"ssid", "Site"}, {"password", "hunter2"}}}}}}},
                       {"token", "jwt-abc"}};
    EXPECT_NE(failureText(api.postRpc(request)), "");
    const QString all = logs.joined();
    EXPECT_FALSE(all.contains(QStringLiteral("hunter2"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("jwt-abc"))) << all.toStdString();
    // Keys stay and only their values turn into ***, at the top level as well as three objects
    // deep, so the log still shows which fields were sent.
    EXPECT_TRUE(logs.texts().contains(QStringLiteral(
        "rpc-error-request: {method: setWifi, params: {wifi: true, config: {wlan0: {ssid: Site, password: ***}}}, "
        "token: ***}")));
}

TEST_F(ApiTest, ARefusedCloudConfigWriteLogsNoMqttSecret)
{
    instrument.onHttp("POST", QStringLiteral("/api/config/cloud"),
                      support::FakeResponse::json({{"code", "400"}, {"msg", "invalid host"}}));
    auto link = client::CloudConnectionConfig::defaults(QStringLiteral("broker.test"));
    link.password = QStringLiteral("mqtt-pass");
    // Adds more secrets than the password: the key, the provisioning secret and its password are
    // each searched for below with a value of their own.
    link.provision = client::CloudConnectionProvisionConfig{QStringLiteral("pk-1"), QStringLiteral("ps-1"),
                                                            QStringLiteral("provision"), QStringLiteral("prov-pass"), false};
    EXPECT_EQ(failureText(api.setCloudConfig({link, link})), "invalid host");
    const QString all = logs.joined();
    // Shows that the failure was logged at all; with an empty log the checks below would pass
    // without proving anything.
    EXPECT_TRUE(all.contains(QStringLiteral("rpc-error-response: ")));
    for (const char* secret : {"mqtt-pass", "pk-1", "ps-1", "prov-pass"})
        EXPECT_FALSE(all.contains(QLatin1String(secret))) << secret;
}

TEST_F(ApiTest, RedirectsStayOnTheSameOrigin)
{
    support::FakeHttpServer elsewhere;
    // The other server answers any GET with a valid profile, so following the redirect would
    // succeed and return model "X". Its empty request list then proves that it was not even
    // contacted.
    elsewhere.route("GET", QStringLiteral("*"), support::FakeResponse::json({{"data", {{"model", "X"}}}}));

    support::FakeResponse away = support::FakeResponse::text({}, 302);
    away.headers.append({QByteArray("Location"), (elsewhere.baseUrl().toString() + QStringLiteral("/api/device_profile")).toUtf8()});
    instrument.onHttp("GET", QStringLiteral("/api/device_profile"), away);
    const auto refused = failureOf<TransportError>(api.getDeviceProfile());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind(), TransportError::Kind::redirectRefused);
    EXPECT_TRUE(elsewhere.requests().isEmpty());

    support::FakeResponse here = support::FakeResponse::text({}, 302);
    // A relative location resolves against the instrument's own address and so keeps the origin;
    // this redirect must be followed.
    here.headers.append({QByteArray("Location"), QByteArray("/api/profile2")});
    instrument.onHttp("GET", QStringLiteral("/api/device_profile"), here);
    instrument.onHttp("GET", QStringLiteral("/api/profile2"), instrument.ok({{"model", "P4"}}));
    const auto reply = support::await(api.getDeviceProfile());
    // "P4" is served only under /api/profile2, so reading it shows that the second hop was made.
    EXPECT_EQ(reply.body["data"]["model"], "P4");
}

}  // namespace
