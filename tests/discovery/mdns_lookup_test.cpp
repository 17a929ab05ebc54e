// The multicast DNS source: what one pass reports, the instrument asked for a missing
// id, partial results, and its start and stop.

#include "discovery_fixture.h"

#include "services/device_discovery/mdns_client.h"
#include "services/device_discovery/mdns_lookup.h"

#include <QUdpSocket>

namespace {

using client::DiscoveredDevice;
using client::Json;
using client::MdnsLookup;
using support::FakeMdnsResponder;
using support::FakeResponse;
using discoverytest::Mode;

// Drives passes by hand: the source begins its first pass 3 s after start() and then ticks every 8
// s counted from start(), all on the fake clock, while queries and HTTP requests run over loopback
// and need the event loop. emitted holds one entry for each list the source reported.
class MdnsLookupTest : public discoverytest::DiscoveryTest {
protected:
    explicit MdnsLookupTest(Mode mode) : DiscoveryTest(mode) { listen(source); }

    void useWindow(int ms)
    {
        client::NetworkSettings s = settings.get();
        s.mdnsLookupWindowMs = ms;
        settings.set(s);
    }

    // Leaves the clock at 3 s plus kWindowMs when the pointer's answer brought the other records
    // along; tests that aim for the tick at 8 s subtract both.
    void runFirstPass()
    {
        support::await(source.start());
        clock.advance(3000);
        finishPass(source);
    }

    // The outer list has one entry per TXT record, the inner one its strings. The port matters for
    // texts without an id, as the source then asks over HTTP at that port.
    FakeMdnsResponder::Instrument wy(std::vector<std::vector<std::string>> texts, std::uint16_t port = 9999)
    {
        return {"WY0001", "wy0001", port, {{127, 0, 0, 1}}, std::move(texts)};
    }

