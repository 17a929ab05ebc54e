// The hotspot-address probe against a FakeInstrument at the hotspot address of the
// settings: what each reply reports and logs, its time-out, and its schedule.

#include "discovery_fixture.h"

#include "services/device_discovery/http_connect.h"

namespace {

using client::Json;
using support::FakeResponse;

const QString kSuccess = QStringLiteral("尝试直接通过http发现设备成功");
const QString kFailure = QStringLiteral("尝试直接通过http发现设备失败: ");

class HttpConnectTest : public discoverytest::DiscoveryTest {
protected:
    HttpConnectTest() { listen(source); }

    // Runs one probe to its end: the first is due 3 s after start() on the fake clock, but its
    // reply comes through the event loop, so the end has to be waited for. A failed ASSERT leaves
    // only this helper, not the test that called it.
    void probeOnce()
    {
        support::await(source.start());
        clock.advance(3000);
        ASSERT_TRUE(support::waitUntil([&] { return !source.isBusy(); }));
    }

    [[nodiscard]] qsizetype probes() { return instrument.http().requestsTo(QStringLiteral("/api/attribute")).size(); }

    client::HttpConnect source{clock, settings, transport};
};

// An empty id still gives "|X|-", so the empty string is free to mean that nothing is reported.
struct ReplyRow {
    const char* name;
    FakeResponse response;
    const char* reported;  // "id|name|model" of the one instrument, or "" for none
    const char* logLine;   // the log line that must be there, or "" for no probe line at all
};

class ProbeReplies : public HttpConnectTest, public testing::WithParamInterface<ReplyRow> {};

TEST_P(ProbeReplies, ReportAndLog)
{
    const ReplyRow& row = GetParam();
    instrument.onHttp("GET", QStringLiteral("/api/attribute"), row.response);
    probeOnce();
    // Without this a row expecting no report would also pass if nothing had been asked.
    ASSERT_EQ(probes(), 1);

    const QString reported = QString::fromUtf8(row.reported);
    if (reported.isEmpty()) {
        EXPECT_TRUE(emitted.isEmpty());
    } else {
        ASSERT_EQ(emitted.size(), 1);
        ASSERT_EQ(emitted[0].size(), 1);
        const auto& d = emitted[0][0];
        EXPECT_EQ(QStringLiteral("%1|%2|%3").arg(d.id, d.name.value_or("-"), d.model.value_or("-")), reported);
        EXPECT_FALSE(d.ipAddress);
        EXPECT_FALSE(d.port);
    }
    // The filter text is what the success and failure lines share, so an unexpected line of either
    // kind breaks the count.
    const QStringList lines = logs.texts().filter(QStringLiteral("尝试直接通过http发现设备"));
    if (*row.logLine == 0)
        EXPECT_TRUE(lines.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
    else
        EXPECT_TRUE(lines.size() == 1 && lines[0].startsWith(QString::fromUtf8(row.logLine)))
            << lines.join(QLatin1Char('\n')).toStdString();
}

// Braced pairs whose first item is text become a JSON object, so {{"deviceId", "WY7"}} arrives as
// an object with one key, not as nested arrays.
Json reply(const Json& client)
{
    return {{"code", "200"}, {"msg", "success"}, {"data", {{"client", client}}}};
}

// A missing name falls back to the id, so a reply with only the id WY7 gives WY7|WY7|-, while an
// empty id is passed on as it is. A status of 500 or 204 ends without a log line; a body that
// cannot be used is logged with its reason. The row names become test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Replies, ProbeReplies,
    testing::Values(
        ReplyRow{"instrument", FakeResponse::json(reply({{"deviceId", "WY7"}, {"deviceName", "Tunnel"}, {"model", "M7"}})),
                 "WY7|Tunnel|M7", "尝试直接通过http发现设备成功"},
        ReplyRow{"withoutName", FakeResponse::json(reply({{"deviceId", "WY7"}})), "WY7|WY7|-",
                 "尝试直接通过http发现设备成功"},
        ReplyRow{"emptyIdIsReported", FakeResponse::json(reply({{"deviceId", ""}, {"deviceName", "X"}})), "|X|-",
                 "尝试直接通过http发现设备成功"},
        ReplyRow{"jsonAsPlainText", FakeResponse::text(R"({"data":{"client":{"deviceId":"WY7"}}})"), "WY7|WY7|-",
                 "尝试直接通过http发现设备成功"},
        ReplyRow{"errorStatus", FakeResponse::json(reply({{"deviceId", "WY7"}}), 500), "", ""},
        ReplyRow{"successWithoutContent", FakeResponse::text("", 204), "", ""},
        ReplyRow{"notJson", FakeResponse::text("<html>", 200, "text/html"), "",
                 "尝试直接通过http发现设备失败: not JSON: "},
        ReplyRow{"clientMissing", FakeResponse::json({{"data", Json::object()}}), "",
                 "尝试直接通过http发现设备失败: missing key \"client\""},
        ReplyRow{"idNotText", FakeResponse::json(reply({{"deviceId", 7}})), "",
                 "尝试直接通过http发现设备失败: key \"deviceId\": expected string, got integer"},
        ReplyRow{"idMissing", FakeResponse::json(reply({{"deviceName", "X"}})), "",
                 "尝试直接通过http发现设备失败: missing key \"deviceId\""},
        ReplyRow{"nameNotText", FakeResponse::json(reply({{"deviceId", "WY7"}, {"deviceName", 1}})), "",
                 "尝试直接通过http发现设备失败: key \"deviceName\": expected string, got integer"},
        ReplyRow{"idNotAcceptable", FakeResponse::json(reply({{"deviceId", "WY\u202e7"}})), "",
                 "尝试直接通过http发现设备失败: key \"deviceId\": not an acceptable device id"}),
    [](const testing::TestParamInfo<ReplyRow>& info) { return std::string(info.param.name); });

// No reply is set here, so the fake instrument answers with its own, from which the id and name
// below come.
TEST_F(HttpConnectTest, ProbesTheHotspotAddressOfTheSettings)
{
    probeOnce();
    const auto asked = instrument.http().requestsTo(QStringLiteral("/api/attribute"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].method, QByteArray("GET"));
    EXPECT_TRUE(asked[0].body.isEmpty());
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_EQ(emitted[0][0].id, QStringLiteral("WY0001"));
    EXPECT_EQ(emitted[0][0].name, QStringLiteral("Fake WY0001"));
}

TEST_F(HttpConnectTest, ASilentHotspotIsGivenUpAtTheProbeTimeout)
{
    instrument.onHttp("GET", QStringLiteral("/api/attribute"), FakeResponse::hang());
    support::await(source.start());
    clock.advance(3000);
    ASSERT_TRUE(support::waitUntil([&] { return probes() == 1; }));
    // One millisecond short of the limit the probe must still run and the next one ends it, which
    // pins the limit exactly.
    clock.advance(discoverytest::kProbeTimeoutMs - 1);
    EXPECT_TRUE(source.isBusy());
    clock.advance(1);
    ASSERT_TRUE(support::waitUntil([&] { return !source.isBusy(); }));
    EXPECT_TRUE(emitted.isEmpty());
    EXPECT_EQ(logs.texts().filter(kFailure).size(), 1);
}

TEST_F(HttpConnectTest, ASlowHotspotMakesTheTicksSkipInsteadOfPilingUp)
{
    client::NetworkSettings s = settings.get();
    // Begun at 3 s, the probe would last until 23 s, well past the two ticks that have to find it
    // running.
    s.discoveryProbeTimeoutMs = 20'000;
    settings.set(s);
    instrument.onHttp("GET", QStringLiteral("/api/attribute"), FakeResponse::hang());
    support::await(source.start());
    clock.advance(3000);
    ASSERT_TRUE(support::waitUntil([&] { return probes() == 1; }));
    clock.advance(13'000);  // ticks at 8 s and 16 s
    support::processEvents();
    EXPECT_EQ(probes(), 1);
}

TEST_F(HttpConnectTest, StopWithinThreeSecondsStillProbesOnce)
{
    support::await(source.start());
    clock.advance(1000);
    support::await(source.stop());
    clock.advance(2000);
    // stop() at 1 s cancels the ticks but not the first probe due at 3 s. An idle source would
    // also be seen before the request, hence the count beside it.
    ASSERT_TRUE(support::waitUntil([&] { return !source.isBusy() && probes() == 1; }));
    clock.advance(30'000);
    support::processEvents();
    EXPECT_EQ(probes(), 1);
    EXPECT_EQ(emitted.size(), 1);
}

TEST_F(HttpConnectTest, AStartAfterAStopMayProbeBesideAProbeStillRunning)
{
    client::NetworkSettings s = settings.get();
    s.discoveryProbeTimeoutMs = 20'000;
    settings.set(s);
    instrument.onHttp("GET", QStringLiteral("/api/attribute"), FakeResponse::hang());
    support::await(source.start());
    clock.advance(3000);
    ASSERT_TRUE(support::waitUntil([&] { return probes() == 1; }));
    support::await(source.stop());
    // stop() clears the busy state although the first request hangs on until 23 s; that is what
    // lets the new start send a second one at 6 s.
    EXPECT_FALSE(source.isBusy());
    support::await(source.start());
    clock.advance(3000);  // the first probe still waits
    ASSERT_TRUE(support::waitUntil([&] { return probes() == 2; }));
}

TEST_F(HttpConnectTest, OffInTheSettingsItSendsNothing)
{
    client::NetworkSettings s = settings.get();
    s.hotspotProbeEnabled = false;
    settings.set(s);
    support::await(source.start());
    // Long enough for the first probe at 3 s and the ticks at 8 s and 16 s, had they been
    // scheduled.
    clock.advance(20'000);
    support::processEvents();
    EXPECT_EQ(probes(), 0);
}

TEST_F(HttpConnectTest, ADisposedProbeEmitsNothingButStillLogsItsSuccess)
{
    // dispose() comes before start() here and still lets the probe run; only the report is held
    // back, not the log line.
    source.dispose();
    probeOnce();
    EXPECT_TRUE(emitted.isEmpty());
    EXPECT_TRUE(logs.texts().contains(kSuccess));
}

}  // namespace