    MdnsLookup source{clock, settings, transport};
};

// The same pass against an instrument's own responder and against a standard one.
class EachResponder : public MdnsLookupTest, public testing::WithParamInterface<Mode> {
protected:
    EachResponder() : MdnsLookupTest(GetParam()) {}
};

// For tests that step through lookups, or where the kind of responder plays no part: this kind
// does not mark its answers as complete, so a lookup that has to ask lasts its whole window and
// the clock decides when the next query goes out.
class BareResponder : public MdnsLookupTest {
protected:
    BareResponder() : MdnsLookupTest(Mode::bare) {}
};

// Here the lookup of a unique record ends at its answer, with no time passing on the clock.
class StandardResponder : public MdnsLookupTest {
protected:
    StandardResponder() : MdnsLookupTest(Mode::standard) {}
};

const auto kModes = testing::Values(Mode::bare, Mode::standard);

// Puts both parameters into the test name, the row's name after the mode's; the pair must be
// unique or the suite cannot be registered.
template <typename Row>
std::string caseName(const testing::TestParamInfo<std::tuple<Mode, Row>>& info)
{
    return discoverytest::modeName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

QStringList describe(const QList<DiscoveredDevice>& devices)
{
    QStringList out;
    for (const auto& d : devices)
        out << QStringLiteral("%1|%2|%3:%4|%5")
                   .arg(d.id, d.name.value_or(QStringLiteral("-")), d.ipAddress.value_or(QStringLiteral("-")),
                        d.port ? QString::number(*d.port) : QStringLiteral("-"), d.model.value_or(QStringLiteral("-")));
    return out;
}

TEST_P(EachResponder, ReportsOneInstrumentPerAddressAndTextRecord)
{
    // Two addresses times two TXT records give four reports; the address is the outer loop, so
    // both texts of the first come before the second address.
    FakeMdnsResponder::Instrument two = wy({{"deviceId=WY0001", "deviceModel=P4", "deviceName=North", "path=/"},
                                            {"deviceId=WY0001", "deviceModel=P4", "deviceName=South"}});
    two.addresses = {{127, 0, 0, 1}, {127, 0, 0, 2}};
    responder.addInstrument(two);
    runFirstPass();
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_EQ(describe(emitted[0]), (QStringList{"WY0001|North|127.0.0.1:9999|P4", "WY0001|South|127.0.0.1:9999|P4",
                                                  "WY0001|North|127.0.0.2:9999|P4", "WY0001|South|127.0.0.2:9999|P4"}));
    EXPECT_EQ(emitted[0][0].discoveredAt, clock.now());
    EXPECT_FALSE(emitted[0][0].entityUuid);
    EXPECT_TRUE(logs.texts().contains(QStringLiteral("开始mDNS发现")));
    EXPECT_TRUE(logs.texts().contains(
        QStringLiteral("mdns发现设备,deviceId:WY0001,deviceModel:P4,path:/,deviceName:North,ip:127.0.0.2")));
    // Keys the text lacks, such as path here, are logged as null.
    EXPECT_TRUE(logs.texts().contains(
        QStringLiteral("mdns发现设备,deviceId:WY0001,deviceModel:P4,path:null,deviceName:South,ip:127.0.0.1")));
}

// Both names of the service in one query; then each record of the one instance.
TEST_P(EachResponder, LooksUpPointerServiceAddressAndTextOneAfterTheOther)
{
    // With additional records the cache would answer all but the first query.
    responder.withAdditionals = false;
    responder.addInstrument(wy({{"deviceId=WY0001"}}));
    runFirstPass();
    // The numbers are record types: 12 PTR, 33 SRV, 1 A, 16 TXT. The service record gives the host
    // name whose address is asked for next. The responder keeps its pointer under one of the two
    // service names, so the instance is followed up once.
    EXPECT_EQ(takeQuestions(), (QStringList{"_wydevice._tcp 12", "_wydevice._tcp.local 12",
                                            "WY0001._wydevice._tcp.local 33", "wy0001.local 1",
                                            "WY0001._wydevice._tcp.local 16"}));
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_EQ(describe(emitted[0]), QStringList{"WY0001|WY0001|127.0.0.1:9999|-"});
}

struct TextRow {
    const char* name;
    std::vector<std::string> strings;
    const char* reported;  // describe() of the one instrument
    const char* logLine;
};

class TextRecords : public MdnsLookupTest, public testing::WithParamInterface<std::tuple<Mode, TextRow>> {
protected:
    TextRecords() : MdnsLookupTest(std::get<0>(GetParam())) {}
    [[nodiscard]] static const TextRow& row() { return std::get<1>(GetParam()); }
};

TEST_P(TextRecords, NameTheInstrument)
{
    responder.addInstrument(wy({row().strings}));
    runFirstPass();
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_EQ(describe(emitted[0]), QStringList{QString::fromUtf8(row().reported)});
    EXPECT_TRUE(logs.texts().contains(QString::fromUtf8(row().logLine))) << logs.joined().toStdString();
}

// A missing or empty name is replaced by the id, but an empty model stays empty and is not taken
// as missing. Only the first = divides key from value, so "deviceId=WY=1" gives the id WY=1.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextRecords,
    testing::Combine(kModes, testing::Values(
        TextRow{"everyKey", {"deviceId=WY0001", "deviceModel=M7", "deviceName=Dam 3", "path=/api"},
                "WY0001|Dam 3|127.0.0.1:9999|M7",
                "mdns发现设备,deviceId:WY0001,deviceModel:M7,path:/api,deviceName:Dam 3,ip:127.0.0.1"},
        TextRow{"noName", {"deviceId=WY0001"}, "WY0001|WY0001|127.0.0.1:9999|-",
                "mdns发现设备,deviceId:WY0001,deviceModel:null,path:null,deviceName:WY0001,ip:127.0.0.1"},
        TextRow{"emptyName", {"deviceId=WY0001", "deviceName="}, "WY0001|WY0001|127.0.0.1:9999|-",
                "mdns发现设备,deviceId:WY0001,deviceModel:null,path:null,deviceName:WY0001,ip:127.0.0.1"},
        TextRow{"emptyModelIsKept", {"deviceId=WY0001", "deviceModel="}, "WY0001|WY0001|127.0.0.1:9999|",
                "mdns发现设备,deviceId:WY0001,deviceModel:,path:null,deviceName:WY0001,ip:127.0.0.1"},
        TextRow{"valueWithEquals", {"deviceId=WY=1", "deviceName=a=b"}, "WY=1|a=b|127.0.0.1:9999|-",
                "mdns发现设备,deviceId:WY=1,deviceModel:null,path:null,deviceName:a=b,ip:127.0.0.1"})),
    caseName<TextRow>);

// status counts only together with a body; %1 in reported stands for the port, known only once the
// fake instrument listens.
struct FallbackRow {
    const char* name;
    Json body;                 // the instrument's answer, or null for its own
    int status;
    const char* reported;      // describe() of the one instrument, or "" for none
    const char* logLine;       // a line that must be logged, or ""
};

class IdFallback : public MdnsLookupTest, public testing::WithParamInterface<std::tuple<Mode, FallbackRow>> {
protected:
    IdFallback() : MdnsLookupTest(std::get<0>(GetParam())) {}
};

TEST_P(IdFallback, AsksTheInstrumentForAMissingId)
{
    const FallbackRow& row = std::get<1>(GetParam());
    if (!row.body.is_null())
        instrument.onHttp("GET", QStringLiteral("/api/attribute"), FakeResponse::json(row.body, row.status));
    // The port announced is that of the fake instrument, so the request for the id ends up there.
    responder.addInstrument(wy({{"deviceModel=P4", "path=/"}}, instrument.port()));
    runFirstPass();

    const auto asked = instrument.http().requestsTo(QStringLiteral("/api/attribute"));
    // One request also for a bad reply: it is not tried again within the pass.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].method, QByteArray("GET"));
    const QString reported = QString::fromUtf8(row.reported);
    if (reported.isEmpty()) {
        EXPECT_TRUE(emitted.isEmpty());
    } else {
        ASSERT_EQ(emitted.size(), 1);
        EXPECT_EQ(describe(emitted[0]), QStringList{reported.arg(instrument.port())});
    }
    // Rows without a log line demand that no fallback line appears, so a reply merely lacking the
    // id must be dropped in silence.
    const QStringList fallbackLines = logs.texts().filter(QStringLiteral("mdns HTTP fallback 失败: "));
    if (*row.logLine == 0)
        EXPECT_TRUE(fallbackLines.isEmpty()) << fallbackLines.join(QLatin1Char('\n')).toStdString();
    else
        EXPECT_TRUE(logs.contains(QString::fromUtf8(row.logLine))) << logs.joined().toStdString();
}

const Json kNoId = {{"code", "200"}, {"data", {{"client", {{"deviceName", "X"}}}}}};

// A reply without client or id, or with an error status, drops the instrument quietly; a value of
// the wrong type is logged. In the first row the name comes out present but empty: it does not
// take over the id fetched from the instrument, unlike with a text that held the id itself.
INSTANTIATE_TEST_SUITE_P(
    Replies, IdFallback,
    testing::Combine(kModes, testing::Values(
        // The id only: name and model stay as the TXT record had them.
        FallbackRow{"idFromTheInstrument", nullptr, 200, "WY0001||127.0.0.1:%1|P4", ""},
        FallbackRow{"noIdInTheReply", kNoId, 200, "", ""},
        FallbackRow{"noClientInTheReply", {{"data", Json::object()}}, 200, "", ""},
        FallbackRow{"errorStatus", {{"msg", "busy"}}, 503, "", ""},
        FallbackRow{"idNotText", {{"data", {{"client", {{"deviceId", 7}}}}}}, 200, "",
                    "mdns HTTP fallback 失败: key \"deviceId\": expected string, got integer"},
        FallbackRow{"dataNotAnObject", {{"data", "x"}}, 200, "",
                    "mdns HTTP fallback 失败: key \"data\": expected object, got string"},
        FallbackRow{"bodyNotAnObject", Json::array({1}), 200, "",
                    "mdns HTTP fallback 失败: reply: expected object, got array"},
        FallbackRow{"idNotAcceptable", {{"data", {{"client", {{"deviceId", "WY\n01"}}}}}}, 200, "", ""})),
    caseName<FallbackRow>);

TEST_P(EachResponder, AnInstrumentAnsweringWhatIsNotJsonIsLeftOut)
{
    instrument.onHttp("GET", QStringLiteral("/api/attribute"), FakeResponse::text("<html>", 200, "text/html"));
    responder.addInstrument(wy({{"deviceModel=P4"}}, instrument.port()));
    runFirstPass();
    EXPECT_TRUE(emitted.isEmpty());
    EXPECT_TRUE(logs.contains(QStringLiteral("mdns HTTP fallback 失败: not JSON")));
}

TEST_P(EachResponder, ASilentInstrumentIsGivenUpAtTheProbeTimeout)
{
    instrument.onHttp("GET", QStringLiteral("/api/attribute"), FakeResponse::hang());
    responder.addInstrument(wy({{"deviceModel=P4"}}, instrument.port()));
    support::await(source.start());
    clock.advance(3000);
    ASSERT_TRUE(support::waitUntil([&] { return responder.queryCount() == 1; }));
    // Ends the pointer lookup; service, address and text came with it, so the HTTP request follows
    // without another window.
    clock.advance(discoverytest::kWindowMs);
    ASSERT_TRUE(support::waitUntil([&] { return instrument.http().requestsTo(QStringLiteral("/api/attribute")).size() == 1; }));
    // The limit runs from the HTTP request, not from the start of the pass.
    clock.advance(discoverytest::kProbeTimeoutMs - 1);
    EXPECT_TRUE(source.isBusy());
    clock.advance(1);
    ASSERT_TRUE(support::waitUntil([&] { return !source.isBusy(); }));
    EXPECT_TRUE(emitted.isEmpty());
    EXPECT_EQ(logs.texts().filter(QStringLiteral("mdns HTTP fallback 失败: ")).size(), 1);
}

TEST_P(EachResponder, APassThatFindsNothingEmitsNothing)
{
    responder.addInstrument(wy({{"deviceModel=P4"}}, 9));  // no id, and nobody at its port
    runFirstPass();
    EXPECT_TRUE(emitted.isEmpty());
    // The failure stays with this one instrument: the pass itself goes on to its normal end and
    // logs no error of its own.
    EXPECT_TRUE(logs.contains(QStringLiteral("mdns HTTP fallback 失败: ")));
    EXPECT_FALSE(logs.contains(QStringLiteral("mDNS discovery error")));
}

TEST_P(EachResponder, APassWithoutAnyAnswerEmitsNothing)
{
    runFirstPass();
    EXPECT_TRUE(emitted.isEmpty());
    EXPECT_EQ(takeQuestions(), (QStringList{"_wydevice._tcp 12", "_wydevice._tcp.local 12"}));
}

TEST_F(BareResponder, APassStoppedHalfwayEmitsWhatItFoundBefore)
{
    responder.withAdditionals = false;
    responder.addInstrument(wy({{"deviceId=WY0001"}}));
    responder.addInstrument({"WY0002", "wy0002", 9999, {{127, 0, 0, 2}}, {{"deviceId=WY0002"}}});
    support::await(source.start());
    clock.advance(3000);
    // PTR, then SRV, A and TXT of the first, then SRV and A of the second.
    for (qsizetype asked = 1; asked < 6; ++asked) {
        ASSERT_TRUE(support::waitUntil([&] { return responder.queryCount() == asked; }));
        clock.advance(discoverytest::kWindowMs);
    }
    ASSERT_TRUE(support::waitUntil([&] { return responder.queryCount() == 6; }));
    // stop() comes during the sixth query, the one for the second instrument's address. That
    // lookup still ends normally; the text lookup after it is refused, and the refusal ends the
    // pass.
    support::await(source.stop());
    ASSERT_TRUE(support::waitUntil([&] { return !source.isBusy(); }));

    ASSERT_EQ(emitted.size(), 1);
    // The second instrument is left out because its text was never read.
    EXPECT_EQ(describe(emitted[0]), QStringList{"WY0001|WY0001|127.0.0.1:9999|-"});
    EXPECT_TRUE(logs.texts().contains(QStringLiteral("mDNS discovery error: lookup on a stopped mDNS client")));
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

// Every pass asks for the pointers again, with what it holds as known answers; the
// rest comes from the cache.
TEST_P(EachResponder, PassesRepeatEveryEightSecondsWithANewQuery)
{
    responder.addInstrument(wy({{"deviceId=WY0001"}}));
    runFirstPass();
    // The first pass began at 3000 ms and took one window, so this stops at 7'999 ms, just short
    // of the tick.
    clock.advance(8000 - 3000 - discoverytest::kWindowMs - 1);
    EXPECT_EQ(responder.queryCount(), 1);
    EXPECT_EQ(emitted.size(), 1);
    clock.advance(1);
    ASSERT_TRUE(support::waitUntil([&] { return responder.queryCount() == 2; }));
    EXPECT_EQ(takeQuestions().mid(2), (QStringList{"_wydevice._tcp 12", "_wydevice._tcp.local 12"}));
    EXPECT_EQ(responder.knownAnswers().size(), 1);
    finishPass(source);
    ASSERT_EQ(emitted.size(), 2);
    EXPECT_EQ(describe(emitted[1]), QStringList{"WY0001|WY0001|127.0.0.1:9999|-"});
    // Still two: service, address and text of the known instance needed no query.
    EXPECT_EQ(responder.queryCount(), 2);
}

// With the whole 5 s window, a pass whose answers came ends a second after the last
// one, long before the next tick.
TEST_P(EachResponder, TheFirstPassEndsBeforeTheFirstTick)
{
    // A pass that used the whole window would run from 3 s to 8 s and still be busy at the tick.
    useWindow(5000);
    responder.addInstrument(wy({{"deviceId=WY0001"}}));
    support::await(source.start());
    clock.advance(3000);
    ASSERT_TRUE(support::waitUntil([&] { return responder.queryCount() == 1; }));
    // Lets the answer in while the clock stands at 3 s, so that the quiet time counts from there.
    support::spinFor(50);
    clock.advance(client::MdnsClient::kSharedQuietMs);
    ASSERT_TRUE(support::waitUntil([&] { return !source.isBusy(); }));
    ASSERT_EQ(emitted.size(), 1);
    clock.advance(8000 - 3000 - client::MdnsClient::kSharedQuietMs);
    EXPECT_TRUE(support::waitUntil([&] { return responder.queryCount() == 2; })) << "the tick found the pass running";
    support::await(source.stop());
    ASSERT_TRUE(support::waitUntil([&] { return !source.isBusy(); }));
}

// A cache that heard only some instruments does not stop the query: the pointers the
// responder leaves out as known and the new ones make up the pass.
TEST_P(EachResponder, APassFindsNewInstrumentsBesideTheKnownOnes)
{
    responder.addInstrument(wy({{"deviceId=WY0001"}}));
    runFirstPass();
    ASSERT_EQ(emitted.size(), 1);
    responder.addInstrument({"WY0002", "wy0002", 9998, {{127, 0, 0, 2}}, {{"deviceId=WY0002"}}});
    clock.advance(8000 - 3000 - discoverytest::kWindowMs);
    ASSERT_TRUE(support::waitUntil([&] { return source.isBusy(); }));
    finishPass(source);
    ASSERT_EQ(emitted.size(), 2);
    EXPECT_EQ(describe(emitted[1]),
              (QStringList{"WY0001|WY0001|127.0.0.1:9999|-", "WY0002|WY0002|127.0.0.2:9998|-"}));
}

// Twenty instruments whose records each need a query: every such lookup ends at its
// owner's answer, so the pass takes the pointer lookup's time and no more.
TEST_F(StandardResponder, APassOverTwentyInstrumentsStaysShort)
{
    useWindow(5000);
    responder.withAdditionals = false;
    for (int i = 1; i <= 20; ++i) {
        // Pads the number to four digits, so 7 becomes WY0007; the host name is the same in small
        // letters.
        const std::string id = QStringLiteral("WY%1").arg(i, 4, 10, QLatin1Char('0')).toStdString();
        responder.addInstrument({id, QString::fromStdString(id).toLower().toStdString(), 9999,
                                 {{127, 0, 0, static_cast<std::uint8_t>(i)}}, {{"deviceId=" + id}}});
    }
    support::await(source.start());
    clock.advance(3000);
    ASSERT_TRUE(support::waitUntil([&] { return responder.queryCount() == 1; }));
    support::spinFor(50);
    clock.advance(client::MdnsClient::kSharedQuietMs);
    // Sixty lookups go over the sockets one by one in real time, hence the longer limit, though
    // the clock does not move.
    ASSERT_TRUE(support::waitUntil([&] { return !source.isBusy(); }, 10000));
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_EQ(emitted[0].size(), 20);
    // One query for the pointers and three for each instrument, 61 in all.
    EXPECT_EQ(responder.queryCount(), 1 + 20 * 3);
}

TEST_F(BareResponder, StopWithinThreeSecondsLeavesTheFirstPassNothingToDo)
{
    responder.addInstrument(wy({{"deviceId=WY0001"}}));
    support::await(source.start());
    clock.advance(1000);
    support::await(source.stop());
    // Goes past the first pass at 3 s and the ticks at 8 s and 16 s. Unlike the hotspot probe,
    // which still runs once after an early stop, this source sends nothing.
    clock.advance(20'000);
    support::processEvents();
    EXPECT_EQ(responder.queryCount(), 0);
    EXPECT_FALSE(logs.contains(QStringLiteral("开始mDNS发现")));
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(BareResponder, AStartThatCannotListenFailsAndSchedulesNothing)
{
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
    client::NetworkSettings s = settings.get();
    // source exists already, yet the new port counts: it is read at start().
    s.mdnsListenPort = holder.localPort();
    settings.set(s);
    EXPECT_TRUE(support::failureOf<client::MdnsError>(source.start()));
    // start() must fail before it schedules anything, or the passes would run without a listener.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(BareResponder, OffInTheSettingsItStartsNothing)
{
    client::NetworkSettings s = settings.get();
    s.mdnsEnabled = false;
    settings.set(s);
    // Switched off, start() still succeeds; it just sets no timer.
    support::await(source.start());
    EXPECT_EQ(clock.pendingTimers(), 0u);
    clock.advance(20'000);
    EXPECT_EQ(responder.queryCount(), 0);
}

TEST_P(EachResponder, DisposedDuringAPassItEmitsNothing)
{
    responder.addInstrument(wy({{"deviceId=WY0001"}}));
    support::await(source.start());
    clock.advance(3000);
    // Only the report is suppressed: the pass runs to its end and logs what it found.
    source.dispose();
    finishPass(source);
    EXPECT_TRUE(emitted.isEmpty());
    EXPECT_TRUE(logs.contains(QStringLiteral("mdns发现设备,deviceId:WY0001")));
}

TEST_P(EachResponder, DestroyedDuringAPassItEndsQuietly)
{
    // A source of its own, because the fixture's one cannot be destroyed within a test.
    auto doomed = std::make_unique<MdnsLookup>(clock, settings, transport);
    listen(*doomed);
    responder.addInstrument(wy({{"deviceId=WY0001"}}));
    support::await(doomed->start());
    clock.advance(3000);
    ASSERT_TRUE(support::waitUntil([&] { return responder.queryCount() == 1; }));
    // Drops the lines of the pass so far, so that only what the destruction logs is left.
    logs = support::LogCapture();
    doomed.reset();
    // Passes the moment the lookup would have ended, when a timer left behind would touch the
    // destroyed source.
    clock.advance(discoverytest::kWindowMs);
    support::processEvents();
    EXPECT_TRUE(emitted.isEmpty());
    EXPECT_TRUE(logs.texts().isEmpty()) << logs.joined().toStdString();
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Responders, EachResponder, kModes,
                         [](const testing::TestParamInfo<Mode>& info) { return discoverytest::modeName(info.param); });

}  // namespace
